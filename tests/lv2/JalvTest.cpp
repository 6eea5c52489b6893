// jalv, the LV2 reference host, runs the tuner on a JACK server of the
// test's own (jackd on its dummy driver, under a private server name) with
// the bundle found through LV2_PATH. A 440 Hz tone reaches the tuner's input
// port from sox through ALSA's JACK plug-in. The console jalv reads the
// output ports back ("monitors") and takes control settings on its command
// line and at its console; jalv.gtk3, on a private Xvfb, shows the tuner's
// editor with the green needle at the centre and prints the ports.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "X11TestWindow.hpp"
#include "tests/support/ChildProcess.hpp"
#include "tests/support/TestFiles.hpp"
#include "tests/support/XvfbServer.hpp"
#include "tuner/analysis/display/InstrumentChoice.hpp"
#include "tuner/lv2/TunerUris.hpp"
#include "tuner/resources/TunerPalette.hpp"
// After GoogleTest, whose names Xlib's macros would replace.
#include <X11/extensions/XTest.h>

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::WaitUntil;

constexpr const char* kClientName = "tonewise-tuner";

bool isInstalled(const char* path)
{
    return access(path, X_OK) == 0;
}

// The last value jalv printed for a port, as "symbol = value" lines.
std::optional<float> lastValue(const std::string& output, const std::string& symbol)
{
    const std::string key = "\n" + symbol + " = ";
    size_t at = output.rfind(key);
    // The console prints its prompt before the first line of a block.
    const std::string promptKey = "> " + symbol + " = ";
    const size_t promptAt = output.rfind(promptKey);
    size_t start = std::string::npos;
    if (at != std::string::npos)
        start = at + key.size();
    if (promptAt != std::string::npos && (start == std::string::npos || promptAt > at))
        start = promptAt + promptKey.size();
    if (start == std::string::npos)
        return std::nullopt;
    return std::stof(output.substr(start));
}

// The reading jalv printed last: 440 Hz, A (note 69, name 0, octave 4),
// about 0 cents, status Reading.
void expectA440(const std::string& output)
{
    const struct {
        const char* symbol;
        float value;
        float tolerance;
    } expected[] = {
        {"frequency", 440.0f, 1.0f}, {"note", 69.0f, 0.0f},     {"note_name", 0.0f, 0.0f},
        {"octave", 4.0f, 0.0f},      {"deviation", 0.0f, 3.0f}, {"status", 4.0f, 0.0f},
    };
    for (const auto& port : expected) {
        const std::optional<float> value = lastValue(output, port.symbol);
        ASSERT_TRUE(value.has_value()) << port.symbol << " not printed:\n" << output;
        EXPECT_NEAR(*value, port.value, port.tolerance) << port.symbol;
    }
}

class JalvRunsTheTuner : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"/usr/bin/jackd", "/usr/bin/jack_wait", "/usr/bin/jack_lsp",
                                    "/usr/bin/jalv", "/usr/bin/jalv.gtk3", "/usr/bin/sox"}) {
            if (!isInstalled(program))
                GTEST_SKIP() << program << " is not installed (scripts/install-deps)";
        }
        environment = {
            {"JACK_DEFAULT_SERVER", serverName},
            {"JACK_NO_START_SERVER", "1"},
            {"JACK_NO_AUDIO_RESERVATION", "1"},
            {"LV2_PATH", std::string(TONEWISE_LV2_BUNDLE) + "/.."},
            {"HOME", work.path()},
            {"XDG_CONFIG_HOME", work.file("config")},
            {"XDG_CACHE_HOME", work.file("cache")},
            {"XDG_RUNTIME_DIR", work.path()},
            {"ALSA_CONFIG_PATH", work.file("asound.conf")},
            {"NO_AT_BRIDGE", "1"},
            {"GDK_BACKEND", "x11"},
        };
        // A playback device that is a JACK client feeding the tuner's input.
        testsupport::WriteFile(work.file("asound.conf"),
                               "</usr/share/alsa/alsa.conf>\n"
                               "pcm.tonewise_tone {\n"
                               "    type plug\n"
                               "    slave.pcm { type jack; playback_ports { 0 \"" +
                                   std::string(kClientName) +
                                   ":in\" } }\n"
                                   "}\n");
        jackd = start("jackd", {"/usr/bin/jackd", "--no-realtime", "-n", serverName, "-d", "dummy",
                                "-r", "44100", "-p", "1024"});
        ASSERT_TRUE(run({"/usr/bin/jack_wait", "-w", "-t", "10"}))
            << ReadFile(log("jackd.err")) << ReadFile(log("run.err"));
    }

    void TearDown() override
    {
        if (commandFd >= 0)
            close(commandFd);
        // Clients first, then their server; each asked to end.
        for (std::unique_ptr<ChildProcess>* child : {&tone, &host, &jackd}) {
            if (*child != nullptr && (*child)->running()) {
                (*child)->Kill(SIGTERM);
                int status = 0;
                (*child)->Wait(10s, status);
            }
            child->reset();
        }
    }

    std::string log(const std::string& name) const { return work.file(name); }

    std::unique_ptr<ChildProcess> start(const std::string& name,
                                        const std::vector<std::string>& argv)
    {
        return std::make_unique<ChildProcess>(argv, environment, log(name + ".out"),
                                              log(name + ".err"));
    }

    // Runs a program to its end; answers whether it exited 0.
    bool run(const std::vector<std::string>& argv)
    {
        ChildProcess child(argv, environment, log("run.out"), log("run.err"));
        int status = -1;
        return child.Wait(20s, status) && status == 0;
    }

    // Waits until the tuner's input port exists, then plays a 440 Hz tone
    // of sox's waveform (a sine, or a sawtooth, whose partials are a
    // string's) at -6 dBFS into it.
    void playTone(const char* waveform = "sine")
    {
        ASSERT_TRUE(WaitUntil([this] {
            return run({"/usr/bin/jack_lsp"}) &&
                   ReadFile(log("run.out")).find(std::string(kClientName) + ":in") !=
                       std::string::npos;
        })) << "the tuner's port did not appear:\n"
            << ReadFile(log("host.err"));
        tone = start("sox", {"/usr/bin/sox", "-q", "-r", "44100", "-n", "-c", "1", "-t", "alsa",
                             "tonewise_tone", "synth", "30", waveform, "440", "vol", "0.5"});
    }

    // Waits until what the host printed says status Reading for a frequency
    // near 440 Hz.
    bool waitForA440(const std::function<void()>& ask = [] {})
    {
        return WaitUntil(
            [&] {
                ask();
                const std::string output = ReadFile(log("host.out"));
                const std::optional<float> status = lastValue(output, "status");
                const std::optional<float> frequency = lastValue(output, "frequency");
                return status == 4.0f && frequency && std::fabs(*frequency - 440.0f) < 1.0f;
            },
            20s);
    }

    // Runs the console jalv with the plug-in of uri and options (e.g.
    // "-c reference=415 "), plays the tone and asks jalv for the output
    // ports ("monitors") until they read 440 Hz; answers what jalv printed,
    // empty when they never did. jalv goes on reading commands (tellJalv).
    std::string readWithConsoleJalv(const std::string& uri, const std::string& options,
                                    const char* waveform = "sine")
    {
        // jalv takes its commands from standard input: a FIFO the test holds
        // open, so jalv never meets its end. ChildProcess gives its children
        // /dev/null as standard input: a shell hands jalv the FIFO instead.
        const std::string commands = work.file("commands");
        if (mkfifo(commands.c_str(), 0600) != 0)
            return "";
        commandFd = open(commands.c_str(), O_RDWR);
        if (commandFd < 0)
            return "";
        host = start("host", {"/bin/sh", "-c",
                              "exec /usr/bin/jalv -x -n " + std::string(kClientName) + " " +
                                  options + uri + " < " + commands});
        playTone(waveform);
        const bool read = waitForA440([&] { askForMonitors(); });
        const std::string output = ReadFile(log("host.out"));
        EXPECT_TRUE(read) << output << ReadFile(log("host.err"));
        return read ? output : "";
    }

    // Asks the console jalv for the output ports until the port of symbol
    // reads value; false when it did not within 20 s.
    bool waitForPortValue(const std::string& symbol, float value)
    {
        return WaitUntil(
            [&] {
                askForMonitors();
                return lastValue(ReadFile(log("host.out")), symbol) == value;
            },
            20s);
    }

    // A line on the console jalv's standard input.
    void tellJalv(const std::string& line)
    {
        const std::string text = line + "\n";
        EXPECT_EQ(write(commandFd, text.data(), text.size()), ssize_t(text.size())) << line;
    }

    // Runs jalv.gtk3 with the plug-in of uri and its UI on xvfb (started
    // here, at scale 1), plays the tone and waits until the ports read
    // 440 Hz, and two readouts more for the UI's 100 ms rhythm and jalv's
    // updates.
    void showInTheGtkHost(testsupport::XvfbServer& xvfb, const char* uri)
    {
        ASSERT_TRUE(xvfb.Start());
        environment["DISPLAY"] = xvfb.display();
        environment["GDK_SCALE"] = "1";
        host = start("host", {"/usr/bin/jalv.gtk3", "--print-controls",
                              "--jack-name=" + std::string(kClientName), "--exact-jack-name", uri});
        playTone();
        ASSERT_TRUE(waitForA440())
            << ReadFile(log("host.out")).substr(0, 2000) << ReadFile(log("host.err"));
        usleep(300 * 1000);
    }

    // Asks the console jalv to print the output ports, and gives it the
    // time to.
    void askForMonitors()
    {
        tellJalv("monitors");
        usleep(100 * 1000);
    }

    int commandFd = -1;
    testsupport::TempDir work;
    const std::string serverName = "tonewise-lv2-test-" + std::to_string(getpid());
    std::map<std::string, std::string> environment;
    std::unique_ptr<ChildProcess> jackd;
    std::unique_ptr<ChildProcess> host;
    std::unique_ptr<ChildProcess> tone;
};

// Runs the console jalv with the plug-in of uri and the given control
// settings ("-c SYMBOL=VALUE"), plays the tone and asks jalv for the output
// ports until they read 440 Hz; answers what jalv printed, empty when they
// never did.
TEST_F(JalvRunsTheTuner, AndItsOutputPortsReadA440HzTone)
{
    const std::string output = readWithConsoleJalv(tuner::lv2uri::kStandardTuner, "");
    ASSERT_FALSE(output.empty());
    expectA440(output);
}

// "Tuner Precise" with its reference at 415 Hz names 440 Hz an A# (MIDI 70)
// one cent sharp.
TEST_F(JalvRunsTheTuner, AndThePreciseTunersPortsNameTheToneAgainstItsReference)
{
    const std::string output =
        readWithConsoleJalv(tuner::lv2uri::kPreciseTuner, "-c reference=415 ");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(lastValue(output, "reference"), 415.0f);
    EXPECT_EQ(lastValue(output, "note"), 70.0f);
    EXPECT_EQ(lastValue(output, "note_name"), 1.0f);
    const std::optional<float> deviation = lastValue(output, "deviation");
    ASSERT_TRUE(deviation.has_value());
    EXPECT_NEAR(*deviation, 1.27f, 0.5f);
}

// "Tuner Precise" set on jalv's command line to a ukulele with a capo at
// the 2nd fret hears 440 Hz as its G string (the 4th, an A4 under the
// capo); told at jalv's console to take the capo off, as its A string (the
// 1st, A4 itself).
TEST_F(JalvRunsTheTuner, AndThePreciseTunersInstrumentPortsNameTheStringOfTheTuningSet)
{
    const std::string ukulele = std::to_string(tuner::tuningChoiceIndex("ukulele"));
    const std::string output =
        readWithConsoleJalv(tuner::lv2uri::kPreciseTuner, "-c tuning=" + ukulele + " -c capo=2 ");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(lastValue(output, "string"), 4.0f);
    EXPECT_EQ(lastValue(output, "target_note"), 69.0f);
    const std::optional<float> target = lastValue(output, "target_frequency");
    ASSERT_TRUE(target.has_value());
    EXPECT_NEAR(*target, 440.0f, 0.01f);
    const std::optional<float> deviation = lastValue(output, "target_deviation");
    ASSERT_TRUE(deviation.has_value());
    EXPECT_NEAR(*deviation, 0.0f, 0.5f);

    tellJalv("set capo 0");
    EXPECT_TRUE(waitForPortValue("string", 1.0f)) << ReadFile(log("host.out"));
    EXPECT_EQ(lastValue(ReadFile(log("host.out")), "target_note"), 69.0f);
}

// "Tuner Precise" set on jalv's command line to a ukulele with strum on
// reads a 440 Hz sawtooth (a string's partials) on its strings' ports as
// string 1 (the A string, the last listed) alone; told at jalv's console to
// turn strum off, it clears them.
TEST_F(JalvRunsTheTuner, AndThePreciseTunersStrumPortsReadTheStringsOfTheTuningSet)
{
    const std::string ukulele = std::to_string(tuner::tuningChoiceIndex("ukulele"));
    const std::string output = readWithConsoleJalv(
        tuner::lv2uri::kPreciseTuner, "-c tuning=" + ukulele + " -c strum=1 ", "sawtooth");
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(lastValue(output, "strum"), 1.0f);
    EXPECT_TRUE(waitForPortValue("string_1_sounding", 1.0f)) << ReadFile(log("host.out"));
    const std::string strummed = ReadFile(log("host.out"));
    const std::optional<float> deviation = lastValue(strummed, "string_1_deviation");
    ASSERT_TRUE(deviation.has_value());
    EXPECT_NEAR(*deviation, 0.0f, 1.0f);
    for (const char* silent : {"string_2_sounding", "string_3_sounding", "string_4_sounding",
                               "string_5_sounding", "string_6_sounding", "string_7_sounding"})
        EXPECT_EQ(lastValue(strummed, silent), 0.0f) << silent;

    tellJalv("set strum 0");
    EXPECT_TRUE(waitForPortValue("string_1_sounding", 0.0f)) << ReadFile(log("host.out"));
    EXPECT_EQ(lastValue(ReadFile(log("host.out")), "string_1_deviation"), 0.0f);
}

int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The windows under window of width x height with no children of their
// own: the editor's window, which jalv's GTK side embeds.
void findEditorWindows(Display* display, Window window, int width, int height,
                       std::vector<Window>& found)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0)
        return;
    XWindowAttributes attributes{};
    if (count == 0 && XGetWindowAttributes(display, window, &attributes) != 0 &&
        attributes.width == width && attributes.height == height &&
        attributes.map_state == IsViewable)
        found.push_back(window);
    for (unsigned int i = 0; i < count; ++i)
        findEditorWindows(display, children[i], width, height, found);
    if (children != nullptr)
        XFree(children);
}

// The editor's window on the display of jalv.gtk3, found by its size, and
// a picture of it; nothing when there is not exactly one such window.
struct EditorOnScreen {
    Window window = 0;
    guitest::Screenshot shot;
};

EditorOnScreen findEditor(Display* display, int width, int height)
{
    XErrorHandler previous = XSetErrorHandler(ignoreXError);
    std::vector<Window> editors;
    findEditorWindows(display, DefaultRootWindow(display), width, height, editors);
    EditorOnScreen found;
    if (editors.size() == 1) {
        found.window = editors.front();
        found.shot = guitest::screenshotOfWindow(display, found.window, width, height);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

TEST_F(JalvRunsTheTuner, InItsGtkHostShowsTheEditorWithTheNeedleAtTheCentre)
{
    testsupport::XvfbServer xvfb;
    showInTheGtkHost(xvfb, tuner::lv2uri::kStandardTuner);
    if (HasFatalFailure())
        return;

    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const guitest::Screenshot shot = findEditor(display, 240, 113).shot;
    XCloseDisplay(display);

    ASSERT_EQ(shot.width, 240) << "jalv.gtk3 shows no editor";
    shot.writeImage(std::string(SCREENSHOT_DIR) + "/jalv-gtk3-440Hz.png");
    using namespace tuner::palette;
    EXPECT_EQ(shot.at(2, 2), kEditorGrey);
    for (int y : {40, 60, 76}) {
        int green = 0;
        for (int x = 100; x < 140; ++x)
            green += shot.at(x, y) == kNeedleInTune;
        EXPECT_EQ(green, 3) << "row " << y;
        EXPECT_EQ(shot.at(120, y), kNeedleInTune) << "row " << y;
    }
    for (int left : {10, 130}) {
        int white = 0;
        for (int y = 86; y < 104; ++y) {
            for (int x = left + 1; x < left + 100; ++x)
                white += shot.at(x, y) == kTextColor;
        }
        EXPECT_GT(white, 20) << "no text in the line at " << left;
    }
    expectA440(ReadFile(log("host.out")));
}

// The columns of row y between left and right in colour.
int pixelsOfColour(const guitest::Screenshot& shot, int y, int left, int right,
                   const gui::CColor& colour)
{
    int count = 0;
    for (int x = left; x < right; ++x)
        count += shot.at(x, y) == colour;
    return count;
}

// "Tuner Precise" in jalv.gtk3 shows the precise editor (440 x 220) with
// the needle in tune at its centre for the 440 Hz tone. A click of the
// server's pointer on its reference's 1 Hz "+" reaches the editor in the
// window jalv embeds it in: the plug-in, told 441 Hz through jalv, reads
// the tone 3.93 cents flat, and the editor's needle leaves the centre, red.
TEST_F(JalvRunsTheTuner, InItsGtkHostShowsThePreciseEditorWhoseClicksSetThePlugin)
{
    constexpr int kWidth = 440;
    constexpr int kHeight = 220;
    constexpr int kNeedleRow = 48;  // in the needle meter, above its scale's figures
    constexpr int kCentreX = kWidth / 2;
    testsupport::XvfbServer xvfb;
    showInTheGtkHost(xvfb, tuner::lv2uri::kPreciseTuner);
    if (HasFatalFailure())
        return;

    Display* display = XOpenDisplay(xvfb.display().c_str());
    ASSERT_NE(display, nullptr);
    const EditorOnScreen tuned = findEditor(display, kWidth, kHeight);
    if (tuned.shot.width == kWidth)
        tuned.shot.writeImage(std::string(SCREENSHOT_DIR) + "/jalv-gtk3-precise-440Hz.png");
    using namespace tuner::palette;
    EXPECT_EQ(tuned.shot.width, kWidth) << "jalv.gtk3 shows no precise editor";
    EXPECT_EQ(tuned.shot.at(2, 2), kEditorGrey);
    EXPECT_EQ(tuned.shot.at(kCentreX, kNeedleRow), kNeedleInTune) << "the needle at the centre";
    EXPECT_EQ(pixelsOfColour(tuned.shot, kNeedleRow, 24, 417, kNeedleOutOfTune), 0);

    // The coarse reference step's "+", its right half, at (194..230, 194..212).
    int errorBase = 0, eventBase = 0, major = 0, minor = 0;
    bool clicked = false;
    if (tuned.window != 0 && XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, tuned.window, DefaultRootWindow(display), 227, 199, &rootX,
                              &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, Button1, True, CurrentTime);
        XTestFakeButtonEvent(display, Button1, False, CurrentTime);
        XSync(display, False);
        clicked = true;
    }
    ASSERT_TRUE(clicked) << "no window or no XTEST";
    const bool flat = WaitUntil(
        [&] {
            const std::optional<float> deviation =
                lastValue(ReadFile(log("host.out")), "deviation");
            return deviation && std::fabs(*deviation + 3.93f) < 0.5f;
        },
        20s);
    EXPECT_TRUE(flat) << "the plug-in was not told 441 Hz:\n"
                      << ReadFile(log("host.out")).substr(0, 4000) << ReadFile(log("host.err"));
    usleep(300 * 1000);
    const EditorOnScreen flatShot = findEditor(display, kWidth, kHeight);
    XCloseDisplay(display);
    ASSERT_EQ(flatShot.shot.width, kWidth);
    if (flat)
        flatShot.shot.writeImage(std::string(SCREENSHOT_DIR) + "/jalv-gtk3-precise-441Hz.png");
    EXPECT_NE(flatShot.shot.at(kCentreX, kNeedleRow), kNeedleInTune) << "the needle stayed";
    EXPECT_GT(pixelsOfColour(flatShot.shot, kNeedleRow, 24, kCentreX, kNeedleOutOfTune), 0)
        << "no red needle left of the centre";
}

}  // namespace
