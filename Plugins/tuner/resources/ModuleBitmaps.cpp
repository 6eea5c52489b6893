// The plug-in module's answer to the window kit's bitmap lookup: the kit
// loads gui::CBitmap by resource number from the module that links it, as a
// Windows module carries its bitmaps in its own resource section.
#include "gui/ModuleResources.hpp"

#include "tuner/resources/TunerResources.hpp"

namespace gui {

ResourceBytes findBitmapResource(int32_t resourceId)
{
    const tuner::BitmapBytes bytes = tuner::findBitmapBytes(resourceId);
    return {bytes.data, bytes.size};
}

}  // namespace gui
