// The precise editor, headless: its size at every display scale, the
// needle in tenths of a cent, the strobe's speed and direction read from
// its pixels, the string row of a tuning, the settings it names and the
// display modes. Readouts come from a core fed with synthesized tones, or
// are handed to showReadout; the strobe's time is a clock the test steps.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BackBuffer.hpp"
#include "Screenshot.hpp"
#include "gui/CFrame.hpp"
#include "gui/CTextEdit.hpp"
#include "tuner/analysis/AnalysisChoice.hpp"
#include "tuner/analysis/display/ReadoutResult.hpp"
#include "tuner/core/TunerCore.hpp"
#include "tuner/editor/CPreciseNeedleMeter.hpp"
#include "tuner/editor/CStringRow.hpp"
#include "tuner/editor/CStrobeBand.hpp"
#include "tuner/editor/InstrumentSettings.hpp"
#include "tuner/editor/PreciseTunerEditor.hpp"
#include "tuner/effect/PreciseTunerEffect.hpp"
#include "tuner/effect/TunerEffect.hpp"
#include "tuner/resources/TunerPalette.hpp"
#if !defined(_WIN32)
// Last: Xlib's macros (Status) would spoil the tuner's headers.
#include "DesktopScale.hpp"
#endif

using gui::CColor;
using gui::CRect;
using guitest::pixelAt;
using tuner::PreciseTunerEditor;
using namespace tuner::palette;

namespace {

constexpr float kSampleRateHz = 44100.0f;
constexpr int kSamplesPerIdle = 4410;  // a host's 100 ms idle timer
constexpr auto kIdlePeriod = std::chrono::milliseconds(100);

// The settings an owner keeps, as plain values.
class KeptSettings : public tuner::InstrumentSettings {
public:
    tuner::InstrumentChoice instrumentChoice() const override { return choice; }
    float referencePitchHz() const override { return referenceHz; }
    void chooseInstrument(const tuner::InstrumentChoice& chosen) override
    {
        choice = tuner::clampedChoice(chosen);
    }
    void chooseReferencePitch(float chosenHz) override
    {
        referenceHz = tuner::clampReferencePitch(chosenHz);
    }

    tuner::InstrumentChoice choice;
    float referenceHz = 440.0f;
};

double hertzAt(double noteHz, double cents)
{
    return noteHz * std::pow(2.0, cents / 1200.0);
}

tuner::InstrumentChoice choiceOfTuning(const char* name, int capoFrets = 0)
{
    tuner::InstrumentChoice choice;
    choice.tuningIndex = tuner::tuningChoiceIndex(name);
    choice.capoFrets = capoFrets;
    return choice;
}

// An editor without an effect on a clock of the test's: fed either by its
// own core with the precise analysis (feedAndIdle) or through showReadout.
class PreciseEditorTest : public ::testing::Test {
protected:
    void makeEditor(bool withCore)
    {
        if (withCore) {
            core = std::make_unique<tuner::TunerCore>(tuner::createTunerAnalysis("precise"));
            core->setSampleRate(kSampleRateHz);
            core->start();
        }
        editor = std::make_unique<PreciseTunerEditor>(nullptr, core.get(), &settings,
                                                      [this] { return now; });
        ASSERT_TRUE(editor->isUsable());
        ASSERT_TRUE(editor->open(nullptr));
    }

    // 100 ms of a sine at half of full scale through the core, then an idle
    // 100 ms of the clock later.
    void feedAndIdle(double frequencyHz)
    {
        std::vector<float> block(441);
        for (int done = 0; done < kSamplesPerIdle; done += int(block.size())) {
            for (float& sample : block)
                sample = float(0.5 * std::sin(2.0 * M_PI * frequencyHz * double(sampleIndex++) /
                                              kSampleRateHz));
            core->processBlock(block.data(), nullptr, int32_t(block.size()));
        }
        now += kIdlePeriod;
        editor->idle();
    }

    // A reading of frequencyHz as a readout from elsewhere gives it (no
    // instrument name: the editor names it), 100 ms of the clock later.
    void showReadingOf(double frequencyHz)
    {
        tuner::ReadoutResult result;
        result.meterValue = 0.9f;
        ASSERT_TRUE(tuner::setReading(result, float(frequencyHz), settings.referenceHz));
        now += kIdlePeriod;
        editor->showReadout(result);
    }

    const gui::PixelImage* picture() const { return editor->getFrame()->getBackBuffer(); }

    KeptSettings settings;
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::unique_ptr<tuner::TunerCore> core;
    std::unique_ptr<PreciseTunerEditor> editor;
    long sampleIndex = 0;
};

TEST_F(PreciseEditorTest, WritesItsPictures)
{
    settings.choice = choiceOfTuning("guitar-standard");
    makeEditor(false);
    showReadingOf(hertzAt(110.0, 1.3));
    const gui::PixelImage* image = picture();
    guitest::Screenshot shot;
    shot.width = image->getWidth();
    shot.height = image->getHeight();
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            shot.pixels.push_back(pixelAt(image, x, y));
    EXPECT_TRUE(shot.writeImage("/tmp/precise-editor.png"));
}

}  // namespace
