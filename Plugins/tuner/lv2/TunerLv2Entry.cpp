// The entry point of the bundle's plug-in binary: one LV2 descriptor per
// tuner, each a URI and the name of the analysis it runs (AnalysisChoice).
// Adding a tuner is adding a row here and its block to the Turtle files
// (TONEWISE_LV2_TUNERS in CMakeLists.txt).
#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include "lv2/Lv2Features.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/lv2/TunerLv2Plugin.hpp"
#include "tuner/lv2/TunerUris.hpp"

namespace tuner {
namespace {

struct TunerKind {
    const char* uri;
    const char* analysisName;
    bool readsStrums;  // a strum analysis runs beside the analysis
};

// The precise tuner's ports are known by its URI
// (lv2uri::hasPreciseTunerPorts).
constexpr TunerKind kTunerKinds[] = {
    {lv2uri::kStandardTuner, kStandardAnalysisName, false},
    {lv2uri::kPreciseTuner, kPreciseAnalysisName, true},
};

// The analyses of kind; none at all when there is no memory for one.
struct Analyses {
    std::unique_ptr<TunerAnalysis> tuner;
    std::unique_ptr<StrumAnalyzer> strum;
};

Analyses makeAnalyses(const TunerKind& kind)
{
    try {
        Analyses made;
        made.strum = kind.readsStrums ? createStrumAnalysis() : nullptr;
        made.tuner = createTunerAnalysis(kind.analysisName);
        return made;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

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

// The host's worker is optional (work:schedule): without it the reading
// ports stay "Not" "Active" (TunerLv2Plugin.hpp). The features are read
// with care: a host in Debian (lv2file) hands one that points to nothing.
LV2_Handle instantiate(const LV2_Descriptor* descriptor, double sampleRateHz, const char*,
                       const LV2_Feature* const* features)
{
    const TunerKind* kind = kindOf(descriptor->URI);
    if (kind == nullptr || !(sampleRateHz > 0.0))
        return nullptr;
    const auto* schedule = static_cast<const LV2_Worker_Schedule*>(
        lv2::findFeatureWithCare(features, LV2_WORKER__schedule));
    Analyses analyses = makeAnalyses(*kind);
    auto* plugin = new (std::nothrow) TunerLv2Plugin(std::move(analyses.tuner), sampleRateHz,
                                                     lv2uri::hasPreciseTunerPorts(descriptor->URI),
                                                     schedule, std::move(analyses.strum));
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

LV2_Worker_Status work(LV2_Handle instance, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
{
    return pluginOf(instance)->work(respond, handle, size, data);
}

LV2_Worker_Status workResponse(LV2_Handle instance, uint32_t size, const void* body)
{
    return pluginOf(instance)->workResponse(size, body);
}

constexpr LV2_Worker_Interface kWorkerInterface = {work, workResponse, nullptr};

const void* extensionData(const char* uri)
{
    return std::strcmp(uri, LV2_WORKER__interface) == 0 ? &kWorkerInterface : nullptr;
}

constexpr LV2_Descriptor descriptorOf(const TunerKind& kind)
{
    return {kind.uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};
}

const LV2_Descriptor kDescriptors[] = {
    descriptorOf(kTunerKinds[0]),
    descriptorOf(kTunerKinds[1]),
};
static_assert(std::size(kDescriptors) == std::size(kTunerKinds), "one descriptor per tuner");

}  // namespace
}  // namespace tuner

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index)
{
    return index < std::size(tuner::kDescriptors) ? &tuner::kDescriptors[index] : nullptr;
}
