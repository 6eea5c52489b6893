// Renders guitar-a2.flac: one plucked A2 string (110 Hz), 3 seconds, 44100 Hz,
// mono, 16-bit FLAC, by Karplus-Strong synthesis. Deterministic: the pluck's
// noise comes from a fixed-seed generator, so every run writes the same audio.
//
//   examples/make-guitar-a2.sh      (builds this program and runs it)
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kFrequencyHz = 110.0;
constexpr double kSeconds = 3.0;

// xorshift64*, uniform in [-1, 1).
double nextNoise(uint64_t& state) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double>((state * 2685821657736338717ULL) >> 11) * (2.0 / 9007199254740992.0) - 1.0;
}

// Karplus-Strong: a delay line of the string's period filled with noise,
// fed back through a two-point average (which adds half a sample of delay)
// and a first-order all-pass that supplies the fractional rest of the period.
std::vector<float> pluck() {
    const double period = kSampleRate / kFrequencyHz;          // 400.909 samples
    const int delay = static_cast<int>(std::floor(period - 0.5)); // whole samples
    const double fraction = period - 0.5 - delay;              // left for the all-pass
    const double allPass = (1.0 - fraction) / (1.0 + fraction);
    const double loss = 0.996;                                 // decay per period

    uint64_t seed = 0x5eed2a2ULL;
    std::vector<double> line(static_cast<size_t>(delay));
    double smooth = 0.0;
    for (double& value : line) {
        // A softened pluck: noise through a one-pole low-pass.
        smooth = 0.6 * smooth + 0.4 * nextNoise(seed);
        value = smooth;
    }

    const int total = static_cast<int>(kSeconds * kSampleRate);
    std::vector<float> samples(static_cast<size_t>(total));
    double previous = 0.0;       // last sample out of the line, for the average
    double allPassIn = 0.0, allPassOut = 0.0;
    size_t position = 0;
    for (int i = 0; i < total; ++i) {
        const double out = line[position];
        const double averaged = loss * 0.5 * (out + previous);
        previous = out;
        const double tuned = allPass * averaged + allPassIn - allPass * allPassOut;
        allPassIn = averaged;
        allPassOut = tuned;
        line[position] = tuned;
        position = (position + 1) % line.size();
        samples[static_cast<size_t>(i)] = static_cast<float>(0.7 * out);
    }
    return samples;
}

} // namespace

int main(int argc, char** argv) {
    const char* path = argc > 1 ? argv[1] : "guitar-a2.flac";
    const std::vector<float> samples = pluck();
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "Cannot write '%s': %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size())) {
        std::fprintf(stderr, "Cannot write '%s': short write\n", path);
        return 1;
    }
    return 0;
}
