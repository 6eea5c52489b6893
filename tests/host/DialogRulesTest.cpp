// The main dialog's rules that need no window: where the editor goes and how
// the dialog grows, where the plug-in is looked for, what the device box
// holds, and the version it shows.
#include <gtest/gtest.h>

#include "host/AppDirectory.hpp"
#include "host/DeviceMenu.hpp"
#include "host/DialogLayout.hpp"
#include "host/VersionInfo.hpp"
#include "tests/support/TestFiles.hpp"

namespace {

using host::CaptureDevice;

// Checks the dialog's computations by calling them with plain values: the editor's placement, the
// split of a path, the device box's entries and the version texts. The groups share no state apart
// from one constant device list, and can run in any order. Two tests also depend on the build: one
// on the name of the test program, the other on the desktop entry that TONEWISE_DESKTOP_ENTRY
// points to.
TEST(DialogLayout, WidensToTwoMarginsAroundAWideEditorAndGrowsByMarginPlusItsHeight)
{
    // Margin 13, client 200 wide: a 400 x 120 editor.
    const host::EditorPlacement placement = host::PlaceEditor({13, 200, 63}, 400, 120);
    // 400 + 2 * 13 = 426, which is 226 more than the present 200.
    EXPECT_EQ(placement.clientWidthPx, 426);
    EXPECT_EQ(placement.growthWidthPx, 226);
    // The height grows by one margin and the editor, 13 + 120. The width counts two margins, the
    // height only one.
    EXPECT_EQ(placement.growthHeightPx, 133);
    EXPECT_EQ(placement.clientHeightPx, 63 + 133);
    EXPECT_EQ(placement.editorXPx, 13);
    // The editor starts at the old bottom edge of the client area, so the added margin lies below
    // it.
    EXPECT_EQ(placement.editorYPx, 63);
}

TEST(DialogLayout, KeepsTheWidthForANarrowEditorButStillGrowsInHeight)
{
    struct Case {
        int editorWidth;
        int clientWidth;
    };
    // With margins these editors need 126, 200 and 266 pixels. The second fits exactly, and none
    // may make the dialog narrower.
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
    // One pixel too narrow: 240 + 2 * 11 = 262, so a client width of 261 grows by 1.
    EXPECT_EQ(host::PlaceEditor({11, 261, 70}, 240, 113).clientWidthPx, 262);
}

TEST(AppDirectory, KeepsTheTrailingSlashAndFindsTheRootDirectory)
{
    struct Case {
        const char* path;
        const char* directory;
        const char* fileName;
    };
    // The directory keeps its slash, so a file name can be appended directly. A path without a
    // slash comes back whole from both functions.
    const Case cases[] = {
        {"/opt/tonewise/lib/tonewise/tunerhost", "/opt/tonewise/lib/tonewise/", "tunerhost"},
        {"/tunerhost", "/", "tunerhost"},  // started from the root: looks for /tuner.so
        {"/a b/c/tunerhost", "/a b/c/", "tunerhost"},
        {"tunerhost", "tunerhost", "tunerhost"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(host::DirectoryOfPath(c.path), c.directory) << c.path;
        EXPECT_EQ(host::FileNameOfPath(c.path), c.fileName) << c.path;
    }
}

TEST(AppDirectory, ReadsThePathOfTheRunningExecutable)
{
    const std::string path = host::ExecutablePath();
    ASSERT_FALSE(path.empty());
    // An absolute path is required; the name the program was started with could be relative.
    EXPECT_EQ(path.front(), '/');
    EXPECT_EQ(host::FileNameOfPath(path), "host_plugin_tests");
}

// The ids run against the order of the descriptions, so sorting the menu by id would be noticed.
const std::vector<CaptureDevice> kTwoDevices = {{"hw:1", "Alpha input"}, {"hw:0", "beta input"}};

TEST(DeviceMenu, ASingleDeviceIsSelectedAloneWithTheBoxDisabledAndStartsAtOnce)
{
    const host::DeviceMenu menu = host::BuildDeviceMenu({{"fifo", "Fifo device"}});
    // The size is asserted before entries are indexed, and it also shows that no select line was
    // added.
    ASSERT_EQ(menu.entries.size(), 1u);
    EXPECT_EQ(menu.entries[0].pcmName, "fifo");
    EXPECT_EQ(menu.entries[0].text, "Fifo device");
    EXPECT_EQ(menu.selectedIndex, 0);
    EXPECT_FALSE(menu.enabled);
    EXPECT_TRUE(menu.startsAtOnce);
}

TEST(DeviceMenu, SeveralOrNoDevicesGetTheSelectLineOnTopAndNothingStarts)
{
    const host::DeviceMenu two = host::BuildDeviceMenu(kTwoDevices);
    ASSERT_EQ(two.entries.size(), 3u);
    EXPECT_EQ(two.entries[0].text, "-- Audio select --");
    // The empty PCM name marks the line that stands for no device.
    EXPECT_EQ(two.entries[0].pcmName, "");
    EXPECT_EQ(two.entries[1].text, "Alpha input");
    EXPECT_EQ(two.entries[2].text, "beta input");
    EXPECT_EQ(two.selectedIndex, 0);
    EXPECT_TRUE(two.enabled);
    EXPECT_FALSE(two.startsAtOnce);

    // Without devices the select line remains, so the box is not empty and index 0 still exists.
    const host::DeviceMenu none = host::BuildDeviceMenu({});
    ASSERT_EQ(none.entries.size(), 1u);
    EXPECT_EQ(none.entries[0].text, "-- Audio select --");
    EXPECT_FALSE(none.startsAtOnce);
}

TEST(DeviceMenu, AfterAFailureEvenASingleDeviceCanBePickedAgain)
{
    const host::DeviceMenu menu = host::BuildDeviceMenuAfterFailure({{"fifo", "Fifo device"}});
    ASSERT_EQ(menu.entries.size(), 2u);
    EXPECT_EQ(menu.entries[0].text, "-- Audio select --");
    EXPECT_EQ(menu.entries[1].pcmName, "fifo");
    EXPECT_EQ(menu.selectedIndex, 0);
    // Unlike at first, the box is enabled and nothing starts, so a device that has just failed is
    // not retried until it is picked.
    EXPECT_TRUE(menu.enabled);
    EXPECT_FALSE(menu.startsAtOnce);
}

TEST(Version, AboutLineAndDesktopEntryCarryTheProjectVersion)
{
    EXPECT_EQ(host::AboutVersionLine(), "Version 1.1 (4)");
    // The number in brackets becomes the third part and the fourth is 0, so 1.1 (4) reads 1.1.4.0.
    // All these texts have to change together with the project version.
    EXPECT_EQ(host::FileVersion(), "1.1.4.0");
    const std::string entry = testsupport::ReadFile(TONEWISE_DESKTOP_ENTRY);
    // The line breaks on both sides make this match a whole line; a longer command or a key that
    // merely ends in Exec would not pass.
    EXPECT_NE(entry.find("\nExec=tunerhost\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nIcon=tunerhost\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nX-Tonewise-Version=1.1.4.0\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("version 1.1 (4)"), std::string::npos) << entry;
}

}  // namespace
