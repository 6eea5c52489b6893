// The strum analysis's hand-over between threads: the audio thread feeds
// blocks of a steady two-string chord into the ring (some blocks larger
// than the ring's hand-over margin) while the readout thread reads it
// (ThreadSanitizer checks that nothing else is shared): once a second of it
// has come, every readout that reads anything reads the two strings and no
// other.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cmath>
#include <thread>
#include <vector>

#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/strum/StrumAnalysis.hpp"

namespace tuner {
namespace {

TEST(StrumAnalysisThreads, ReadsASteadyChordWhileAnotherThreadFeeds)
{
    auto tuning = Tuning::builtIn("guitar-standard");
    const TuningTargets targets = *TuningTargets::build(*tuning.value, Temperament()).value;
    StrumAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(44100.0f);
    ASSERT_TRUE(analysis.configure(targets));
    std::atomic<bool> done{false};
    std::atomic<int64_t> fed{0};

    // A2 at 110 Hz and G3 at 196 Hz (its target to 0.03 cents), each with
    // four partials, none of them near the other's; both repeat every
    // 44100 frames.
    std::thread audio([&] {
        std::vector<float> block(40000);
        const int32_t sizes[] = {64, 512, 1024, 40000, 441};
        int64_t frame = 0;
        for (int round = 0; !done.load(std::memory_order_relaxed); ++round) {
            const int32_t frames = sizes[round % 5];
            for (int32_t i = 0; i < frames; ++i, ++frame) {
                const double t = static_cast<double>(frame % 44100) / 44100.0;
                double sample = 0.0;
                for (int n = 1; n <= 4; ++n) {
                    sample += 0.2 / n * std::sin(6.283185307179586 * 110.0 * n * t + n) +
                              0.15 / n * std::sin(6.283185307179586 * 196.0 * n * t + 0.5 * n);
                }
                block[static_cast<size_t>(i)] = static_cast<float>(sample);
            }
            analysis.feedBlock(block.data(), frames);
            fed.store(frame, std::memory_order_relaxed);
            std::this_thread::yield();
        }
    });

    // Once a second of the chord has come, every readout reads it.
    while (fed.load(std::memory_order_relaxed) < 44100) {
        std::this_thread::yield();
    }
    int reading = 0;
    int readouts = 0;
    while (reading < 20 && readouts < 200000) {
        StrumReading strum;
        analysis.runReadout(strum);
        ++readouts;
        if (!strum.strings[1].sounding && !strum.strings[3].sounding) {
            std::this_thread::yield();
            continue;
        }
        ++reading;
        for (int i = 0; i < strum.stringCount; ++i) {
            EXPECT_EQ(strum.strings[static_cast<size_t>(i)].sounding, i == 1 || i == 3)
                << "string " << i;
        }
        EXPECT_NEAR(strum.strings[1].deviationCents, 0.0f, 0.5f);
        EXPECT_NEAR(strum.strings[3].deviationCents, 0.0f, 0.5f);
        std::this_thread::yield();
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(reading, 20);
}

}  // namespace
}  // namespace tuner
