// The audio path the plug-in and tuner-cli share: one block copied through,
// measured and handed to the analyzer; and the level's hand-over to the
// readout.
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/standard/BlockFeed.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tuner/analysis/display/PeakHold.hpp"

namespace tuner {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Holds an analyzer set to 44100 Hz, where a block is full after 3528 samples; the tests below
// count their samples against that number.
class BlockFeed : public ::testing::Test {
protected:
    void SetUp() override { analyzer.setSampleRate(44100.0f); }

    // Feeds count samples of silence, in one block.
    void feedSilence(int32_t count)
    {
        // count must not be negative, as the conversion to size_t would turn it into a huge size.
        const std::vector<float> silence(static_cast<size_t>(count), 0.0f);
        feedBlock(analyzer, silence.data(), count, nullptr);
    }

    PitchAnalyzer analyzer{kTunerLevelThreshold};
};

// Compares bytes because a NaN is unequal to itself, so comparing the vectors with == would fail
// on a faithful copy.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST_F(BlockFeed, CopiesTheBlockThroughAndAnswersItsPeakNeverANaN)
{
    const std::vector<float> block = {0.1f, -0.7f, kNaN, 0.7f, -0.3f, 0.0f};
    enum class Output { Separate, InPlace, None };
    for (Output output : {Output::Separate, Output::InPlace, Output::None}) {
        SCOPED_TRACE(static_cast<int>(output));
        std::vector<float> input = block;
        // No sample of the block is -2, so a position that was never written stands out.
        std::vector<float> separate(block.size(), -2.0f);
        float* passThrough = output == Output::Separate  ? separate.data()
                             : output == Output::InPlace ? input.data()
                                                         : nullptr;
        // The peak is a magnitude: -0.7 already gives 0.7, and the NaN after it must neither
        // replace nor clear it.
        EXPECT_EQ(feedBlock(analyzer, input.data(), 6, passThrough), 0.7f);
        EXPECT_TRUE(sameBits(input, block)) << "the input is left as it was";
        if (output == Output::Separate) {
            EXPECT_TRUE(sameBits(separate, block)) << "the NaN is copied through too";
        }
    }
    float onlyNaN[] = {kNaN};
    EXPECT_EQ(feedBlock(analyzer, onlyNaN, 1, onlyNaN), 0.0f);
}

TEST_F(BlockFeed, HandsEverySampleToTheAnalyzerWhateverTheBlockSizes)
{
    int32_t fed = 0;
    for (int32_t frames : {1, 64, 1000, 1000, 1000, 461}) {
        feedSilence(frames);
        fed += frames;
    }
    ASSERT_EQ(fed, 3526);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting) << "two samples short of a block";
    // Everything fed before is silence, so these two samples are the only signal that analyze can
    // find.
    const float loud[] = {0.5f, -0.5f};
    feedBlock(analyzer, loud, 2, nullptr);
    ASSERT_EQ(analyzer.getState(), AnalyzerState::Full);
    // Feeding only fills the block; the state stays Full until analyze is called.
    analyzer.analyze();
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Ready)
        << "the block's last two samples reached the analyzer";
}

TEST_F(BlockFeed, ABlockOfNoFramesTouchesNothing)
{
    float input[] = {0.5f};
    float output[] = {-2.0f};
    // The smallest int32_t has no positive counterpart, so it also catches a check that negates
    // the count.
    for (int32_t frames : {0, -1, std::numeric_limits<int32_t>::min()}) {
        EXPECT_EQ(feedBlock(analyzer, input, frames, output), 0.0f) << frames;
        EXPECT_EQ(output[0], -2.0f) << frames;
    }
    EXPECT_EQ(feedBlock(analyzer, nullptr, 64, output), 0.0f);
    // 3527 is one short of a full block, so a single sample taken by the calls above would have
    // filled it.
    feedSilence(3527);
    EXPECT_EQ(analyzer.getState(), AnalyzerState::Collecting) << "no sample was taken before";
}

TEST(PeakHold, HoldsTheLargestPeakUntilTakenThenStartsFromZero)
{
    PeakHold level;
    EXPECT_EQ(level.take(), 0.0f) << "nothing reported yet";
    struct Step {
        float reported;
        float held;
    };
    // Neither a smaller peak, a NaN nor a negative value moves the held 0.25; only 0.5 raises it,
    // and repeating 0.5 changes nothing.
    const Step steps[] = {{0.25f, 0.25f}, {0.125f, 0.25f}, {kNaN, 0.25f},
                          {-1.0f, 0.25f}, {0.5f, 0.5f},    {0.5f, 0.5f}};
    for (const Step& step : steps) {
        level.report(step.reported);
        EXPECT_EQ(level.current(), step.held) << "after reporting " << step.reported;
    }
    // take empties the hold as it answers, whereas current, used in the loop, only looks.
    EXPECT_EQ(level.take(), 0.5f);
    EXPECT_EQ(level.current(), 0.0f);
    level.report(0.125f);
    EXPECT_EQ(level.take(), 0.125f) << "a smaller peak after a take is not lost";
    EXPECT_EQ(level.take(), 0.0f);
}

}  // namespace
}  // namespace tuner
