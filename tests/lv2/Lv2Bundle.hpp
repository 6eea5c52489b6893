// The build tree's tonewise.lv2 as a host sees it: its binaries loaded with
// dlopen, the plug-ins reached through lv2_descriptor and the UI through
// lv2ui_descriptor only.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Lv2HostWorker.hpp"

namespace lv2test {

// TONEWISE_LV2_BUNDLE, with a trailing slash, as hosts hand it over.
std::string bundlePath();

// A binary of the bundle, loaded for the life of the object.
class Lv2Library {
public:
    explicit Lv2Library(const std::string& fileName);
    ~Lv2Library();
    Lv2Library(const Lv2Library&) = delete;
    Lv2Library& operator=(const Lv2Library&) = delete;

    bool isLoaded() const { return handle != nullptr; }
    const std::string& error() const { return message; }
    void* symbol(const char* name) const;

private:
    void* handle = nullptr;
    std::string message;
};

// The plug-in descriptor with uri from tonewise.so, or null.
const LV2_Descriptor* findPlugin(const Lv2Library& library, const char* uri);

// One instance of a tuner, its ports connected to buffers of its own (the
// audio ports to input and output, or both to input for in-place work),
// and a host worker of its own, queued (Lv2HostWorker.hpp), unless
// offerWorker is false: the readouts come when the test steps it.
class TunerInstance {
public:
    TunerInstance(const LV2_Descriptor* descriptor, double sampleRateHz, uint32_t portCount = 10,
                  bool offerWorker = true);
    ~TunerInstance();
    TunerInstance(const TunerInstance&) = delete;
    TunerInstance& operator=(const TunerInstance&) = delete;

    bool isValid() const { return handle != nullptr; }
    void activate() { descriptor->activate(handle); }
    void deactivate() { descriptor->deactivate(handle); }
    // Runs frames of input (copied into the instance's input buffer) and
    // answers the output; inPlace connects both audio ports to one buffer.
    const std::vector<float>& run(const float* samples, uint32_t frames, bool inPlace = false);
    float control(uint32_t port) const { return controls[port]; }
    void setControl(uint32_t port, float value) { controls[port] = value; }
    Lv2HostWorker& worker() { return hostWorker; }

private:
    const LV2_Descriptor* descriptor;
    Lv2HostWorker hostWorker;
    LV2_Handle handle = nullptr;
    std::vector<float> input;
    std::vector<float> output;
    std::vector<float> controls;
};

// A sine of frequencyHz at amplitude, frames long, from sample start on.
std::vector<float> sine(double frequencyHz, float amplitude, double sampleRateHz, uint32_t frames,
                        uint64_t start = 0);

}  // namespace lv2test
