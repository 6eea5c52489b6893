// Where the kit finds bitmaps by resource number.
//
// Every program or plug-in module that links the kit supplies exactly one
// definition of findBitmapResource, answering its own compiled-in images,
// as a Windows module carries its bitmaps in its own resource section. In
// a link of static libraries, the library that defines it comes after
// tonewise_gui.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gui {

// The bytes of one PNG image; they must live as long as the module.
struct ResourceBytes {
    const unsigned char* data;
    std::size_t size;
};

// Answers the PNG bytes of a bitmap resource, or {nullptr, 0} for a number
// that names none. Called on the user-interface thread.
ResourceBytes findBitmapResource(int32_t resourceId);

}  // namespace gui
