// CTunerHostApp on Windows: starts tunerhost, runs its main dialog until it
// ends, and knows where the program lives and what it is called.
#pragma once

#include <windows.h>

#include <string>

namespace host {

class CTunerHostApp {
public:
    explicit CTunerHostApp(HINSTANCE instance) : m_hInstance(instance) {}

    // Initialises the common controls, runs the main dialog modally until it
    // ends (close box, Enter, Escape, or an error at start-up) and answers
    // the program's exit status, 0.
    int InitInstance();

    // The running executable's directory with its trailing backslash, from
    // which the plug-ins "tuner.dll" and
    // "tuner-precise.dll" are loaded.
    static std::string GetAppDirectory();

    // The executable's file name without its extension ("tunerhost"), which
    // titles every error box.
    static const std::string& ProgramName();

    HINSTANCE Instance() const { return m_hInstance; }

private:
    HINSTANCE m_hInstance;
};

}  // namespace host
