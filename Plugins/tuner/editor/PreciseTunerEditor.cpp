/*
 * Builds the tuner window, keeps its views in step with the settings and turns readouts into
 * pictures. buildWindow makes the views in painting order; the public entry points show nothing
 * while the window is closed. A readout first refreshes settings and string names, moves the
 * strobe up to now, picks the strum or the single-note view, fills it and ends in one repaint. A
 * click goes through valueChanged to the settings object and comes back through showSettings, so
 * the boxes show the owner's values. Strings and notes are named by the core's instrument or by
 * one built here.
 */
#include "tuner/editor/PreciseTunerEditor.hpp"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "gui/CBoxColors.hpp"
#include "gui/CChoiceControl.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/CStepControl.hpp"
#include "gui/CTextEdit.hpp"
#include "gui/CVuMeter.hpp"
#include "tuner/analysis/display/InstrumentChoiceTitles.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/CPreciseNeedleMeter.hpp"
#include "tuner/editor/CStringRow.hpp"
#include "tuner/editor/CStrobeBand.hpp"
#include "tuner/editor/CStrumMeters.hpp"
#include "tuner/editor/CoreInstrumentSettings.hpp"
#include "tuner/editor/InstrumentSettings.hpp"
#include "tuner/editor/ShownDeviation.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace tuner {
namespace {

// Layout, frame coordinates: the meters share the window's centre line,
// the boxes the meters' left and right edges.
constexpr int32_t kCentreX = PreciseTunerEditor::kWidth / 2;
constexpr int32_t kLeft = 24;
constexpr int32_t kRight = 417;
constexpr gui::CRect kNeedleMeterRect{kLeft, 18, kRight, 78};
constexpr gui::CRect kStrobeBandRect{kLeft, 84, kRight, 108};
constexpr gui::CRect kNoteLineRect{kLeft, 114, 124, 138};
constexpr gui::CRect kDeviationLineRect{134, 114, 264, 138};
constexpr gui::CRect kFrequencyLineRect{274, 114, kRight, 138};
constexpr gui::CRect kStrumChoiceRect{kLeft, 144, 102, 164};
constexpr gui::CRect kStringRowRect{108, 144, 278, 164};
constexpr gui::CRect kTargetLineRect{284, 144, kRight, 164};
// Over the needle, the strobe and the three text boxes.
constexpr gui::CRect kStrumMetersRect{kLeft, 18, kRight, 138};
constexpr gui::CRect kTuningChoiceRect{kLeft, 170, 166, 188};
constexpr gui::CRect kCapoChoiceRect{172, 170, 236, 188};
constexpr gui::CRect kTemperamentChoiceRect{242, 170, 356, 188};
constexpr gui::CRect kKeyChoiceRect{362, 170, kRight, 188};
constexpr gui::CRect kReferenceLineRect{kLeft, 194, 114, 212};
constexpr gui::CRect kFineReferenceStepRect{118, 194, 154, 212};
constexpr gui::CRect kFineReferenceCaptionRect{156, 194, 192, 212};
constexpr gui::CRect kCoarseReferenceStepRect{194, 194, 230, 212};
constexpr gui::CRect kCoarseReferenceCaptionRect{232, 194, 260, 212};
constexpr gui::CRect kDisplayChoiceRect{266, 194, kRight, 212};

// The controls' tags, to tell them apart in valueChanged.
enum SettingTag : int32_t {
    kTuningTag = 1,
    kCapoTag,
    kTemperamentTag,
    kKeyTag,
    kFineReferenceTag,
    kCoarseReferenceTag,
    kDisplayTag,
    kStrumTag,
};

constexpr float kFineReferenceStepHz = 0.1f;
constexpr float kCoarseReferenceStepHz = 1.0f;

// The setting controls in the text boxes' colours.
constexpr gui::CBoxColors kSettingColors{palette::kTextColor, palette::kTextBackColor,
                                         palette::kTextFrameColor, palette::kListHighlight};

// In whole pixels: 24 + 393 / 2 = 24 + 196 = 220, half of the width of 440.
static_assert(kNeedleMeterRect.left + kNeedleMeterRect.width() / 2 == kCentreX,
              "the needle's centre is the window's");

// "+1.3 cents"; a deviation that rounds to nothing has no sign.
void formatDeviation(float deviationCents, char* text, std::size_t size)
{
    char tenths[16];
    formatTenths(deviationCents, tenths, sizeof tenths);
    std::snprintf(text, size, "%s cents", tenths);
}

}  // namespace

PreciseTunerEditor::PreciseTunerEditor(vst2::AudioEffect* effect, TunerCore* core,
                                       InstrumentSettings* givenSettings, Clock clock)
    : TunerEditor(effect, core),
      ownSettings(givenSettings == nullptr ? new CoreInstrumentSettings(core) : nullptr),
      settings(givenSettings != nullptr ? givenSettings : ownSettings.get()),
      clock(std::move(clock)),
      strobeMotion(CStrobeBand::kPeriodPixels)
{
    rect.top = 0;
    rect.left = 0;
    rect.bottom = kHeight;
    rect.right = kWidth;
}

// Defined here because the header only forward-declares InstrumentSettings, and destroying the
// unique_ptr needs the complete type.
PreciseTunerEditor::~PreciseTunerEditor() = default;

bool PreciseTunerEditor::buildWindow(void* parentWindow)
{
    if (!isUsable() || !createFrame(parentWindow))
        return false;
    // Stops at the first group that fails. The order is also the painting order, which the strum
    // view relies on.
    if (!addLevelMeter(kCentreX) || !addMeters() || !addReadingLines() || !addStrumMeters() ||
        !addSettingControls())
        return false;
    // The new boxes hold no values yet. Without the reset, reopening with unchanged settings would
    // make showSettings return early and leave them unset.
    shownChoice.reset();
    strobeMotion.restart();
    strobeMotion.stand();
    // Needs the views made above, since it writes to them without checking for null.
    showSettings();
    return true;
}

// Hands view to the frame, which owns it from then on. A view the frame refuses is deleted here,
// and a null view passes straight through, so a caller can wrap a non-throwing new and test one
// result for both failures.
template <typename View>
View* PreciseTunerEditor::addView(View* view)
{
    if (view != nullptr && !frame->addView(view)) {
        delete view;
        return nullptr;
    }
    return view;
}

bool PreciseTunerEditor::addMeters()
{
    views.preciseNeedle = addView(new (std::nothrow) CPreciseNeedleMeter(kNeedleMeterRect));
    views.strobeBand = addView(new (std::nothrow) CStrobeBand(kStrobeBandRect));
    return views.preciseNeedle != nullptr && views.strobeBand != nullptr;
}

bool PreciseTunerEditor::addReadingLines()
{
    // noteLine and frequencyLine are inherited members, the rest belong to Views; forgetControls
    // therefore clears only the latter itself.
    noteLine = addTextLine(kNoteLineRect, gui::kNormalFontVeryBig);
    views.deviationLine = addTextLine(kDeviationLineRect, gui::kNormalFontVeryBig);
    frequencyLine = addTextLine(kFrequencyLineRect, gui::kNormalFontVeryBig);
    views.stringRow = addView(new (std::nothrow) CStringRow(kStringRowRect));
    views.targetLine = addTextLine(kTargetLineRect, gui::kNormalFont);
    return noteLine != nullptr && views.deviationLine != nullptr && frequencyLine != nullptr &&
           views.stringRow != nullptr && views.targetLine != nullptr;
}

// Added after the single-note views it lies over, so that it is painted
// over them.
bool PreciseTunerEditor::addStrumMeters()
{
    views.strumMeters = addView(new (std::nothrow) CStrumMeters(kStrumMetersRect));
    return views.strumMeters != nullptr;
}

namespace {

// The entries of a choice box: the names of every choice there is, in the
// order of its index.
template <typename Name>
std::vector<std::string> entriesOf(int count, Name name)
{
    // An entry's position must equal the setting's value, because valueChanged takes the chosen
    // position back as that value. name may return a C string or a std::string; emplace_back
    // builds the entry from either.
    std::vector<std::string> entries;
    for (int index = 0; index < count; ++index)
        entries.emplace_back(name(index));
    return entries;
}

std::string capoName(int frets)
{
    // 0 gives "No capo", 3 gives "Capo 3".
    return frets == 0 ? "No capo" : "Capo " + std::to_string(frets);
}

std::string keyName(int pitchClass)
{
    return "Key " + formatPitchClass(pitchClass);
}

const char* displayName(int mode)
{
    return displayModeName(TunerDisplayMode(mode));
}

std::string strumName(int mode)
{
    return std::string("Strum ") + strumModeName(StrumMode(mode));
}

}  // namespace

bool PreciseTunerEditor::addSettingControls()
{
    views.tuningChoice =
        addChoice(kTuningChoiceRect, kTuningTag, entriesOf(kTuningChoiceCount, tuningChoiceTitle));
    views.capoChoice = addChoice(kCapoChoiceRect, kCapoTag, entriesOf(kCapoChoiceCount, capoName));
    views.temperamentChoice = addChoice(kTemperamentChoiceRect, kTemperamentTag,
                                        entriesOf(kTemperamentChoiceCount, temperamentChoiceTitle));
    views.keyChoice = addChoice(kKeyChoiceRect, kKeyTag, entriesOf(kKeyChoiceCount, keyName));
    views.referenceLine = addTextLine(kReferenceLineRect, gui::kNormalFont);
    views.fineReferenceStep =
        addReferenceStep(kFineReferenceStepRect, kFineReferenceTag, kFineReferenceStepHz);
    views.coarseReferenceStep =
        addReferenceStep(kCoarseReferenceStepRect, kCoarseReferenceTag, kCoarseReferenceStepHz);
    views.displayChoice =
        addChoice(kDisplayChoiceRect, kDisplayTag, entriesOf(kTunerDisplayModeCount, displayName));
    views.strumChoice =
        addChoice(kStrumChoiceRect, kStrumTag, entriesOf(kStrumModeCount, strumName));
    // The captions stand last in the chain, so they are made only once each control above exists.
    // Their pointers are not kept, as their words do not change.
    return views.tuningChoice != nullptr && views.capoChoice != nullptr &&
           views.temperamentChoice != nullptr && views.keyChoice != nullptr &&
           views.referenceLine != nullptr && views.fineReferenceStep != nullptr &&
           views.coarseReferenceStep != nullptr && views.displayChoice != nullptr &&
           views.strumChoice != nullptr && addCaption(kFineReferenceCaptionRect, "0.1 Hz") &&
           addCaption(kCoarseReferenceCaptionRect, "1 Hz");
}

gui::CChoiceControl* PreciseTunerEditor::addChoice(const gui::CRect& size, int32_t tag,
                                                   const std::vector<std::string>& entries)
{
    auto* choice = new (std::nothrow) gui::CChoiceControl(size, this, tag, gui::kNormalFont);
    if (choice == nullptr)
        return nullptr;
    choice->setColors(kSettingColors);
    for (const std::string& entry : entries) {
        if (!choice->addEntry(entry.c_str())) {
            // Not in the frame yet, so nobody else would delete it. A box with an entry missing is
            // given up whole, since later entries would stand for the wrong index.
            delete choice;
            return nullptr;
        }
    }
    return addView(choice);
}

gui::CStepControl* PreciseTunerEditor::addReferenceStep(const gui::CRect& size, int32_t tag,
                                                        float stepHz)
{
    auto* step = new (std::nothrow) gui::CStepControl(size, this, tag, stepHz);
    if (step == nullptr)
        return nullptr;
    step->setColors(kSettingColors);
    // Both steps get the limits of the reference pitch itself, because their value is the whole
    // pitch and not an increment.
    step->setMin(kLowestReferenceHz);
    step->setMax(kHighestReferenceHz);
    return addView(step);
}

// A word on the grey beside a control, in the scale's ink.
bool PreciseTunerEditor::addCaption(const gui::CRect& size, const char* text)
{
    auto* caption =
        new (std::nothrow) gui::CTextEdit(size, nullptr, 0, text, nullptr, gui::kNoFrame);
    if (caption == nullptr)
        return false;
    caption->setFont(gui::kNormalFontSmall);
    caption->setHoriAlign(gui::kLeftText);
    caption->setFontColor(palette::kScaleInk);
    caption->setBackColor(palette::kEditorGrey);
    // A text edit would otherwise take a click and let the user type over the caption.
    caption->setMouseEnabled(false);
    return addView(caption) != nullptr;
}

void PreciseTunerEditor::forgetControls()
{
    TunerEditor::forgetControls();
    // Drops the pointers only; the views themselves belong to the frame and are not deleted here.
    views = Views{};
}

// A frame not painted yet (a readout before the window's first idle) is
// painted whole, its background too.
void PreciseTunerEditor::repaint(gui::CDrawContext* context)
{
    if (frame->isDirty())
        frame->draw(context);
    else
        frame->repaintDirtyViews(context);
}

// Both arguments are ignored: the values are read back from settings, so the owner must hold the
// new one before this call. A change while the window is closed is not lost, as buildWindow shows
// the settings afresh.
void PreciseTunerEditor::setParameter(int32_t, float)
{
    if (!opened)
        return;
    showSettings();
    gui::CDrawContext context(frame);
    repaint(&context);
}

void PreciseTunerEditor::valueChanged(gui::CDrawContext* context, gui::CControl* control)
{
    if (!opened || control == nullptr)
        return;
    const int32_t tag = control->getTag();
    // Either step holds the full pitch, so one path serves both. A sum that has drifted to
    // 440.30002 becomes 4403.0002, rounds to 4403 and is handed over as 440.3.
    if (tag == kFineReferenceTag || tag == kCoarseReferenceTag) {
        // In tenths of a hertz, whatever the float sum of the steps.
        settings->chooseReferencePitch(std::round(control->getValue() * 10.0f) / 10.0f);
    } else {
        // Starts from the owner's present choice and replaces one field, so the settings that were
        // not clicked keep their values.
        InstrumentChoice choice = settings->instrumentChoice();
        // Controls hold their value as a float; rounding to the nearest whole number gives the
        // index back.
        const int index = int(std::lround(control->getValue()));
        switch (tag) {
        case kTuningTag:
            choice.tuningIndex = index;
            break;
        case kCapoTag:
            choice.capoFrets = index;
            break;
        case kTemperamentTag:
            choice.temperamentIndex = index;
            break;
        case kKeyTag:
            choice.keyPitchClass = index;
            break;
        case kDisplayTag:
            choice.display = TunerDisplayMode(index);
            break;
        case kStrumTag:
            choice.strum = StrumMode(index);
            break;
        default:
            // An unknown tag leaves before the owner is called, and nothing is repainted.
            return;
        }
        settings->chooseInstrument(choice);
    }
    // What the owner took, which may differ from what was clicked.
    showSettings();
    // Without a context the changes wait for the next repaint, such as that of the following
    // readout.
    if (context != nullptr)
        repaint(context);
}

void PreciseTunerEditor::showReadout(const ReadoutResult& result)
{
    if (!opened)
        return;
    // Comes first because it also sets the strum view's columns, which must match the tuning
    // before showStrum fills them.
    showSettings();
    levelMeter->setValue(result.meterValue);
    // Marked by hand, so the level is painted at each readout whether or not its value moved.
    levelMeter->setDirty(true);
    // The speed held since the last readout moves the strobe up to now;
    // this readout's sets it from now on.
    strobeMotion.advance(clock());
    // A strum reading that holds no strings counts as none, and the readout is then shown by its
    // kind.
    const bool strum = result.hasStrumReading && result.strum.stringCount > 0;
    // Must run before the new content is set: when the view changes, it blanks the text lines, the
    // target line included.
    showStrumView(strum);
    if (strum) {
        showStrum(result.strum);
    } else {
        switch (result.kind) {
        // The last words or reading stay as they are; only the settings, the level and the
        // strobe's phase move on.
        case ReadoutKind::Nothing:
            break;
        case ReadoutKind::Status:
            showStatusWords(result.firstLine, result.secondLine);
            break;
        case ReadoutKind::Reading:
            showReading(result);
            break;
        }
    }
    // Set after either branch, so that the strobe joins the same repaint as the rest.
    views.strobeBand->setPhasePixels(strobeMotion.getPhasePixels());
    gui::CDrawContext context(frame);
    repaint(&context);
}

void PreciseTunerEditor::showStatus(const char* firstWord, const char* secondWord)
{
    // Done before the check for an open window, so the core's shown frequency is cleared even
    // while the window is closed.
    if (core != nullptr)
        core->clearShownFrequency();
    if (!opened)
        return;
    strobeMotion.advance(clock());
    // Ahead of the words, because a change of view blanks the lines they go into.
    showStrumView(false);
    showStatusWords(firstWord, secondWord);
    gui::CDrawContext context(frame);
    repaint(&context);
}

void PreciseTunerEditor::showStatusWords(const char* firstWord, const char* secondWord)
{
    views.preciseNeedle->hideNeedle();
    strobeMotion.stand();
    views.strobeBand->setRunning(false);
    noteLine->setText(firstWord);
    views.deviationLine->setText(secondWord);
    frequencyLine->setText("");
    views.targetLine->setText("");
    // -1 is no string's index, so the row is left with none lit.
    views.stringRow->lightString(-1);
}

void PreciseTunerEditor::showReading(const ReadoutResult& result)
{
    InstrumentReading reading;
    // Without an instrument, or with a frequency it cannot name, the needle, strobe and string row
    // are reset too, so nothing of an earlier reading remains beside the words.
    if (!nameReading(result, reading)) {
        showStatusWords("Not", "Detected");
        return;
    }
    // Needle, strobe and text all take this one deviation, so they cannot disagree within a
    // picture.
    views.preciseNeedle->showDeviation(reading.deviationCents);
    // Sets the speed for the time from now on; showReadout has already moved the phase up to now
    // at the old speed.
    strobeMotion.follow(reading.deviationCents);
    views.strobeBand->setRunning(true);

    char text[64];
    noteLine->setText(reading.noteText);
    formatDeviation(reading.deviationCents, text, sizeof text);
    views.deviationLine->setText(text);
    // This is the measured frequency; the target line below shows the one aimed at.
    std::snprintf(text, sizeof text, "%.2f Hz", double(result.note.frequencyHz));
    frequencyLine->setText(text);
    // A number above 0 means the reading belongs to a string of the tuning, as in "String 6: E2
    // 82.41 Hz"; otherwise the line reads like "Target A4 440.00 Hz". The number is for this text,
    // while the row is lit by stringIndex.
    if (reading.stringNumber > 0)
        std::snprintf(text, sizeof text, "String %d: %s %.2f Hz", reading.stringNumber,
                      reading.noteText, reading.targetHz);
    else
        std::snprintf(text, sizeof text, "Target %s %.2f Hz", reading.noteText, reading.targetHz);
    views.targetLine->setText(text);
    views.stringRow->lightString(reading.stringIndex);
}

void PreciseTunerEditor::showStrumView(bool strum)
{
    // Called at each readout, so the early return matters: without it the lines would be blanked
    // and the whole window repainted each time.
    if (strum == views.strumMeters->isShown())
        return;
    views.strumMeters->setShown(strum);
    // What the single-note view showed before is no reading of now.
    showStatusWords("", "");
    // Makes the next repaint draw the whole frame, which brings back the views that the strum view
    // covered.
    frame->setDirty(true);
}

void PreciseTunerEditor::showStrum(const StrumReading& strum)
{
    // Has to precede the count, which asks the columns what they now show.
    views.strumMeters->showStrings(strum);
    int inTune = 0;
    for (int i = 0; i < views.strumMeters->getColumnCount(); ++i)
        inTune += views.strumMeters->isInTune(i);
    char text[48];
    // The total is the number of columns, so strings that do not sound count in it: four in tune
    // on a six-string tuning reads "4 of 6 strings in tune".
    std::snprintf(text, sizeof text, "%d of %d strings in tune", inTune,
                  views.strumMeters->getColumnCount());
    views.targetLine->setText(text);
}

// The core names every reading; a readout from elsewhere (an LV2 UI's
// ports) may come without a name, and is named here.
bool PreciseTunerEditor::nameReading(const ReadoutResult& result, InstrumentReading& reading)
{
    if (result.hasInstrumentReading) {
        reading = result.instrument;
        return true;
    }
    const Instrument* instrument = currentInstrument();
    return instrument != nullptr && instrument->name(result.note.frequencyHz, reading);
}

const Instrument* PreciseTunerEditor::currentInstrument()
{
    // A core may have no instrument yet; until it does, the one built from the settings stands in.
    if (core != nullptr && core->getInstrument() != nullptr)
        return core->getInstrument();
    const InstrumentChoice choice = settings->instrumentChoice();
    const float referenceHz = settings->referencePitchHz();
    // Building is repeated only when the choice or the pitch differs from the last build. The
    // optional starts empty and equals no choice, so the first call builds.
    if (ownInstrumentChoice != choice || ownInstrumentReferenceHz != referenceHz) {
        // Noted before building, so settings that give no instrument are not tried again until
        // they change.
        ownInstrumentChoice = choice;
        ownInstrumentReferenceHz = referenceHz;
        ValueOrMessage<Instrument> built =
            Instrument::build(InstrumentDefinition::fromChoice(choice), referenceHz);
        ownInstrument = std::move(built.value);
    }
    // Points into ownInstrument, which a later call may replace; use it at once and do not keep
    // it.
    return ownInstrument ? &*ownInstrument : nullptr;
}

void PreciseTunerEditor::showSettings()
{
    const InstrumentChoice choice = settings->instrumentChoice();
    const float referenceHz = settings->referencePitchHz();
    // Ahead of the early return, because the core's instrument can appear or change while the
    // settings compare equal.
    showStrings();
    if (shownChoice == choice && shownReferenceHz == referenceHz)
        return;
    shownChoice = choice;
    shownReferenceHz = referenceHz;

    views.tuningChoice->setValue(float(choice.tuningIndex));
    views.capoChoice->setValue(float(choice.capoFrets));
    views.temperamentChoice->setValue(float(choice.temperamentIndex));
    views.keyChoice->setValue(float(choice.keyPitchClass));
    views.displayChoice->setValue(float(int(choice.display)));
    views.strumChoice->setValue(float(int(choice.strum)));
    char text[32];
    std::snprintf(text, sizeof text, "A4 %.1f Hz", double(referenceHz));
    views.referenceLine->setText(text);
    // Both steps take the new pitch, so after a fine step to 440.1 the coarse one goes on from
    // 440.1 and not from its older value.
    views.fineReferenceStep->setValue(referenceHz);
    views.coarseReferenceStep->setValue(referenceHz);
    // Each view is hidden only by the other's mode: Strobe hides the needle, Needle hides the
    // strobe, and the remaining mode shows both.
    views.preciseNeedle->setShown(choice.display != TunerDisplayMode::Strobe);
    views.strobeBand->setShown(choice.display != TunerDisplayMode::Needle);
}

void PreciseTunerEditor::showStrings()
{
    std::vector<std::string> names;
    const Instrument* instrument = currentInstrument();
    // Without an instrument or string targets the list stays empty, which leaves the strum view
    // with no columns.
    if (instrument != nullptr && instrument->targets() != nullptr) {
        const TuningTargets& strings = *instrument->targets();
        // Targets and the tuning's strings are read by the same index, so the two lists must run
        // in parallel.
        for (std::size_t i = 0; i < strings.targets().size(); ++i)
            names.push_back(formatPitchNotation(strings.targets()[i].noteNumber,
                                                strings.tuning().strings()[i].spelling));
    }
    // Both views get the same list, so an index means the same string in the row and in the
    // columns.
    views.stringRow->setStringNames(names);
    views.strumMeters->setStringNames(names);
}

}  // namespace tuner
