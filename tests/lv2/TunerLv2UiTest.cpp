// tonewise_ui.so as an LV2 host sees it, on a private X server: loaded with
// dlopen, instantiated through lv2ui_descriptor into a plain X11 window of
// the test's own (ui:parent), fed port values and driven through its idle
// interface. Fed from the LV2 plug-in's ports, it shows the very picture
// that the VST plug-in's editor shows for the same audio.

// Before Xlib (X11TestWindow.hpp), whose Status macro would rename the
// readout's ReadoutKind::Status.
#include "tuner/lv2/TunerPorts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "Lv2Bundle.hpp"
#include "PluginLoader.hpp"
#include "X11TestWindow.hpp"
#include "tests/support/XvfbServer.hpp"
#include "tuner/lv2/TunerUris.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace {

using namespace tuner::palette;
using namespace tuner::lv2port;
using vst2test::dispatch;

constexpr gui::CColor kHostColour{40, 60, 90, 255};
constexpr int kFramesPerReadout = 4410;  // 100 ms at 44.1 kHz

struct HostResize {
    int width = 0;
    int height = 0;
    int calls = 0;
};

int recordResize(LV2UI_Feature_Handle handle, int width, int height)
{
    auto* resize = static_cast<HostResize*>(handle);
    resize->width = width;
    resize->height = height;
    ++resize->calls;
    return 0;
}

class TunerLv2Ui : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        parent = std::make_unique<guitest::X11TestWindow>(300, 150, kHostColour);
        ASSERT_TRUE(parent->isOpen());
        ASSERT_TRUE(library.isLoaded()) << library.error();
        auto entry = reinterpret_cast<LV2UI_DescriptorFunction>(library.symbol("lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_STREQ(descriptor->URI, tuner::lv2uri::kEditorUi);
        EXPECT_EQ(entry(1), nullptr);
        idleInterface = static_cast<const LV2UI_Idle_Interface*>(
            descriptor->extension_data(LV2_UI__idleInterface));
        ASSERT_NE(idleInterface, nullptr);
        errorsBefore = guitest::X11TestWindow::errorCount();
    }

    void TearDown() override
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
        parent->sync();
        EXPECT_TRUE(parent->children().empty()) << "the UI's window outlived it";
        EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
    }

    LV2UI_Handle instantiate(bool withParent = true,
                             const char* pluginUri = tuner::lv2uri::kStandardTuner)
    {
        const LV2_Feature parentFeature{LV2_UI__parent, parent->asParentPointer()};
        const LV2UI_Resize resize{&hostResize, recordResize};
        const LV2_Feature resizeFeature{LV2_UI__resize, const_cast<LV2UI_Resize*>(&resize)};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        const LV2_Feature* const withAll[] = {&parentFeature, &resizeFeature, &idleFeature,
                                              nullptr};
        const LV2_Feature* const withoutParent[] = {&resizeFeature, &idleFeature, nullptr};
        return descriptor->instantiate(descriptor, pluginUri, lv2test::bundlePath().c_str(),
                                       nullptr, nullptr, &widget,
                                       withParent ? withAll : withoutParent);
    }

    void sendPort(uint32_t port, float value)
    {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }

    // What a host does between two readouts: idles, the last one at least
    // 100 ms after the readout before, when the UI shows the ports.
    void idleThroughOneReadout()
    {
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(idleInterface->idle(handle), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(26));
        }
        EXPECT_EQ(idleInterface->idle(handle), 0);
        parent->sync();
    }

    testsupport::XvfbServer server;
    std::unique_ptr<guitest::X11TestWindow> parent;
    lv2test::Lv2Library library{"tonewise_ui.so"};
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    HostResize hostResize;
    int errorsBefore = 0;
};

TEST_F(TunerLv2Ui, ShowsItsEditorInTheHostsWindowAndAsksForItsSize)
{
    handle = instantiate();
    ASSERT_NE(handle, nullptr);
    parent->sync();
    const std::vector<Window> children = parent->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(widget), children.front()) << "the widget is its window";
    EXPECT_EQ(hostResize.calls, 1);
    EXPECT_EQ(hostResize.width, 240);
    EXPECT_EQ(hostResize.height, 113);
}

TEST_F(TunerLv2Ui, RefusesAHostWithoutAParentWindow)
{
    EXPECT_EQ(instantiate(false), nullptr);
    parent->sync();
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(TunerLv2Ui, ShowsTheReadingOfItsPortsThenTheStatus)
{
    handle = instantiate();
    ASSERT_NE(handle, nullptr);
    sendPort(kFrequency, 440.0f);
    sendPort(kLevel, 0.9f);
    sendPort(kStatus, float(tuner::ReadoutStatus::Reading));
    idleThroughOneReadout();
    guitest::Screenshot shot = parent->screenshotOfChild(240, 113);
    ASSERT_EQ(shot.width, 240);
    for (int y : {40, 60, 76}) {
        EXPECT_EQ(shot.at(118, y), kScaleYellow) << y;
        for (int x = 119; x <= 121; ++x)
            EXPECT_EQ(shot.at(x, y), kNeedleInTune) << x << ", " << y;
        EXPECT_EQ(shot.at(122, y), kScaleYellow) << y;
    }
    EXPECT_EQ(shot.at(71 + 86, 8), kLedYellow) << "-3 dB lights the yellow LEDs";

    sendPort(kStatus, float(tuner::ReadoutStatus::NoSignal));
    sendPort(kFrequency, 0.0f);
    idleThroughOneReadout();
    shot = parent->screenshotOfChild(240, 113);
    EXPECT_EQ(shot.at(120, 60), kEditorGrey) << "the needle is gone";
}

// The x of the needle's centre column on row 60, -1 when none is green.
int needleColumn(const guitest::Screenshot& shot)
{
    for (int x = 20; x <= 220; ++x) {
        if (shot.at(x, 60) == kNeedleInTune && shot.at(x + 2, 60) == kNeedleInTune)
            return x + 1;
    }
    return -1;
}

// The UI of a tuner with a reference port names the shown frequency against
// the reference the host reports, as that tuner's readout did: 440 Hz
// against 415 Hz is an A# 1.27 hundredths sharp, the needle 2 pixels right
// of the centre. The standard tuner has no such port and ignores the value.
TEST_F(TunerLv2Ui, NamesTheFrequencyAgainstTheReferencePortOfATunerThatHasOne)
{
    for (const auto& [pluginUri, needleX] : {std::pair{tuner::lv2uri::kPreciseTuner, 122},
                                             std::pair{tuner::lv2uri::kStandardTuner, 120}}) {
        SCOPED_TRACE(pluginUri);
        handle = instantiate(true, pluginUri);
        ASSERT_NE(handle, nullptr);
        sendPort(kReference, 415.0f);
        sendPort(kFrequency, 440.0f);
        sendPort(kStatus, float(tuner::ReadoutStatus::Reading));
        idleThroughOneReadout();
        EXPECT_EQ(needleColumn(parent->screenshotOfChild(240, 113)), needleX);
        descriptor->cleanup(handle);
        handle = nullptr;
    }
}

// The LV2 plug-in and the VST plug-in hear the same half second of a 440 Hz
// tone and read it out after every 100 ms of it; the UI, fed the LV2
// plug-in's ports after each readout, and the VST editor, idled after each
// 100 ms, show the same picture.
TEST_F(TunerLv2Ui, ShowsThePictureOfTheVstEditorForTheSameAudio)
{
    handle = instantiate();
    ASSERT_NE(handle, nullptr);
    lv2test::Lv2Library pluginLibrary("tonewise.so");
    lv2test::TunerInstance plugin(lv2test::findPlugin(pluginLibrary, tuner::lv2uri::kStandardTuner),
                                  44100.0);
    ASSERT_TRUE(plugin.isValid());
    plugin.activate();

    guitest::X11TestWindow vstParent(300, 150, kHostColour);
    vst2test::PluginLibrary vstLibrary(TUNER_PLUGIN_PATH);
    vst2test::testHost().reset();
    vst2::AEffect* effect = vstLibrary.create(vst2test::testHostCallback);
    ASSERT_NE(effect, nullptr);
    dispatch(effect, vst2::effSetSampleRate, 0, 0, nullptr, 44100.0f);
    dispatch(effect, vst2::effMainsChanged, 0, 1);
    ASSERT_NE(dispatch(effect, vst2::effEditOpen, 0, 0, vstParent.asParentPointer()), 0);

    for (int readout = 0; readout < 5; ++readout) {
        std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, kFramesPerReadout,
                                                uint64_t(readout) * kFramesPerReadout);
        plugin.run(tone.data(), kFramesPerReadout);
        plugin.worker().step();
        std::vector<float> vstOutput(tone.size());
        float* inputs[] = {tone.data()};
        float* outputs[] = {vstOutput.data()};
        effect->processReplacing(effect, inputs, outputs, kFramesPerReadout);
        dispatch(effect, vst2::effEditIdle);
        for (uint32_t port : {kFrequency, kLevel, kStatus})
            sendPort(port, plugin.control(port));
        idleThroughOneReadout();
    }
    EXPECT_EQ(plugin.control(kStatus), float(tuner::ReadoutStatus::Reading));
    vstParent.sync();
    const guitest::Screenshot vstPicture = vstParent.screenshotOfChild(240, 113);
    // The VST host's window lies over the LV2 host's: raise that one, and
    // the UI shows its picture again at its next idle.
    XRaiseWindow(parent->display(), parent->id());
    parent->sync();
    EXPECT_EQ(idleInterface->idle(handle), 0);
    parent->sync();
    const guitest::Screenshot lv2Picture = parent->screenshotOfChild(240, 113);
    dispatch(effect, vst2::effEditClose);
    dispatch(effect, vst2::effMainsChanged, 0, 0);
    dispatch(effect, vst2::effClose);

    ASSERT_EQ(vstPicture.width, 240);
    ASSERT_EQ(vstPicture.at(120, 60), kNeedleInTune) << "the VST editor shows the needle";
    ASSERT_EQ(lv2Picture.width, 240);
    int differing = 0;
    for (size_t i = 0; i < vstPicture.pixels.size(); ++i)
        differing += !(vstPicture.pixels[i] == lv2Picture.pixels[i]);
    EXPECT_EQ(differing, 0);
    if (differing != 0) {
        vstPicture.writeImage(std::string(SCREENSHOT_DIR) + "/vst-editor.png");
        lv2Picture.writeImage(std::string(SCREENSHOT_DIR) + "/lv2-ui.png");
    }
}

}  // namespace
