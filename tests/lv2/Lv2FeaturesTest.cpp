// Finding a host's feature by URI, in an array as hosts hand it over, and,
// with findFeatureWithCare, in one with entries that point to memory that
// cannot be read (as lv2file's array for a plug-in with a worker does).
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "lv2/Lv2Features.hpp"

namespace {

constexpr const char* kWanted = "http://lv2plug.in/ns/ext/worker#schedule";

// A page that cannot be read, for as long as the object lives.
class UnreadablePage {
public:
    UnreadablePage()
        : size(size_t(sysconf(_SC_PAGESIZE))),
          address(mmap(nullptr, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {}
    ~UnreadablePage()
    {
        if (address != MAP_FAILED)
            munmap(address, size);
    }
    UnreadablePage(const UnreadablePage&) = delete;
    UnreadablePage& operator=(const UnreadablePage&) = delete;
    bool isMapped() const { return address != MAP_FAILED; }
    const char* at() const { return static_cast<const char*>(address); }

private:
    size_t size;
    void* address;
};

TEST(Lv2Features, FindsAFeatureByItsUriOnlyAndPassesOverEntriesItCannotRead)
{
    UnreadablePage page;
    ASSERT_TRUE(page.isMapped());
    int wanted = 1;
    int other = 2;
    const LV2_Feature theFeature{kWanted, &wanted};
    const LV2_Feature longer{"http://lv2plug.in/ns/ext/worker#schedule2", &other};
    const LV2_Feature shorter{"http://lv2plug.in/ns/ext/worker#sched", &other};
    const LV2_Feature unsetUri{page.at(), &other};
    const LV2_Feature nullUri{nullptr, &other};
    const auto* unreadableEntry = reinterpret_cast<const LV2_Feature*>(page.at());

    const struct {
        const char* name;
        std::vector<const LV2_Feature*> entries;  // before the terminating null
        bool trustedLookupCopes;                  // findFeature may read them too
        const void* found;
    } rows[] = {
        {"the feature alone", {&theFeature}, true, &wanted},
        {"after others", {&longer, &shorter, &theFeature}, true, &wanted},
        {"none of it", {&longer, &shorter}, true, nullptr},
        {"no entries", {}, true, nullptr},
        {"after a URI that cannot be read", {&longer, &unsetUri, &theFeature}, false, &wanted},
        {"after a null URI", {&nullUri, &theFeature}, false, &wanted},
        {"after an entry that cannot be read", {unreadableEntry, &theFeature}, false, &wanted},
        {"only entries that cannot be read", {&unsetUri, unreadableEntry}, false, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<const LV2_Feature*> features = row.entries;
        features.push_back(nullptr);
        EXPECT_EQ(lv2::findFeatureWithCare(features.data(), kWanted), row.found);
        if (row.trustedLookupCopes) {
            EXPECT_EQ(lv2::findFeature(features.data(), kWanted), row.found);
        }
    }
    EXPECT_EQ(lv2::findFeatureWithCare(nullptr, kWanted), nullptr);
    EXPECT_EQ(lv2::findFeature(nullptr, kWanted), nullptr);
}

// A URI that ends just before memory that cannot be read is compared
// without reading past it.
TEST(Lv2Features, ReadsAUriAtTheEndOfReadableMemoryNoFurtherThanItNeeds)
{
    const size_t pageSize = size_t(sysconf(_SC_PAGESIZE));
    void* pages =
        mmap(nullptr, 2 * pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    char* second = static_cast<char*>(pages) + pageSize;
    ASSERT_EQ(mprotect(second, pageSize, PROT_NONE), 0);
    int wanted = 1;
    for (const std::string& uri : {std::string(kWanted), std::string("urn:short")}) {
        SCOPED_TRACE(uri);
        char* atTheEnd = second - (uri.size() + 1);
        std::memcpy(atTheEnd, uri.c_str(), uri.size() + 1);
        const LV2_Feature feature{atTheEnd, &wanted};
        const LV2_Feature* const features[] = {&feature, nullptr};
        EXPECT_EQ(lv2::findFeatureWithCare(features, kWanted), uri == kWanted ? &wanted : nullptr);
    }
    munmap(pages, 2 * pageSize);
}

}  // namespace
