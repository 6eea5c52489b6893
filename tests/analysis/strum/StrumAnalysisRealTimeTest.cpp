// The strum analysis's audio side, feedBlock, allocates nothing and makes no
// system call, fed as it is (8000 Hz) and halved down to its analysed rate
// (48000 and 384000 Hz); and a readout allocates nothing either, once
// started and configured (this program counts allocations,
// tonewise_test_allocation_hook).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/TestSignals.hpp"
#include "tests/support/AllocationHook.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/strum/StrumAnalysis.hpp"

namespace tuner {
namespace {

using testsupport::AllocationCounter;
using testsupport::runWithoutSystemCalls;

// The parameter is the input sample rate in Hz. Tone and targets are made in SetUp, ahead of the
// counters, so their allocations never count as the analysis's own.
class StrumFeedAtRate : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override
    {
        tone = testing::signal(testing::SignalKind::Harmonics, 110.0, GetParam(), 4096, 0.0, 1);
        auto tuning = Tuning::builtIn("guitar-standard");
        targets = TuningTargets::build(*tuning.value, Temperament()).value;
    }

    // Half a second of blocks of every awkward size.
    void feedHalfASecond()
    {
        // The sum is checked only between blocks, so the feed may overshoot: at 8000 Hz the total
        // is 4000 frames, the first four blocks give 1537 and the fifth brings it to 5633.
        const auto total = static_cast<int32_t>(GetParam() / 2.0f);
        for (int32_t fed = 0, i = 0; fed < total; ++i) {
            const int32_t frames = kBlockSizes[i % 5];
            // Every block starts at the tone's first sample, so tone must hold at least the
            // largest block size.
            analysis.feedBlock(tone.data(), frames);
            fed += frames;
        }
    }

    void startConfigured()
    {
        analysis.setSampleRate(GetParam());
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(analysis.configure(*targets));
        ASSERT_GT(analysis.getAnalysedRate(), 0.0f);
    }

    static constexpr int32_t kBlockSizes[5] = {1, 511, 512, 513, 4096};
    StrumAnalysis analysis{kTunerLevelThreshold};
    std::optional<TuningTargets> targets;
    std::vector<float> tone;
};

TEST_P(StrumFeedAtRate, FeedAllocatesNothing)
{
    {
        AllocationCounter counter;
        startConfigured();
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the analysis's own allocations";
    }
    // Nothing has been fed yet, so an allocation put off until the first block is counted too.
    AllocationCounter counter;
    feedHalfASecond();
    EXPECT_EQ(counter.allocated(), 0);
    EXPECT_EQ(counter.released(), 0);
}

TEST_P(StrumFeedAtRate, FeedMakesNoSystemCall)
{
    ASSERT_EQ(runWithoutSystemCalls([] { (void)syscall(SYS_getppid); }), "killed by signal 9")
        << "the harness must catch a system call";
    startConfigured();
    // Fed outside the harness, so the run below checks a feed already under way.
    feedHalfASecond();
    EXPECT_EQ(runWithoutSystemCalls([this] { feedHalfASecond(); }), "exited 0");
}

TEST_P(StrumFeedAtRate, ReadoutAllocatesNothing)
{
    startConfigured();
    feedHalfASecond();
    StrumReading reading;
    AllocationCounter counter;
    for (int k = 0; k < 3; ++k) {
        feedHalfASecond();
        analysis.runReadout(reading);
    }
    // An unconfigured analysis gives an inactive reading, for which zero allocations would prove
    // little.
    EXPECT_TRUE(reading.active);
    EXPECT_EQ(counter.allocated(), 0);
    EXPECT_EQ(counter.released(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rates, StrumFeedAtRate, ::testing::Values(8000.0f, 48000.0f, 384000.0f),
                         [](const auto& info) {
                             // The cast drops the decimal point, which a test name may not
                             // contain.
                             return std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace tuner
