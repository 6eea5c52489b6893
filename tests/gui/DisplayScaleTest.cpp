// How the kit reads the desktop's scale: GDK_SCALE as GTK reads it, else
// Xft.dpi in whole multiples of 96 dpi, from the X server's resources.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "DesktopScale.hpp"
#include "gui/DisplayScale.hpp"
#include "tests/support/XvfbServer.hpp"

namespace {

// Checks the scale in two stages: first the functions that turn a GDK_SCALE value, a dpi number or
// a resource text into a scale, then the full query. The query tests change environment variables
// for a limited scope and, for the resources, run against a private X server. The scale is always
// 1, 2 or 3, while 0 from the GDK_SCALE function means that the variable gives none.
TEST(DisplayScale, ReadsGdkScaleAsGtkDoesWithinOneToThree)
{
    EXPECT_EQ(gui::displayScaleFromGdkScale(nullptr), 0);
    EXPECT_EQ(gui::displayScaleFromGdkScale(""), 0);
    const struct {
        const char* value;
        int32_t scale;
    } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 3}, {"0", 1}, {"-2", 1}, {"2.5", 2}, {"x", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(gui::displayScaleFromGdkScale(c.value), c.scale) << c.value;
}

TEST(DisplayScale, RoundsDotsPerInchToTheNearestMultipleOf96)
{
    // The steps lie halfway between multiples: 144 / 96 is 1.5 and rounds up to 2, while 143 stays
    // at 1. 480 would be 5 and is held at 3. Zero, negative and non-finite values give 1.
    const struct {
        double dpi;
        int32_t scale;
    } cases[] = {{96, 1},  {72, 1},  {120, 1}, {143, 1}, {144, 2}, {192, 2}, {239, 2},     {240, 3},
                 {288, 3}, {480, 3}, {40, 1},  {0, 1},   {-96, 1}, {NAN, 1}, {INFINITY, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(gui::displayScaleFromDpi(c.dpi), c.scale) << c.dpi;
}

TEST(DisplayScale, FindsXftDpiInAResourceDatabase)
{
    // The entry is found anywhere in the text, also through the wildcard *dpi. A value that is not
    // a number, or no matching entry, gives 1.
    const struct {
        const char* database;
        int32_t scale;
    } cases[] = {
        {"Xft.dpi:\t144\n", 2},
        {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
        {"*dpi:\t288\n", 3},
        {"Xft.dpi: 120.5\n", 1},
        {"Xft.dpi:\tlarge\n", 1},
        {"Xcursor.size:\t48\n", 1},
        {"", 1},
        {nullptr, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(gui::displayScaleFromResources(c.database), c.scale)
            << (c.database != nullptr ? c.database : "(null)");
}

class DesktopScaleOnXServer : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Start());
        // A null name makes Xlib read DISPLAY, so the server has to be started first.
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even after SetUp has failed, so the display may still be null.
        // It is closed here, before the server member is destroyed.
        if (display != nullptr)
            XCloseDisplay(display);
    }

    testsupport::XvfbServer server;
    Display* display = nullptr;
};

// What xrdb -merge of "Xft.dpi: 96k" does on a desktop gives the scale that
// GDK_SCALE=k gives, and GDK_SCALE overrides it when both are set.
TEST_P(DesktopScaleOnXServer, XftDpiGivesTheScaleOfTheSameGdkScale)
{
    const int scale = GetParam();
    int32_t fromGdkScale = 0;
    {
        // The block limits the variable to this one query; the resources are tested next without
        // it.
        guitest::ScopedEnvironment gdkScale("GDK_SCALE", std::to_string(scale));
        fromGdkScale = gui::queryDisplayScale();
    }
    EXPECT_EQ(fromGdkScale, scale);

    guitest::ScopedEnvironment noGdkScale("GDK_SCALE", std::nullopt);
    EXPECT_EQ(gui::queryDisplayScale(), 1) << "no resources";
    ASSERT_TRUE(guitest::setXftDpi(display, 96 * scale));
    EXPECT_EQ(gui::queryDisplayScale(), fromGdkScale);

    // Gives 2, 3 and 1 for the scales 1, 2 and 3, so it always differs from the scale in the
    // resources and shows which source wins.
    const int other = scale % 3 + 1;
    guitest::ScopedEnvironment gdkScale("GDK_SCALE", std::to_string(other));
    EXPECT_EQ(gui::queryDisplayScale(), other);
}

INSTANTIATE_TEST_SUITE_P(Scales, DesktopScaleOnXServer, ::testing::Values(1, 2, 3));

TEST(DisplayScale, IsOneWithoutADisplay)
{
    guitest::ScopedEnvironment noGdkScale("GDK_SCALE", std::nullopt);
    // With neither the variable nor a server to ask, the query has to fall back to 1.
    guitest::ScopedEnvironment noDisplay("DISPLAY", std::nullopt);
    EXPECT_EQ(gui::queryDisplayScale(), 1);
}

}  // namespace
