// The entry point of the bundle's plug-in binary: one LV2 descriptor per
// tuner, each a URI and the analysis it runs. Adding a tuner is adding a row
// here and its block in tonewise.ttl.in.
#include <lv2/core/lv2.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <new>

#include "tuner/analysis/StandardAnalysis.hpp"
#include "tuner/lv2/TunerLv2Plugin.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace tuner {
namespace {

std::unique_ptr<TunerAnalysis> makeStandardAnalysis()
{
    return std::unique_ptr<TunerAnalysis>(new (std::nothrow)
                                              StandardAnalysis(kTunerLevelThreshold));
}

struct TunerKind {
    const char* uri;
    std::unique_ptr<TunerAnalysis> (*makeAnalysis)();
};

// The precise tuner joins as {lv2uri::kPreciseTuner, makePreciseAnalysis};
// its reference port is known by its URI (lv2uri::hasReferencePort).
constexpr TunerKind kTunerKinds[] = {
    {lv2uri::kStandardTuner, makeStandardAnalysis},
};

const TunerKind* kindOf(const char* uri)
{
    for (const TunerKind& kind : kTunerKinds) {
        if (std::strcmp(kind.uri, uri) == 0)
            return &kind;
    }
    return nullptr;
}

TunerLv2Plugin* pluginOf(LV2_Handle instance)
{
    return static_cast<TunerLv2Plugin*>(instance);
}

LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRateHz, const char*,
                       const LV2_Feature* const*)
{
    const TunerKind* kind = kindOf(descriptor->URI);
    if (kind == nullptr || !(sampleRateHz > 0.0))
        return nullptr;
    auto* plugin = new (std::nothrow) TunerLv2Plugin(kind->makeAnalysis(), sampleRateHz,
                                                     lv2uri::hasReferencePort(descriptor->URI));
    if (plugin != nullptr && !plugin->isUsable()) {
        delete plugin;
        plugin = nullptr;
    }
    return plugin;
}

void connectPort(LV2_Handle instance, uint32_t port, void* data)
{
    pluginOf(instance)->connectPort(port, data);
}

void activate(LV2_Handle instance)
{
    pluginOf(instance)->activate();
}

void run(LV2_Handle instance, uint32_t frames)
{
    pluginOf(instance)->run(frames);
}

void deactivate(LV2_Handle instance)
{
    pluginOf(instance)->deactivate();
}

void cleanup(LV2_Handle instance)
{
    delete pluginOf(instance);
}

const void* extensionData(const char*)
{
    return nullptr;
}

constexpr LV2_Descriptor descriptorOf(const TunerKind& kind)
{
    return {kind.uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};
}

const LV2_Descriptor kDescriptors[] = {
    descriptorOf(kTunerKinds[0]),
};
static_assert(std::size(kDescriptors) == std::size(kTunerKinds), "one descriptor per tuner");

}  // namespace
}  // namespace tuner

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index < std::size(tuner::kDescriptors) ? &tuner::kDescriptors[index] : nullptr;
}
