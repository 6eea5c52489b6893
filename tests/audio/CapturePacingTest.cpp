// When a capture thread may ask for real-time priority: only once its
// device has shown that reads wait for the audio.
#include <gtest/gtest.h>

#include "audio/internal/CapturePacing.hpp"

namespace {

constexpr std::int64_t kBlockNs = 1024LL * 1000000000LL / 44100;  // 23.2 ms

struct PacingCase {
    const char* device;
    std::int64_t nsPerBlock;
    bool paced;
};

TEST(CapturePacing, JudgesEachWindowOfEightBlocksByHalfItsAudioDuration)
{
    const PacingCase cases[] = {
        {"sound card at real-time pace", kBlockNs, true},
        {"a little faster than real time", kBlockNs * 6 / 10, true},
        {"plain file, no waiting", 0, false},
        {"three times as fast", kBlockNs / 3, false},
    };
    for (const PacingCase& c : cases) {
        audio::CapturePacing pacing(1024, 44100);
        pacing.Begin(1000);
        std::int64_t now = 1000;
        bool paced = !c.paced;
        for (int block = 1; block < audio::CapturePacing::kWindowBlocks; ++block) {
            now += c.nsPerBlock;
            EXPECT_FALSE(pacing.OnBlock(now, paced))
                << c.device << ": no judgement before the window ends";
        }
        now += c.nsPerBlock;
        ASSERT_TRUE(pacing.OnBlock(now, paced)) << c.device;
        EXPECT_EQ(paced, c.paced) << c.device;
    }
}

TEST(CapturePacing, EveryWindowIsJudgedOnItsOwn)
{
    audio::CapturePacing pacing(1024, 44100);
    pacing.Begin(0);
    std::int64_t now = 0;
    bool paced = false;
    for (int block = 0; block < audio::CapturePacing::kWindowBlocks; ++block) {
        pacing.OnBlock(now += kBlockNs, paced);
    }
    EXPECT_TRUE(paced);
    // The device stops waiting (a feeding process died, a file ran out).
    for (int block = 0; block < audio::CapturePacing::kWindowBlocks; ++block) {
        pacing.OnBlock(now += 1000, paced);
    }
    EXPECT_FALSE(paced);
}

}  // namespace
