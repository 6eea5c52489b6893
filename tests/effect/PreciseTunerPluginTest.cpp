// tuner-precise.so as a host sees it: its own identity beside tuner.so, the
// "Reference" parameter, bit-exact pass-through; and, from the inside, that
// the reference reaches the readout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "PluginLoader.hpp"
#include "TunerPluginFixture.hpp"
#include "tuner/analysis/display/TunerAnalysis.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"

namespace {

using namespace vst2;
using tunertest::HostText;
using vst2test::dispatch;
using vst2test::testHost;
using vst2test::testHostCallback;

vst2test::PluginLibrary& preciseLibrary()
{
    static vst2test::PluginLibrary library(TUNER_PRECISE_PLUGIN_PATH);
    return library;
}

class PrecisePlugin : public ::testing::Test {
protected:
    void SetUp() override
    {
        testHost().reset();
        ASSERT_TRUE(preciseLibrary().isLoaded()) << preciseLibrary().getError();
        effect = preciseLibrary().create(testHostCallback);
        ASSERT_NE(effect, nullptr);
    }
    void TearDown() override
    {
        if (effect != nullptr) {
            EXPECT_EQ(dispatch(effect, effClose), 1);
        }
    }
    std::string display()
    {
        HostText<kVstMaxParamStrLen> text;
        dispatch(effect, effGetParamDisplay, 0, 0, text.data());
        EXPECT_TRUE(text.guardsIntact());
        return text.text();
    }

    AEffect* effect = nullptr;
};

TEST_F(PrecisePlugin, IsAnEffectOfItsOwnBesideTheTuner)
{
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numParams, 1);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numInputs, 1);
    EXPECT_EQ(effect->numOutputs, 1);
    EXPECT_EQ(effect->flags, 0x11);
    EXPECT_EQ(effect->uniqueID, 0x67747570);  // not the tuner's 0x6774756E
    HostText<kVstMaxEffectNameLen> name;
    EXPECT_EQ(dispatch(effect, effGetEffectName, 0, 0, name.data()), 1);
    EXPECT_EQ(name.text(), "Tuner Precise");
    HostText<kVstMaxVendorStrLen> vendor;
    dispatch(effect, effGetVendorString, 0, 0, vendor.data());
    EXPECT_EQ(vendor.text(), "ZUB s/w");
}

TEST_F(PrecisePlugin, ReferenceMapsTheHostsRangeOntoFourHundredToFourHundredEightyHertz)
{
    HostText<32> name;
    dispatch(effect, effGetParamName, 0, 0, name.data());
    EXPECT_EQ(name.text(), "Reference");
    HostText<kVstMaxParamStrLen> label;
    dispatch(effect, effGetParamLabel, 0, 0, label.data());
    EXPECT_EQ(label.text(), "Hz");
    EXPECT_EQ(dispatch(effect, effCanBeAutomated, 0), 1);
    EXPECT_EQ(dispatch(effect, effCanBeAutomated, 1), 0);

    EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), 0.5f);
    EXPECT_EQ(display(), "440.0");
    struct Case {
        float value;
        float stored;
        const char* shown;
    };
    const Case cases[] = {
        {0.0f, 0.0f, "400.0"},
        {1.0f, 1.0f, "480.0"},
        {0.25f, 0.25f, "420.0"},
        {0.525f, 0.525f, "442.0"},
        {-3.0f, 0.0f, "400.0"},
        {7.0f, 1.0f, "480.0"},
        {std::numeric_limits<float>::quiet_NaN(), 1.0f, "480.0"},  // ignored
    };
    for (const Case& c : cases) {
        effect->setParameter(effect, 0, c.value);
        EXPECT_FLOAT_EQ(effect->getParameter(effect, 0), c.stored) << c.value;
        EXPECT_EQ(display(), c.shown) << c.value;
    }
    effect->setParameter(effect, 1, 0.3f);  // no second parameter
    EXPECT_EQ(effect->getParameter(effect, 1), 0.0f);
}

TEST_F(PrecisePlugin, TakesTheReferenceAsText)
{
    struct Case {
        const char* text;
        intptr_t taken;
        const char* shown;
    };
    const Case cases[] = {
        {"442", 1, "442.0"}, {"415.3 Hz", 1, "415.3"}, {"399", 0, "415.3"},
        {"481", 0, "415.3"}, {"abc", 0, "415.3"},      {"440x", 0, "415.3"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(dispatch(effect, effString2Parameter, 0, 0, text.data()), c.taken) << c.text;
        EXPECT_EQ(display(), c.shown) << c.text;
    }
}

TEST_F(PrecisePlugin, PassesEverySampleThroughBitForBit)
{
    std::vector<float> input(4096);
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(static_cast<float>(i) * 0.0627f) * 0.8f;
    input[0] = std::numeric_limits<float>::quiet_NaN();
    input[1] = -std::numeric_limits<float>::infinity();
    std::vector<float> output(input.size(), 99.0f);
    float* inputs[] = {input.data()};
    float* outputs[] = {output.data()};
    dispatch(effect, effMainsChanged, 0, 1);
    for (int block = 0; block < 20; ++block) {
        effect->processReplacing(effect, inputs, outputs, static_cast<int32_t>(input.size()));
        ASSERT_EQ(std::memcmp(input.data(), output.data(), input.size() * sizeof(float)), 0);
    }
    effect->processReplacing(effect, inputs, inputs, static_cast<int32_t>(input.size()));
    EXPECT_EQ(std::memcmp(input.data(), output.data(), input.size() * sizeof(float)), 0);
}

// From the inside: the parameter reaches the analysis that names the notes.
TEST(PreciseTunerEffect, NamesA440HzToneAgainstTheReferenceParameter)
{
    auto* effect = new tuner::PreciseTunerEffect(testHostCallback);
    AEffect* record = effect->getAeffect();
    record->setParameter(record, 0, 0.525f);  // 442.0 Hz
    dispatch(record, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(record, effMainsChanged, 0, 1);

    std::vector<float> block(441);  // 10 ms
    float* inputs[] = {block.data()};
    float* outputs[] = {block.data()};
    tuner::ReadoutResult last;
    float shownHz = 0.0f;
    int64_t frame = 0;
    for (int readout = 0; readout < 10; ++readout) {
        for (int step = 0; step < 10; ++step) {
            for (float& sample : block)
                sample =
                    0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * frame++ / 44100.0));
            record->processReplacing(record, inputs, outputs, static_cast<int32_t>(block.size()));
        }
        const tuner::ReadoutResult result = effect->getAnalysis().runReadout(0.5f, shownHz);
        if (result.kind != tuner::ReadoutKind::Nothing)
            last = result;
    }
    ASSERT_EQ(last.kind, tuner::ReadoutKind::Reading) << last.firstLine << " " << last.secondLine;
    EXPECT_STREQ(last.note.noteName, "A ");
    EXPECT_EQ(last.note.octave, 4);
    EXPECT_NEAR(last.note.deviationCents, -7.85f, 0.1f);
    dispatch(record, effClose);
}

}  // namespace
