// The reference input port that a tuner with a reference pitch has (the
// precise tuner): the adapter hands its value to the analysis before each
// block, so the next readout names its note against it, and the UI names
// the shown frequency against the same value.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Lv2Bundle.hpp"
#include "tuner/analysis/standard/StandardAnalysis.hpp"
#include "tuner/lv2/TunerLv2Plugin.hpp"
#include "tuner/lv2/TunerPorts.hpp"

namespace {

using namespace tuner::lv2port;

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
        {1000.0f, 67.0f, "G  (3) +49%"},  // taken to 480 Hz: 151 hundredths below A
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.reference);
        tuner::TunerLv2Plugin plugin(
            std::make_unique<tuner::StandardAnalysis>(tuner::kTunerLevelThreshold), 44100.0, true);
        std::vector<float> controls(kPortCountWithReference, 0.0f);
        std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, 22050);
        std::vector<float> output(tone.size());
        plugin.connectPort(kInput, tone.data());
        plugin.connectPort(kOutput, output.data());
        for (uint32_t port = kFrequency; port < kPortCountWithReference; ++port)
            plugin.connectPort(port, &controls[port]);
        controls[kReference] = row.reference;
        plugin.activate();
        plugin.run(uint32_t(tone.size()));
        EXPECT_EQ(controls[kStatus], float(tuner::ReadoutStatus::Reading));
        EXPECT_EQ(controls[kNote], row.note);
        const tuner::ReadoutResult shown = readoutFromPorts(controls[kStatus], controls[kFrequency],
                                                            controls[kLevel], row.reference);
        EXPECT_EQ(std::string(shown.secondLine).rfind(row.noteLine, 0), 0u) << shown.secondLine;
        plugin.deactivate();
    }
}

// Without the port the reference stays at 440 Hz, whatever lies where the
// port would be.
TEST(ReferencePort, IsNotReadByATunerWithoutIt)
{
    tuner::TunerLv2Plugin plugin(
        std::make_unique<tuner::StandardAnalysis>(tuner::kTunerLevelThreshold), 44100.0, false);
    std::vector<float> controls(kPortCountWithReference, 0.0f);
    std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, 22050);
    plugin.connectPort(kInput, tone.data());
    plugin.connectPort(kOutput, tone.data());
    for (uint32_t port = kFrequency; port < kPortCountWithReference; ++port)
        plugin.connectPort(port, &controls[port]);
    controls[kReference] = 415.0f;
    plugin.activate();
    plugin.run(uint32_t(tone.size()));
    EXPECT_EQ(controls[kNote], 69.0f);
}

}  // namespace
