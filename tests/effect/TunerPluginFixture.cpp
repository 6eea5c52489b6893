/*
 * Loads the plug-in library on first use and shares it afterwards.
 */
#include "TunerPluginFixture.hpp"

namespace tunertest {

vst2test::PluginLibrary& tunerLibrary()
{
    static vst2test::PluginLibrary library(TUNER_PLUGIN_PATH);
    return library;
}

}  // namespace tunertest
