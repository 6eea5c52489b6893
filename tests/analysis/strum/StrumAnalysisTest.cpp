// The strum analysis on synthesized strums: which strings it reads and how
// well, for the cases that fool a filter per string (partials of different
// strings that coincide in standard tuning), strums down, up and at once,
// single strings, partial strums, strings well out of tune, noise alone,
// and a string re-tuned between two strums.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "strum/StrumSignals.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/analysis/strum/StrumAnalysis.hpp"

namespace tuner {
namespace {

using testing::StrummedString;

struct StrumCase {
    const char* name;
    const char* tuning;  // a built-in tuning's name, or notes
    std::vector<StrummedString> played;
    double snrDb = 0.0;
    float sampleRate = 44100.0f;
    double toleranceCents = 1.5;
};

TuningTargets targetsOf(const char* tuning)
{
    auto named = Tuning::builtIn(tuning);
    auto parsed = named ? std::move(named) : Tuning::fromText("test", tuning);
    if (!parsed) {
        ADD_FAILURE() << tuning << ": " << parsed.message;
        parsed = Tuning::builtIn("guitar-standard");
    }
    return *TuningTargets::build(*parsed.value, Temperament()).value;
}

std::vector<double> frequenciesOf(const TuningTargets& targets)
{
    std::vector<double> hz;
    for (const StringTarget& target : targets.targets()) {
        hz.push_back(target.frequencyHz);
    }
    return hz;
}

// One readout's reading and when it came, in seconds of input.
struct TimedReading {
    double seconds;
    StrumReading reading;
};

// Feeds samples in blocks of 512 frames, with a readout every 100 ms.
std::vector<TimedReading> readAll(StrumAnalysis& analysis, const std::vector<float>& samples,
                                  float rate)
{
    std::vector<TimedReading> readings;
    const auto readoutEvery = static_cast<size_t>(rate / 10.0f);
    size_t sinceReadout = 0;
    for (size_t done = 0; done < samples.size(); done += 512) {
        const size_t frames = std::min<size_t>(512, samples.size() - done);
        analysis.feedBlock(samples.data() + done, static_cast<int32_t>(frames));
        sinceReadout += frames;
        if (sinceReadout >= readoutEvery) {
            sinceReadout -= readoutEvery;
            TimedReading timed{static_cast<double>(done + frames) / rate, {}};
            analysis.runReadout(timed.reading);
            readings.push_back(timed);
        }
    }
    return readings;
}

std::string describe(const StrumReading& reading)
{
    std::ostringstream text;
    for (int i = 0; i < reading.stringCount; ++i) {
        const StringReading& string = reading.strings[static_cast<size_t>(i)];
        if (string.sounding) {
            text << " [" << i << "] " << string.frequencyHz << " Hz " << string.deviationCents;
        } else {
            text << " [" << i << "] -";
        }
    }
    return text.str();
}

class StrumReads : public ::testing::TestWithParam<StrumCase> {};

// From 0.5 s after the last string's onset 85 % of the readouts read every
// played string within the case's tolerance of its pitch, and none reads it
// more than 50 cents off; no readout ever reads a string that was not
// played.
TEST_P(StrumReads, EveryPlayedStringAndNoOther)
{
    const StrumCase& test = GetParam();
    const TuningTargets targets = targetsOf(test.tuning);
    StrumAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(test.sampleRate);
    ASSERT_TRUE(analysis.configure(targets));
    const double seconds = 2.0;
    const auto samples =
        testing::strum(test.played, frequenciesOf(targets), seconds, test.sampleRate, test.snrDb);
    double lastOnset = 0.0;
    std::vector<bool> played(targets.targets().size(), false);
    for (const StrummedString& string : test.played) {
        lastOnset = std::max(lastOnset, string.onsetSeconds);
        played[static_cast<size_t>(string.index)] = true;
    }
    int checked = 0;
    std::vector<int> readings(played.size(), 0);
    for (const TimedReading& timed : readAll(analysis, samples, test.sampleRate)) {
        const StrumReading& reading = timed.reading;
        ASSERT_TRUE(reading.active);
        ASSERT_EQ(reading.stringCount, static_cast<int>(played.size()));
        for (size_t i = 0; i < played.size(); ++i) {
            EXPECT_TRUE(played[i] || !reading.strings[i].sounding)
                << "string " << i << " was not played, at " << timed.seconds
                << " s:" << describe(reading);
        }
        if (timed.seconds < lastOnset + 0.5) {
            continue;
        }
        ++checked;
        for (const StrummedString& string : test.played) {
            const StringReading& got = reading.strings[static_cast<size_t>(string.index)];
            if (!got.sounding) {
                continue;
            }
            const double error = std::fabs(got.deviationCents - string.centsOffTarget);
            readings[static_cast<size_t>(string.index)] += error <= test.toleranceCents ? 1 : 0;
            EXPECT_LT(error, 50.0) << "string " << string.index << " at " << timed.seconds
                                   << " s:" << describe(reading);
        }
    }
    EXPECT_GE(checked, 10);
    for (const StrummedString& string : test.played) {
        EXPECT_GE(readings[static_cast<size_t>(string.index)], 0.85 * checked)
            << "string " << string.index << " read within " << test.toleranceCents
            << " cents at too few of " << checked << " readouts";
    }
}

std::vector<StrummedString> stroke(std::vector<int> order, double apartSeconds,
                                   std::vector<double> centsOff = {})
{
    std::vector<StrummedString> strings;
    for (size_t k = 0; k < order.size(); ++k) {
        StrummedString string{order[k], k < centsOff.size() ? centsOff[k] : 0.0,
                              apartSeconds * static_cast<double>(k)};
        // Wound low strings are stiffer than the plain ones above them.
        string.inharmonicity = order[k] < 3 ? 1.5e-4 : 0.6e-4;
        strings.push_back(string);
    }
    return strings;
}

// The played strings with a weak first partial, or weak odd partials, as
// many a recorded string has.
std::vector<StrummedString> shaped(std::vector<StrummedString> strings, double weakFundamentalDb,
                                   double weakOddPartialsDb)
{
    for (StrummedString& string : strings) {
        string.weakFundamentalDb = weakFundamentalDb;
        string.weakOddPartialsDb = weakOddPartialsDb;
    }
    return strings;
}

const StrumCase kStrums[] = {
    {"SingleLowE", "guitar-standard", stroke({0}, 0.0)},
    {"SingleB", "guitar-standard", stroke({4}, 0.0)},
    {"SingleHighE", "guitar-standard", stroke({5}, 0.0)},
    {"SingleA", "guitar-standard", stroke({1}, 0.0)},
    // E2's third partial lies 2 cents over B3; E2's fourth, A2's third and
    // E4 on one another.
    {"LowEWithB", "guitar-standard", stroke({0, 4}, 0.02)},
    {"LowEAWithHighE", "guitar-standard", stroke({0, 1, 5}, 0.02)},
    // D3's third partial on A4.
    {"DWithA4", "E2 A2 D3 G3 B3 E4 A4", stroke({2, 6}, 0.02)},
    {"Downstroke", "guitar-standard", stroke({0, 1, 2, 3, 4, 5}, 0.03)},
    {"Upstroke", "guitar-standard", stroke({5, 4, 3, 2, 1, 0}, 0.015)},
    {"AtOnce", "guitar-standard", stroke({0, 1, 2, 3, 4, 5}, 0.0)},
    {"SlowDownstroke", "guitar-standard", stroke({0, 1, 2, 3, 4, 5}, 0.04)},
    {"TopFour", "guitar-standard", stroke({2, 3, 4, 5}, 0.02)},
    {"BottomThree", "guitar-standard", stroke({0, 1, 2}, 0.02)},
    {"OutOfTune", "guitar-standard",
     stroke({0, 1, 2, 3, 4, 5}, 0.02, {25.0, -3.0, 0.0, -35.0, 30.0, -20.0})},
    // Drop D and open G without the strings an octave over another played
    // one, whose partials all lie on that string's; and a low string alone
    // in them, which must not read as its octaves too.
    {"DropD", "guitar-drop-d", stroke({0, 1, 3, 4, 5}, 0.02)},
    {"OpenG", "guitar-open-g", stroke({0, 1, 4}, 0.02)},
    {"SingleLowD", "guitar-drop-d", stroke({0}, 0.0)},
    {"SingleLowG", "guitar-open-g", stroke({1}, 0.0)},
    // An octave string alone must not read as its sub-octave too, nor a
    // low string with weak odd partials as its octave; a weak first
    // partial still reads.
    {"OpenGSingleMiddleD", "guitar-open-g", stroke({2}, 0.0)},
    {"DadgadSingleHighA", "guitar-dadgad", stroke({4}, 0.0)},
    {"OpenGLowDWeakOddPartials", "guitar-open-g", shaped(stroke({0}, 0.0), 0.0, 8.0)},
    {"DadgadLowAWeakOddPartials", "guitar-dadgad", shaped(stroke({1}, 0.0), 0.0, 8.0)},
    {"DadgadLowDWeakFundamental", "guitar-dadgad", shaped(stroke({0}, 0.0), 12.0, 0.0)},
    {"Bass", "bass-4", stroke({0, 1, 2, 3}, 0.03)},
    {"SevenStrings", "B1 E2 A2 D3 G3 B3 E4", stroke({0, 1, 2, 3, 4, 5, 6}, 0.02)},
    {"Noisy", "guitar-standard", stroke({0, 1, 2, 3, 4, 5}, 0.02), 20.0, 44100.0f, 3.0},
    {"At48k", "guitar-standard", stroke({0, 1, 2, 3, 4, 5}, 0.02), 0.0, 48000.0f},
    {"At8k", "guitar-standard", stroke({0, 1, 2, 3, 4, 5}, 0.02), 0.0, 8000.0f},
};

INSTANTIATE_TEST_SUITE_P(Strums, StrumReads, ::testing::ValuesIn(kStrums),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StrumAnalysis, NoiseAloneReadsNothing)
{
    const TuningTargets targets = targetsOf("guitar-standard");
    StrumAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(44100.0f);
    ASSERT_TRUE(analysis.configure(targets));
    testing::NoiseSource random(5);
    std::vector<float> noise(static_cast<size_t>(3.0 * 44100.0));
    for (float& sample : noise) {
        sample = static_cast<float>(0.2 * random.next());
    }
    const auto readings = readAll(analysis, noise, 44100.0f);
    ASSERT_GE(readings.size(), 25u);
    for (const TimedReading& timed : readings) {
        for (int i = 0; i < timed.reading.stringCount; ++i) {
            EXPECT_FALSE(timed.reading.strings[static_cast<size_t>(i)].sounding)
                << timed.seconds << " s:" << describe(timed.reading);
        }
    }
}

// A string re-tuned between two strums reads its new pitch, 35 cents from
// its old one, once the second strum has settled.
TEST(StrumAnalysis, FollowsAStringRetunedBetweenStrums)
{
    const TuningTargets targets = targetsOf("guitar-standard");
    const auto hz = frequenciesOf(targets);
    StrumAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(44100.0f);
    ASSERT_TRUE(analysis.configure(targets));
    auto samples =
        testing::strum(stroke({0, 1, 2, 3, 4, 5}, 0.02, {0, 0, 0, -35.0, 0, 0}), hz, 1.5, 44100.0);
    const auto second = testing::strum(stroke({0, 1, 2, 3, 4, 5}, 0.02), hz, 1.5, 44100.0, 0.0, 12);
    samples.insert(samples.end(), second.begin(), second.end());
    const auto readings = readAll(analysis, samples, 44100.0f);
    int early = 0;
    int late = 0;
    for (const TimedReading& timed : readings) {
        const StringReading& g = timed.reading.strings[3];
        if (timed.seconds > 0.7 && timed.seconds < 1.45 && g.sounding &&
            std::fabs(g.deviationCents + 35.0) < 1.0) {
            ++early;
        }
        if (timed.seconds > 2.1 && g.sounding && std::fabs(g.deviationCents) < 1.0) {
            ++late;
        }
    }
    EXPECT_GE(early, 6);
    EXPECT_GE(late, 8);
}

TEST(StrumAnalysis, InactiveUntilConfiguredAndRefusesTooManyStrings)
{
    StrumAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(44100.0f);
    StrumReading reading;
    analysis.runReadout(reading);
    EXPECT_FALSE(reading.active);
    EXPECT_FALSE(analysis.configure(targetsOf("C2 D2 E2 F2 G2 A2 B2 C3")));
    analysis.runReadout(reading);
    EXPECT_FALSE(reading.active);
    EXPECT_TRUE(analysis.configure(targetsOf("guitar-standard")));
    analysis.runReadout(reading);
    EXPECT_TRUE(reading.active);
    EXPECT_EQ(reading.stringCount, 6);
    analysis.setSampleRate(1000.0f);
    analysis.runReadout(reading);
    EXPECT_FALSE(reading.active);
}

}  // namespace
}  // namespace tuner
