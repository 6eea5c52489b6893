// The precise analysis's audio side, feedBlock, allocates nothing and makes
// no system call at every kind of rate: fed as it is, with windows sized to
// a low rate, and halved above 192000 Hz (this program counts allocations,
// tonewise_test_allocation_hook).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <vector>

#include "support/TestSignals.hpp"
#include "tests/support/AllocationHook.hpp"
#include "tuner/analysis/precise/PreciseAnalysis.hpp"

namespace tuner {
namespace {

using testsupport::AllocationCounter;
using testsupport::runWithoutSystemCalls;

class PreciseFeedAtRate : public ::testing::TestWithParam<float> {
protected:
    void SetUp() override
    {
        tone = testing::signal(testing::SignalKind::Harmonics, 110.0, GetParam(), 4096, 0.0, 1);
    }

    // Half a second of blocks of every awkward size, in place and not.
    void feedHalfASecond()
    {
        const auto total = static_cast<int32_t>(GetParam() / 2.0f);
        for (int32_t fed = 0, i = 0; fed < total; ++i) {
            const int32_t frames = kBlockSizes[i % 5];
            analysis.feedBlock(tone.data(), frames, i % 2 == 0 ? tone.data() : nullptr);
            fed += frames;
        }
    }

    static constexpr int32_t kBlockSizes[5] = {1, 511, 512, 513, 4096};
    PreciseAnalysis analysis{kTunerLevelThreshold};
    std::vector<float> tone;
};

TEST_P(PreciseFeedAtRate, AllocatesNothing)
{
    {
        AllocationCounter counter;
        analysis.setSampleRate(GetParam());
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the analysis's own allocations";
    }
    ASSERT_GT(analysis.getWindowLength(), 0);
    AllocationCounter counter;
    feedHalfASecond();
    EXPECT_EQ(counter.allocated(), 0);
    EXPECT_EQ(counter.released(), 0);
}

TEST_P(PreciseFeedAtRate, MakesNoSystemCall)
{
    ASSERT_EQ(runWithoutSystemCalls([] { (void)syscall(SYS_getppid); }), "killed by signal 9")
        << "the harness must catch a system call";
    analysis.setSampleRate(GetParam());
    feedHalfASecond();
    EXPECT_EQ(runWithoutSystemCalls([this] { feedHalfASecond(); }), "exited 0");
}

INSTANTIATE_TEST_SUITE_P(Rates, PreciseFeedAtRate, ::testing::Values(8000.0f, 48000.0f, 384000.0f),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace tuner
