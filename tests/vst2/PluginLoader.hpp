// Opens a VST 2.4 plug-in the way a host does (dlopen of the full path, or
// LoadLibrary on Windows; VSTPluginMain or else main) and talks to it only
// through its AEffect record. Shared by the tests of our own plug-in and of
// third-party ones.
#pragma once

#include <cstdint>
#include <string>

#include "vst2/AEffect.hpp"

namespace vst2test {

class PluginLibrary {
public:
    // path: the library's full path; on Windows a bare file name is taken
    // from the test program's own directory.
    explicit PluginLibrary(const std::string& path);
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    bool isLoaded() const { return handle != nullptr; }
    const std::string& getError() const { return error; }
    // "VSTPluginMain", "main", or empty when the library has neither.
    const std::string& getEntryName() const { return entryName; }

    // Calls the entry point; null when there is none or the plug-in refuses.
    vst2::AEffect* create(vst2::audioMasterCallback audioMaster) const;
    // The library's export of that name as an entry point; null when absent.
    vst2::VstPluginMainProc lookUp(const char* name) const;

private:
    void* handle = nullptr;
    vst2::VstPluginMainProc entry = nullptr;
    std::string entryName;
    std::string error;
};

intptr_t dispatch(vst2::AEffect* effect, int32_t opcode, int32_t index = 0, intptr_t value = 0,
                  void* ptr = nullptr, float opt = 0.0f);

// The test host: answers audioMasterVersion with versionAnswer (2400 unless
// a test changes it), the sample rate and block size it last told the
// plug-in, and 0 to everything else. Counts every opcode it receives without
// allocating, so it may be called from processReplacing.
struct TestHost {
    static constexpr int kOpcodeSlots = 128;

    intptr_t versionAnswer = 2400;
    float sampleRateHz = 44100.0f;
    intptr_t blockSizeFrames = 1024;
    int calls[kOpcodeSlots] = {};
    int otherCalls = 0;

    int callsOf(int32_t opcode) const
    {
        return opcode >= 0 && opcode < kOpcodeSlots ? calls[opcode] : otherCalls;
    }
    void reset() { *this = TestHost(); }
};

TestHost& testHost();
intptr_t testHostCallback(vst2::AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                          void* ptr, float opt);

}  // namespace vst2test
