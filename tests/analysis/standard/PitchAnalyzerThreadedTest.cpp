// The audio thread feeds blocks while the user-interface thread runs the
// readout: the analyzer's atomic state hands the buffer over and the
// PeakHold the level (ThreadSanitizer checks that nothing else is shared).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/standard/BlockFeed.hpp"
#include "tuner/analysis/display/PeakHold.hpp"
#include "tuner/analysis/standard/PitchReadout.hpp"

namespace tuner {
namespace {

TEST(PitchAnalyzerThreads, ReadoutReadsASteadyNoteWhileAnotherThreadPushes)
{
    PitchAnalyzer analyzer(kTunerLevelThreshold);
    analyzer.setSampleRate(44100.0f);
    std::atomic<bool> done{false};
    PeakHold inputLevel;

    // The audio thread: a continuous 440 Hz sine in blocks of 1024 samples,
    // fed and reported as the effect does.
    std::thread audio([&] {
        const double step = 6.283185307179586 * 440.0 / 44100.0;
        std::vector<float> block(1024);
        int64_t frame = 0;
        while (!done.load(std::memory_order_relaxed)) {
            for (float& sample : block) {
                sample =
                    static_cast<float>(0.5 * std::sin(step * static_cast<double>(frame++ % 44100)));
            }
            inputLevel.report(feedBlock(analyzer, block.data(), 1024, nullptr));
            std::this_thread::yield();
        }
    });

    // The user-interface thread: idle calls until ten readings have come.
    float shownFrequency = 0.0f;
    float loudest = 0.0f;
    std::vector<ReadoutResult> readings;
    std::vector<std::string> statuses;
    while (readings.size() < 10 && statuses.size() < 10) {
        const float level = inputLevel.take();
        loudest = std::max(loudest, level);
        const ReadoutResult result = runPitchReadout(analyzer, level, shownFrequency);
        if (result.kind == ReadoutKind::Reading) {
            readings.push_back(result);
        }
        if (result.kind == ReadoutKind::Status) {
            statuses.push_back(std::string(result.firstLine) + " " + result.secondLine);
        }
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();

    EXPECT_TRUE(statuses.empty()) << statuses.front();
    EXPECT_EQ(readings.size(), 10u);
    EXPECT_NEAR(loudest, 0.5f, 0.001f) << "the blocks' peaks reach the readout";
    for (const ReadoutResult& reading : readings) {
        EXPECT_EQ(std::string(reading.secondLine).substr(0, 6), "A  (4)") << reading.secondLine;
        EXPECT_NEAR(reading.note.frequencyHz, 440.0f, 0.5f) << reading.firstLine;
    }
}

}  // namespace
}  // namespace tuner
