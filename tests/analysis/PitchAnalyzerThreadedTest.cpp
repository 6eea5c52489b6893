// The audio thread pushes while the user-interface thread runs the readout:
// the atomic state alone hands the buffer over (ThreadSanitizer checks that
// nothing else is shared).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tuner/analysis/PitchReadout.hpp"

namespace tuner {
namespace {

TEST(PitchAnalyzerThreads, ReadoutReadsASteadyNoteWhileAnotherThreadPushes)
{
    PitchAnalyzer analyzer(0.003168f);
    analyzer.setSampleRate(44100.0f);
    std::atomic<bool> done{false};
    std::atomic<float> inputLevel{0.0f};

    // The audio thread: a continuous 440 Hz sine in blocks of 1024 samples,
    // reporting each block's peak as the effect does.
    std::thread audio([&] {
        const double step = 6.283185307179586 * 440.0 / 44100.0;
        int64_t frame = 0;
        while (!done.load(std::memory_order_relaxed)) {
            float peak = 0.0f;
            for (int i = 0; i < 1024; ++i, ++frame) {
                const float sample =
                    static_cast<float>(0.5 * std::sin(step * static_cast<double>(frame % 44100)));
                peak = std::max(peak, std::fabs(sample));
                analyzer.pushSample(sample);
            }
            if (peak > inputLevel.load(std::memory_order_relaxed)) {
                inputLevel.store(peak, std::memory_order_relaxed);
            }
            std::this_thread::yield();
        }
    });

    // The user-interface thread: idle calls until ten readings have come.
    float shownFrequency = 0.0f;
    std::vector<ReadoutResult> readings;
    std::vector<std::string> statuses;
    while (readings.size() < 10 && statuses.size() < 10) {
        const float level = inputLevel.exchange(0.0f, std::memory_order_relaxed);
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
    for (const ReadoutResult& reading : readings) {
        EXPECT_EQ(std::string(reading.secondLine).substr(0, 6), "A  (4)") << reading.secondLine;
        EXPECT_NEAR(reading.note.frequencyHz, 440.0f, 0.5f) << reading.firstLine;
    }
}

}  // namespace
}  // namespace tuner
