#include "tuner/editor/TunerEditor.hpp"

#include <algorithm>
#include <new>

#include "gui/CBitmap.hpp"
#include "gui/CDrawContext.hpp"
#include "gui/CFrame.hpp"
#include "gui/CTextEdit.hpp"
#include "gui/CVuMeter.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/CNeedleMeter.hpp"
#include "tuner/resources/TunerPalette.hpp"
#include "tuner/resources/TunerResources.hpp"

namespace tuner {
namespace {

// Layout, frame coordinates. The level meter has the size of its images,
// centred on x = 121 at the top; the needle meter has the size of the scale
// image with its corner at (10, 18); the two text lines sit side by side
// below it.
constexpr int32_t kLevelMeterCentreX = 121;
constexpr int32_t kLevelMeterTop = 5;
constexpr int32_t kLevelMeterLeds = 20;
constexpr gui::CPoint kNeedleMeterCorner{10, 18};
constexpr gui::CRect kFrequencyLineRect{10, 85, 111, 105};
constexpr gui::CRect kNoteLineRect{130, 85, 231, 105};

// A loaded bitmap with one reference for the caller, or null.
gui::CBitmap* loadBitmap(int32_t resourceNumber)
{
    auto* bitmap = new (std::nothrow) gui::CBitmap(resourceNumber);
    if (bitmap != nullptr && !bitmap->isLoaded()) {
        bitmap->forget();
        bitmap = nullptr;
    }
    return bitmap;
}

void release(gui::CBitmap* bitmap)
{
    if (bitmap != nullptr)
        bitmap->forget();
}

}  // namespace

TunerEditor::TunerEditor(vst2::AudioEffect* effect, TunerCore* core)
    : gui::AEffGUIEditor(effect), core(core)
{
    backgroundBitmap = loadBitmap(kBackgroundBitmap);
    if (backgroundBitmap != nullptr) {
        rect.top = 0;
        rect.left = 0;
        rect.bottom = static_cast<int16_t>(backgroundBitmap->getHeight());
        rect.right = static_cast<int16_t>(backgroundBitmap->getWidth());
    }
}

TunerEditor::~TunerEditor()
{
    release(backgroundBitmap);
    backgroundBitmap = nullptr;
}

bool TunerEditor::open(void* parentWindow)
{
    // A host that opens twice gets the window rebuilt in the new parent
    // rather than a second frame over a lost one.
    if (opened || frame != nullptr)
        close();
    gui::AEffGUIEditor::open(parentWindow);
    if (!buildWindow(parentWindow)) {
        close();
        return false;
    }
    opened = true;
    return true;
}

bool TunerEditor::buildWindow(void* parentWindow)
{
    if (backgroundBitmap == nullptr || !createFrame(parentWindow))
        return false;
    frame->setBackground(backgroundBitmap);
    if (!addLevelMeter(kLevelMeterCentreX) || !addNeedleMeter())
        return false;
    frequencyLine = addTextLine(kFrequencyLineRect, gui::kNormalFontVeryBig);
    noteLine = addTextLine(kNoteLineRect, gui::kNormalFontVeryBig);
    return frequencyLine != nullptr && noteLine != nullptr;
}

bool TunerEditor::createFrame(void* parentWindow)
{
    const gui::CRect size(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                          std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
    frame = new (std::nothrow)
        gui::CFrame(size, parentWindow, this, palette::kEditorGrey, getDisplayScale());
    return frame != nullptr && frame->isValid();
}

bool TunerEditor::addLevelMeter(int32_t centreX)
{
    gui::CBitmap* lit = loadBitmap(kLitLedsBitmap);
    gui::CBitmap* unlit = loadBitmap(kUnlitLedsBitmap);
    gui::CVuMeter* meter = nullptr;
    if (lit != nullptr && unlit != nullptr) {
        const int32_t left = centreX - lit->getWidth() / 2;
        const gui::CRect size(left, kLevelMeterTop, left + lit->getWidth(),
                              kLevelMeterTop + lit->getHeight());
        meter =
            new (std::nothrow) gui::CVuMeter(size, lit, unlit, kLevelMeterLeds, gui::kHorizontal);
    }
    release(lit);  // the meter holds its own references
    release(unlit);
    if (meter == nullptr)
        return false;
    // The raw level for now; the first idle replaces it by the meter value.
    meter->setValue(getInputLevel());
    if (!frame->addView(meter)) {
        delete meter;
        return false;
    }
    levelMeter = meter;
    return true;
}

bool TunerEditor::addNeedleMeter()
{
    gui::CBitmap* scale = loadBitmap(kScaleBitmap);
    CNeedleMeter* meter = nullptr;
    if (scale != nullptr) {
        const gui::CRect size(kNeedleMeterCorner.x, kNeedleMeterCorner.y,
                              kNeedleMeterCorner.x + scale->getWidth(),
                              kNeedleMeterCorner.y + scale->getHeight());
        meter = new (std::nothrow) CNeedleMeter(size, nullptr, 0, scale);
    }
    release(scale);
    if (meter == nullptr)
        return false;
    if (!frame->addView(meter)) {
        delete meter;
        return false;
    }
    needleMeter = meter;
    return true;
}

gui::CTextEdit* TunerEditor::addTextLine(const gui::CRect& size, gui::CFont font)
{
    auto* line = new (std::nothrow) gui::CTextEdit(size, this, 0, "", nullptr, 0);
    if (line == nullptr)
        return nullptr;
    line->setFont(font);
    line->setHoriAlign(gui::kLeftText);
    line->setFontColor(palette::kTextColor);
    line->setBackColor(palette::kTextBackColor);
    line->setFrameColor(palette::kTextFrameColor);
    line->setMouseEnabled(false);
    if (!frame->addView(line)) {
        delete line;
        return nullptr;
    }
    return line;
}

void TunerEditor::close()
{
    opened = false;
    delete frame;  // and with it the four controls
    frame = nullptr;
    forgetControls();
    gui::AEffGUIEditor::close();
}

void TunerEditor::forgetControls()
{
    levelMeter = nullptr;
    needleMeter = nullptr;
    frequencyLine = nullptr;
    noteLine = nullptr;
}

void TunerEditor::idle()
{
    // Events, and whatever else wants repainting (an uncovered area).
    gui::AEffGUIEditor::idle();
    if (!opened || core == nullptr)
        return;
    showReadout(core->readout());
}

// One readout, one picture: the meter, the needle and the two lines are
// painted in one context and reach the screen together when it ends, so the
// needle never stands beside the lines of another readout.
void TunerEditor::showReadout(const ReadoutResult& result)
{
    if (!opened)
        return;
    levelMeter->setValue(result.meterValue);
    levelMeter->setDirty(true);
    gui::CDrawContext context(frame);
    switch (result.kind) {
    case ReadoutKind::Nothing:
        break;
    case ReadoutKind::Status:
        showStatus(&context, result.firstLine, result.secondLine);
        break;
    case ReadoutKind::Reading:
        showReading(&context, result.firstLine, result.needleValueCents, result.secondLine);
        break;
    }
    frame->repaintDirtyViews(&context);
}

void TunerEditor::showReading(gui::CDrawContext* context, const char* frequencyText,
                              float needleValueCents, const char* noteText)
{
    needleMeter->drawNeedle(context, needleValueCents);
    frequencyLine->setText(frequencyText);
    noteLine->setText(noteText);
}

void TunerEditor::showStatus(const char* firstWord, const char* secondWord)
{
    if (core != nullptr)
        core->clearShownFrequency();
    if (!opened)
        return;
    gui::CDrawContext context(frame);
    showStatus(&context, firstWord, secondWord);
    frame->repaintDirtyViews(&context);
}

void TunerEditor::showStatus(gui::CDrawContext* context, const char* firstWord,
                             const char* secondWord)
{
    needleMeter->eraseNeedle(context);
    frequencyLine->setText(firstWord);
    noteLine->setText(secondWord);
}

void TunerEditor::reportInputLevel(float level)
{
    if (core != nullptr)
        core->reportInputLevel(level);
}

float TunerEditor::getInputLevel() const
{
    return core != nullptr ? core->getInputLevel() : 0.0f;
}

float TunerEditor::getShownFrequency() const
{
    return core != nullptr ? core->getShownFrequency() : 0.0f;
}

void TunerEditor::setParameter(int32_t, float) {}

void TunerEditor::valueChanged(gui::CDrawContext*, gui::CControl*) {}

}  // namespace tuner
