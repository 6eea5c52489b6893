// The parameter layer: the step mapping, the two-step switch, the
// instrument's stepped parameters, and the effect base's registry.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/effect/InstrumentParameters.hpp"
#include "tuner/effect/ParameterMap.hpp"
#include "tuner/effect/StepRange.hpp"
#include "tuner/effect/SwitchParameter.hpp"
#include "tuner/effect/SwitchValue.hpp"

namespace {

using tuner::InstrumentParameters;
using tuner::StepRange;
using tuner::SwitchParameter;
using tuner::SwitchValue;

// Checks the parameter layer from the bottom up, without a plugin library or a host. StepRange
// turns host values into step numbers and back, SwitchParameter and InstrumentParameters keep a
// choice and answer by host index, and ParameterMap finds parameters and passes program changes on
// to them. A parameter answers by index once mapIndex has tied that index to one of its values, so
// the fixtures map theirs in the constructor, before any test body runs. The instrument's tests
// also look into the TunerCore, which has to follow each change.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TEST(StepRange, TwoStepsWidenTheRangeByHalfAStepOnEachSide)
{
    const StepRange range(2);
    EXPECT_EQ(range.getSteps(), 2);
    EXPECT_EQ(range.getLower(), -0.5f);
    EXPECT_EQ(range.getUpper(), 1.5f);
    // The steps sit at 0 and 1, one apart. Half a step more on either side gives -0.5 to 1.5, so
    // both steps own an equal share of the span of 2.
    EXPECT_EQ(range.getSpan(), 2.0f);
    EXPECT_EQ(range.toValue(0), 0.0f);
    EXPECT_EQ(range.toValue(1), 1.0f);
}

TEST(StepRange, MapsValuesToTheNearestStepAHalfRoundingUp)
{
    struct Case {
        int32_t steps;
        float value;
        int32_t step;
    };
    // With n steps, step k sits at k / (n - 1) and the border to its neighbour lies halfway. Three
    // steps sit at 0, 0.5 and 1 with borders at 0.25 and 0.75; of five steps, 0.125 is the first
    // border and already belongs to step 1. Values outside 0..1 go to the nearer end, and
    // not-a-number goes to step 0.
    const Case cases[] = {
        {2, 0.0f, 0},  {2, 0.4999999f, 0}, {2, 0.5f, 1},      {2, 1.0f, 1}, {2, -0.1f, 0},
        {2, 7.0f, 1},  {2, -kInfinity, 0}, {2, kInfinity, 1}, {2, kNaN, 0}, {3, 0.24f, 0},
        {3, 0.25f, 1}, {3, 0.74f, 1},      {3, 0.75f, 2},     {5, 0.5f, 2}, {5, 0.125f, 1},
        {5, 0.99f, 4}, {1, 0.0f, 0},       {1, 0.5f, 0},      {1, 1.0f, 0}, {1, kNaN, 0},
        {1, -3.0f, 0}, {1, 3.0f, 0},
    };
    for (const Case& c : cases) {
        const StepRange range(c.steps);
        EXPECT_EQ(range.toStep(c.value), c.step) << c.steps << " steps, value " << c.value;
    }
}

TEST(StepRange, MapsStepsBackToEvenlySpacedValues)
{
    struct Case {
        int32_t steps;
        int32_t step;
        float value;
    };
    // Steps out of range are taken to the ends: of two steps, -1 gives 0 and 5 gives 1. A single
    // step has no neighbour to measure a distance to, so it answers the middle, 0.5.
    const Case cases[] = {
        {3, 0, 0.0f},  {3, 1, 0.5f},  {3, 2, 1.0f}, {5, 1, 0.25f},
        {5, 3, 0.75f}, {2, -1, 0.0f}, {2, 5, 1.0f}, {1, 0, 0.5f},
    };
    for (const Case& c : cases) {
        const StepRange range(c.steps);
        EXPECT_FLOAT_EQ(range.toValue(c.step), c.value) << c.steps << " steps, step " << c.step;
    }
}

TEST(StepRange, CountsOfZeroOrLessBecomeOneStepWithAUsableMapping)
{
    // The lowest int32_t is included because taking one from it would overflow; the count has to
    // be raised to one before any arithmetic on it.
    for (int32_t count : {1, 0, -1, std::numeric_limits<int32_t>::min()}) {
        const StepRange range(count);
        EXPECT_EQ(range.getSteps(), 1) << "count " << count;
        // A single step owns exactly 0..1: every number it hands out is finite.
        EXPECT_EQ(range.getLower(), 0.0f);
        EXPECT_EQ(range.getUpper(), 1.0f);
        EXPECT_EQ(range.getSpan(), 1.0f);
        EXPECT_EQ(range.toStep(range.toValue(0)), 0) << "round trip, count " << count;
    }
}

TEST(StepRange, ManyStepsRoundTripEveryStep)
{
    for (int32_t steps : {2, 3, 7, 128, 1000}) {
        const StepRange range(steps);
        // For most of these counts step / (steps - 1) has no exact float, so the trip back also
        // shows that the rounding error stays well within half a step.
        for (int32_t step = 0; step < steps; ++step)
            ASSERT_EQ(range.toStep(range.toValue(step)), step) << steps << " steps";
    }
}

// A switch whose host index 3 answers value number 0 (the framework leaves
// the index map empty; the tests fill it).
class MappedSwitch : public ::testing::Test {
protected:
    MappedSwitch() : parameter(presets) { parameter.mapIndex(3, 0); }

    std::string display(int32_t index)
    {
        // The fill makes bytes that were not written visible. getDisplay has to end its text even
        // for an unmapped index, since the return below reads up to the terminator.
        char text[8];
        std::memset(text, '#', sizeof text);
        parameter.getDisplay(index, text);
        return text;
    }

    // Declared before the parameter because members are built in the order of their declaration;
    // the other way round the parameter's constructor would be handed values that do not exist
    // yet.
    SwitchValue presets[2] = {SwitchValue(1), SwitchValue(0)};
    SwitchParameter<2> parameter;
};

TEST_F(MappedSwitch, SwitchesOnFromExactlyOneHalfAndOffBelow)
{
    struct Case {
        float value;
        bool on;
    };
    // 0.49999997f is the largest float below one half, so the first two cases pin the border to
    // exactly 0.5.
    const Case cases[] = {{0.5f, true},  {0.49999997f, false}, {1.0f, true},
                          {0.0f, false}, {1.5f, true},         {-0.25f, false},
                          {kNaN, false}, {kInfinity, true},    {-kInfinity, false}};
    for (const Case& c : cases) {
        parameter.setValue(3, c.value);
        EXPECT_EQ(parameter.getValue(3), c.on ? 1.0f : 0.0f) << "value " << c.value;
        EXPECT_EQ(display(3), c.on ? "On" : "Off") << "value " << c.value;
    }
}

TEST_F(MappedSwitch, AnswersOnlyForTheMappedIndex)
{
    // The switch starts On from its preset, so a 0 that leaked through index 4 would show at index
    // 3.
    parameter.setValue(4, 0.0f);
    EXPECT_EQ(parameter.getValue(3), 1.0f) << "another index changes nothing";
    EXPECT_EQ(parameter.getValue(4), 0.0f);
    EXPECT_EQ(display(4), "");
    char label[8] = "#######";
    parameter.getLabel(3, label);
    EXPECT_STREQ(label, "");
    char name[8] = "#######";
    parameter.getName(3, name);
    EXPECT_STREQ(name, "");
}

TEST_F(MappedSwitch, KeepsOneValuePerProgramAndReloadsItsPreset)
{
    EXPECT_EQ(parameter.getValue(3), 1.0f) << "program 0 starts from its preset";
    parameter.setValue(3, 0.0f);
    // Selecting a program does not load its preset: program 1 still reads On here although its
    // preset is Off, and turns Off at loadPreset.
    parameter.selectProgram(1);
    EXPECT_EQ(parameter.getValue(3), 1.0f) << "program 1 keeps the default On";
    parameter.loadPreset();
    EXPECT_EQ(parameter.getValue(3), 0.0f) << "program 1's preset is Off";
    parameter.selectProgram(0);
    EXPECT_EQ(parameter.getValue(3), 0.0f) << "program 0 kept its own value";
    parameter.loadPreset();
    EXPECT_EQ(parameter.getValue(3), 1.0f);
}

TEST_F(MappedSwitch, IgnoresProgramsItDoesNotHave)
{
    // Starts from program 1, because from program 0 an ignored number could not be told from one
    // that falls back to 0.
    parameter.selectProgram(1);
    for (int32_t program : {2, 3, -1, std::numeric_limits<int32_t>::min()}) {
        parameter.selectProgram(program);
        EXPECT_EQ(parameter.getCurrentProgram(), 1) << "program " << program;
    }
}

TEST(SwitchParameter, WithAnEmptyIndexMapAnswersNothingForEveryIndex)
{
    const SwitchValue presets[1] = {SwitchValue(1)};
    SwitchParameter<1> parameter(presets);
    for (int32_t index : {0, 1, -1, 1000}) {
        // Writes 0 against a preset of On, so that a write that got through would be seen by isOn
        // at the end, which needs no index.
        parameter.setValue(index, 0.0f);
        EXPECT_EQ(parameter.getValue(index), 0.0f);
        char text[8] = "#######";
        parameter.getDisplay(index, text);
        EXPECT_STREQ(text, "");
        std::strcpy(text, "#######");
        parameter.getLabel(index, text);
        EXPECT_STREQ(text, "");
    }
    EXPECT_TRUE(parameter.isOn()) << "setValue through unmapped indices changed nothing";
}

// The instrument's parameters with host indices of the test's own: 7 for
// the capo, 9 and 10 both for the key (the framework leaves the map empty).
class MappedInstrument : public ::testing::Test {
protected:
    MappedInstrument() : parameters(core)
    {
        parameters.mapIndex(7, InstrumentParameters::kCapo);
        parameters.mapIndex(9, InstrumentParameters::kKey);
        parameters.mapIndex(10, InstrumentParameters::kKey);
    }

    std::string textOf(void (InstrumentParameters::*get)(int32_t, char*), int32_t index)
    {
        // strnlen stops at the buffer's end, so a text without a terminator comes back with its
        // '#' bytes and fails the comparison instead of being read past the array.
        char text[InstrumentParameters::kTextBytes];
        std::memset(text, '#', sizeof text);
        (parameters.*get)(index, text);
        return std::string(text, strnlen(text, sizeof text));
    }

    // Has to stay above the parameters: they are built with a reference to the core and pass
    // changes on to it, so it must exist before them and outlive them.
    tuner::TunerCore core{tuner::createTunerAnalysis(tuner::kPreciseAnalysisName)};
    InstrumentParameters parameters;
};

TEST_F(MappedInstrument, AnswersItsMappedIndicesAndTellsTheCore)
{
    EXPECT_EQ(textOf(&InstrumentParameters::getName, 7), "Capo");
    EXPECT_EQ(textOf(&InstrumentParameters::getName, 9), "Key");
    parameters.setValue(7, 1.0f);
    // Twelve keys lie 1/11 apart, so 2/11 is step 2, D. It is written through index 10 and read
    // back through index 9.
    parameters.setValue(10, 2.0f / 11.0f);
    EXPECT_EQ(core.getInstrumentChoice().capoFrets, 7);
    EXPECT_EQ(core.getInstrumentChoice().keyPitchClass, 2);
    EXPECT_EQ(textOf(&InstrumentParameters::getDisplay, 9), "D") << "two indices, one value";
    EXPECT_EQ(parameters.string2parameter(9, "Ab"), 1);
    EXPECT_EQ(core.getInstrumentChoice().keyPitchClass, 8);
    EXPECT_EQ(parameters.choice(), core.getInstrumentChoice());
}

TEST_F(MappedInstrument, AnswersNothingForIndicesItHasNoFieldFor)
{
    // Puts the capo on its last step first, so that a stray 0 or "None" in the loop would change
    // what the core holds.
    parameters.setValue(7, 1.0f);
    for (int32_t index : {0, 1, 8, -1, 1000}) {
        parameters.setValue(index, 0.0f);
        EXPECT_EQ(parameters.string2parameter(index, "None"), 0) << index;
        EXPECT_EQ(parameters.getValue(index), 0.0f) << index;
        EXPECT_EQ(textOf(&InstrumentParameters::getName, index), "") << index;
        EXPECT_EQ(textOf(&InstrumentParameters::getDisplay, index), "") << index;
        EXPECT_EQ(textOf(&InstrumentParameters::getLabel, index), "") << index;
    }
    EXPECT_EQ(core.getInstrumentChoice().capoFrets, 7) << "nothing reached the capo";
}

TEST_F(MappedInstrument, TheCoreStartsFromThePresetAndGetsItBack)
{
    EXPECT_EQ(core.getInstrumentChoice(), tuner::InstrumentChoice{});
    // 0.6 of seven steps is 4.2, and the nearest step is 4 frets.
    parameters.setValue(7, 0.6f);  // 4.2 of 7 steps
    parameters.setValue(9, 1.0f);
    parameters.selectProgram(1);  // a program the module does not have
    EXPECT_EQ(parameters.getCurrentProgram(), 0);
    EXPECT_EQ(core.getInstrumentChoice().capoFrets, 4);
    parameters.loadPreset();
    EXPECT_EQ(parameters.choice(), tuner::InstrumentChoice{});
    EXPECT_EQ(core.getInstrumentChoice(), tuner::InstrumentChoice{});
    EXPECT_EQ(parameters.getValue(7), 0.0f);
}

TEST(InstrumentParameters, StepValuesRoundTripThroughTheHostsRange)
{
    tuner::TunerCore core{tuner::createTunerAnalysis(tuner::kPreciseAnalysisName)};
    InstrumentParameters parameters(core);
    // Read by field number, so the order has to follow the fields' own; the assertion below
    // catches a missing count but not two that are swapped.
    const int32_t steps[] = {tuner::kTuningChoiceCount,      tuner::kCapoChoiceCount,
                             tuner::kTemperamentChoiceCount, tuner::kKeyChoiceCount,
                             tuner::kTunerDisplayModeCount,  tuner::kStrumModeCount};
    static_assert(std::size(steps) == InstrumentParameters::kFieldCount, "a count per field");
    for (int32_t field = 0; field < InstrumentParameters::kFieldCount; ++field) {
        parameters.mapIndex(field, field);
        for (int32_t step = 0; step < steps[field]; ++step) {
            const float value = InstrumentParameters::valueOfStep(field, step);
            EXPECT_FLOAT_EQ(value, float(step) / float(steps[field] - 1));
            parameters.setValue(field, value);
            EXPECT_EQ(InstrumentParameters::stepOf(parameters.choice(), field), step)
                << "field " << field;
            // Compared exactly, unlike the formula above: the value read back has to be the very
            // float that valueOfStep hands out.
            EXPECT_EQ(parameters.getValue(field), value) << "field " << field;
        }
    }
}

TEST(SwitchValue, IsOneByteDefaultingToOn)
{
    EXPECT_TRUE(SwitchValue().isOn());
    EXPECT_FALSE(SwitchValue(0).isOn());
    EXPECT_TRUE(SwitchValue(7).isOn());
    EXPECT_EQ(sizeof(SwitchValue), 1u);
}

// The effect base with parameters of the test's own in its registry and list.
class RegistryEffect : public tuner::ParameterMap {
public:
    RegistryEffect() : ParameterMap(nullptr, 1, 2) {}
    void processReplacing(float**, float**, int32_t) override {}
    void add(int32_t index, tuner::Parameter* parameter)
    {
        // The registry answers by index, the list is walked without one. They are separate
        // containers, so a parameter put into one alone is missing from the other.
        registry[index] = parameter;
        parameterList.push_back(parameter);
    }
    void addNullToList() { parameterList.push_back(nullptr); }
    using ParameterMap::loadPresetOfAll;
    using ParameterMap::selectProgramOfAll;
};

TEST(ParameterMap, FindsOnlyRegisteredIndicesAndWalksPastNullEntries)
{
    SwitchValue presets[2] = {SwitchValue(0), SwitchValue(1)};
    SwitchParameter<2> parameter(presets);
    parameter.mapIndex(5, 0);
    RegistryEffect effect;
    EXPECT_EQ(effect.findParameter(5), nullptr);
    // The null goes in ahead of the real parameter, so a walk that stopped at it would never reach
    // program 1 below.
    effect.addNullToList();
    effect.add(5, &parameter);
    EXPECT_EQ(effect.findParameter(5), &parameter);
    EXPECT_EQ(effect.findParameter(4), nullptr);
    EXPECT_EQ(effect.findParameter(-5), nullptr);

    effect.selectProgramOfAll(1);
    EXPECT_EQ(parameter.getCurrentProgram(), 1);
    effect.loadPresetOfAll();
    EXPECT_EQ(parameter.getValue(5), 1.0f) << "program 1's preset is On";
}

}  // namespace
