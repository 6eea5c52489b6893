// Where the main dialog puts the plug-in's editor and how it grows around it.
#include <gtest/gtest.h>

#include "host/core/DialogLayout.hpp"

namespace {

TEST(DialogLayout, WidensToTwoMarginsAroundAWideEditorAndGrowsByMarginPlusItsHeight)
{
    // Margin 13, client 200 wide: a 400 x 120 editor.
    const host::EditorPlacement placement = host::PlaceEditor({13, 200, 63}, 400, 120);
    EXPECT_EQ(placement.clientWidthPx, 426);
    EXPECT_EQ(placement.growthWidthPx, 226);
    EXPECT_EQ(placement.growthHeightPx, 133);
    EXPECT_EQ(placement.clientHeightPx, 63 + 133);
    EXPECT_EQ(placement.editorXPx, 13);
    EXPECT_EQ(placement.editorYPx, 63);
}

TEST(DialogLayout, KeepsTheWidthForANarrowEditorButStillGrowsInHeight)
{
    struct Case {
        int editorWidth;
        int clientWidth;
    };
    for (const Case c : {Case{100, 200}, Case{174, 200}, Case{240, 300}}) {
        const host::EditorPlacement placement =
            host::PlaceEditor({13, c.clientWidth, 50}, c.editorWidth, 113);
        EXPECT_EQ(placement.clientWidthPx, c.clientWidth) << c.editorWidth;
        EXPECT_EQ(placement.growthWidthPx, 0);
        EXPECT_EQ(placement.growthHeightPx, 13 + 113);
        EXPECT_EQ(placement.editorYPx, 50);
    }
    // Exactly 2m + w: no change either.
    EXPECT_EQ(host::PlaceEditor({11, 262, 70}, 240, 113).clientWidthPx, 262);
    EXPECT_EQ(host::PlaceEditor({11, 261, 70}, 240, 113).clientWidthPx, 262);
}

// A device box wider than the client leaves keeps its left margin on its
// right too; a box that fits changes nothing.
TEST(DialogLayout, WidensTheClientForAWideDeviceBoxWithItsMarginOnBothSides)
{
    const struct {
        int clientWidth;
        int comboWidth;
        int expected;
    } cases[] = {
        {262, 173, 262}, {262, 240, 262}, {262, 241, 263}, {262, 300, 322}, {194, 173, 195}};
    for (const auto& c : cases) {
        EXPECT_EQ(host::ClientWidthForDeviceBox(c.clientWidth, 11, c.comboWidth), c.expected)
            << c.comboWidth << " in " << c.clientWidth;
    }
}

// GTK units of a scale factor that hold an editor's device pixels.
TEST(DialogLayout, GivesAScaledEditorTheGtkUnitsThatHoldItsPixels)
{
    const struct {
        int devicePx;
        int scaleFactor;
        int units;
    } cases[] = {{240, 1, 240}, {480, 2, 240}, {226, 2, 113}, {113, 2, 57},
                 {339, 3, 113}, {340, 3, 114}, {720, 2, 360}, {240, 0, 240}};
    for (const auto& c : cases) {
        EXPECT_EQ(host::WidgetUnitsFor(c.devicePx, c.scaleFactor), c.units)
            << c.devicePx << " at " << c.scaleFactor;
    }
}

}  // namespace
