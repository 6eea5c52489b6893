// Where the kit finds bitmaps by resource number, and which module its
// windows belong to: the program or plug-in module that links the kit.
//
// Linux: every program or plug-in module that links the kit supplies exactly
// one definition of findBitmapResource, answering its own compiled-in
// images. In a link of static libraries, the library that defines it comes
// after tonewise_gui.
//
// Windows: bitmaps are BITMAP resources in the module's own resource
// section, loaded through the module's instance handle, under which the
// kit also registers its window class. A plug-in's DllMain hands its handle
// over with setModuleInstance; a program that does not is served from the
// executable's own resources.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gui {

#if defined(_WIN32)

// Called from DllMain with the module's instance handle (an HINSTANCE).
void setModuleInstance(void* instance);
// The handle given, or the executable's when none was.
void* getModuleInstance();

#else

// The bytes of one PNG image; they must live as long as the module.
struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// Answers the PNG bytes of a bitmap resource, or {nullptr, 0} for a number
// that names none. Called on the user-interface thread.
ResourceBytes findBitmapResource(int32_t resourceId);

#endif

}  // namespace gui
