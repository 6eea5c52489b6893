#include "tuner/lv2/TunerLv2Ui.hpp"

#include <new>
#include <utility>

#include "gui/CFrame.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/editor/TunerEditor.hpp"

namespace tuner {
namespace {

constexpr std::chrono::milliseconds kReadoutInterval{kReadoutIntervalMs};

}  // namespace

TunerLv2Ui::TunerLv2Ui(Clock clock) : clock(std::move(clock)) {}

TunerLv2Ui::TunerLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, Clock clock)
    : settings(std::in_place, write, controller), clock(std::move(clock))
{}

TunerLv2Ui::~TunerLv2Ui()
{
    if (editor != nullptr)
        editor->close();
}

bool TunerLv2Ui::open(void* parentWindow)
{
    editor.reset(new (std::nothrow) TunerEditor(nullptr, nullptr));
    if (editor == nullptr || !editor->isUsable())
        return false;
    return editor->open(parentWindow) && widget() != 0;
}

uintptr_t TunerLv2Ui::widget() const
{
    const gui::CFrame* frame = editor != nullptr ? editor->getFrame() : nullptr;
    return frame != nullptr ? frame->getWindowHandle() : 0;
}

int TunerLv2Ui::width() const
{
    vst2::ERect* rect = nullptr;
    editor->getRect(&rect);
    return rect->right - rect->left;
}

int TunerLv2Ui::height() const
{
    vst2::ERect* rect = nullptr;
    editor->getRect(&rect);
    return rect->bottom - rect->top;
}

void TunerLv2Ui::portEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer)
{
    if (format != 0 || bufferSize != sizeof(float) || buffer == nullptr)
        return;
    const float value = *static_cast<const float*>(buffer);
    if (settings && settings->portEvent(port, value))
        return;
    switch (port) {
    case lv2port::kStatus:
        ports.status = value;
        statusKnown = true;
        break;
    case lv2port::kFrequency:
        ports.frequency = value;
        break;
    case lv2port::kNoteName:
        ports.noteName = value;
        break;
    case lv2port::kOctave:
        ports.octave = value;
        break;
    case lv2port::kDeviation:
        ports.deviation = value;
        break;
    case lv2port::kLevel:
        ports.level = value;
        break;
    case lv2port::kString:
        ports.stringNumber = value;
        break;
    case lv2port::kTargetNote:
        ports.targetNote = value;
        break;
    case lv2port::kTargetFrequency:
        ports.targetFrequency = value;
        break;
    case lv2port::kTargetDeviation:
        ports.targetDeviation = value;
        break;
    default:
        break;
    }
}

int TunerLv2Ui::idle()
{
    editor->idle();
    const auto now = clock();
    if (now >= nextReadout) {
        showPorts();
        // Late by more than a period (a busy host): start the rhythm afresh.
        nextReadout = now - nextReadout > kReadoutInterval ? now + kReadoutInterval
                                                           : nextReadout + kReadoutInterval;
    }
    return 0;
}

ReadoutResult TunerLv2Ui::readoutOfPorts() const
{
    return lv2port::readoutFromPorts(ports, settings ? settings->stringCount() : 0);
}

void TunerLv2Ui::showPorts()
{
    ReadoutResult result = readoutOfPorts();
    // Until the host has told the status, the lines stay as the editor
    // opened them, as in the VST editor before its first reading.
    if (!statusKnown)
        result.kind = ReadoutKind::Nothing;
    editor->showReadout(result);
}

}  // namespace tuner
