// The Windows build's WAV reader (cli/WavFileSource), on files the test
// writes: every sample encoding it takes, normalised as libsndfile does,
// the mix and the channel choice, chunks around the data, headers that claim
// more than the file holds, and the files it refuses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "WavFileBytes.hpp"
#include "cli/WavFileSource.hpp"

namespace {

using testsupport::wavFile;
using testsupport::WavLayout;

class WavFileSourceTest : public ::testing::Test {
protected:
    // The counter keeps apart the files of one test, and the test's name those of different tests.
    // It can be called only while a test runs, as it asks for the current one.
    std::string write(const std::vector<unsigned char>& bytes)
    {
        const std::string path = ::testing::TempDir() + "wav-" + std::to_string(files++) + "-" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".wav";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
        return path;
    }

    // Every mono frame of the file, or a failure naming the error.
    std::vector<float> readAll(const std::string& path, int channel = -1)
    {
        std::string error;
        std::unique_ptr<cli::WavFileSource> source = cli::WavFileSource::open(path, error);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile
        // in a function that returns a vector; hence the null check below.
        EXPECT_NE(source, nullptr) << error;
        std::vector<float> frames;
        if (source == nullptr)
            return frames;
        source->selectChannel(channel);
        // Three frames at a time, so the three-frame files fill the block exactly and need a
        // second call, returning 0, to end the loop.
        float block[3];
        for (int32_t got; (got = source->readBlock(block, 3, error)) > 0;)
            frames.insert(frames.end(), block, block + got);
        return frames;
    }

    std::string openError(const std::vector<unsigned char>& bytes)
    {
        std::string error;
        const std::unique_ptr<cli::WavFileSource> source =
            cli::WavFileSource::open(write(bytes), error);
        EXPECT_EQ(source, nullptr);
        return error;
    }

    int files = 0;
};

TEST_F(WavFileSourceTest, ReadsEveryIntegerAndFloatEncodingNormalisedAsLibsndfileDoes)
{
    // Full scale down, full scale up (as far as the encoding goes), a half.
    struct Case {
        const char* name;
        WavLayout layout;
        std::vector<unsigned char> data;
        std::vector<float> expected;
    };
    const float halfFloat = 0.5f;
    std::vector<unsigned char> float32(4);
    // memcpy gives the host's byte order, which matches the file's on a little-endian machine.
    std::memcpy(float32.data(), &halfFloat, 4);
    const double quarter = -0.25;
    std::vector<unsigned char> float64(8);
    std::memcpy(float64.data(), &quarter, 8);
    // Each expected value is the signed sample over its full scale: 8-bit 0xC0 is (192 - 128) /
    // 128 = 0.5, 24-bit 0x400000 / 0x800000 = 0.5. All are exact in a float, so they are compared
    // without a tolerance.
    const Case cases[] = {
        {"8-bit unsigned", {1, 1, 8}, {0x00, 0xFF, 0xC0}, {-1.0f, 127 / 128.0f, 0.5f}},
        {"16-bit",
         {1, 1, 16},
         {0x00, 0x80, 0xFF, 0x7F, 0x00, 0x40},
         {-1.0f, 32767 / 32768.0f, 0.5f}},
        {"24-bit", {1, 1, 24}, {0x00, 0x00, 0x80, 0x00, 0x00, 0x40}, {-1.0f, 0.5f}},
        {"32-bit", {1, 1, 32}, {0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xC0}, {-1.0f, -0.5f}},
        {"32-bit float", {3, 1, 32}, float32, {0.5f}},
        {"64-bit float", {3, 1, 64}, float64, {-0.25f}},
        {"extensible float", {3, 1, 32, true}, float32, {0.5f}},
        {"after an odd-sized chunk", {1, 1, 16, false, true}, {0x00, 0x40}, {0.5f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readAll(write(wavFile(c.layout, c.data))), c.expected) << c.name;
}

TEST_F(WavFileSourceTest, MixesTheChannelsToTheirMeanOrReadsTheOneChosen)
{
    // Two frames of left 0.5, right -0.25 (16-bit).
    const std::vector<unsigned char> data{0x00, 0x40, 0x00, 0xE0, 0x00, 0x40, 0x00, 0xE0};
    const std::string path = write(wavFile({1, 2, 16}, data));
    // (0.5 - 0.25) / 2 = 0.125. Channels count from 0, so channel 1 below is the right one.
    EXPECT_EQ(readAll(path), (std::vector<float>{0.125f, 0.125f}));
    EXPECT_EQ(readAll(path, 1), (std::vector<float>{-0.25f, -0.25f}));
    std::string error;
    const auto source = cli::WavFileSource::open(path, error);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getChannelCount(), 2);
    EXPECT_EQ(source->getSampleRate(), 44100);
    EXPECT_EQ(source->getFrameCount(), 2);
}

TEST_F(WavFileSourceTest, ACutFileEndsWithTheFramesItHas)
{
    // The sizes in the headers still promise six data bytes after the cut, but three are left: one
    // whole frame and one stray byte.
    std::vector<unsigned char> file = wavFile({1, 1, 16}, {0x00, 0x40, 0x00, 0x40, 0x00, 0x40});
    file.resize(file.size() - 3);  // a frame and a half are gone: the half one is dropped
    EXPECT_EQ(readAll(write(file)), (std::vector<float>{0.5f}));
}

// A header that claims more data than there is (a cut or unfinished
// recording): the frame count is what the file holds, as libsndfile has it.
TEST_F(WavFileSourceTest, CountsTheFramesTheFileHoldsNotThoseItsHeaderClaims)
{
    struct Case {
        const char* name;
        int64_t claimedDataBytes;
        std::vector<unsigned char> data;
        int64_t frames;
    };
    const Case cases[] = {
        {"1 MB claimed, none there", 1 << 20, {}, 0},
        {"10 hours claimed, none there", int64_t(36000) * 44100 * 2, {}, 0},
        {"1 MB claimed, two frames there", 1 << 20, {0x00, 0x40, 0x00, 0x40}, 2},
        {"as claimed", -1, {0x00, 0x40, 0x00, 0x40, 0x00, 0x40}, 3},
    };
    for (const Case& c : cases) {
        WavLayout layout;
        layout.claimedDataBytes = c.claimedDataBytes;
        std::string error;
        const auto source = cli::WavFileSource::open(write(wavFile(layout, c.data)), error);
        ASSERT_NE(source, nullptr) << c.name << ": " << error;
        EXPECT_EQ(source->getFrameCount(), c.frames) << c.name;
        float block[8];
        EXPECT_EQ(source->readBlock(block, 8, error), c.frames) << c.name;
        EXPECT_EQ(source->readBlock(block, 8, error), 0) << c.name;
    }
}

// As tuner-cli refuses them from libsndfile: rates no audio file has.
TEST_F(WavFileSourceTest, RefusesSampleRatesNoAudioFileHas)
{
    for (const uint32_t rateHz : {0u, 999u, 768001u, 0xFFFFFFFFu}) {
        WavLayout layout;
        layout.rateHz = rateHz;
        EXPECT_EQ(openError(wavFile(layout, {0x00, 0x40})),
                  "Sample rate " + std::to_string(rateHz) + " Hz is outside 1000 to 768000 Hz");
    }
    for (const uint32_t rateHz : {1000u, 768000u}) {
        WavLayout layout;
        layout.rateHz = rateHz;
        std::string error;
        const auto source = cli::WavFileSource::open(write(wavFile(layout, {0x00, 0x40})), error);
        ASSERT_NE(source, nullptr) << rateHz << ": " << error;
        EXPECT_EQ(source->getSampleRate(), int(rateHz));
    }
}

TEST_F(WavFileSourceTest, RefusesWhatItCannotReadAndSaysWhy)
{
    EXPECT_NE(openError({'f', 'L', 'a', 'C', 0, 0, 0, 0, 0, 0, 0, 0}).find("WAV files only"),
              std::string::npos);
    EXPECT_NE(openError(wavFile({2, 1, 4}, {0x00})).find("unsupported encoding (WAV format 2)"),
              std::string::npos);
    EXPECT_NE(openError(wavFile({1, 1, 12}, {0x00, 0x00})).find("12 bits"), std::string::npos);
    std::vector<unsigned char> noData = wavFile({1, 1, 16}, {});
    // With no samples, the last eight bytes are just the "data" id and its zero size.
    noData.resize(noData.size() - 8);  // without its data chunk
    EXPECT_EQ(openError(noData), "File has no data chunk");
    std::string error;
    EXPECT_EQ(cli::WavFileSource::open(::testing::TempDir() + "missing.wav", error), nullptr);
    EXPECT_FALSE(error.empty());
}

}  // namespace
