// Renders open-strings.flac: a guitarist tuning, the six open strings plucked
// one after another from low E to high E, some of them out of tune, with a
// short silence after each; 44100 Hz, mono, 16-bit FLAC, by Karplus-Strong
// synthesis. Deterministic: the plucks' noise comes from a fixed-seed
// generator, so every run writes the same audio.
//
//   examples/make-open-strings.sh      (builds this program and runs it)
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr double kPluckSeconds = 1.6;
constexpr double kDampSeconds = 0.3;  // the player's hand stops the string
constexpr double kSilenceSeconds = 0.4;

struct OpenString {
    double frequencyHz;  // in tune
    double offCents;     // how far this recording's string is out of tune
};

// E2 A2 D3 G3 B3 E4; the D string flat, the B string sharp, the high E a
// little flat.
constexpr OpenString kStrings[] = {
    {82.407, 0.0}, {110.0, 0.0}, {146.832, -20.0}, {195.998, 0.0}, {246.942, 12.0}, {329.628, -6.0},
};

// xorshift64*, uniform in [-1, 1).
double nextNoise(uint64_t& state)
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<double>((state * 2685821657736338717ULL) >> 11) *
               (2.0 / 9007199254740992.0) -
           1.0;
}

// Karplus-Strong: a delay line of the string's period filled with noise,
// fed back through a two-point average (which adds half a sample of delay)
// and a first-order all-pass that supplies the fractional rest of the period.
std::vector<float> pluck(double frequencyHz, uint64_t seed)
{
    const double period = kSampleRate / frequencyHz;               // 400.909 samples at A2
    const int delay = static_cast<int>(std::floor(period - 0.5));  // whole samples
    const double fraction = period - 0.5 - delay;                  // left for the all-pass
    const double allPass = (1.0 - fraction) / (1.0 + fraction);
    const double loss = 0.996;  // decay per period

    std::vector<double> line(static_cast<size_t>(delay));
    double smooth = 0.0;
    for (double& value : line) {
        // A softened pluck: noise through a one-pole low-pass.
        smooth = 0.6 * smooth + 0.4 * nextNoise(seed);
        value = smooth;
    }

    const int total = static_cast<int>(kPluckSeconds * kSampleRate);
    std::vector<float> samples(static_cast<size_t>(total));
    double previous = 0.0;  // last sample out of the line, for the average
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
    // Damping: a raised-cosine fade over the last kDampSeconds.
    const int dampFrames = static_cast<int>(kDampSeconds * kSampleRate);
    for (int k = 0; k < dampFrames; ++k) {
        const double gain = 0.5 + 0.5 * std::cos(M_PI * (k + 1) / dampFrames);
        samples[static_cast<size_t>(total - dampFrames + k)] *= static_cast<float>(gain);
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "open-strings.flac";
    std::vector<float> samples;
    uint64_t seed = 0x5eed2a2ULL;
    for (const OpenString& string : kStrings) {
        const std::vector<float> note =
            pluck(string.frequencyHz * std::pow(2.0, string.offCents / 1200.0), seed++);
        samples.insert(samples.end(), note.begin(), note.end());
        samples.resize(samples.size() + static_cast<size_t>(kSilenceSeconds * kSampleRate), 0.0f);
    }
    SF_INFO info{};
    info.samplerate = kSampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open(path, SFM_WRITE, &info);
    if (file == nullptr) {
        std::fprintf(stderr, "Cannot write '%s': %s\n", path, sf_strerror(nullptr));
        return 1;
    }
    const sf_count_t written =
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(file);
    if (written != static_cast<sf_count_t>(samples.size())) {
        std::fprintf(stderr, "Cannot write '%s': short write\n", path);
        return 1;
    }
    return 0;
}
