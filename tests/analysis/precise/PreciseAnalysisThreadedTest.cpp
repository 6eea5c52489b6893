// The precise analysis's hand-over between threads: the audio thread feeds
// blocks into the ring while the readout thread copies the latest samples
// out and reads them (ThreadSanitizer checks that nothing else is shared).
// Blocks of various sizes, some larger than the ring's hand-over margin,
// let the writer overrun copies now and then, whenever the threads happen to
// meet so: every reading must still be the note's. That an overrun copy is
// refused is proven, deterministically, by the ring's own tests; here the
// readings show that nothing torn got through.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "tuner/analysis/display/PeakHold.hpp"
#include "tuner/analysis/precise/PreciseAnalysis.hpp"

namespace tuner {
namespace {

TEST(PreciseAnalysisThreads, ReadsASteadyNoteWhileAnotherThreadFeeds)
{
    PreciseAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(44100.0f);
    std::atomic<bool> done{false};
    PeakHold inputLevel;

    std::thread audio([&] {
        const double step = 6.283185307179586 * 110.0 / 44100.0;
        std::vector<float> block(20000);
        const int32_t sizes[] = {64, 512, 1024, 20000, 441};
        int64_t frame = 0;
        for (int round = 0; !done.load(std::memory_order_relaxed); ++round) {
            const int32_t frames = sizes[round % 5];
            for (int32_t i = 0; i < frames; ++i, ++frame) {
                const double phase = step * static_cast<double>(frame % 44100);
                block[static_cast<size_t>(i)] =
                    static_cast<float>(0.3 * std::sin(phase) + 0.15 * std::sin(2 * phase + 1));
            }
            inputLevel.report(analysis.feedBlock(block.data(), frames, nullptr));
            std::this_thread::yield();
        }
    });

    float shown = 0.0f;
    std::vector<ReadoutResult> readings;
    std::vector<std::string> statuses;
    while (readings.size() < 20 && statuses.size() < 20) {
        const ReadoutResult result = analysis.runReadout(inputLevel.take(), shown);
        if (result.kind == ReadoutKind::Reading) {
            readings.push_back(result);
        } else if (result.kind == ReadoutKind::Status) {
            statuses.push_back(std::string(result.firstLine) + " " + result.secondLine);
        }
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();

    // The first readouts may come before a whole window has arrived.
    EXPECT_LE(statuses.size(), 2u) << statuses.front();
    ASSERT_EQ(readings.size(), 20u);
    for (const ReadoutResult& reading : readings) {
        EXPECT_EQ(std::string(reading.secondLine).substr(0, 6), "A  (2)") << reading.secondLine;
        EXPECT_NEAR(reading.note.frequencyHz, 110.0f, 0.05f) << reading.firstLine;
    }
}

}  // namespace
}  // namespace tuner
