/*
 * Holds the latest value of the output ports and turns them, at a steady pace, into readouts for
 * the editor. portEvent either passes a value to the settings and straight on to the editor, or
 * stores it in ports; nothing is drawn from a stored value until idle finds a readout due and
 * calls showPorts. The presence of settings decides between the precise and the standard tuner
 * throughout. open has to succeed before width, height or idle is called, since these use the
 * editor without testing it for null.
 */
#include "tuner/lv2/TunerLv2Ui.hpp"

#include <new>
#include <utility>

#include "gui/CFrame.hpp"
#include "tuner/analysis/display/TunerConstants.hpp"
#include "tuner/editor/PreciseTunerEditor.hpp"
#include "tuner/editor/TunerEditor.hpp"

namespace tuner {
namespace {

constexpr std::chrono::milliseconds kReadoutInterval{kReadoutIntervalMs};

// The output ports the readout is rebuilt from (the note number and the
// peak in dBFS are for hosts), and where each is kept.
constexpr std::pair<uint32_t, float lv2port::ReadoutPorts::*> kShownPorts[] = {
    {lv2port::kStatus, &lv2port::ReadoutPorts::status},
    {lv2port::kFrequency, &lv2port::ReadoutPorts::frequency},
    {lv2port::kNoteName, &lv2port::ReadoutPorts::noteName},
    {lv2port::kOctave, &lv2port::ReadoutPorts::octave},
    {lv2port::kDeviation, &lv2port::ReadoutPorts::deviation},
    {lv2port::kLevel, &lv2port::ReadoutPorts::level},
    {lv2port::kString, &lv2port::ReadoutPorts::stringNumber},
    {lv2port::kTargetNote, &lv2port::ReadoutPorts::targetNote},
    {lv2port::kTargetFrequency, &lv2port::ReadoutPorts::targetFrequency},
    {lv2port::kTargetDeviation, &lv2port::ReadoutPorts::targetDeviation},
};

}  // namespace

TunerLv2Ui::TunerLv2Ui(Clock clock) : clock(std::move(clock)) {}

TunerLv2Ui::TunerLv2Ui(LV2UI_Write_Function write, LV2UI_Controller controller, Clock clock)
    : settings(std::in_place, write, controller), clock(std::move(clock))
{}

TunerLv2Ui::~TunerLv2Ui()
{
    // Closing happens here, while settings still exists: members are destroyed in reverse order,
    // so settings goes before the editor that was given its address.
    if (editor != nullptr)
        editor->close();
}

bool TunerLv2Ui::open(void* parentWindow)
{
    if (settings)
        editor.reset(new (std::nothrow) PreciseTunerEditor(nullptr, nullptr, &*settings, clock));
    else
        editor.reset(new (std::nothrow) TunerEditor(nullptr, nullptr));
    // nothrow turns a failed allocation of the editor object into null, which ends here as false.
    if (editor == nullptr || !editor->isUsable())
        return false;
    // A window handle of 0 counts as failure too, because the caller hands widget() to the host.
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
    // Format 0 is LV2's plain float value; the size and null tests make the read below valid.
    if (format != 0 || bufferSize != sizeof(float) || buffer == nullptr)
        return;
    const float value = *static_cast<const float*>(buffer);
    if (settings && settings->portEvent(port, value)) {
        // The editor shows the settings again now, as for a VST host's
        // parameter change.
        if (editor != nullptr)
            editor->setParameter(int32_t(port), value);
        return;
    }
    // Any value marks the status as told, even one equal to the default.
    if (port == lv2port::kStatus)
        statusKnown = true;
    // A port missing from the table, such as the note number, matches nothing and is dropped.
    for (const auto& [shownPort, field] : kShownPorts) {
        if (port == shownPort)
            ports.*field = value;
    }
    // Port 24, for example, is string 2's deviation (21 + 2 * 1 + 1) and lands in
    // stringDeviation[1].
    for (int number = 1; number <= kMostStrumStrings; ++number) {
        const std::size_t at = std::size_t(number - 1);
        if (port == lv2port::stringSoundingPort(number))
            ports.stringSounding[at] = value;
        else if (port == lv2port::stringDeviationPort(number))
            ports.stringDeviation[at] = value;
    }
}

int TunerLv2Ui::idle()
{
    editor->idle();
    const auto now = clock();
    // nextReadout starts at the clock's epoch, so the first call is due. A readout due at 1000 ms
    // but shown at 1030 puts the next at 1100, so small delays don't add up; shown at 1250, it
    // puts the next at 1350.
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
    if (!settings)
        return lv2port::readoutFromPorts(ports);
    return lv2port::readoutFromPorts(ports, settings->stringCount(),
                                     settings->instrumentChoice().strum == StrumMode::On,
                                     settings->stringTargetsHz(), settings->stringSpellings());
}

void TunerLv2Ui::showPorts()
{
    // Replacing the kind below leaves the meter value from the level port in the result.
    ReadoutResult result = readoutOfPorts();
    // Until the host has told the status, the lines stay as the editor
    // opened them, as in the VST editor before its first reading.
    if (!statusKnown)
        result.kind = ReadoutKind::Nothing;
    editor->showReadout(result);
}

}  // namespace tuner
