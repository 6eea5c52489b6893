// The precise analysis on the cases the standard one gets wrong: a weak
// fundamental, a bass's B0, a note in noise; inputs that must never read;
// the reference pitch; every working sample rate; and the audio side's
// contract, the same as the standard analysis's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/PluckedNotes.hpp"
#include "support/TestSignals.hpp"
#include "tuner/analysis/standard/BlockFeed.hpp"
#include "tuner/analysis/precise/PreciseAnalysis.hpp"

namespace tuner {
namespace {

struct Readout {
    double seconds;  // input fed so far
    ReadoutResult result;
};

// Feeds samples in blocks of blockFrames frames and runs a readout after
// every readoutSeconds of input (100 ms, as the editor's idle and tuner-cli
// do, unless given).
std::vector<Readout> readAlong(PreciseAnalysis& analysis, const std::vector<float>& samples,
                               double sampleRate, double readoutSeconds = 0.1,
                               size_t blockFrames = 512)
{
    std::vector<Readout> readouts;
    float shown = 0.0f;
    float level = 0.0f;
    double nextReadout = readoutSeconds;
    for (size_t at = 0; at < samples.size(); at += blockFrames) {
        const auto frames =
            static_cast<int32_t>(std::min<size_t>(blockFrames, samples.size() - at));
        level = std::max(level, analysis.feedBlock(samples.data() + at, frames, nullptr));
        const double seconds = static_cast<double>(at + frames) / sampleRate;
        if (seconds >= nextReadout) {
            nextReadout += readoutSeconds;
            readouts.push_back({seconds, analysis.runReadout(level, shown)});
            level = 0.0f;
        }
    }
    return readouts;
}

std::vector<Readout> readNote(const std::vector<float>& samples, double sampleRate,
                              float referenceHz = kDefaultReferenceHz, double readoutSeconds = 0.1)
{
    PreciseAnalysis analysis(kTunerLevelThreshold);
    analysis.setReferencePitch(referenceHz);
    analysis.setSampleRate(static_cast<float>(sampleRate));
    return readAlong(analysis, samples, sampleRate, readoutSeconds);
}

// Every readout from fromSeconds on (200 ms by default) is a reading of
// noteName (octave) within cents of truthHz.
void expectSteadyReadings(const std::vector<Readout>& readouts, double truthHz,
                          const std::string& noteName, int octave, double cents,
                          double fromSeconds = 0.2)
{
    int readings = 0;
    for (const Readout& r : readouts) {
        if (r.seconds < fromSeconds) {
            continue;
        }
        ASSERT_EQ(r.result.kind, ReadoutKind::Reading)
            << "at " << r.seconds << " s: " << r.result.firstLine << " " << r.result.secondLine;
        EXPECT_EQ(std::string(r.result.note.noteName), noteName) << r.result.secondLine;
        EXPECT_EQ(r.result.note.octave, octave) << r.result.secondLine;
        EXPECT_NEAR(testing::centsBetween(r.result.note.frequencyHz, truthHz), 0.0, cents)
            << "at " << r.seconds << " s: " << r.result.firstLine;
        ++readings;
    }
    EXPECT_GE(readings, 8);
}

// The seconds from the pluck to the first reading within 5 cents of the
// note's first partial (-1 for none), the note fed after leadSeconds of
// silence in blocks of blockFrames.
double firstGoodReading(const testing::Pluck& pluck, const std::vector<float>& note,
                        double sampleRate, double leadSeconds, size_t blockFrames = 512)
{
    std::vector<float> input(static_cast<size_t>(leadSeconds * sampleRate), 0.0f);
    input.insert(input.end(), note.begin(), note.end());
    PreciseAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(static_cast<float>(sampleRate));
    for (const Readout& r : readAlong(analysis, input, sampleRate, 0.1, blockFrames)) {
        if (r.result.kind == ReadoutKind::Reading &&
            std::fabs(testing::centsBetween(r.result.note.frequencyHz, pluck.firstPartialHz())) <=
                5.0) {
            return r.seconds - leadSeconds;
        }
    }
    return -1.0;
}

TEST(PreciseAnalysis, ReadsAWeakFundamentalInItsOwnOctave)
{
    // E2 with its fundamental 20 to 26 dB under its second partial: the
    // waveform repeats almost at E3's period.
    for (double weakDb : {20.0, 26.0}) {
        testing::Pluck pluck;
        pluck.weakFundamentalDb = weakDb;
        SCOPED_TRACE(weakDb);
        expectSteadyReadings(readNote(testing::pluckedNote(pluck, 44100.0), 44100.0),
                             pluck.firstPartialHz(), "E ", 1, 0.5);
    }
}

// E2 whose odd partials lie 20 dB under the even ones, decaying slowly:
// its function's maximum at half the period stays within McLeod's
// threshold of the highest, so the first readings show E3, though the
// maxima at the whole period stand clearly higher. Whatever the readout
// cadence, the display comes down to E2 within 400 ms of the pluck and
// stays there.
TEST(PreciseAnalysis, ComesDownFromAnOctaveTooHighWhileTheNoteSounds)
{
    testing::Pluck pluck;
    pluck.weakOddPartialsDb = 20.0;
    pluck.decay30dbSeconds = 10.0;
    pluck.seconds = 2.0;
    const std::vector<float> note = testing::pluckedNote(pluck, 44100.0);
    for (int readoutMs : {50, 90, 99, 100, 101, 110}) {
        SCOPED_TRACE("a readout every " + std::to_string(readoutMs) + " ms");
        expectSteadyReadings(readNote(note, 44100.0, kDefaultReferenceHz, readoutMs / 1000.0),
                             pluck.firstPartialHz(), "E ", 1, 1.0, 0.4);
    }
}

TEST(PreciseAnalysis, ReadsAFiveStringBasssLowB)
{
    testing::Pluck pluck;
    pluck.fundamentalHz = 30.868;
    pluck.inharmonicity = 3e-4;
    pluck.decay30dbSeconds = 4.0;
    const std::vector<Readout> readouts = readNote(testing::pluckedNote(pluck, 48000.0), 48000.0);
    // Until the string's inharmonicity has been measured past the attack,
    // it is taken as a guitar string's, lower than this bass string's.
    expectSteadyReadings(readouts, pluck.firstPartialHz(), "B ", 0, 3.0);
    expectSteadyReadings(readouts, pluck.firstPartialHz(), "B ", 0, 0.5, 0.6);
}

TEST(PreciseAnalysis, ReadsANoteInNoiseAtTenDecibels)
{
    testing::Pluck pluck;
    pluck.fundamentalHz = 110.0;
    pluck.decay30dbSeconds = 6.0;  // the noise stays under the note throughout
    pluck.snrDb = 10.0;
    expectSteadyReadings(readNote(testing::pluckedNote(pluck, 44100.0), 44100.0),
                         pluck.firstPartialHz(), "A ", 2, 3.0);
}

// Within 200 ms of the pluck a reading within 5 cents of the settled
// pitch, wherever the pluck falls between two readouts (every 100 ms):
// for a bass's B0, few periods long by then, and for notes whose pitch
// glides first.
TEST(PreciseAnalysis, FirstReadingComesWithinTwoHundredMillisecondsOfThePluck)
{
    struct Case {
        const char* what;
        double fundamentalHz;
        double glideCents;
        double glideSeconds;
    };
    for (const Case& c : {
             Case{"a bass's B0", 30.868, 0.0, 0.04},
             Case{"a nylon G3 plucked hard, settling from 25 cents sharp", 196.0, 25.0, 0.04},
             Case{"a fingered D1 starting 20 cents flat", 36.708, -20.0, 0.02},
         }) {
        testing::Pluck pluck;
        pluck.fundamentalHz = c.fundamentalHz;
        pluck.glideCents = c.glideCents;
        pluck.glideSeconds = c.glideSeconds;
        pluck.seconds = 0.6;
        const std::vector<float> note = testing::pluckedNote(pluck, 44100.0);
        for (int leadMs = 200; leadMs < 300; leadMs += 10) {
            SCOPED_TRACE(std::string(c.what) + ", the pluck " + std::to_string(leadMs % 100) +
                         " ms after a readout");
            const double firstGood = firstGoodReading(pluck, note, 44100.0, leadMs / 1000.0);
            EXPECT_GT(firstGood, 0.0);
            EXPECT_LE(firstGood, 0.2);
        }
    }
}

TEST(PreciseAnalysis, NeverReadsSilenceDcOrNoiseAtAnyLevel)
{
    const double rate = 44100.0;
    const auto count = static_cast<size_t>(2.0 * rate);
    struct Case {
        const char* name;
        std::vector<float> samples;
    };
    std::vector<Case> cases;
    cases.push_back({"silence", std::vector<float>(count, 0.0f)});
    cases.push_back({"DC", std::vector<float>(count, 0.5f)});
    cases.push_back({"negative DC", std::vector<float>(count, -0.02f)});
    for (double level : {0.005, 0.05, 0.5, 4.0}) {
        testing::NoiseSource noise(static_cast<uint64_t>(level * 1000) + 3);
        std::vector<float> samples(count);
        for (float& s : samples) {
            s = static_cast<float>(std::fmax(-1.0, std::fmin(1.0, level * noise.next())));
        }
        cases.push_back({"white noise", samples});
    }
    for (const Case& c : cases) {
        int statuses = 0;
        for (const Readout& r : readNote(c.samples, rate)) {
            EXPECT_NE(r.result.kind, ReadoutKind::Reading)
                << c.name << " at " << r.seconds << " s: " << r.result.firstLine;
            statuses += r.result.kind == ReadoutKind::Status;
        }
        EXPECT_GE(statuses, 15) << c.name;
    }
}

TEST(PreciseAnalysis, StopsReadingOnceTheNoteEndsInSilenceOrNoise)
{
    testing::Pluck pluck;
    pluck.fundamentalHz = 146.83;
    pluck.seconds = 1.0;
    std::vector<float> input = testing::pluckedNote(pluck, 44100.0);
    const size_t end = input.size();
    input.resize(end + static_cast<size_t>(1.0 * 44100.0), 0.0f);
    testing::NoiseSource noise(11);
    for (size_t i = end + 22050; i < input.size(); ++i) {
        input[i] = static_cast<float>(0.05 * noise.next());  // silence, then noise
    }
    for (const Readout& r : readNote(input, 44100.0)) {
        if (r.seconds > 1.1) {
            EXPECT_EQ(r.result.kind, ReadoutKind::Status) << "at " << r.seconds << " s";
        }
    }
}

TEST(PreciseAnalysis, NamesNotesAgainstTheReferencePitch)
{
    const std::vector<float> tone =
        testing::signal(testing::SignalKind::Harmonics, 432.0, 44100.0, 44100, 0.0, 1);
    const Readout at440 = readNote(tone, 44100.0, 440.0).back();
    const Readout at432 = readNote(tone, 44100.0, 432.0).back();
    ASSERT_EQ(at440.result.kind, ReadoutKind::Reading);
    ASSERT_EQ(at432.result.kind, ReadoutKind::Reading);
    EXPECT_STREQ(at440.result.secondLine, "A  (4) -32%");
    EXPECT_STREQ(at432.result.note.noteName, "A ");
    EXPECT_EQ(at432.result.note.octave, 4);
    EXPECT_NEAR(at432.result.note.deviationCents, 0.0f, 0.1f) << at432.result.secondLine;
}

class PreciseAtRate : public ::testing::TestWithParam<double> {};

TEST_P(PreciseAtRate, ReadsLowAndHighNotes)
{
    const double rate = GetParam();
    for (double hz : {41.203, 196.0, 1318.5}) {
        testing::Pluck pluck;
        pluck.fundamentalHz = hz;
        pluck.seconds = 1.2;
        SCOPED_TRACE(hz);
        const std::vector<Readout> readouts = readNote(testing::pluckedNote(pluck, rate), rate);
        int readings = 0;
        for (const Readout& r : readouts) {
            if (r.seconds >= 0.2) {
                ASSERT_EQ(r.result.kind, ReadoutKind::Reading) << r.result.firstLine;
                EXPECT_NEAR(
                    testing::centsBetween(r.result.note.frequencyHz, pluck.firstPartialHz()), 0.0,
                    0.5);
                ++readings;
            }
        }
        EXPECT_GE(readings, 8);
    }
}

// At 8000 Hz E6's second partial is the highest below the Nyquist
// frequency; above 192000 Hz the input is halved.
INSTANTIATE_TEST_SUITE_P(WorkingRates, PreciseAtRate,
                         ::testing::Values(8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0,
                                           96000.0, 192000.0, 200000.0, 384000.0));

// Every rate from the lowest to the highest, with the rates on either side
// of the ones where the analysis changes how it reads (its windows sized
// to a low rate, the input halved above 192000 Hz): a low string with its
// partials, A4, E4 and a bass's B0, each steady within 0.1 cent from 300 ms
// on (the B0 from 600 ms: until its string's inharmonicity has been
// measured past the attack, it is taken as a guitar string's). Clean
// tones like these read within a hundredth of a cent.
TEST(PreciseAnalysis, ReadsCleanTonesWithinATenthOfACentAtEveryRate)
{
    struct Note {
        const char* name;
        int octave;
        double fundamentalHz;
        double inharmonicity;
        double decay30dbSeconds;
        double steadyFromSeconds;
    };
    const Note notes[] = {
        {"E ", 1, 82.407, 1e-4, 3.0, 0.3},  // E2; the display's octaves start at A
        {"A ", 4, 440.0, 2e-5, 2.0, 0.3},
        {"E ", 3, 329.63, 3e-5, 2.0, 0.3},  // E4
        {"B ", 0, 30.868, 3e-4, 4.0, 0.6},
    };
    for (double rate : {8000.0, 11025.0, 16000.0, 20000.0, 22050.0, 44100.0, 96000.0, 192000.0,
                        200000.0, 384000.0}) {
        for (const Note& note : notes) {
            testing::Pluck pluck;
            pluck.fundamentalHz = note.fundamentalHz;
            pluck.inharmonicity = note.inharmonicity;
            pluck.decay30dbSeconds = note.decay30dbSeconds;
            pluck.seconds = note.steadyFromSeconds + 0.9;
            SCOPED_TRACE(std::string(note.name) + std::to_string(note.octave) + " at " +
                         std::to_string(static_cast<int>(rate)) + " Hz");
            const std::vector<Readout> readouts = readNote(testing::pluckedNote(pluck, rate), rate);
            expectSteadyReadings(readouts, pluck.firstPartialHz(), note.name, note.octave, 0.1,
                                 note.steadyFromSeconds);
        }
    }
}

// The onset search at the lowest rate, where its frames are a few dozen
// samples, and at the highest, where it works on the halved input: the
// first reading within 5 cents still comes within 200 ms of the pluck,
// wherever the pluck falls between two readouts (blocks of 10 ms, so that
// the readouts fall due as often as at 44100 Hz in blocks of 512).
TEST(PreciseAnalysis, FindsThePluckAtTheLowestAndTheHighestRate)
{
    for (double rate : {8000.0, 384000.0}) {
        for (double hz : {30.868, 82.407, 440.0}) {
            testing::Pluck pluck;
            pluck.fundamentalHz = hz;
            pluck.seconds = 0.6;
            const std::vector<float> note = testing::pluckedNote(pluck, rate);
            for (int leadMs = 200; leadMs < 300; leadMs += 20) {
                SCOPED_TRACE(std::to_string(hz) + " Hz at " + std::to_string(rate) +
                             " Hz, the pluck " + std::to_string(leadMs % 100) +
                             " ms after a readout");
                const double firstGood = firstGoodReading(pluck, note, rate, leadMs / 1000.0,
                                                          static_cast<size_t>(rate / 100.0));
                EXPECT_GT(firstGood, 0.0);
                EXPECT_LE(firstGood, 0.2);
            }
        }
    }
}

// Above 192000 Hz the readouts analyse the input at half its rate, so a
// readout at 384000 Hz costs no more than one at 192000 Hz.
TEST(PreciseAnalysis, AnalysesTheInputAtHalfItsRateAbove192000Hz)
{
    const auto windowAt = [](float rate) {
        PreciseAnalysis analysis(kTunerLevelThreshold);
        analysis.setSampleRate(rate);
        return analysis.getWindowLength();
    };
    EXPECT_EQ(windowAt(384000.0f), windowAt(192000.0f));
    EXPECT_EQ(windowAt(200000.0f), windowAt(100000.0f));
    EXPECT_GT(windowAt(192000.0f), windowAt(100000.0f)) << "192000 Hz is analysed as it is";
    EXPECT_GT(windowAt(8000.0f), 0);
}

TEST(PreciseAnalysis, IsInactiveOutsideTheWorkingRates)
{
    for (float rate :
         {0.0f, -44100.0f, 7999.0f, 384001.0f, 1e9f, std::numeric_limits<float>::quiet_NaN(),
          std::numeric_limits<float>::infinity()}) {
        PreciseAnalysis analysis(kTunerLevelThreshold);
        analysis.setSampleRate(rate);
        analysis.start();
        const std::vector<float> tone(4096, 0.5f);
        EXPECT_FLOAT_EQ(analysis.feedBlock(tone.data(), 4096, nullptr), 0.5f);
        float shown = 440.0f;
        const ReadoutResult result = analysis.runReadout(0.5f, shown);
        EXPECT_EQ(result.kind, ReadoutKind::Status) << rate;
        EXPECT_STREQ(result.firstLine, "Not");
        EXPECT_STREQ(result.secondLine, "Active");
        EXPECT_EQ(shown, 0.0f);
    }
}

TEST(PreciseAnalysis, ReadsNothingNewUntilInputArrivesAndRefusesNonFiniteInput)
{
    PreciseAnalysis analysis(kTunerLevelThreshold);
    analysis.setSampleRate(44100.0f);
    float shown = 0.0f;
    EXPECT_EQ(analysis.runReadout(0.0f, shown).kind, ReadoutKind::Nothing);
    std::vector<float> block(8820, 0.3f);
    block[4000] = std::numeric_limits<float>::quiet_NaN();
    block[5000] = std::numeric_limits<float>::infinity();
    analysis.feedBlock(block.data(), static_cast<int32_t>(block.size()), nullptr);
    const ReadoutResult result = analysis.runReadout(0.3f, shown);
    EXPECT_EQ(result.kind, ReadoutKind::Status);
    EXPECT_STREQ(result.firstLine, "Not");
    EXPECT_STREQ(result.secondLine, "Detected");
    EXPECT_EQ(analysis.runReadout(0.3f, shown).kind, ReadoutKind::Nothing)
        << "the same input is not analysed twice";
}

TEST(PreciseAnalysis, FeedsBlocksExactlyAsTheStandardFeedDoes)
{
    std::vector<float> block = {0.1f, -0.7f, std::numeric_limits<float>::quiet_NaN(), 0.7f, 0.2f};
    PreciseAnalysis precise(kTunerLevelThreshold);
    precise.setSampleRate(44100.0f);
    PitchAnalyzer standard(kTunerLevelThreshold);
    standard.setSampleRate(44100.0f);
    std::vector<float> preciseOut(block.size(), 9.0f);
    std::vector<float> standardOut(block.size(), 9.0f);
    const float precisePeak = precise.feedBlock(block.data(), 5, preciseOut.data());
    EXPECT_EQ(precisePeak, feedBlock(standard, block.data(), 5, standardOut.data()));
    EXPECT_EQ(precisePeak, 0.7f);
    for (size_t i = 0; i < block.size(); ++i) {
        EXPECT_EQ(std::memcmp(&preciseOut[i], &block[i], sizeof(float)), 0) << i;
    }
    EXPECT_EQ(precise.feedBlock(block.data(), 5, block.data()), 0.7f) << "in place";
    EXPECT_EQ(precise.feedBlock(block.data(), 0, preciseOut.data()), 0.0f);
    EXPECT_EQ(precise.feedBlock(nullptr, 5, preciseOut.data()), 0.0f);
    EXPECT_EQ(std::string(precise.name()), "precise");
}

}  // namespace
}  // namespace tuner
