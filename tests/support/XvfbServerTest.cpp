// The tests' X server launcher: the screen depth asked for is the one the
// server has, DISPLAY names the server only while it runs, and a server that
// cannot start says why.
#include <gtest/gtest.h>
// After gtest: Xlib's macros (None, Bool) clash with its names.
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/XvfbServer.hpp"

namespace {

std::optional<std::string> DisplayVariable()
{
    const char* display = std::getenv("DISPLAY");
    return display != nullptr ? std::optional<std::string>(display) : std::nullopt;
}

class XvfbServerDepth : public ::testing::TestWithParam<int> {};

TEST_P(XvfbServerDepth, ServesAScreenOfThatDepthUnderDisplayUntilStopped)
{
    setenv("DISPLAY", ":outside", 1);
    testsupport::XvfbServer xvfb;
    ASSERT_TRUE(xvfb.Start(GetParam()));
    EXPECT_EQ(DisplayVariable(), xvfb.display());

    Display* connection = XOpenDisplay(nullptr);
    ASSERT_NE(connection, nullptr) << "no connection to " << xvfb.display();
    EXPECT_EQ(DefaultDepth(connection, DefaultScreen(connection)), GetParam());
    EXPECT_EQ(DisplayWidth(connection, DefaultScreen(connection)), 640);
    EXPECT_EQ(DisplayHeight(connection, DefaultScreen(connection)), 480);
    XCloseDisplay(connection);

    xvfb.Stop();
    EXPECT_FALSE(xvfb.running());
    EXPECT_EQ(DisplayVariable(), ":outside");
}

INSTANTIATE_TEST_SUITE_P(Depths, XvfbServerDepth, ::testing::Values(16, 24, 30));

TEST(XvfbServer, ThatCannotStartSaysWhyAndLeavesDisplayAlone)
{
    unsetenv("DISPLAY");
    testsupport::XvfbServer xvfb;
    const ::testing::AssertionResult started = xvfb.Start(7);
    EXPECT_FALSE(started);
    EXPECT_NE(std::string(started.message()).find("640x480x7 ended with status"), std::string::npos)
        << started.message();
    EXPECT_FALSE(xvfb.running());
    EXPECT_EQ(DisplayVariable(), std::nullopt);
}

}  // namespace
