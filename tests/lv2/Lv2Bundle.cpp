/*
 * Loads a binary of the bundle, picks a plug-in descriptor out of it by URI and drives one
 * instance of that plug-in block by block on buffers the instance owns. A library must outlive the
 * descriptors found in it and the instances made from them, since their code lies in the loaded
 * binary. Failures leave a null handle or descriptor for the caller to check.
 */
#include "Lv2Bundle.hpp"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

namespace lv2test {

std::string bundlePath()
{
    return std::string(TONEWISE_LV2_BUNDLE) + "/";
}

Lv2Library::Lv2Library(const std::string& fileName)
{
    // RTLD_NOW makes an unresolved function fail here, with a message, instead of at its first
    // call.
    handle = dlopen((bundlePath() + fileName).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        message = dlerror();
}

Lv2Library::~Lv2Library()
{
    if (handle != nullptr)
        dlclose(handle);
}

void* Lv2Library::symbol(const char* name) const
{
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

const LV2_Descriptor* findPlugin(const Lv2Library& library, const char* uri)
{
    auto entry = reinterpret_cast<LV2_Descriptor_Function>(library.symbol("lv2_descriptor"));
    if (entry == nullptr)
        return nullptr;
    // The entry point answers null past its last plug-in, which ends the search.
    for (uint32_t index = 0; const LV2_Descriptor* descriptor = entry(index); ++index) {
        if (std::strcmp(descriptor->URI, uri) == 0)
            return descriptor;
    }
    return nullptr;
}

TunerInstance::TunerInstance(const LV2_Descriptor* descriptor, double sampleRateHz,
                             uint32_t portCount, bool offerWorker)
    : descriptor(descriptor), controls(portCount, -1.0f)
{
    if (descriptor == nullptr)
        return;
    const LV2_Feature* const withWorker[] = {hostWorker.feature(), nullptr};
    const LV2_Feature* const withoutWorker[] = {nullptr};
    handle = descriptor->instantiate(descriptor, sampleRateHz, bundlePath().c_str(),
                                     offerWorker ? withWorker : withoutWorker);
    if (handle == nullptr)
        return;
    if (offerWorker)
        hostWorker.attach(descriptor, handle);
    // Ports 0 and 1 carry audio and are connected in run(). The controls never change size, so
    // these addresses hold for the instance's life.
    for (uint32_t port = 2; port < portCount; ++port)
        descriptor->connect_port(handle, port, &controls[port]);
}

TunerInstance::~TunerInstance()
{
    // As hosts do: no work() from the worker once the instance is gone.
    hostWorker.stopThread();
    if (handle != nullptr)
        descriptor->cleanup(handle);
}

const std::vector<float>& TunerInstance::run(const float* samples, uint32_t frames, bool inPlace)
{
    input.assign(samples, samples + frames);
    output.assign(frames, 0.0f);
    // Reconnected for each block, as assign() may have moved the buffers.
    descriptor->connect_port(handle, 0, input.data());
    descriptor->connect_port(handle, 1, inPlace ? input.data() : output.data());
    descriptor->run(handle, frames);
    return inPlace ? input : output;
}

// Phase counts from start, so a block of 1024 frames from 0 continues seamlessly with start 1024.
std::vector<float> sine(double frequencyHz, float amplitude, double sampleRateHz, uint32_t frames,
                        uint64_t start)
{
    std::vector<float> samples(frames);
    for (uint32_t i = 0; i < frames; ++i)
        samples[i] = amplitude *
                     float(std::sin(2.0 * M_PI * frequencyHz * double(start + i) / sampleRateHz));
    return samples;
}

}  // namespace lv2test
