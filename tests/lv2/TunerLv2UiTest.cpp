// The tuner's LV2 UI on a private X server, in two ways. tonewise_ui.so as
// an LV2 host sees it: loaded with dlopen, instantiated through
// lv2ui_descriptor into a plain X11 window of the test's own (ui:parent),
// fed port values and driven through its idle interface. And the UI itself
// (TunerLv2Ui) on a clock the test steps, for its readout every 100 ms. Fed
// from the LV2 plug-in's ports, it shows the very picture that the VST
// plug-in's editor shows for the same audio.

// Before Xlib (X11TestWindow.hpp), whose Status macro would rename the
// readout's ReadoutKind::Status.
#include "tuner/editor/CPreciseNeedleMeter.hpp"
#include "tuner/editor/CStringRow.hpp"
#include "tuner/editor/CStrobeBand.hpp"
#include "tuner/editor/PreciseTunerEditor.hpp"
#include "tuner/editor/TunerEditor.hpp"
#include "tuner/lv2/TunerLv2Ui.hpp"
#include "tuner/lv2/TunerPorts.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DesktopScale.hpp"
#include "HostWrites.hpp"
#include "Lv2Bundle.hpp"
#include "PluginLoader.hpp"
#include "X11TestWindow.hpp"
#include "gui/CChoiceControl.hpp"
#include "gui/CPopupList.hpp"
#include "gui/CStepControl.hpp"
#include "gui/CTextEdit.hpp"
#include "tests/support/XvfbServer.hpp"
#include "tuner/lv2/TunerLv2InstrumentSettings.hpp"
#include "tuner/lv2/TunerUris.hpp"
#include "tuner/resources/TunerPalette.hpp"
// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/extensions/XTest.h>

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

// The output ports the UI asks to be told (ui:portNotification), in the
// order a host may send them.
constexpr uint32_t kNotifiedPorts[] = {kStatus, kFrequency, kNoteName, kOctave, kDeviation, kLevel};

float portValue(const ReadoutPorts& ports, uint32_t port)
{
    switch (port) {
    case kFrequency:
        return ports.frequency;
    case kNoteName:
        return ports.noteName;
    case kOctave:
        return ports.octave;
    case kDeviation:
        return ports.deviation;
    case kLevel:
        return ports.level;
    default:
        return ports.status;
    }
}

// The ports of a readout of frequencyHz named against referenceHz.
ReadoutPorts portsOfReading(float frequencyHz, float referenceHz = tuner::kDefaultReferenceHz)
{
    tuner::ReadoutResult result;
    EXPECT_TRUE(tuner::setReading(result, frequencyHz, referenceHz));
    result.meterValue = 0.9f;
    ReadoutPorts ports;
    storeReadout(result, frequencyHz, 0.7f, ports);
    return ports;
}

ReadoutPorts portsOfStatus(tuner::ReadoutStatus status)
{
    tuner::ReadoutResult result;
    tuner::setStatus(result, status);
    ReadoutPorts ports;
    storeReadout(result, 0.0f, 0.0f, ports);
    return ports;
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

// The pixels in which two pictures of the editor differ.
int differingPixels(const guitest::Screenshot& one, const guitest::Screenshot& other)
{
    EXPECT_EQ(one.pixels.size(), other.pixels.size());
    int differing = 0;
    for (size_t i = 0; i < one.pixels.size() && i < other.pixels.size(); ++i)
        differing += !(one.pixels[i] == other.pixels[i]);
    return differing;
}

// What the host offers the UI at instantiation.
enum HostFeature : unsigned { kParent = 1, kResize = 2, kIdle = 4 };
constexpr unsigned kEveryFeature = kParent | kResize | kIdle;

// A host's window on a private X server, for a UI to be opened in.
class InAHostWindow : public ::testing::Test {
protected:
    // hostScale: the screen and the host's window hostScale times as large,
    // for an editor at that display scale.
    explicit InAHostWindow(int hostScale = 1) : hostScale(hostScale) {}

    void SetUp() override
    {
        ASSERT_TRUE(server.Start(24, hostScale));
        parent = std::make_unique<guitest::X11TestWindow>(hostWidth * hostScale,
                                                          hostHeight * hostScale, kHostColour);
        ASSERT_TRUE(parent->isOpen());
        errorsBefore = guitest::X11TestWindow::errorCount();
    }

    // Once the UI is gone: it left no window behind and caused no X error.
    void expectTheHostWindowAsItWas()
    {
        parent->sync();
        EXPECT_TRUE(parent->children().empty()) << "the UI's window outlived it";
        EXPECT_EQ(guitest::X11TestWindow::errorCount(), errorsBefore) << "X errors";
    }

    const int hostScale;
    // The host's window at scale 1: room for the standard editor, or for
    // the precise one.
    int hostWidth = 300;
    int hostHeight = 150;
    testsupport::XvfbServer server;
    std::unique_ptr<guitest::X11TestWindow> parent;
    int errorsBefore = 0;
};

class TunerLv2Ui : public InAHostWindow {
protected:
    explicit TunerLv2Ui(int hostScale = 1) : InAHostWindow(hostScale) {}

    void SetUp() override
    {
        InAHostWindow::SetUp();
        if (HasFatalFailure())
            return;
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
    }

    void TearDown() override
    {
        if (handle != nullptr)
            descriptor->cleanup(handle);
        expectTheHostWindowAsItWas();
    }

    // ui:idleInterface comes without data, as jalv and suil hand it over.
    LV2UI_Handle instantiate(unsigned offered = kEveryFeature,
                             const char* pluginUri = tuner::lv2uri::kStandardTuner)
    {
        const LV2_Feature parentFeature{LV2_UI__parent, parent->asParentPointer()};
        const LV2UI_Resize resize{&hostResize, recordResize};
        const LV2_Feature resizeFeature{LV2_UI__resize, const_cast<LV2UI_Resize*>(&resize)};
        const LV2_Feature idleFeature{LV2_UI__idleInterface, nullptr};
        std::vector<const LV2_Feature*> features;
        if (offered & kParent)
            features.push_back(&parentFeature);
        if (offered & kResize)
            features.push_back(&resizeFeature);
        if (offered & kIdle)
            features.push_back(&idleFeature);
        features.push_back(nullptr);
        return descriptor->instantiate(descriptor, pluginUri, lv2test::bundlePath().c_str(),
                                       nullptr, nullptr, &widget, features.data());
    }

    void sendPort(uint32_t port, float value)
    {
        descriptor->port_event(handle, port, sizeof value, 0, &value);
    }

    lv2test::Lv2Library library{"tonewise_ui.so"};
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idleInterface = nullptr;
    LV2UI_Handle handle = nullptr;
    LV2UI_Widget widget = nullptr;
    HostResize hostResize;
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

// A parent window and the idle calls are required (the UI draws and reads
// its ports only when idled), the host's resizing is not.
TEST_F(TunerLv2Ui, NeedsAParentWindowAndTheIdleCallsButNotTheResizing)
{
    const struct {
        const char* host;
        unsigned offered;
        bool instantiated;
    } rows[] = {
        {"without a parent window", kResize | kIdle, false},
        {"without the idle interface", kParent | kResize, false},
        {"with a parent window alone", kParent, false},
        {"with parent and idle interface", kParent | kIdle, true},
        {"with every feature", kEveryFeature, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.host);
        handle = instantiate(row.offered);
        EXPECT_EQ(handle != nullptr, row.instantiated);
        parent->sync();
        EXPECT_EQ(parent->children().size(), row.instantiated ? 1u : 0u);
        if (handle != nullptr)
            descriptor->cleanup(handle);
        handle = nullptr;
        parent->sync();
    }
}

// A host that tells the UI only the output ports it asks for: the UI shows
// the plug-in's own reading, the picture of the editor shown that reading.
// The standard tuner has no reference port, ignores a value set there and
// names 440 Hz an A (its 439.9 Hz 0.4 cents flat, the needle a pixel left
// of the centre). (The precise tuner's editor: PreciseTunerLv2UiOnAClock.)
TEST_F(TunerLv2Ui, ShowsThePluginsReadingToAHostThatNeverSendsTheReference)
{
    const struct {
        const char* pluginUri;
        uint32_t portCount;
        float referenceHz;  // the one the plug-in names against
        const char* noteName;
        int needleX;
    } rows[] = {
        {tuner::lv2uri::kStandardTuner, kPortCountWithReference, 440.0f, "A ", 119},
    };
    lv2test::Lv2Library pluginLibrary("tonewise.so");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pluginUri);
        lv2test::TunerInstance plugin(lv2test::findPlugin(pluginLibrary, row.pluginUri), 44100.0,
                                      row.portCount);
        ASSERT_TRUE(plugin.isValid());
        plugin.setControl(kReference, 415.0f);
        plugin.activate();
        for (int readout = 0; readout < 5; ++readout) {  // half a second of the tone
            const std::vector<float> tone = lv2test::sine(440.0, 0.5f, 44100.0, kFramesPerReadout,
                                                          uint64_t(readout) * kFramesPerReadout);
            plugin.run(tone.data(), kFramesPerReadout);
            plugin.worker().step();
        }
        ASSERT_EQ(plugin.control(kStatus), float(tuner::ReadoutStatus::Reading));

        handle = instantiate(kEveryFeature, row.pluginUri);
        ASSERT_NE(handle, nullptr);
        for (uint32_t port : kNotifiedPorts)
            sendPort(port, plugin.control(port));
        EXPECT_EQ(idleInterface->idle(handle), 0) << "the first idle shows the ports";
        parent->sync();
        const guitest::Screenshot shown = parent->screenshotOfChild(240, 113);
        EXPECT_EQ(needleColumn(shown), row.needleX) << plugin.control(kFrequency) << " Hz";

        // The editor itself, shown the reading the plug-in made.
        tuner::ReadoutResult reading;
        ASSERT_TRUE(tuner::setReading(reading, plugin.control(kFrequency), row.referenceHz));
        reading.meterValue = plugin.control(kLevel);
        EXPECT_EQ(std::string(reading.secondLine).substr(0, 2), row.noteName) << reading.secondLine;
        guitest::X11TestWindow editorParent(300, 150, kHostColour);
        tuner::TunerEditor editor(nullptr, nullptr);
        ASSERT_TRUE(editor.open(editorParent.asParentPointer()));
        editor.idle();
        editor.showReadout(reading);
        editorParent.sync();
        const guitest::Screenshot expected = editorParent.screenshotOfChild(240, 113);
        editor.close();
        ASSERT_EQ(shown.width, 240);
        EXPECT_EQ(differingPixels(shown, expected), 0) << reading.secondLine;

        descriptor->cleanup(handle);
        handle = nullptr;
        plugin.deactivate();
    }
}

// The UI itself on a clock of the test's: every idle steps it on, so the
// readout every 100 ms comes when the clock says, not when a wait ends.
class TunerLv2UiOnAClock : public InAHostWindow {
protected:
    void SetUp() override
    {
        InAHostWindow::SetUp();
        if (HasFatalFailure())
            return;
        ui = std::make_unique<tuner::TunerLv2Ui>([this] { return now; });
        ASSERT_TRUE(ui->open(parent->asParentPointer()));
    }

    void TearDown() override
    {
        ui.reset();
        expectTheHostWindowAsItWas();
    }

    void sendPorts(const ReadoutPorts& ports)
    {
        for (uint32_t port : kNotifiedPorts) {
            const float value = portValue(ports, port);
            ui->portEvent(port, sizeof value, 0, &value);
        }
    }

    // An idle of the host's, elapsed after the one before.
    void idleAfter(std::chrono::milliseconds elapsed)
    {
        now += elapsed;
        EXPECT_EQ(ui->idle(), 0);
        parent->sync();
    }

    guitest::Screenshot picture() { return parent->screenshotOfChild(240, 113); }
    bool showsTheNeedle() { return picture().at(120, 60) == kNeedleInTune; }

    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    std::unique_ptr<tuner::TunerLv2Ui> ui;
};

using std::chrono::milliseconds;

TEST_F(TunerLv2UiOnAClock, ShowsTheReadingOfItsPortsThenTheStatus)
{
    sendPorts(portsOfReading(440.0f));
    idleAfter(milliseconds(0));
    guitest::Screenshot shot = picture();
    ASSERT_EQ(shot.width, 240);
    for (int y : {40, 60, 76}) {
        EXPECT_EQ(shot.at(118, y), kScaleYellow) << y;
        for (int x = 119; x <= 121; ++x)
            EXPECT_EQ(shot.at(x, y), kNeedleInTune) << x << ", " << y;
        EXPECT_EQ(shot.at(122, y), kScaleYellow) << y;
    }
    EXPECT_EQ(shot.at(71 + 86, 8), kLedYellow) << "-3 dB lights the yellow LEDs";

    sendPorts(portsOfStatus(tuner::ReadoutStatus::NoSignal));
    idleAfter(milliseconds(99));
    EXPECT_TRUE(showsTheNeedle()) << "the next readout is not due yet";
    idleAfter(milliseconds(1));
    EXPECT_EQ(picture().at(120, 60), kEditorGrey) << "the needle is gone";
}

// Until the host has sent the status, the editor shows its opening lines,
// whatever else came.
TEST_F(TunerLv2UiOnAClock, ShowsNoReadingBeforeTheStatusComes)
{
    const ReadoutPorts ports = portsOfReading(440.0f);
    for (uint32_t port : {kFrequency, kNoteName, kOctave, kDeviation, kLevel}) {
        const float value = portValue(ports, port);
        ui->portEvent(port, sizeof value, 0, &value);
    }
    idleAfter(milliseconds(0));
    EXPECT_FALSE(showsTheNeedle());
    const float status = ports.status;
    ui->portEvent(kStatus, sizeof status, 0, &status);
    idleAfter(milliseconds(100));
    EXPECT_TRUE(showsTheNeedle());
}

// The readouts keep a 100 ms rhythm: an idle late by up to a period keeps
// it (the next readout 100 ms after the one that was due), one later
// starts it afresh from that idle.
TEST_F(TunerLv2UiOnAClock, KeepsTheRhythmOfAReadoutEveryHundredMilliseconds)
{
    const struct {
        int lateIdleMs;  // after the first readout
        int nextDueMs;   // the readout after it, after the first
    } rows[] = {{100, 200}, {150, 200}, {199, 200}, {201, 301}, {350, 450}};
    const ReadoutPorts reading = portsOfReading(440.0f);
    const ReadoutPorts noSignal = portsOfStatus(tuner::ReadoutStatus::NoSignal);
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "late idle at " << row.lateIdleMs << " ms");
        ui = std::make_unique<tuner::TunerLv2Ui>([this] { return now; });
        ASSERT_TRUE(ui->open(parent->asParentPointer()));
        sendPorts(noSignal);
        idleAfter(milliseconds(0));
        ASSERT_FALSE(showsTheNeedle());
        sendPorts(reading);
        idleAfter(milliseconds(row.lateIdleMs));
        EXPECT_TRUE(showsTheNeedle()) << "a readout was due";
        sendPorts(noSignal);
        idleAfter(milliseconds(row.nextDueMs - row.lateIdleMs - 1));
        EXPECT_TRUE(showsTheNeedle()) << "the next readout is not due yet";
        idleAfter(milliseconds(1));
        EXPECT_FALSE(showsTheNeedle()) << "the next readout was due";
    }
}

// The LV2 plug-in and the VST plug-in hear the same half second of a 440 Hz
// tone and read it out after every 100 ms of it; the UI, fed the LV2
// plug-in's ports after each readout and idled 100 ms later on its clock,
// and the VST editor, idled after each 100 ms, show the same picture.
TEST_F(TunerLv2UiOnAClock, ShowsThePictureOfTheVstEditorForTheSameAudio)
{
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
        for (uint32_t port : kNotifiedPorts) {
            const float value = plugin.control(port);
            ui->portEvent(port, sizeof value, 0, &value);
        }
        idleAfter(milliseconds(readout == 0 ? 0 : 100));
    }
    EXPECT_EQ(plugin.control(kStatus), float(tuner::ReadoutStatus::Reading));
    vstParent.sync();
    const guitest::Screenshot vstPicture = vstParent.screenshotOfChild(240, 113);
    // The VST host's window lies over the LV2 host's: raise that one, and
    // the UI shows its picture again at its next idle.
    XRaiseWindow(parent->display(), parent->id());
    parent->sync();
    idleAfter(milliseconds(1));
    const guitest::Screenshot lv2Picture = picture();
    dispatch(effect, vst2::effEditClose);
    dispatch(effect, vst2::effMainsChanged, 0, 0);
    dispatch(effect, vst2::effClose);

    ASSERT_EQ(vstPicture.width, 240);
    ASSERT_EQ(vstPicture.at(120, 60), kNeedleInTune) << "the VST editor shows the needle";
    ASSERT_EQ(lv2Picture.width, 240);
    const int differing = differingPixels(vstPicture, lv2Picture);
    EXPECT_EQ(differing, 0);
    if (differing != 0) {
        vstPicture.writeImage(std::string(SCREENSHOT_DIR) + "/vst-editor.png");
        lv2Picture.writeImage(std::string(SCREENSHOT_DIR) + "/lv2-ui.png");
    }
}

// --- The precise tuner's UI: the precise editor ---

constexpr int kPreciseWidth = tuner::PreciseTunerEditor::kWidth;
constexpr int kPreciseHeight = tuner::PreciseTunerEditor::kHeight;

// The precise tuner's UI through the bundle's descriptor, in a host's window
// with room for the precise editor at scale 3.
class PreciseTunerLv2Ui : public TunerLv2Ui {
protected:
    PreciseTunerLv2Ui() : TunerLv2Ui(3)
    {
        hostWidth = kPreciseWidth + 20;
        hostHeight = kPreciseHeight + 20;
    }
};

// At the desktop's scale (GDK_SCALE) the precise tuner's UI is the precise
// editor: its frame pixels times the scale, asked of the host (ui:resize)
// and made so, and on the screen the very picture of a PreciseTunerEditor
// opened alone. The standard tuner's UI in the same host stays the
// described editor.
TEST_F(PreciseTunerLv2Ui, IsThePreciseEditorAtTheDesktopsScale)
{
    const struct {
        const char* pluginUri;
        int scale;
        int frameWidth;
        int frameHeight;
    } rows[] = {
        {tuner::lv2uri::kPreciseTuner, 1, kPreciseWidth, kPreciseHeight},
        {tuner::lv2uri::kPreciseTuner, 2, kPreciseWidth, kPreciseHeight},
        {tuner::lv2uri::kPreciseTuner, 3, kPreciseWidth, kPreciseHeight},
        {tuner::lv2uri::kStandardTuner, 1, 240, 113},
        {tuner::lv2uri::kStandardTuner, 2, 240, 113},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.pluginUri << " at scale " << row.scale);
        const guitest::ScopedEnvironment scale("GDK_SCALE", std::to_string(row.scale));
        const int width = row.frameWidth * row.scale;
        const int height = row.frameHeight * row.scale;
        hostResize = HostResize{};
        handle = instantiate(kEveryFeature, row.pluginUri);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(idleInterface->idle(handle), 0);
        parent->sync();
        const std::vector<Window> children = parent->children();
        ASSERT_EQ(children.size(), 1u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(widget), children.front());
        EXPECT_EQ(hostResize.calls, 1);
        EXPECT_EQ(hostResize.width, width);
        EXPECT_EQ(hostResize.height, height);
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(parent->display(), children.front(), &attributes), 0);
        EXPECT_EQ(attributes.width, width);
        EXPECT_EQ(attributes.height, height);
        const guitest::Screenshot shown = parent->screenshotOfChild(width, height);

        // The editor alone, opened at the same scale, before any readout.
        guitest::X11TestWindow editorParent(hostWidth * hostScale, hostHeight * hostScale,
                                            kHostColour);
        tuner::TunerLv2InstrumentSettings settings(nullptr, nullptr);
        std::unique_ptr<tuner::TunerEditor> editor;
        if (row.frameWidth == kPreciseWidth)
            editor = std::make_unique<tuner::PreciseTunerEditor>(nullptr, nullptr, &settings);
        else
            editor = std::make_unique<tuner::TunerEditor>(nullptr, nullptr);
        ASSERT_TRUE(editor->open(editorParent.asParentPointer()));
        editor->idle();
        editor->showReadout(tuner::ReadoutResult{});
        editorParent.sync();
        const guitest::Screenshot expected = editorParent.screenshotOfChild(width, height);
        editor->close();
        ASSERT_EQ(shown.width, width);
        ASSERT_EQ(expected.width, width);
        EXPECT_EQ(differingPixels(shown, expected), 0);

        descriptor->cleanup(handle);
        handle = nullptr;
        parent->sync();
    }
}

// The precise tuner's UI itself on a clock of the test's, its writes
// recorded as the host's, in a host's window at the desktop's scale.
class PreciseTunerLv2UiOnAClock : public InAHostWindow, public testing::WithParamInterface<int> {
protected:
    PreciseTunerLv2UiOnAClock() : InAHostWindow(GetParam())
    {
        hostWidth = kPreciseWidth + 20;
        hostHeight = kPreciseHeight + 20;
    }

    void SetUp() override
    {
        InAHostWindow::SetUp();
        if (HasFatalFailure())
            return;
        ui = std::make_unique<tuner::TunerLv2Ui>(lv2test::recordWrite, &host,
                                                 [this] { return now; });
        ASSERT_TRUE(ui->open(parent->asParentPointer()));
        editor = dynamic_cast<tuner::PreciseTunerEditor*>(ui->getEditor());
        ASSERT_NE(editor, nullptr) << "not the precise editor";
        ASSERT_EQ(ui->width(), kPreciseWidth * GetParam());
        ASSERT_EQ(ui->height(), kPreciseHeight * GetParam());
    }

    void TearDown() override
    {
        ui.reset();
        expectTheHostWindowAsItWas();
    }

    void sendPort(uint32_t port, float value) { ui->portEvent(port, sizeof value, 0, &value); }

    void idleAfter(std::chrono::milliseconds elapsed)
    {
        now += elapsed;
        EXPECT_EQ(ui->idle(), 0);
        parent->sync();
    }

    const guitest::ScopedEnvironment scale{"GDK_SCALE", std::to_string(GetParam())};
    std::chrono::steady_clock::time_point now =
        std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
    lv2test::HostWrites host;
    std::unique_ptr<tuner::TunerLv2Ui> ui;
    tuner::PreciseTunerEditor* editor = nullptr;
};

// The text of "+1.3 cents" for a deviation port's value.
std::string tenthsText(float deviationCents)
{
    char text[32];
    std::snprintf(text, sizeof text, "%+.1f cents", double(deviationCents));
    return text;
}

// The precise plug-in hears a second of a tone (in 100 ms readouts) with
// the settings of its input ports; the UI is told every output port, as the
// UI's port notifications ask, and the settings the host sets, but never
// the reference. It shows the plug-in's reading: its target note, the
// deviation from it to a tenth, its string. 440 Hz against a reference of
// 415 Hz is an A#4 1.27 cents sharp; E2 1.3 cents sharp in a standard
// guitar tuning is its 6th string.
TEST_P(PreciseTunerLv2UiOnAClock, ShowsThePluginsReadingToATenth)
{
    const struct {
        const char* tuning;
        float referenceHz;
        double toneHz;
        const char* note;
        float deviationCents;
        const char* target;
        int litString;
    } rows[] = {
        {"chromatic", 415.0f, 440.0, "A#4", 1.27f, "Target A#4 439.68 Hz", -1},
        {"guitar-standard", 440.0f, 82.407 * std::pow(2.0, 1.3 / 1200.0), "E2", 1.3f,
         "String 6: E2 82.41 Hz", 0},
    };
    lv2test::Lv2Library pluginLibrary("tonewise.so");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.note);
        lv2test::TunerInstance plugin(
            lv2test::findPlugin(pluginLibrary, tuner::lv2uri::kPreciseTuner), 44100.0,
            kPreciseTunerPortCount);
        ASSERT_TRUE(plugin.isValid());
        plugin.setControl(kReference, row.referenceHz);
        for (uint32_t port = kFirstInstrumentInput; port < kFirstInstrumentOutput; ++port)
            plugin.setControl(port, 0.0f);
        const float tuning = float(tuner::tuningChoiceIndex(row.tuning));
        plugin.setControl(kTuning, tuning);
        plugin.activate();
        for (int readout = 0; readout < 10; ++readout) {
            const std::vector<float> tone =
                lv2test::sine(row.toneHz, 0.5f, 44100.0, kFramesPerReadout,
                              uint64_t(readout) * kFramesPerReadout);
            plugin.run(tone.data(), kFramesPerReadout);
            plugin.worker().step();
        }
        ASSERT_EQ(plugin.control(kStatus), float(tuner::ReadoutStatus::Reading));
        const float deviation = plugin.control(kTargetDeviation);
        EXPECT_NEAR(deviation, row.deviationCents, 0.1f);

        sendPort(kTuning, tuning);
        for (uint32_t port = 0; port < kPreciseTunerPortCount; ++port) {
            const bool output = port < kReference || port >= kFirstInstrumentOutput;
            if (output && port != kInput && port != kOutput)
                sendPort(port, plugin.control(port));
        }
        idleAfter(milliseconds(100));
        EXPECT_STREQ(editor->getNoteLine()->getText(), row.note);
        EXPECT_EQ(editor->getDeviationLine()->getText(), tenthsText(deviation));
        EXPECT_STREQ(editor->getTargetLine()->getText(), row.target);
        EXPECT_EQ(editor->getStringRow()->getLitString(), row.litString);
        EXPECT_TRUE(editor->getNeedleMeter()->isNeedleShown());
        plugin.deactivate();
    }
    EXPECT_TRUE(host.writes.empty()) << "the UI wrote without a click";
}

// The X server's pointer, pressed as a user's would be.
void clickAt(Display* display, Window window, int x, int y)
{
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY,
                          &child);
    XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display, Button1, True, CurrentTime);
    XTestFakeButtonEvent(display, Button1, False, CurrentTime);
    XSync(display, False);
}

struct SettingClick {
    const char* name;
    gui::CChoiceControl* (tuner::PreciseTunerEditor::*choice)() const;
    int entry;
    uint32_t port;
    float written;
};

// Real clicks of the server's pointer in the UI's window, embedded in the
// host's: one on a choice box opens its list, one on an entry there writes
// that entry's value to the setting's port through the host's write
// function, that port alone; the box shows it.
TEST_P(PreciseTunerLv2UiOnAClock, AClickOnAChoiceEntryWritesItsPort)
{
    const int k = GetParam();
    const SettingClick clicks[] = {
        {"tuning", &tuner::PreciseTunerEditor::getTuningChoice, 2, kTuning, 2.0f},
        {"capo", &tuner::PreciseTunerEditor::getCapoChoice, 3, kCapo, 3.0f},
        {"temperament", &tuner::PreciseTunerEditor::getTemperamentChoice, 1, kTemperament, 1.0f},
        {"key", &tuner::PreciseTunerEditor::getKeyChoice, 7, kKey, 7.0f},
        {"display", &tuner::PreciseTunerEditor::getDisplayChoice, 2, kDisplay, 2.0f},
    };
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(parent->display(), &eventBase, &errorBase, &major, &minor));
    idleAfter(milliseconds(0));  // the frame asks for the clicks
    const auto idleUntil = [&](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            idleAfter(milliseconds(10));
        return done();
    };
    for (const SettingClick& click : clicks) {
        SCOPED_TRACE(click.name);
        host.writes.clear();
        gui::CChoiceControl* choice = (editor->*click.choice)();
        const gui::CRect box = choice->getViewSize();
        clickAt(parent->display(), parent->id(), (box.left + 5) * k, (box.top + 5) * k);
        ASSERT_TRUE(idleUntil([&] { return choice->getOpenList() != nullptr; })) << "no list";
        const gui::CRect entry = choice->getOpenList()->getEntryRect(click.entry);
        ASSERT_FALSE(entry.isEmpty()) << "the entry is not shown";
        clickAt(parent->display(), parent->id(), (entry.left + 3) * k, (entry.top + 3) * k);
        ASSERT_TRUE(idleUntil([&] { return !host.writes.empty(); })) << "nothing written";
        idleAfter(milliseconds(10));
        EXPECT_EQ(choice->getOpenList(), nullptr);
        EXPECT_EQ(host.writes,
                  (std::vector<std::pair<uint32_t, float>>{{click.port, click.written}}));
        EXPECT_EQ(choice->getCurrent(), click.entry);
    }
    EXPECT_EQ(host.badFormats, 0);

    // The reference's 1 Hz step, "+" on its right half.
    host.writes.clear();
    const gui::CRect step = editor->getCoarseReferenceStep()->getViewSize();
    clickAt(parent->display(), parent->id(), (step.right - 3) * k, (step.top + 5) * k);
    ASSERT_TRUE(idleUntil([&] { return !host.writes.empty(); })) << "nothing written";
    EXPECT_EQ(host.writes, (std::vector<std::pair<uint32_t, float>>{{kReference, 441.0f}}));
    EXPECT_STREQ(editor->getReferenceLine()->getText(), "A4 441.0 Hz");
}

// A setting the host changes (its own controls, a session loaded) reaches
// the editor with its port event, on the screen before the next idle.
TEST_P(PreciseTunerLv2UiOnAClock, ShowsTheSettingsTheHostSendsAtOnce)
{
    const int k = GetParam();
    idleAfter(milliseconds(0));
    const gui::CRect box = editor->getTuningChoice()->getViewSize();
    const auto tuningBox = [&] {
        parent->sync();
        const guitest::Screenshot shot =
            parent->screenshotOfChild(kPreciseWidth * k, kPreciseHeight * k);
        std::vector<gui::CColor> pixels;
        for (int y = box.top * k; y < box.bottom * k; ++y) {
            for (int x = box.left * k; x < box.right * k; ++x)
                pixels.push_back(shot.at(x, y));
        }
        return pixels;
    };
    const std::vector<gui::CColor> chromatic = tuningBox();
    const int bass = tuner::tuningChoiceIndex("bass-4");
    sendPort(kTuning, float(bass));
    sendPort(kDisplay, float(int(tuner::TunerDisplayMode::Strobe)));
    EXPECT_EQ(editor->getTuningChoice()->getCurrent(), bass);
    EXPECT_EQ(editor->getStringRow()->getStringNames(),
              (std::vector<std::string>{"E1", "A1", "D2", "G2"}));
    EXPECT_FALSE(editor->getNeedleMeter()->isShown());
    EXPECT_TRUE(editor->getStrobeBand()->isShown());
    EXPECT_NE(tuningBox(), chromatic) << "the box was not repainted";
    EXPECT_TRUE(host.writes.empty()) << "a port event is not written back";
}

INSTANTIATE_TEST_SUITE_P(Scales, PreciseTunerLv2UiOnAClock, testing::Values(1, 2),
                         [](const auto& info) { return "Scale" + std::to_string(info.param); });

}  // namespace
