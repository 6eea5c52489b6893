// CTunerHostApp: starts tunerhost, runs its main dialog until it ends, and
// knows where the program lives and what it is called.
#pragma once

#include <string>

namespace host {

class CTunerHostApp {
public:
    // Sets up GTK on its X11 backend at the desktop's scale, the one the
    // plug-in's editor takes (GDK_SCALE, else Xft.dpi), runs the main dialog
    // until it ends and returns the exit status: 0, or 1 when no display can
    // be opened. The program takes no arguments; GTK sees none either.
    int InitInstance();

    // The running executable's directory with its trailing '/', from which the
    // plug-ins "tuner.so" and "tuner-precise.so" are loaded; empty when it
    // cannot be read.
    static std::string GetAppDirectory();

    // The executable's file name, which titles every error box.
    static const std::string& ProgramName();

private:
    static void FollowTheEditorsScale();
};

}  // namespace host
