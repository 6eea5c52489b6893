// A resource lookup that misses once: the first time the editor's
// background is asked for it is not found, and every later lookup finds
// the module's own images. Linked in place of the module's lookup, it makes
// the editor of the first effect fail and lets every later one be made.
#include <atomic>

#include "gui/ModuleResources.hpp"
#include "tuner/resources/TunerResources.hpp"

namespace gui {

ResourceBytes findBitmapResource(int32_t resourceId)
{
    static std::atomic<bool> backgroundMissed{false};
    if (resourceId == tuner::kBackgroundBitmap && !backgroundMissed.exchange(true))
        return {nullptr, 0};
    const tuner::BitmapBytes bytes = tuner::findBitmapBytes(resourceId);
    return {bytes.data, bytes.size};
}

}  // namespace gui
