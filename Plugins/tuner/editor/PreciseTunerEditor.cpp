#include "tuner/editor/PreciseTunerEditor.hpp"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/CTextEdit.hpp"
#include "gui/CVuMeter.hpp"
#include "tuner/analysis/display/PitchNotation.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/CPreciseNeedleMeter.hpp"
#include "tuner/editor/CStringRow.hpp"
#include "tuner/editor/CStrobeBand.hpp"
#include "tuner/editor/CoreInstrumentSettings.hpp"
#include "tuner/editor/InstrumentSettings.hpp"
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
constexpr gui::CRect kStringRowRect{kLeft, 144, 254, 164};
constexpr gui::CRect kTargetLineRect{260, 144, kRight, 164};
constexpr gui::CRect kTuningBoxRect{kLeft, 170, 174, 188};
constexpr gui::CRect kCapoBoxRect{180, 170, 240, 188};
constexpr gui::CRect kTemperamentBoxRect{246, 170, 356, 188};
constexpr gui::CRect kKeyBoxRect{362, 170, kRight, 188};
constexpr gui::CRect kReferenceBoxRect{84, 194, 184, 212};
constexpr gui::CRect kDisplayBoxRect{250, 194, kRight, 212};

static_assert(kNeedleMeterRect.left + kNeedleMeterRect.width() / 2 == kCentreX,
              "the needle's centre is the window's");

// "+1.3 cents"; a deviation that rounds to nothing has no sign.
void formatDeviation(float deviationCents, char* text, std::size_t size)
{
    const float tenths = std::round(deviationCents * 10.0f) / 10.0f;
    if (tenths == 0.0f)
        std::snprintf(text, size, "0.0 cents");
    else
        std::snprintf(text, size, "%+.1f cents", double(tenths));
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

PreciseTunerEditor::~PreciseTunerEditor() = default;

bool PreciseTunerEditor::buildWindow(void* parentWindow)
{
    if (!isUsable() || !createFrame(parentWindow))
        return false;
    if (!addLevelMeter(kCentreX) || !addMeters() || !addReadingLines() || !addSettingBoxes())
        return false;
    shownChoice.reset();
    strobeMotion.restart();
    strobeMotion.stand();
    showSettings();
    return true;
}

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
    preciseNeedle = addView(new (std::nothrow) CPreciseNeedleMeter(kNeedleMeterRect));
    strobeBand = addView(new (std::nothrow) CStrobeBand(kStrobeBandRect));
    return preciseNeedle != nullptr && strobeBand != nullptr;
}

bool PreciseTunerEditor::addReadingLines()
{
    noteLine = addTextLine(kNoteLineRect, gui::kNormalFontVeryBig);
    deviationLine = addTextLine(kDeviationLineRect, gui::kNormalFontVeryBig);
    frequencyLine = addTextLine(kFrequencyLineRect, gui::kNormalFontVeryBig);
    stringRow = addView(new (std::nothrow) CStringRow(kStringRowRect));
    targetLine = addTextLine(kTargetLineRect, gui::kNormalFont);
    return noteLine != nullptr && deviationLine != nullptr && frequencyLine != nullptr &&
           stringRow != nullptr && targetLine != nullptr;
}

bool PreciseTunerEditor::addSettingBoxes()
{
    tuningBox = addTextLine(kTuningBoxRect, gui::kNormalFont);
    capoBox = addTextLine(kCapoBoxRect, gui::kNormalFont);
    temperamentBox = addTextLine(kTemperamentBoxRect, gui::kNormalFont);
    keyBox = addTextLine(kKeyBoxRect, gui::kNormalFont);
    referenceBox = addTextLine(kReferenceBoxRect, gui::kNormalFont);
    displayBox = addTextLine(kDisplayBoxRect, gui::kNormalFont);
    return tuningBox != nullptr && capoBox != nullptr && temperamentBox != nullptr &&
           keyBox != nullptr && referenceBox != nullptr && displayBox != nullptr;
}

void PreciseTunerEditor::forgetControls()
{
    TunerEditor::forgetControls();
    preciseNeedle = nullptr;
    strobeBand = nullptr;
    stringRow = nullptr;
    deviationLine = nullptr;
    targetLine = nullptr;
    tuningBox = nullptr;
    capoBox = nullptr;
    temperamentBox = nullptr;
    keyBox = nullptr;
    referenceBox = nullptr;
    displayBox = nullptr;
}

void PreciseTunerEditor::setParameter(int32_t, float)
{
    if (!opened)
        return;
    showSettings();
    gui::CDrawContext context(frame);
    frame->repaintDirtyViews(&context);
}

void PreciseTunerEditor::showReadout(const ReadoutResult& result)
{
    if (!opened)
        return;
    showSettings();
    levelMeter->setValue(result.meterValue);
    levelMeter->setDirty(true);
    // The speed held since the last readout moves the strobe up to now;
    // this readout's sets it from now on.
    strobeMotion.advance(clock());
    switch (result.kind) {
    case ReadoutKind::Nothing:
        break;
    case ReadoutKind::Status:
        showStatusWords(result.firstLine, result.secondLine);
        break;
    case ReadoutKind::Reading:
        showReading(result);
        break;
    }
    strobeBand->setPhasePixels(strobeMotion.getPhasePixels());
    gui::CDrawContext context(frame);
    frame->repaintDirtyViews(&context);
}

void PreciseTunerEditor::showStatus(const char* firstWord, const char* secondWord)
{
    if (core != nullptr)
        core->clearShownFrequency();
    if (!opened)
        return;
    strobeMotion.advance(clock());
    showStatusWords(firstWord, secondWord);
    gui::CDrawContext context(frame);
    frame->repaintDirtyViews(&context);
}

void PreciseTunerEditor::showStatusWords(const char* firstWord, const char* secondWord)
{
    preciseNeedle->hideNeedle();
    strobeMotion.stand();
    strobeBand->setRunning(false);
    noteLine->setText(firstWord);
    deviationLine->setText(secondWord);
    frequencyLine->setText("");
    targetLine->setText("");
    stringRow->lightString(-1);
}

void PreciseTunerEditor::showReading(const ReadoutResult& result)
{
    InstrumentReading reading;
    if (!nameReading(result, reading)) {
        showStatusWords("Not", "Detected");
        return;
    }
    preciseNeedle->showDeviation(reading.deviationCents);
    strobeMotion.follow(reading.deviationCents);
    strobeBand->setRunning(true);

    char text[64];
    noteLine->setText(reading.noteText);
    formatDeviation(reading.deviationCents, text, sizeof text);
    deviationLine->setText(text);
    std::snprintf(text, sizeof text, "%.2f Hz", double(result.note.frequencyHz));
    frequencyLine->setText(text);
    if (reading.stringNumber > 0)
        std::snprintf(text, sizeof text, "String %d: %s %.2f Hz", reading.stringNumber,
                      reading.noteText, reading.targetHz);
    else
        std::snprintf(text, sizeof text, "Target %s %.2f Hz", reading.noteText, reading.targetHz);
    targetLine->setText(text);
    stringRow->lightString(reading.stringIndex);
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
    if (core != nullptr && core->getInstrument() != nullptr)
        return core->getInstrument();
    const InstrumentChoice choice = settings->instrumentChoice();
    const float referenceHz = settings->referencePitchHz();
    if (ownInstrumentChoice != choice || ownInstrumentReferenceHz != referenceHz) {
        ownInstrumentChoice = choice;
        ownInstrumentReferenceHz = referenceHz;
        ValueOrMessage<Instrument> built =
            Instrument::build(InstrumentDefinition::fromChoice(choice), referenceHz);
        ownInstrument = std::move(built.value);
    }
    return ownInstrument ? &*ownInstrument : nullptr;
}

void PreciseTunerEditor::showSettings()
{
    const InstrumentChoice choice = settings->instrumentChoice();
    const float referenceHz = settings->referencePitchHz();
    showStrings();
    if (shownChoice == choice && shownReferenceHz == referenceHz)
        return;
    shownChoice = choice;
    shownReferenceHz = referenceHz;

    char text[64];
    tuningBox->setText(std::string(tuningChoiceName(choice.tuningIndex)).c_str());
    if (choice.capoFrets == 0)
        std::snprintf(text, sizeof text, "No capo");
    else
        std::snprintf(text, sizeof text, "Capo %d", choice.capoFrets);
    capoBox->setText(text);
    temperamentBox->setText(std::string(temperamentChoiceName(choice.temperamentIndex)).c_str());
    std::snprintf(text, sizeof text, "Key %s", formatPitchClass(choice.keyPitchClass).c_str());
    keyBox->setText(text);
    std::snprintf(text, sizeof text, "A4 %.1f Hz", double(referenceHz));
    referenceBox->setText(text);
    displayBox->setText(displayModeName(choice.display));
    preciseNeedle->setShown(choice.display != TunerDisplayMode::Strobe);
    strobeBand->setShown(choice.display != TunerDisplayMode::Needle);
}

void PreciseTunerEditor::showStrings()
{
    std::vector<std::string> names;
    const Instrument* instrument = currentInstrument();
    if (instrument != nullptr && instrument->targets() != nullptr) {
        for (const StringTarget& target : instrument->targets()->targets())
            names.push_back(formatPitchNotation(target.noteNumber));
    }
    stringRow->setStringNames(names);
}

}  // namespace tuner
