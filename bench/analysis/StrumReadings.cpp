// Runs the strum analysis over a sound file as tuner-cli runs an analysis:
// blocks of 1024 mono frames, a readout every 100 ms of audio (the readout
// at time T sees every block that ends by T), and prints one JSON line per
// readout, every string of the tuning in its order, each null or what it
// reads:
//   {"time":0.700,"strings":[{"target":"E2","frequencyHz":82.471,"deviation":1.30},null,...]}
// The strum scorer (bench/accuracy/strum_score.py) reads these lines.
//
//   strum_readings --tuning NAME|"NOTES" FILE
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/SoundFileSource.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"

namespace {

constexpr int32_t kBlockFrames = 1024;
constexpr double kReadoutSeconds = 0.1;

std::optional<tuner::TuningTargets> targetsFor(const std::string& text)
{
    auto tuning = tuner::Tuning::builtIn(text);
    if (!tuning) {
        tuning = tuner::Tuning::fromText("custom", text);
    }
    if (!tuning) {
        std::fprintf(stderr, "strum_readings: %s\n", tuning.message.c_str());
        return std::nullopt;
    }
    auto targets = tuner::TuningTargets::build(*tuning.value, tuner::Temperament());
    if (!targets) {
        std::fprintf(stderr, "strum_readings: %s\n", targets.message.c_str());
        return std::nullopt;
    }
    return targets.value;
}

void printReading(double seconds, const tuner::StrumReading& reading,
                  const tuner::TuningTargets& targets)
{
    std::string line = "{\"time\":";
    char number[64];
    std::snprintf(number, sizeof number, "%.3f", seconds);
    line += number;
    line += ",\"strings\":[";
    for (int i = 0; i < reading.stringCount; ++i) {
        const tuner::StringReading& string = reading.strings[static_cast<size_t>(i)];
        line += i > 0 ? "," : "";
        if (!string.sounding) {
            line += "null";
            continue;
        }
        const int note = targets.targets()[static_cast<size_t>(i)].noteNumber;
        std::snprintf(number, sizeof number, "{\"target\":\"%s\",\"frequencyHz\":%.4f,",
                      tuner::formatPitchNotation(note).c_str(),
                      static_cast<double>(string.frequencyHz));
        line += number;
        std::snprintf(number, sizeof number, "\"deviation\":%.2f}",
                      static_cast<double>(string.deviationCents));
        line += number;
    }
    line += "]}\n";
    std::fputs(line.c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], "--tuning") != 0) {
        std::fprintf(stderr, "usage: strum_readings --tuning NAME|\"NOTES\" FILE\n");
        return 2;
    }
    const auto targets = targetsFor(argv[2]);
    if (!targets) {
        return 2;
    }
    if (targets->targets().size() > static_cast<size_t>(tuner::kMostStrumStrings)) {
        std::fprintf(stderr, "strum_readings: a strum is read on at most %d strings\n",
                     tuner::kMostStrumStrings);
        return 2;
    }
    std::string error;
    const auto source = cli::SoundFileSource::open(argv[3], error);
    if (!source) {
        std::fprintf(stderr, "strum_readings: %s: %s\n", argv[3], error.c_str());
        return 1;
    }
    const auto analysis = tuner::createStrumAnalysis();
    analysis->setSampleRate(static_cast<float>(source->getSampleRate()));
    analysis->configure(*targets);
    std::vector<float> block(kBlockFrames);
    int64_t frames = 0;
    int64_t readouts = 0;
    const double rate = source->getSampleRate();
    for (;;) {
        const int32_t got = source->readBlock(block.data(), kBlockFrames, error);
        if (got < 0) {
            std::fprintf(stderr, "strum_readings: %s: %s\n", argv[3], error.c_str());
            return 1;
        }
        if (got == 0) {
            break;
        }
        // The readouts due before this block ends see the blocks so far.
        while ((readouts + 1) * kReadoutSeconds * rate < static_cast<double>(frames + got)) {
            ++readouts;
            tuner::StrumReading reading;
            analysis->runReadout(reading);
            printReading(readouts * kReadoutSeconds, reading, *targets);
        }
        analysis->feedBlock(block.data(), got);
        frames += got;
    }
    return 0;
}
