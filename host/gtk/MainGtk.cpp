// tunerhost: a guitar tuner at the desktop. It loads the Tuner plug-in from
// its own directory, records from an ALSA capture device and shows the
// plug-in's editor. No command line: the environment (DISPLAY,
// ALSA_CONFIG_PATH) is all it reads.
#include "host/gtk/TunerHostAppGtk.hpp"

namespace {
host::CTunerHostApp theApp;
}

int main()
{
    return theApp.InitInstance();
}
