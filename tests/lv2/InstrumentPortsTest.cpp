// The precise tuner's instrument ports, tonewise.so driven through its
// descriptor: the tuning, capo, temperament and key a host sets on the
// input ports name a synthesized note as the nearest string (or note) of
// that instrument, and the string, target and deviation ports tell it; with
// the strum port on, a synthesized strum reads on the strings' ports, each
// string as players count it. The standard tuner has none of these ports
// and touches nothing there.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Lv2Bundle.hpp"
#include "strum/BuiltInStrums.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/lv2/TunerPorts.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace {

using namespace tuner::lv2port;
using lv2test::TunerInstance;
using tuner::kMostStrumStrings;

constexpr double kRate = 44100.0;

// The frequency of a note (A4 = 69) in equal temperament at A4 = 440 Hz,
// cents away from it.
double equalTempered(int noteNumber, double cents = 0.0)
{
    return 440.0 * std::pow(2.0, (noteNumber - 69 + cents / 100.0) / 12.0);
}

class InstrumentPorts : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.isLoaded()) << library.error(); }

    // Half a second of a tone at frequencyHz in blocks of 512 frames, the
    // worker stepped after each.
    static void runTone(TunerInstance& instance, double frequencyHz)
    {
        const std::vector<float> tone = lv2test::sine(frequencyHz, 0.5f, kRate, 22050);
        for (size_t done = 0; done < tone.size(); done += 512) {
            instance.run(tone.data() + done, uint32_t(std::min<size_t>(512, tone.size() - done)));
            instance.worker().step();
        }
    }

    // A precise tuner with every port connected, at 440 Hz and the
    // instrument's defaults.
    std::unique_ptr<TunerInstance> preciseTuner()
    {
        auto instance = std::make_unique<TunerInstance>(
            lv2test::findPlugin(library, tuner::lv2uri::kPreciseTuner), kRate,
            kPreciseTunerPortCount);
        instance->setControl(kReference, 440.0f);
        for (uint32_t port = kFirstInstrumentInput; port < kFirstInstrumentOutput; ++port)
            instance->setControl(port, 0.0f);
        instance->setControl(kStrum, 0.0f);
        return instance;
    }

    lv2test::Lv2Library library{"tonewise.so"};
};

// Targets from the published tables: equal temperament at A4 = 440 Hz, and
// just intonation (E a 5/4 above C, or a 3/2 above A).
TEST_F(InstrumentPorts, NameANoteAsTheStringOrNoteOfTheInstrumentTheHostChose)
{
    const struct {
        const char* what;
        const char* tuning;
        int capo;
        const char* temperament;
        int key;
        double toneHz;
        float string;
        float targetNote;
        float targetHz;
        float deviationCents;
    } rows[] = {
        {"chromatic A4", "chromatic", 0, "equal", 0, equalTempered(69), 0, 69, 440.0f, 0.0f},
        {"a guitar's G string", "guitar-standard", 0, "equal", 0, equalTempered(55), 3, 55, 196.0f,
         0.0f},
        {"a guitar's low E 70 cents flat", "guitar-standard", 0, "equal", 0,
         equalTempered(40, -70.0), 6, 40, 82.41f, -70.0f},
        {"the A string under a capo at 2", "guitar-standard", 2, "equal", 0, equalTempered(47), 5,
         47, 123.47f, 0.0f},
        {"drop D's low D", "guitar-drop-d", 0, "equal", 0, equalTempered(38), 6, 38, 73.42f, 0.0f},
        {"a bass's low E", "bass-4", 0, "equal", 0, equalTempered(28), 4, 28, 41.20f, 0.0f},
        {"E4 in just intonation on C", "chromatic", 0, "just", 0, equalTempered(64), 0, 64, 327.03f,
         13.7f},
        {"the high E in just intonation on A", "guitar-standard", 0, "just", 9, equalTempered(64),
         1, 64, 330.0f, -1.96f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<TunerInstance> plugin = preciseTuner();
        TunerInstance& instance = *plugin;
        ASSERT_TRUE(instance.isValid());
        instance.setControl(kTuning, float(tuner::tuningChoiceIndex(row.tuning)));
        instance.setControl(kCapo, float(row.capo));
        instance.setControl(kTemperament, float(tuner::temperamentChoiceIndex(row.temperament)));
        instance.setControl(kKey, float(row.key));
        instance.activate();
        runTone(instance, row.toneHz);
        ASSERT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
        EXPECT_EQ(instance.control(kString), row.string);
        EXPECT_EQ(instance.control(kTargetNote), row.targetNote);
        EXPECT_NEAR(instance.control(kTargetFrequency), row.targetHz, 0.01f);
        EXPECT_NEAR(instance.control(kTargetDeviation), row.deviationCents, 0.1f);
        instance.deactivate();
    }
}

// A choice made while the tuner runs names the next readout; a status (the
// tone has stopped) clears the instrument's reading.
TEST_F(InstrumentPorts, TakeAChoiceWhileRunningAndClearWithAStatus)
{
    const std::unique_ptr<TunerInstance> plugin = preciseTuner();
    TunerInstance& instance = *plugin;
    ASSERT_TRUE(instance.isValid());
    instance.activate();
    runTone(instance, 440.0);
    EXPECT_EQ(instance.control(kString), 0.0f);
    EXPECT_EQ(instance.control(kTargetNote), 69.0f);

    instance.setControl(kTuning, float(tuner::tuningChoiceIndex("ukulele")));
    runTone(instance, 440.0);
    EXPECT_EQ(instance.control(kString), 1.0f) << "the A string, the last listed";
    instance.setControl(kCapo, 2.0f);
    runTone(instance, 440.0);
    EXPECT_EQ(instance.control(kString), 4.0f) << "the G string under a capo at 2";
    EXPECT_NEAR(instance.control(kTargetFrequency), 440.0f, 0.01f);

    const std::vector<float> silence(22050, 0.0f);
    for (size_t done = 0; done < silence.size(); done += 4410) {
        instance.run(silence.data() + done, 4410);
        instance.worker().step();
    }
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::NoSignal));
    for (uint32_t port : {kString, kTargetNote, kTargetFrequency, kTargetDeviation})
        EXPECT_EQ(instance.control(port), 0.0f) << "port " << port;
    instance.deactivate();
}

// Values no host should send still make a choice: rounded, taken into the
// range, not-a-number as the default (here: a guitar's G string, which a
// chromatic tuner would call note 55 on string 0).
TEST_F(InstrumentPorts, TakeAnyValueIntoTheirRanges)
{
    const struct {
        const char* what;
        float tuning;
        float capo;
        float string;
        float targetNote;
    } rows[] = {
        {"a tuning of 1.4", 1.4f, 0.0f, 3, 55},
        {"a tuning not a number", NAN, 0.0f, 0, 55},
        {"a capo past the last fret", 1.0f, 99.0f, 4, 57},  // D3 at the 7th fret is A3
        {"a capo below 0", 1.0f, -INFINITY, 3, 55},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<TunerInstance> plugin = preciseTuner();
        TunerInstance& instance = *plugin;
        ASSERT_TRUE(instance.isValid());
        instance.setControl(kTuning, row.tuning);
        instance.setControl(kCapo, row.capo);
        instance.activate();
        runTone(instance, 196.0);
        EXPECT_EQ(instance.control(kString), row.string);
        EXPECT_EQ(instance.control(kTargetNote), row.targetNote);
        instance.deactivate();
    }
}

// A partial downstroke in guitar-standard with its strings out of tune
// (guitarPartialStrum): in the tuning's order (low E first) E2 +12, A2 -8,
// G3 +20 and E4 -15 sound; as players count strings, 6, 5, 3 and 1.
TEST_F(InstrumentPorts, ReadAStrumOnTheStringsPortsWhenStrumIsOn)
{
    const std::vector<float> chord = tuner::testing::guitarPartialStrum(kRate);
    // By string number as players count, from 1: played, and how far off.
    const struct {
        bool sounding;
        float deviationCents;
    } wanted[kMostStrumStrings] = {
        {true, -15.0f}, {false, 0.0f}, {true, 20.0f}, {false, 0.0f},
        {true, -8.0f},  {true, 12.0f}, {false, 0.0f},
    };

    for (const bool strumOn : {true, false}) {
        SCOPED_TRACE(strumOn ? "strum on" : "strum off");
        const std::unique_ptr<TunerInstance> plugin = preciseTuner();
        TunerInstance& instance = *plugin;
        ASSERT_TRUE(instance.isValid());
        instance.setControl(kTuning, float(tuner::tuningChoiceIndex("guitar-standard")));
        instance.setControl(kStrum, strumOn ? 1.0f : 0.0f);
        instance.activate();
        int checked = 0;
        for (size_t done = 0; done + 512 <= chord.size(); done += 512) {
            instance.run(chord.data() + done, 512);
            instance.worker().step();
            if (done < size_t(0.8 * kRate))
                continue;  // every string has settled by then
            ++checked;
            for (int number = 1; number <= kMostStrumStrings; ++number) {
                SCOPED_TRACE("string " + std::to_string(number) + " at frame " +
                             std::to_string(done));
                const float sounding = instance.control(stringSoundingPort(number));
                const float deviation = instance.control(stringDeviationPort(number));
                if (!strumOn || !wanted[number - 1].sounding) {
                    ASSERT_EQ(sounding, 0.0f);
                    ASSERT_EQ(deviation, 0.0f);
                    continue;
                }
                ASSERT_EQ(sounding, 1.0f);
                ASSERT_NEAR(deviation, wanted[number - 1].deviationCents, 3.0f);
            }
        }
        EXPECT_GT(checked, 100);
        instance.deactivate();
    }
}

TEST_F(InstrumentPorts, AreNoneOfTheStandardTuners)
{
    const LV2_Descriptor* standard = lv2test::findPlugin(library, tuner::lv2uri::kStandardTuner);
    TunerInstance instance(standard, kRate, kPreciseTunerPortCount);
    ASSERT_TRUE(instance.isValid());
    instance.setControl(kTuning, 1.0f);
    instance.activate();
    runTone(instance, 196.0);
    EXPECT_EQ(instance.control(kStatus), float(tuner::ReadoutStatus::Reading));
    EXPECT_EQ(instance.control(kNote), 55.0f);
    for (uint32_t port = kFirstInstrumentOutput; port < kPreciseTunerPortCount; ++port)
        EXPECT_EQ(instance.control(port), -1.0f) << "port " << port << " was written";
    instance.deactivate();
}

}  // namespace
