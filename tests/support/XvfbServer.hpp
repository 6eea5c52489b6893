// A private X server for a test: Xvfb on a display number it picks itself
// (-displayfd), without TCP, with one 640 x 480 screen. While it runs,
// DISPLAY names it, so that code which opens "the" display (the plug-in's
// window does) reaches it. Stop() or the destructor ends it and gives
// DISPLAY back its old value; should the test program die first, the
// server dies with it.
//
// In a fixture:
//
//     testsupport::XvfbServer xvfb;
//     void SetUp() override { ASSERT_TRUE(xvfb.Start()); ... }
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <optional>
#include <string>

namespace testsupport {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { Stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Starts Xvfb with a screen of depth bits per pixel (8, 15, 16, 24 or
    // 30), screenScale times 640 x 480 pixels, and waits until it takes
    // connections. Answers success, or a failure that says why (for
    // ASSERT_TRUE). A running server is stopped first.
    ::testing::AssertionResult Start(int depth = 24, int screenScale = 1);
    void Stop();

    bool running() const { return m_pid > 0; }
    // ":N" while running.
    const std::string& display() const { return m_display; }

private:
    ::testing::AssertionResult Failed(const std::string& why);

    pid_t m_pid = -1;
    std::string m_display;
    // DISPLAY before Start() (nullopt: it was unset).
    std::optional<std::string> m_previousDisplay;
};

}  // namespace testsupport
