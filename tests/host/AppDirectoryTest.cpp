// Where tunerhost looks for the plug-in: the directory of its own executable.
#include <gtest/gtest.h>

#include <string>

#include "host/AppDirectory.hpp"

namespace {

TEST(AppDirectory, KeepsTheTrailingSlashAndFindsTheRootDirectory)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
    };
    const Case cases[] = {
        {"/opt/tonewise/lib/tonewise/tunerhost", "/opt/tonewise/lib/tonewise/", "tunerhost"},
        {"/tunerhost", "/", "tunerhost"},  // started from the root: looks for /tuner.so
        {"/a b/c/tunerhost", "/a b/c/", "tunerhost"},
        {"tunerhost", "tunerhost", "tunerhost"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::DirectoryOfPath(c.path), c.directory) << c.path;
        EXPECT_EQ(host::FileNameOfPath(c.path), c.fileName) << c.path;
    }
}

TEST(AppDirectory, ReadsThePathOfTheRunningExecutable)
{
    const std::string path = host::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(host::FileNameOfPath(path), "host_plugin_tests");
}

}  // namespace
