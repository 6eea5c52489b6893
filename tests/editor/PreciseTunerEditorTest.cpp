// The precise editor, headless: its size at every display scale, the
// needle in tenths of a cent, the strobe's speed and direction read from
// its pixels, the string row of a tuning, the strum view's meters, the
// settings it names and the display modes. Readouts come from a core fed
// with synthesized tones and strums, or are handed to showReadout; the
// strobe's time is a clock the test steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <ostream>
#include <algorithm>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "BackBuffer.hpp"
#include "Screenshot.hpp"
#include "strum/StrumSignals.hpp"
#include "gui/CChoiceControl.hpp"
#include "gui/CFrame.hpp"
#include "gui/CPopupList.hpp"
#include "gui/CStepControl.hpp"
#include "gui/CTextEdit.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/ReadoutResult.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/CPreciseNeedleMeter.hpp"
#include "tuner/editor/CStringRow.hpp"
#include "tuner/editor/CStrobeBand.hpp"
#include "tuner/editor/CStrumMeters.hpp"
#include "tuner/editor/InstrumentSettings.hpp"
#include "tuner/editor/PreciseTunerEditor.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"
#include "tuner/effect/TunerEffect.hpp"
#include "tuner/resources/TunerPalette.hpp"
#if !defined(_WIN32)
// Last, and without Xlib's macros Status and Bool, which are names of the
// tuner's and of googletest's.
#include "DesktopScale.hpp"
#undef Bool
#undef Status
#endif

using gui::CColor;
using gui::CRect;
using guitest::pixelAt;
using tuner::PreciseTunerEditor;
using namespace tuner::palette;

namespace {

constexpr float kSampleRateHz = 44100.0f;
constexpr int kSamplesPerIdle = 4410;  // a host's 100 ms idle timer
constexpr auto kIdlePeriod = std::chrono::milliseconds(100);

// The settings an owner keeps, as plain values.
class KeptSettings : public tuner::InstrumentSettings {
public:
    tuner::InstrumentChoice instrumentChoice() const override { return choice; }
    float referencePitchHz() const override { return referenceHz; }
    void chooseInstrument(const tuner::InstrumentChoice& chosen) override
    {
        choice = tuner::clampedChoice(chosen);
    }
    void chooseReferencePitch(float chosenHz) override
    {
        referenceHz = tuner::clampReferencePitch(chosenHz);
    }

    tuner::InstrumentChoice choice;
    float referenceHz = 440.0f;
};

double hertzAt(double noteHz, double cents)
{
    return noteHz * std::pow(2.0, cents / 1200.0);
}

tuner::InstrumentChoice choiceOfTuning(const char* name, int capoFrets = 0)
{
    tuner::InstrumentChoice choice;
    choice.tuningIndex = tuner::tuningChoiceIndex(name);
    choice.capoFrets = capoFrets;
    return choice;
}

// An editor without an effect on a clock of the test's: fed either by its
// own core with the precise analysis, and the strum analysis when asked
// (feedAndIdle, feedAllAndIdle), or through showReadout.
class PreciseEditorTest : public ::testing::Test {
protected:
    void makeEditor(bool withCore, bool readsStrums = false)
    {
        if (withCore) {
            core = std::make_unique<tuner::TunerCore>(tuner::createTunerAnalysis("precise"),
                                                      readsStrums ? tuner::createStrumAnalysis()
                                                                  : nullptr);
            core->setSampleRate(kSampleRateHz);
            core->start();
        }
        editor = std::make_unique<PreciseTunerEditor>(nullptr, core.get(), &settings,
                                                      [this] { return now; });
        ASSERT_TRUE(editor->isUsable());
        ASSERT_TRUE(editor->open(nullptr));
    }

    // 100 ms of a sine at half of full scale through the core, then an idle
    // 100 ms of the clock later.
    void feedAndIdle(double frequencyHz)
    {
        std::vector<float> block(441);
        for (int done = 0; done < kSamplesPerIdle; done += int(block.size())) {
            for (float& sample : block)
                sample = float(0.5 * std::sin(2.0 * M_PI * frequencyHz * double(sampleIndex++) /
                                              kSampleRateHz));
            core->processBlock(block.data(), nullptr, int32_t(block.size()));
        }
        now += kIdlePeriod;
        editor->idle();
    }

    // samples through the core, an idle after every 100 ms of them.
    void feedAllAndIdle(const std::vector<float>& samples)
    {
        constexpr size_t kBlock = 441;
        for (size_t done = 0; done + kBlock <= samples.size(); done += kBlock) {
            core->processBlock(samples.data() + done, nullptr, int32_t(kBlock));
            if ((done + kBlock) % kSamplesPerIdle == 0) {
                now += kIdlePeriod;
                editor->idle();
            }
        }
    }

    // A reading of frequencyHz as a readout from elsewhere gives it (no
    // instrument name: the editor names it), 100 ms of the clock later.
    void showReadingOf(double frequencyHz)
    {
        tuner::ReadoutResult result;
        result.meterValue = 0.9f;
        ASSERT_TRUE(tuner::setReading(result, float(frequencyHz), settings.referenceHz));
        now += kIdlePeriod;
        editor->showReadout(result);
    }

    // Clicks choice's box open, then entry in its list, and idles.
    void clickEntry(gui::CChoiceControl* choice, int entryIndex)
    {
        const CRect box = choice->getViewSize();
        ASSERT_TRUE(
            editor->getFrame()->mouseDown(gui::CPoint(box.left + 5, box.top + 5), gui::kLButton));
        editor->getFrame()->mouseUp(gui::CPoint(box.left + 5, box.top + 5), gui::kLButton);
        gui::CPopupList* list = choice->getOpenList();
        ASSERT_NE(list, nullptr) << "no list opened";
        // Scrolled to the entry if the frame cannot show all of them.
        while (list->getEntryRect(entryIndex).isEmpty())
            ASSERT_TRUE(editor->getFrame()->mouseWheel(
                gui::CPoint(list->getViewSize().left + 2, list->getViewSize().top + 2), -1, 0));
        const CRect entry = list->getEntryRect(entryIndex);
        ASSERT_TRUE(editor->getFrame()->mouseDown(gui::CPoint(entry.left + 2, entry.top + 2),
                                                  gui::kLButton));
        editor->getFrame()->mouseUp(gui::CPoint(entry.left + 2, entry.top + 2), gui::kLButton);
        editor->idle();
    }

    const gui::PixelImage* picture() const { return editor->getFrame()->getBackBuffer(); }

    KeptSettings settings;
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::unique_ptr<tuner::TunerCore> core;
    std::unique_ptr<PreciseTunerEditor> editor;
    long sampleIndex = 0;
};

// The strobe band's bars, as a test reads them: the left edge of the first
// whole bar in the band's middle row, in frame pixels.
int firstBarEdge(const gui::PixelImage* image, const CRect& field)
{
    const int scale = image->getScale();
    const int y = (field.top + field.height() / 2) * scale;
    for (int x = field.left + 1; x < field.right; ++x) {
        if (pixelAt(image, x * scale, y) == kScaleInk &&
            pixelAt(image, (x - 1) * scale, y) == kScaleYellow)
            return x;
    }
    return -1;
}

// Adds up how far the bars moved between pictures, each move taken as the
// shorter way round the period (the strobe never moves half a period
// between two readouts).
class BarTracker {
public:
    void add(int edge)
    {
        ASSERT_GE(edge, 0) << "no bar in the band";
        if (last >= 0) {
            int step = (edge - last) % tuner::CStrobeBand::kPeriodPixels;
            if (step > tuner::CStrobeBand::kPeriodPixels / 2)
                step -= tuner::CStrobeBand::kPeriodPixels;
            if (step < -tuner::CStrobeBand::kPeriodPixels / 2)
                step += tuner::CStrobeBand::kPeriodPixels;
            movedPixels += step;
        }
        last = edge;
    }
    int moved() const { return movedPixels; }

private:
    int last = -1;
    int movedPixels = 0;
};

// --- The strobe ---

struct StrobeCase {
    double noteHz;
    double cents;
};

void PrintTo(const StrobeCase& c, std::ostream* out)
{
    *out << c.cents << " cents from " << c.noteHz << " Hz";
}

class PreciseEditorStrobe : public PreciseEditorTest,
                            public ::testing::WithParamInterface<StrobeCase> {};

// 6 pixels a second per cent, to the right when sharp, whatever the note:
// over ten seconds of a steady tone 60 pixels per cent, 6 for a tenth, and
// less than one in tune.
TEST_P(PreciseEditorStrobe, MovesInProportionToTheDeviationOverTenSecondsOfATone)
{
    const StrobeCase strobe = GetParam();
    makeEditor(true);
    const double toneHz = hertzAt(strobe.noteHz, strobe.cents);
    for (int i = 0; i < 10; ++i)  // the analysis settles
        feedAndIdle(toneHz);
    ASSERT_TRUE(editor->getStrobeBand()->isRunning());
    const CRect field = editor->getStrobeBand()->getFieldRect();
    BarTracker bars;
    bars.add(firstBarEdge(picture(), field));
    for (int i = 0; i < 100; ++i) {
        feedAndIdle(toneHz);
        bars.add(firstBarEdge(picture(), field));
    }
    const double expectedPixels = 6.0 * strobe.cents * 10.0;
    if (strobe.cents == 0.0)
        EXPECT_EQ(bars.moved(), 0) << "in tune the bars stand";
    else
        EXPECT_NEAR(bars.moved(), expectedPixels, 1.5 + 0.1 * std::fabs(expectedPixels));
    RecordProperty("movedPixelsInTenSeconds", bars.moved());
}

INSTANTIATE_TEST_SUITE_P(Deviations, PreciseEditorStrobe,
                         ::testing::Values(StrobeCase{440.0, 0.0}, StrobeCase{440.0, 0.1},
                                           StrobeCase{440.0, -0.1}, StrobeCase{440.0, 0.5},
                                           StrobeCase{440.0, -0.5}, StrobeCase{440.0, 1.0},
                                           StrobeCase{440.0, -1.0}, StrobeCase{82.407, 1.0},
                                           StrobeCase{82.407, 0.0}));

TEST_F(PreciseEditorTest, TheStrobeStopsAndEmptiesForAStatusAndKeepsItsSpeedBetweenReadings)
{
    makeEditor(false);
    showReadingOf(hertzAt(440.0, 2.0));
    const CRect field = editor->getStrobeBand()->getFieldRect();
    // A readout with nothing new keeps the last reading's speed: 12 pixels
    // a second, 6 in half a second.
    BarTracker bars;
    bars.add(firstBarEdge(picture(), field));
    for (int i = 0; i < 5; ++i) {
        tuner::ReadoutResult nothingNew;
        now += kIdlePeriod;
        editor->showReadout(nothingNew);
        bars.add(firstBarEdge(picture(), field));
    }
    EXPECT_EQ(bars.moved(), 6);

    editor->showStatus("No", "Signal");
    EXPECT_FALSE(editor->getStrobeBand()->isRunning());
    const int y = field.top + field.height() / 2;
    for (int x = field.left; x < field.right; ++x)
        ASSERT_EQ(pixelAt(picture(), x, y), kScaleYellow) << "no bar at " << x;
    EXPECT_EQ(editor->getStrobeMotion().getSpeedPixelsPerSecond(), 0.0);
}

// --- The needle ---

tuner::ReadoutResult readoutOfDeviation(float deviationCents)
{
    tuner::ReadoutResult result;
    tuner::setReading(result, 440.0f);
    result.hasInstrumentReading = true;
    result.instrument.noteNumber = 69;
    std::snprintf(result.instrument.noteText, sizeof result.instrument.noteText, "A4");
    result.instrument.targetHz = 440.0;
    result.instrument.deviationCents = deviationCents;
    return result;
}

TEST_F(PreciseEditorTest, TheNeedleMovesOnePixelPerTenthOfACentNearTheTarget)
{
    makeEditor(false);
    const int centre = editor->getNeedleMeter()->getCentreX();
    ASSERT_EQ(centre, PreciseTunerEditor::kWidth / 2);
    for (int tenths = -50; tenths <= 50; ++tenths) {
        editor->showReadout(readoutOfDeviation(float(tenths) / 10.0f));
        ASSERT_TRUE(editor->getNeedleMeter()->isNeedleShown());
        ASSERT_EQ(editor->getNeedleMeter()->getNeedleX(), centre + tenths) << tenths << " tenths";
    }
}

struct NeedleCase {
    float deviationCents;
    int offsetPixels;  // from the centre
    CColor color;
    const char* deviationText;
};

class PreciseEditorNeedle : public PreciseEditorTest,
                            public ::testing::WithParamInterface<NeedleCase> {};

// A 3-pixel needle, green within a cent, red beyond; 3 pixels per cent from
// 5 to 50 cents, pinned beyond.
TEST_P(PreciseEditorNeedle, StandsWhereItsScaleSaysInItsColour)
{
    const NeedleCase needle = GetParam();
    makeEditor(false);
    editor->showReadout(readoutOfDeviation(needle.deviationCents));
    const int x = editor->getNeedleMeter()->getCentreX() + needle.offsetPixels;
    EXPECT_EQ(editor->getNeedleMeter()->getNeedleX(), x);
    for (int column : {x - 1, x, x + 1})
        EXPECT_EQ(pixelAt(picture(), column, 60), needle.color) << column;
    for (int column : {x - 2, x + 2})
        EXPECT_NE(pixelAt(picture(), column, 60), needle.color) << column;
    EXPECT_STREQ(editor->getDeviationLine()->getText(), needle.deviationText);
}

INSTANTIATE_TEST_SUITE_P(Deviations, PreciseEditorNeedle,
                         ::testing::Values(NeedleCase{0.0f, 0, kNeedleInTune, "0.0 cents"},
                                           NeedleCase{-0.04f, 0, kNeedleInTune, "0.0 cents"},
                                           NeedleCase{0.26f, 3, kNeedleInTune, "+0.3 cents"},
                                           NeedleCase{-0.9f, -9, kNeedleInTune, "-0.9 cents"},
                                           NeedleCase{1.0f, 10, kNeedleOutOfTune, "+1.0 cents"},
                                           NeedleCase{-2.5f, -25, kNeedleOutOfTune, "-2.5 cents"},
                                           NeedleCase{6.0f, 53, kNeedleOutOfTune, "+6.0 cents"},
                                           NeedleCase{-20.0f, -95, kNeedleOutOfTune, "-20.0 cents"},
                                           NeedleCase{50.0f, 185, kNeedleOutOfTune, "+50.0 cents"},
                                           NeedleCase{-70.0f, -185, kNeedleOutOfTune,
                                                      "-70.0 cents"}));

// --- The string row and the reading's lines ---

struct StringRowCase {
    const char* tuning;
    int capoFrets;
    double frequencyHz;
    const char* strings;  // their names, separated by spaces
    int litString;
    const char* noteText;
    const char* deviationText;
    const char* targetText;
};

std::vector<std::string> namesIn(const char* text)
{
    std::vector<std::string> names;
    std::istringstream words(text);
    for (std::string word; words >> word;)
        names.push_back(word);
    return names;
}

void PrintTo(const StringRowCase& c, std::ostream* out)
{
    *out << c.tuning << " capo " << c.capoFrets << " at " << c.frequencyHz << " Hz";
}

class PreciseEditorStrings : public PreciseEditorTest,
                             public ::testing::WithParamInterface<std::tuple<StringRowCase, bool>> {
};

// The same whether the editor's core names the readings or the editor
// names a readout from elsewhere itself.
TEST_P(PreciseEditorStrings, LightsTheStringBeingReadAndNamesItsTarget)
{
    const auto& [row, withCore] = GetParam();
    settings.choice = choiceOfTuning(row.tuning, row.capoFrets);
    makeEditor(withCore);
    if (withCore) {
        core->setInstrumentChoice(settings.choice);
        for (int i = 0; i < 5; ++i)
            feedAndIdle(row.frequencyHz);
    } else {
        showReadingOf(row.frequencyHz);
    }
    const tuner::CStringRow* strings = editor->getStringRow();
    const std::vector<std::string> names = namesIn(row.strings);
    EXPECT_EQ(strings->getStringNames(), names);
    EXPECT_EQ(strings->getLitString(), row.litString);
    EXPECT_STREQ(editor->getNoteLine()->getText(), row.noteText);
    EXPECT_STREQ(editor->getDeviationLine()->getText(), row.deviationText);
    EXPECT_STREQ(editor->getTargetLine()->getText(), row.targetText);
    for (int i = 0; i < int(names.size()); ++i) {
        const CRect box = strings->getStringRect(i);
        const CColor inside = pixelAt(picture(), box.left + 2, box.top + 2);
        EXPECT_EQ(inside, i == row.litString ? kLedGreen : kTextBackColor) << "string " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tunings, PreciseEditorStrings,
    ::testing::Combine(
        ::testing::Values(
            StringRowCase{"guitar-standard", 0, hertzAt(82.4069, -20.0), "E2 A2 D3 G3 B3 E4", 0,
                          "E2", "-20.0 cents", "String 6: E2 82.41 Hz"},
            StringRowCase{"guitar-drop-d", 0, hertzAt(146.832, 3.0), "D2 A2 D3 G3 B3 E4", 2, "D3",
                          "+3.0 cents", "String 4: D3 146.83 Hz"},
            StringRowCase{"ukulele", 0, 440.0, "G4 C4 E4 A4", 3, "A4", "0.0 cents",
                          "String 1: A4 440.00 Hz"},
            StringRowCase{"guitar-standard", 2, hertzAt(123.471, -0.7), "F#2 B2 E3 A3 C#4 F#4", 1,
                          "B2", "-0.7 cents", "String 5: B2 123.47 Hz"},
            StringRowCase{"chromatic", 0, hertzAt(196.0, 4.0), "", -1, "G3", "+4.0 cents",
                          "Target G3 196.00 Hz"}),
        ::testing::Bool()));

// --- The settings and the display modes ---

// What a choice box shows: its current entry.
std::string shown(const gui::CChoiceControl* choice)
{
    const char* entry = choice->getEntry(choice->getCurrent());
    return entry != nullptr ? entry : "";
}

TEST_F(PreciseEditorTest, ShowsTheSettingsAndFollowsTheirChanges)
{
    makeEditor(false);
    EXPECT_EQ(shown(editor->getTuningChoice()), "Chromatic");
    EXPECT_EQ(editor->getTuningChoice()->getNbEntries(), 24);
    EXPECT_EQ(shown(editor->getCapoChoice()), "No capo");
    EXPECT_EQ(editor->getCapoChoice()->getNbEntries(), 8);
    EXPECT_EQ(shown(editor->getTemperamentChoice()), "Equal");
    EXPECT_EQ(editor->getTemperamentChoice()->getNbEntries(), 8);
    EXPECT_EQ(shown(editor->getKeyChoice()), "Key C");
    EXPECT_EQ(editor->getKeyChoice()->getNbEntries(), 12);
    EXPECT_STREQ(editor->getReferenceLine()->getText(), "A4 440.0 Hz");
    EXPECT_EQ(shown(editor->getDisplayChoice()), "Needle and strobe");

    settings.choice = choiceOfTuning("bass-5", 3);
    settings.choice.temperamentIndex = tuner::temperamentChoiceIndex("werckmeister3");
    settings.choice.keyPitchClass = 6;
    settings.referenceHz = 442.5f;
    editor->setParameter(0, 0.0f);  // as a host's automation would
    EXPECT_EQ(shown(editor->getTuningChoice()), "Bass 5-string");
    EXPECT_EQ(shown(editor->getCapoChoice()), "Capo 3");
    EXPECT_EQ(shown(editor->getTemperamentChoice()), "Werckmeister III");
    EXPECT_EQ(shown(editor->getKeyChoice()), "Key F#");
    EXPECT_STREQ(editor->getReferenceLine()->getText(), "A4 442.5 Hz");
    EXPECT_EQ(editor->getStringRow()->getStringNames(),
              (std::vector<std::string>{"D1", "G1", "C2", "F2", "A#2"}));
}

// --- The controls, clicked ---

struct ChoiceClick {
    const char* name;
    gui::CChoiceControl* (PreciseTunerEditor::*control)() const;
    int entry;
    // The choice the settings are left with, from the default one.
    tuner::InstrumentChoice (*expected)();
};

void PrintTo(const ChoiceClick& click, std::ostream* out)
{
    *out << click.name << " entry " << click.entry;
}

class PreciseEditorChoiceClick : public PreciseEditorTest,
                                 public ::testing::WithParamInterface<ChoiceClick> {};

// A click on the box opens its list; a click on an entry there hands the
// choice to the settings, and the editor shows what they took.
TEST_P(PreciseEditorChoiceClick, OpensItsListAndHandsTheChosenEntryToTheSettings)
{
    const ChoiceClick click = GetParam();
    makeEditor(false);
    gui::CChoiceControl* choice = (editor.get()->*click.control)();
    ASSERT_NO_FATAL_FAILURE(clickEntry(choice, click.entry));
    EXPECT_EQ(choice->getOpenList(), nullptr);
    EXPECT_EQ(settings.choice, click.expected());
    EXPECT_EQ(choice->getCurrent(), click.entry);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PreciseEditorChoiceClick,
    ::testing::Values(ChoiceClick{"tuning", &PreciseTunerEditor::getTuningChoice, 1,
                                  [] { return choiceOfTuning("guitar-standard"); }},
                      ChoiceClick{"tuning", &PreciseTunerEditor::getTuningChoice, 23,
                                  [] { return choiceOfTuning("banjo-open-g"); }},
                      ChoiceClick{"capo", &PreciseTunerEditor::getCapoChoice, 7,
                                  [] { return choiceOfTuning("chromatic", 7); }},
                      ChoiceClick{"temperament", &PreciseTunerEditor::getTemperamentChoice, 1,
                                  [] {
                                      tuner::InstrumentChoice choice;
                                      choice.temperamentIndex =
                                          tuner::temperamentChoiceIndex("just");
                                      return choice;
                                  }},
                      ChoiceClick{"key", &PreciseTunerEditor::getKeyChoice, 11,
                                  [] {
                                      tuner::InstrumentChoice choice;
                                      choice.keyPitchClass = 11;
                                      return choice;
                                  }},
                      ChoiceClick{"display", &PreciseTunerEditor::getDisplayChoice, 2,
                                  [] {
                                      tuner::InstrumentChoice choice;
                                      choice.display = tuner::TunerDisplayMode::Strobe;
                                      return choice;
                                  }},
                      ChoiceClick{"strum", &PreciseTunerEditor::getStrumChoice, 1, [] {
                                      tuner::InstrumentChoice choice;
                                      choice.strum = tuner::StrumMode::On;
                                      return choice;
                                  }}));

// Left clicks on "-" and "+": 0.1 Hz on the one, 1 Hz on the other; the
// reference stays within 400 .. 480 Hz.
TEST_F(PreciseEditorTest, TheReferenceStepsByATenthAndByAHertzWithinItsRange)
{
    makeEditor(false);
    const auto clickOn = [&](gui::CStepControl* step, bool plus) {
        const CRect button = plus ? step->getIncreaseButton() : step->getDecreaseButton();
        const gui::CPoint where(button.left + button.width() / 2, button.top + button.height() / 2);
        editor->getFrame()->mouseDown(where, gui::kLButton);
        editor->getFrame()->mouseUp(where, gui::kLButton);
    };
    struct Click {
        bool coarse;
        bool plus;
        float referenceHz;
        const char* line;
    };
    const Click clicks[] = {
        {false, true, 440.1f, "A4 440.1 Hz"},  {false, true, 440.2f, "A4 440.2 Hz"},
        {true, true, 441.2f, "A4 441.2 Hz"},   {true, false, 440.2f, "A4 440.2 Hz"},
        {false, false, 440.1f, "A4 440.1 Hz"},
    };
    for (const Click& click : clicks) {
        clickOn(click.coarse ? editor->getCoarseReferenceStep() : editor->getFineReferenceStep(),
                click.plus);
        EXPECT_EQ(settings.referenceHz, click.referenceHz);
        EXPECT_STREQ(editor->getReferenceLine()->getText(), click.line);
    }
    settings.referenceHz = 479.5f;
    editor->setParameter(0, 0.0f);
    for (int i = 0; i < 2; ++i)
        clickOn(editor->getCoarseReferenceStep(), true);
    EXPECT_EQ(settings.referenceHz, 480.0f);
    EXPECT_STREQ(editor->getReferenceLine()->getText(), "A4 480.0 Hz");
}

struct DisplayCase {
    tuner::TunerDisplayMode mode;
    bool needleShown;
    bool strobeShown;
};

class PreciseEditorDisplay : public PreciseEditorTest,
                             public ::testing::WithParamInterface<DisplayCase> {};

TEST_P(PreciseEditorDisplay, ShowsTheNeedleTheStrobeOrBoth)
{
    const DisplayCase display = GetParam();
    makeEditor(false);
    showReadingOf(hertzAt(440.0, 3.0));
    settings.choice.display = display.mode;
    showReadingOf(hertzAt(440.0, 3.0));
    EXPECT_EQ(shown(editor->getDisplayChoice()), tuner::displayModeName(display.mode));
    EXPECT_EQ(editor->getNeedleMeter()->isShown(), display.needleShown);
    EXPECT_EQ(editor->getStrobeBand()->isShown(), display.strobeShown);
    // Inside the needle meter away from the needle, and the strobe's field.
    EXPECT_EQ(pixelAt(picture(), 100, 60), display.needleShown ? kScaleYellow : kEditorGrey);
    const CRect field = editor->getStrobeBand()->getFieldRect();
    int bandPixels = 0;
    for (int x = field.left; x < field.right; ++x) {
        const CColor pixel = pixelAt(picture(), x, field.top + 5);
        bandPixels += pixel == kScaleYellow || pixel == kScaleInk;
    }
    EXPECT_EQ(bandPixels, display.strobeShown ? field.width() : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PreciseEditorDisplay,
    ::testing::Values(DisplayCase{tuner::TunerDisplayMode::NeedleAndStrobe, true, true},
                      DisplayCase{tuner::TunerDisplayMode::Needle, true, false},
                      DisplayCase{tuner::TunerDisplayMode::Strobe, false, true}));

// --- The strum view ---

constexpr float kSilent = std::numeric_limits<float>::quiet_NaN();

// A readout as a core gives one while it reads strums: the single note's
// reading (110 Hz) and beside it the strings, string i sounding centsOff[i]
// from its target (kSilent: not sounding).
tuner::ReadoutResult strumReadout(const std::vector<float>& centsOff)
{
    tuner::ReadoutResult result;
    result.meterValue = 0.9f;
    tuner::setReading(result, 110.0f);
    result.hasStrumReading = true;
    result.strum.active = true;
    result.strum.stringCount = int(centsOff.size());
    for (size_t i = 0; i < centsOff.size(); ++i) {
        result.strum.strings[i].sounding = !std::isnan(centsOff[i]);
        if (result.strum.strings[i].sounding)
            result.strum.strings[i].deviationCents = centsOff[i];
    }
    return result;
}

tuner::InstrumentChoice strummed(tuner::InstrumentChoice choice)
{
    choice.strum = tuner::StrumMode::On;
    return choice;
}

// The rows of the meter's middle column in colour, top to bottom.
std::vector<int> rowsIn(const gui::PixelImage* image, const CRect& meter, CColor colour)
{
    std::vector<int> rows;
    const int x = meter.left + meter.width() / 2;
    for (int y = meter.top; y < meter.bottom; ++y)
        if (pixelAt(image, x, y) == colour)
            rows.push_back(y);
    return rows;
}

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size())
        return int(std::max(a.size(), b.size()));
    int differing = 0;
    for (size_t i = 0; i < a.size(); ++i)
        differing += a[i] != b[i];
    return differing;
}

struct StrumString {
    float centsOff;
    const char* text;
    int rowsAboveCentre;  // of the needle's middle row
    bool inTune;
};

// The six strings of one readout of a standard guitar.
constexpr StrumString kStrumStrings[] = {
    {1.3f, "+1.3", 5, false},       // sharp: 4 pixels a cent, up
    {kSilent, "--", 0, false},      // not sounding: no needle
    {-0.94f, "-0.9", -4, true},     // flat within a cent: green, down
    {0.04f, "0.0", 0, true},        // rounds to nothing: on the centre line
    {-20.0f, "-20.0", -24, false},  // 20 for 5 cents, a pixel per 4 beyond
    {70.0f, "+70.0", 31, false},    // pinned at +50
};

// Each string's meter, read from the picture: the needle's rows and
// colour, its name lit green in tune; its deviation to a tenth.
TEST_F(PreciseEditorTest, TheStrumViewShowsEachStringOnItsOwnMeter)
{
    settings.choice = strummed(choiceOfTuning("guitar-standard"));
    makeEditor(false);
    std::vector<float> cents;
    for (const StrumString& string : kStrumStrings)
        cents.push_back(string.centsOff);
    editor->showReadout(strumReadout(cents));

    const tuner::CStrumMeters* meters = editor->getStrumMeters();
    ASSERT_TRUE(meters->isShown());
    ASSERT_EQ(meters->getStringNames(), namesIn("E2 A2 D3 G3 B3 E4"));
    for (int i = 0; i < 6; ++i) {
        const StrumString& string = kStrumStrings[i];
        SCOPED_TRACE(meters->getStringNames()[size_t(i)]);
        EXPECT_STREQ(meters->getDeviationText(i), string.text);
        const CRect meter = meters->getMeterRect(i);
        const std::vector<int> green = rowsIn(picture(), meter, kNeedleInTune);
        const std::vector<int> red = rowsIn(picture(), meter, kNeedleOutOfTune);
        if (std::isnan(string.centsOff)) {
            EXPECT_TRUE(green.empty() && red.empty()) << "a needle for a string not sounding";
        } else {
            const int middle = meter.top + meter.height() / 2 - string.rowsAboveCentre;
            EXPECT_EQ(string.inTune ? green : red,
                      (std::vector<int>{middle - 1, middle, middle + 1}));
            EXPECT_TRUE((string.inTune ? red : green).empty());
        }
        const CRect name = meters->getNameRect(i);
        EXPECT_EQ(pixelAt(picture(), name.left + 2, name.top + 2),
                  string.inTune ? kLedGreen : kTextBackColor);
    }
    EXPECT_STREQ(editor->getTargetLine()->getText(), "2 of 6 strings in tune");
    EXPECT_EQ(editor->getStringRow()->getLitString(), -1);
}

struct StrumColumnsCase {
    const char* tuning;
    int capoFrets;
    const char* strings;  // their names as the tuning writes them
};

void PrintTo(const StrumColumnsCase& c, std::ostream* out)
{
    *out << c.tuning << " capo " << c.capoFrets;
}

class PreciseEditorStrumColumns : public PreciseEditorTest,
                                  public ::testing::WithParamInterface<StrumColumnsCase> {};

// One column per string, of equal widths (the last takes what is left),
// apart by the editor's grey, from the boxes' left edge to their right.
TEST_P(PreciseEditorStrumColumns, GivesEveryStringAColumnAcrossTheWindow)
{
    const StrumColumnsCase tuning = GetParam();
    settings.choice = strummed(choiceOfTuning(tuning.tuning, tuning.capoFrets));
    makeEditor(false);
    const std::vector<std::string> names = namesIn(tuning.strings);
    editor->showReadout(strumReadout(std::vector<float>(names.size(), 2.0f)));
    const tuner::CStrumMeters* meters = editor->getStrumMeters();
    ASSERT_EQ(meters->getStringNames(), names);
    const CRect first = meters->getMeterRect(0);
    const CRect last = meters->getMeterRect(int(names.size()) - 1);
    EXPECT_EQ(first.left, editor->getNoteLine()->getViewSize().left);
    EXPECT_EQ(last.right, editor->getFrequencyLine()->getViewSize().right);
    for (int i = 0; i + 1 < int(names.size()); ++i) {
        const CRect meter = meters->getMeterRect(i);
        EXPECT_EQ(meter.width(), first.width());
        EXPECT_GE(last.width(), first.width());
        EXPECT_EQ(pixelAt(picture(), meter.right + 1, meter.top + 10), kEditorGrey);
        EXPECT_EQ(rowsIn(picture(), meter, kNeedleOutOfTune).size(), 3u) << "string " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tunings, PreciseEditorStrumColumns,
    ::testing::Values(StrumColumnsCase{"guitar-7-string", 0, "B1 E2 A2 D3 G3 B3 E4"},
                      StrumColumnsCase{"guitar-half-step-down", 0, "Eb2 Ab2 Db3 Gb3 Bb3 Eb4"},
                      StrumColumnsCase{"bass-4", 2, "F#1 B1 E2 A2"}));

// The strum view lies over the needle, the strobe and the text boxes; the
// first readout without strings brings the single-note view back, the
// same to the pixel as before.
TEST_F(PreciseEditorTest, StrumReadoutsShowTheStrumViewAndOthersTheSingleNoteViewAsItWas)
{
    settings.choice = strummed(choiceOfTuning("guitar-standard"));
    makeEditor(false);
    showReadingOf(110.0);
    const std::vector<uint32_t> singleNote = guitest::allPixels(picture());
    const tuner::CStrumMeters* meters = editor->getStrumMeters();
    ASSERT_FALSE(meters->isShown());
    EXPECT_STREQ(editor->getNoteLine()->getText(), "A2");

    now += kIdlePeriod;
    editor->showReadout(strumReadout({3.0f, kSilent, kSilent, kSilent, kSilent, kSilent}));
    ASSERT_TRUE(meters->isShown());
    // Between the first two meters, where the needle meter and the note's
    // box were: the editor's grey.
    const int gap = meters->getMeterRect(0).right + 1;
    EXPECT_EQ(pixelAt(picture(), gap, 60), kEditorGrey);
    EXPECT_EQ(pixelAt(picture(), gap, 125), kEditorGrey);
    EXPECT_STREQ(editor->getTargetLine()->getText(), "0 of 6 strings in tune");
    EXPECT_EQ(rowsIn(picture(), meters->getMeterRect(0), kNeedleOutOfTune).size(), 3u);

    showReadingOf(110.0);
    EXPECT_FALSE(meters->isShown());
    EXPECT_EQ(differingPixels(guitest::allPixels(picture()), singleNote), 0);
    EXPECT_STREQ(editor->getTargetLine()->getText(), "String 5: A2 110.00 Hz");
}

struct StrumThroughCoreCase {
    const char* name;
    tuner::InstrumentChoice (*choice)();
    bool strumView;
};

void PrintTo(const StrumThroughCoreCase& c, std::ostream* out)
{
    *out << c.name;
}

class PreciseEditorStrumThroughCore : public PreciseEditorTest,
                                      public ::testing::WithParamInterface<StrumThroughCoreCase> {};

// A downstroke over the three low strings of a guitar, through a core
// that reads strums: the strum view shows the strings played, and only
// those, as long as strum is on in a tuning. Chromatic, strum on has no
// strings to read: the single-note view stays.
TEST_P(PreciseEditorStrumThroughCore, ShowsThePlayedStringsWhileStrumIsOnInATuning)
{
    const StrumThroughCoreCase strum = GetParam();
    settings.choice = strum.choice();
    makeEditor(true, true);
    core->setInstrumentChoice(settings.choice);
    const std::vector<double> targetsHz = {82.407, 110.0, 146.832, 195.998, 246.942, 329.628};
    const float playedCents[] = {4.0f, -6.0f, 3.0f};
    feedAllAndIdle(tuner::testing::strum(
        {{0, playedCents[0], 0.0}, {1, playedCents[1], 0.01}, {2, playedCents[2], 0.02}}, targetsHz,
        1.5, kSampleRateHz));

    const tuner::CStrumMeters* meters = editor->getStrumMeters();
    ASSERT_EQ(meters->isShown(), strum.strumView);
    if (!strum.strumView) {
        // Above the needle meter's labels, wherever its needle stands.
        EXPECT_EQ(pixelAt(picture(), 100, 19), kScaleYellow) << "no needle meter";
        return;
    }
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(meters->getStringNames()[size_t(i)]);
        const CRect meter = meters->getMeterRect(i);
        if (i < 3) {
            EXPECT_NEAR(std::atof(meters->getDeviationText(i)), playedCents[i], 1.5);
            EXPECT_EQ(rowsIn(picture(), meter, kNeedleOutOfTune).size(), 3u);
        } else {
            EXPECT_STREQ(meters->getDeviationText(i), "--");
            EXPECT_TRUE(rowsIn(picture(), meter, kNeedleOutOfTune).empty());
            EXPECT_TRUE(rowsIn(picture(), meter, kNeedleInTune).empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Choices, PreciseEditorStrumThroughCore,
    ::testing::Values(
        StrumThroughCoreCase{"strum on", [] { return strummed(choiceOfTuning("guitar-standard")); },
                             true},
        StrumThroughCoreCase{"strum off", [] { return choiceOfTuning("guitar-standard"); }, false},
        StrumThroughCoreCase{"chromatic", [] { return strummed(choiceOfTuning("chromatic")); },
                             false}));

// --- Statuses ---

TEST_F(PreciseEditorTest, SilenceAfterAToneShowsNoSignalWithoutNeedleOrStrobe)
{
    makeEditor(true);
    for (int i = 0; i < 3; ++i)
        feedAndIdle(440.0);
    ASSERT_TRUE(editor->getNeedleMeter()->isNeedleShown());
    EXPECT_STREQ(editor->getNoteLine()->getText(), "A4");
    EXPECT_NE(std::string(editor->getFrequencyLine()->getText()).find(" Hz"), std::string::npos);
    std::vector<float> silence(kSamplesPerIdle);
    for (int i = 0; i < 3; ++i) {
        core->processBlock(silence.data(), nullptr, int32_t(silence.size()));
        now += kIdlePeriod;
        editor->idle();
    }
    EXPECT_STREQ(editor->getNoteLine()->getText(), "No");
    EXPECT_STREQ(editor->getDeviationLine()->getText(), "Signal");
    EXPECT_STREQ(editor->getFrequencyLine()->getText(), "");
    EXPECT_STREQ(editor->getTargetLine()->getText(), "");
    EXPECT_FALSE(editor->getNeedleMeter()->isNeedleShown());
    EXPECT_FALSE(editor->getStrobeBand()->isRunning());
    EXPECT_EQ(core->getShownFrequency(), 0.0f);
}

// --- Sizes and scales ---

#if !defined(_WIN32)
guitest::Screenshot screenshotOf(const gui::PixelImage* image)
{
    guitest::Screenshot shot;
    shot.width = image->getWidth();
    shot.height = image->getHeight();
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels.push_back(pixelAt(image, x, y));
    return shot;
}

// Every device pixel of area (frame pixels) at scale is the frame pixel's
// in the scale 1 picture.
void expectEnlarged(const gui::PixelImage* image, const std::vector<uint32_t>& atScale1,
                    const CRect& area, int scale)
{
    for (int y = area.top * scale; y < area.bottom * scale; ++y)
        for (int x = area.left * scale; x < area.right * scale; ++x)
            ASSERT_EQ(image->row(y)[x] & 0xFFFFFFu,
                      atScale1[size_t(y / scale) * 440 + size_t(x / scale)])
                << "device pixel " << x << ", " << y << " at scale " << scale;
}

// Everything but text is the kit's own drawing, which a scale only
// enlarges: at 2 and 3 every device pixel outside the text is the frame
// pixel's at scale 1. The pictures at scale 1 and 2 go to the build tree
// (precise-editor.png and precise-editor@2x.png, the README's).
TEST_F(PreciseEditorTest, OpensAtEveryScaleAsTheScale1PictureEnlargedOutsideItsText)
{
    settings.choice = choiceOfTuning("guitar-standard");
    std::vector<uint32_t> atScale1;
    for (int scale : {1, 2, 3}) {
        guitest::ScopedEnvironment gdkScale("GDK_SCALE", std::to_string(scale));
        editor = std::make_unique<PreciseTunerEditor>(nullptr, nullptr, &settings,
                                                      [this] { return now; });
        vst2::ERect* rect = nullptr;
        ASSERT_TRUE(editor->getRect(&rect));
        EXPECT_EQ(rect->right - rect->left, 440 * scale);
        EXPECT_EQ(rect->bottom - rect->top, 220 * scale);
        ASSERT_TRUE(editor->open(nullptr));
        ASSERT_EQ(editor->getFrame()->getScale(), scale);
        EXPECT_EQ(picture()->getWidth(), 440 * scale);
        EXPECT_EQ(picture()->getHeight(), 220 * scale);
        now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
        for (int i = 0; i < 8; ++i)
            showReadingOf(hertzAt(110.0, -0.6));
        if (scale < 3) {
            const std::string name = scale == 1 ? "/precise-editor.png" : "/precise-editor@2x.png";
            EXPECT_TRUE(screenshotOf(picture()).writeImage(SCREENSHOT_DIR + name));
        }
        if (scale == 1) {
            atScale1 = guitest::allPixels(picture());
            continue;
        }
        // The level meter, the needle meter below its labels, the strobe.
        const CRect needleMeter = editor->getNeedleMeter()->getViewSize();
        const CRect compared[] = {
            CRect(0, 0, 440, 14),
            CRect(needleMeter.left, needleMeter.top + 13, needleMeter.right, needleMeter.bottom),
            editor->getStrobeBand()->getViewSize()};
        for (const CRect& area : compared)
            expectEnlarged(picture(), atScale1, area, scale);
        editor->close();
    }
}

// The Strum box works at every scale, and the strum view's meters are the
// scale 1 picture enlarged; the strum view at scale 1 goes to the build
// tree (precise-editor-strum.png, the README's).
TEST_F(PreciseEditorTest, TheStrumBoxAndTheStrumViewWorkAtEveryScale)
{
    std::vector<uint32_t> atScale1;
    for (int scale : {1, 2, 3}) {
        guitest::ScopedEnvironment gdkScale("GDK_SCALE", std::to_string(scale));
        settings.choice = choiceOfTuning("guitar-standard");
        editor = std::make_unique<PreciseTunerEditor>(nullptr, nullptr, &settings,
                                                      [this] { return now; });
        ASSERT_TRUE(editor->open(nullptr));
        ASSERT_EQ(editor->getFrame()->getScale(), scale);
        ASSERT_NO_FATAL_FAILURE(clickEntry(editor->getStrumChoice(), 1));
        EXPECT_EQ(settings.choice, strummed(choiceOfTuning("guitar-standard")));
        EXPECT_EQ(shown(editor->getStrumChoice()), "Strum On");
        editor->showReadout(strumReadout({-3.2f, 0.4f, -0.1f, 6.5f, -0.8f, kSilent}));
        const tuner::CStrumMeters* meters = editor->getStrumMeters();
        ASSERT_TRUE(meters->isShown());
        if (scale == 1) {
            EXPECT_TRUE(
                screenshotOf(picture()).writeImage(SCREENSHOT_DIR "/precise-editor-strum.png"));
            atScale1 = guitest::allPixels(picture());
            continue;
        }
        for (int i = 0; i < meters->getColumnCount(); ++i)
            expectEnlarged(picture(), atScale1, meters->getMeterRect(i), scale);
        editor->close();
    }
}
#endif

// --- Through the effect ---

TEST(PreciseTunerEffectEditor, TunerPreciseHasThePreciseEditorAndTunerKeepsItsOwn)
{
    auto* precise = new tuner::PreciseTunerEffect(nullptr);
    auto* editor = dynamic_cast<PreciseTunerEditor*>(precise->getEditor());
    ASSERT_NE(editor, nullptr);
    vst2::ERect* rect = nullptr;
    ASSERT_TRUE(editor->getRect(&rect));
    EXPECT_EQ(rect->right / editor->getDisplayScale(), 440);
    EXPECT_EQ(rect->bottom / editor->getDisplayScale(), 220);

    // The editor's settings are the core's, which names the readings.
    tuner::InstrumentChoice choice = choiceOfTuning("guitar-standard");
    editor->getSettings().chooseInstrument(choice);
    editor->getSettings().chooseReferencePitch(441.0f);
    EXPECT_EQ(precise->getCore().getInstrumentChoice(), choice);
    EXPECT_EQ(precise->getCore().getReferencePitch(), 441.0f);

    ASSERT_TRUE(editor->open(nullptr));
    precise->resume();
    std::vector<float> block(441);
    long sampleIndex = 0;
    for (int idle = 0; idle < 4; ++idle) {
        for (int done = 0; done < kSamplesPerIdle; done += int(block.size())) {
            for (float& sample : block)
                sample = float(
                    0.5 * std::sin(2.0 * M_PI * 110.25 * double(sampleIndex++) / kSampleRateHz));
            float* channels[] = {block.data()};
            precise->processReplacing(channels, channels, int32_t(block.size()));
        }
        editor->idle();
    }
    EXPECT_STREQ(editor->getNoteLine()->getText(), "A2");
    EXPECT_EQ(editor->getStringRow()->getLitString(), 1);
    EXPECT_STREQ(editor->getTargetLine()->getText(), "String 5: A2 110.25 Hz");
    delete precise;

    auto* described = new tuner::TunerEffect(nullptr);
    EXPECT_EQ(dynamic_cast<PreciseTunerEditor*>(described->getEditor()), nullptr);
    EXPECT_NE(dynamic_cast<tuner::TunerEditor*>(described->getEditor()), nullptr);
    delete described;
}

}  // namespace
