// The native child window a plug-in's editor is opened into, and the place
// that creates it. CPluginWnd knows only these two interfaces, so the VST and
// dlopen logic runs without a display; the main dialog's views supply a GTK
// and a Win32 implementation, tests supply their own.
#pragma once

#include <memory>

namespace host {

// One child window ("EditWnd"). Destroying the object destroys the window;
// CPluginWnd does that only after it has sent effEditClose.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;

    // The handle handed to the plug-in with effEditOpen: on X11 the Window id
    // of a window that the X server already knows (the plug-in looks it up on
    // its own connection).
    virtual void* NativeHandle() const = 0;
};

class EditorWindowParent {
public:
    // Creates a child window of widthPx x heightPx at (x, y) of the parent's
    // client area. Returns null when the window cannot be made.
    virtual std::unique_ptr<EditorWindow> CreateEditorWindow(int x, int y, int widthPx,
                                                             int heightPx) = 0;

protected:
    ~EditorWindowParent() = default;
};

}  // namespace host
