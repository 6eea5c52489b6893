// Runs one analysis over a raw mono float32 file as the tuner would run it
// live: blocks of 512 frames to the audio side, a readout every 100 ms of
// input (starting at an offset), and prints one line per readout that
// shows something: the time in seconds, then the frequency in Hz of a
// reading, or the two status words. The evaluation script behind the
// precise analysis's figures reads these lines.
//
//   readout_trace standard|precise RATE OFFSET_MS FILE.f32
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tuner/analysis/precise/PreciseAnalysis.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: readout_trace standard|precise RATE OFFSET_MS FILE\n");
        return 2;
    }
    std::unique_ptr<tuner::TunerAnalysis> analysis;
    if (std::strcmp(argv[1], "precise") == 0) {
        analysis = std::make_unique<tuner::PreciseAnalysis>(tuner::kTunerLevelThreshold);
    } else {
        analysis = std::make_unique<tuner::StandardAnalysis>(tuner::kTunerLevelThreshold);
    }
    const float rate = static_cast<float>(std::atof(argv[2]));
    const double offset = std::atof(argv[3]) / 1000.0;
    FILE* file = std::fopen(argv[4], "rb");
    if (file == nullptr) {
        return 1;
    }
    analysis->setSampleRate(rate);
    analysis->start();
    std::vector<float> block(512);
    int64_t frames = 0;
    double nextReadout = offset;
    float shown = 0.0f;
    float level = 0.0f;
    for (;;) {
        const size_t got = std::fread(block.data(), sizeof(float), block.size(), file);
        if (got == 0) {
            break;
        }
        const float peak = analysis->feedBlock(block.data(), static_cast<int32_t>(got), nullptr);
        level = peak > level ? peak : level;
        frames += static_cast<int64_t>(got);
        const double now = frames / static_cast<double>(rate);
        if (now >= nextReadout) {
            nextReadout += 0.1;
            const tuner::ReadoutResult result = analysis->runReadout(level, shown);
            level = 0.0f;
            if (result.kind == tuner::ReadoutKind::Reading) {
                std::printf("%.4f R %.5f\n", now, static_cast<double>(shown));
            } else if (result.kind == tuner::ReadoutKind::Status) {
                std::printf("%.4f S %s_%s\n", now, result.firstLine, result.secondLine);
            }
        }
    }
    std::fclose(file);
    return 0;
}
