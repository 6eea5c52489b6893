// A resource lookup that finds no bitmap: linked in place of the module's
// compiled-in images, it makes the editor's background fail to load.
#include "gui/ModuleResources.hpp"

namespace gui {

ResourceBytes findBitmapResource(int32_t)
{
    return {nullptr, 0};
}

}  // namespace gui
