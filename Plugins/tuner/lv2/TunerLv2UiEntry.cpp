// The entry point of the bundle's UI binary: one X11 UI that serves every
// tuner of the bundle (ui:X11UI, with ui:parent required, ui:resize used
// when offered). ui:idleInterface is required too: the UI has no timer of
// its own, the host's calls to idle are the only time it reads the ports
// and draws, so a host that does not promise them gets no UI.
#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstring>
#include <new>

#include "lv2/Lv2Features.hpp"
#include "tuner/lv2/TunerLv2Ui.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace tuner {
namespace {

TunerLv2Ui* uiOf(LV2UI_Handle handle)
{
    return static_cast<TunerLv2Ui*>(handle);
}

// The precise tuner's UI writes its settings through the host's write
// function; the standard tuner's has none to write.
TunerLv2Ui* makeUi(const char* pluginUri, LV2UI_Write_Function write, LV2UI_Controller controller)
{
    if (lv2uri::hasPreciseTunerPorts(pluginUri))
        return new (std::nothrow) TunerLv2Ui(write, controller);
    return new (std::nothrow) TunerLv2Ui;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features)
{
    void* parent = lv2::findFeature(features, LV2_UI__parent);
    if (parent == nullptr || widget == nullptr || !lv2::hasFeature(features, LV2_UI__idleInterface))
        return nullptr;
    TunerLv2Ui* ui = makeUi(pluginUri, write, controller);
    if (ui == nullptr || !ui->open(parent)) {
        delete ui;
        return nullptr;
    }
    *widget = reinterpret_cast<LV2UI_Widget>(ui->widget());
    if (auto* resize = static_cast<const LV2UI_Resize*>(lv2::findFeature(features, LV2_UI__resize)))
        resize->ui_resize(resize->handle, ui->width(), ui->height());
    return ui;
}

void cleanup(LV2UI_Handle handle)
{
    delete uiOf(handle);
}

void portEvent(LV2UI_Handle handle, uint32_t port, uint32_t bufferSize, uint32_t format,
               const void* buffer)
{
    uiOf(handle)->portEvent(port, bufferSize, format, buffer);
}

int idle(LV2UI_Handle handle)
{
    return uiOf(handle)->idle();
}

// Has static lifetime, since the host keeps using the pointer that extensionData hands out.
constexpr LV2UI_Idle_Interface kIdleInterface{idle};

const void* extensionData(const char* uri)
{
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdleInterface;
    return nullptr;
}

constexpr LV2UI_Descriptor kDescriptor{lv2uri::kEditorUi, instantiate, cleanup, portEvent,
                                       extensionData};

}  // namespace
}  // namespace tuner

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index)
{
    // Hosts count the index up from 0 until they get null, so null at 1 ends the list.
    return index == 0 ? &tuner::kDescriptor : nullptr;
}
