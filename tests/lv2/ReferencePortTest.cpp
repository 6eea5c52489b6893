// The reference input port that a tuner with a reference pitch has (the
// precise tuner): the adapter hands its value to the analysis before each
// block, so the next readout names its note against it, and the note ports
// carry that note to the UI, which shows it without knowing the reference.
// The readouts come from a host worker stepped after every 100 ms of audio.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Lv2Bundle.hpp"
#include "TunerLv2PluginWorker.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"
#include "tuner/lv2/TunerLv2Plugin.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace {

using namespace tuner::lv2port;

constexpr uint32_t kFramesPerReadout = 4410;

// Runs frames of the connected input in blocks of 100 ms, stepping worker
// after each.
void runReadouts(tuner::TunerLv2Plugin& plugin, lv2test::Lv2HostWorker& worker, const float* input,
                 float* output, uint32_t frames)
{
    for (uint32_t done = 0; done < frames; done += kFramesPerReadout) {
        plugin.connectPort(kInput, const_cast<float*>(input + done));
        plugin.connectPort(kOutput, output + done);
        plugin.run(std::min(kFramesPerReadout, frames - done));
        worker.step();
    }
}

// What a UI told only the output ports gets.
ReadoutPorts outputPortsOf(const std::vector<float>& controls)
{
    ReadoutPorts ports;
    ports.frequency = controls[kFrequency];
    ports.note = controls[kNote];
    ports.noteName = controls[kNoteName];
    ports.octave = controls[kOctave];
    ports.deviation = controls[kDeviation];
    ports.level = controls[kLevel];
    ports.levelDbfs = controls[kLevelDbfs];
    ports.status = controls[kStatus];
    return ports;
}

TEST(ReferencePort, NamesTheNoteAgainstTheReferenceTheHostSets)
{
    const struct {
        float reference;
        float note;  // of a 440 Hz tone
        const char* noteLine;
    } rows[] = {
        {440.0f, 69.0f, "A  (4) -0%"},
        {415.0f, 70.0f, "A# (4) +1%"},
        {466.16f, 68.0f, "G# (3) -0%"},
        {1000.0f, 67.0f, "G  (3) +49%"},  // taken to 480 Hz: 151 cents below A
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        lv2test::Lv2HostWorker worker;
        tuner::TunerLv2Plugin plugin(
            std::make_unique<tuner::StandardAnalysis>(tuner::kTunerLevelThreshold), 44100.0, true,
            lv2test::scheduleOf(worker));
        worker.attach(lv2test::workerInterfaceOfPlugin(), &plugin);
        std::vector<float> controls(kPortCountWithReference, 0.0f);
        std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, 22050);
        std::vector<float> output(tone.size());
        for (uint32_t port = kFrequency; port < kPortCountWithReference; ++port)
            plugin.connectPort(port, &controls[port]);
        controls[kReference] = row.reference;
        plugin.activate();
        runReadouts(plugin, worker, tone.data(), output.data(), uint32_t(tone.size()));
        EXPECT_EQ(controls[kStatus], float(tuner::ReadoutStatus::Reading));
        EXPECT_EQ(controls[kNote], row.note);
        const tuner::ReadoutResult shown = readoutFromPorts(outputPortsOf(controls));
        EXPECT_EQ(std::string(shown.secondLine).rfind(row.noteLine, 0), 0u) << shown.secondLine;
        plugin.deactivate();
    }
}

// Without the port the reference stays at 440 Hz, whatever lies where the
// port would be.
TEST(ReferencePort, IsNotReadByATunerWithoutIt)
{
    lv2test::Lv2HostWorker worker;
    tuner::TunerLv2Plugin plugin(
        std::make_unique<tuner::StandardAnalysis>(tuner::kTunerLevelThreshold), 44100.0, false,
        lv2test::scheduleOf(worker));
    worker.attach(lv2test::workerInterfaceOfPlugin(), &plugin);
    std::vector<float> controls(kPortCountWithReference, 0.0f);
    std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, 22050);
    for (uint32_t port = kFrequency; port < kPortCountWithReference; ++port)
        plugin.connectPort(port, &controls[port]);
    controls[kReference] = 415.0f;
    plugin.activate();
    runReadouts(plugin, worker, tone.data(), tone.data(), uint32_t(tone.size()));
    EXPECT_EQ(controls[kNote], 69.0f);
}

}  // namespace
