// The choice control: it shows its current entry, opens its entries in a
// popup list below itself, and reports a choice only when it changed the
// value.
#include <gtest/gtest.h>

#include "BackBuffer.hpp"
#include "MouseScenes.hpp"
#include "CountingListener.hpp"
#include "gui/CChoiceControl.hpp"
#include "gui/CFrame.hpp"

using gui::CChoiceControl;
using gui::CColor;
using gui::CPoint;
using gui::CPopupList;
using gui::CRect;
using guitest::centreOf;
using guitest::pixelAt;

namespace {

// Differs from the box's border and its black background, so a pixel tells whether the control
// painted there.
constexpr CColor kFrameGrey{180, 190, 200, 255};
// Left, top, right, bottom: 80 by 18 pixels, with room below it in the frame of 120 by 100 for the
// list to open.
constexpr CRect kBox{10, 10, 90, 28};

// Holds a choice control with four entries in a frame without a real window. Mouse input goes in
// through the frame, idle() paints, and the tests then read pixels from the back buffer and
// reported changes from the listener.
class ChoiceControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        choice = new CChoiceControl(kBox, &listener, 7);
        for (const char* entry : {"Standard", "Drop D", "Open G", "DADGAD"})
            ASSERT_TRUE(choice->addEntry(entry));
        frame.addView(choice);
        // Paints once, so that every test starts from a drawn control and can read pixels at once.
        frame.idle();
    }

    // The text area's pixels, left of the opening mark.
    std::vector<CColor> textPixels() const
    {
        std::vector<CColor> pixels;
        // Leaves out the border and the 16 columns at the right, which gives 63 by 16 pixels. On
        // the default colours whatever is not black in there is text. Row order is fixed, so two
        // results can be compared directly.
        for (int y = kBox.top + 1; y < kBox.bottom - 1; ++y) {
            for (int x = kBox.left + 1; x < kBox.right - 16; ++x)
                pixels.push_back(pixelAt(frame.getBackBuffer(), x, y));
        }
        return pixels;
    }

    // Declared before the frame and so destroyed after it: the control keeps a pointer to the
    // listener and must not outlive it.
    guitest::CountingListener listener;
    gui::CFrame frame{CRect(0, 0, 120, 100), nullptr, nullptr, kFrameGrey};
    CChoiceControl* choice = nullptr;
};

TEST_F(ChoiceControlTest, ShowsTheCurrentEntryInABlackBox)
{
    EXPECT_EQ(choice->getNbEntries(), 4);
    // The values are entry indices, so the maximum is one less than the count, and index 4 is
    // already past the end.
    EXPECT_EQ(choice->getMax(), 3.0f);
    EXPECT_STREQ(choice->getEntry(3), "DADGAD");
    EXPECT_EQ(choice->getEntry(4), nullptr);
    const gui::PixelImage* buffer = frame.getBackBuffer();
    EXPECT_EQ(pixelAt(buffer, kBox.left, kBox.top + 5), gui::kDefaultBoxColors.frame);
    EXPECT_EQ(pixelAt(buffer, kBox.right - 2, kBox.top + 2), gui::kBlackCColor);
    EXPECT_EQ(pixelAt(buffer, kBox.left - 1, kBox.top + 5), kFrameGrey);
    // A low bound out of 1008 pixels, which proves that text is there without depending on the
    // exact shape of the letters.
    int ink = 0;
    for (const CColor& c : textPixels())
        ink += c != gui::kBlackCColor ? 1 : 0;
    EXPECT_GT(ink, 30) << "the text of the current entry";

    // Taken before the change. setValue only marks the control dirty, and the new text reaches the
    // back buffer with the next idle().
    const auto standard = textPixels();
    choice->setValue(2.0f);
    EXPECT_TRUE(choice->isDirty());
    frame.idle();
    EXPECT_NE(textPixels(), standard) << "another entry's text";
    EXPECT_TRUE(listener.changes.empty()) << "the program's own setting is not reported";
}

TEST_F(ChoiceControlTest, KeepsItsValueAnIndexOfTheList)
{
    // A fraction goes to the nearest index, 2.4 to 2, and values beyond the list stop at its ends,
    // 9 at 3 and -1 at 0.
    choice->setValue(2.4f);
    EXPECT_EQ(choice->getCurrent(), 2);
    choice->setValue(9.0f);
    EXPECT_EQ(choice->getCurrent(), 3);
    choice->setValue(-1.0f);
    EXPECT_EQ(choice->getCurrent(), 0);
}

TEST_F(ChoiceControlTest, AClickOpensTheEntriesBelowItAndAChoiceSetsTheValue)
{
    // Not the first entry, so that a list which always marked entry 0 as current would fail below.
    choice->setValue(1.0f);
    EXPECT_TRUE(frame.mouseDown(centreOf(kBox), gui::kLButton));
    // Releasing the button over the box leaves the list open. The choice is made by a second
    // press.
    frame.mouseUp(centreOf(kBox), gui::kLButton);
    CPopupList* list = choice->getOpenList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(frame.getModalView(), list);
    EXPECT_EQ(list->getViewSize().left, kBox.left);
    EXPECT_EQ(list->getViewSize().top, kBox.bottom);
    // The list may be wider than the box but never narrower.
    EXPECT_GE(list->getViewSize().width(), kBox.width());
    ASSERT_EQ(list->getEntryCount(), 4);
    EXPECT_EQ(list->getEntry(2), "Open G");
    EXPECT_EQ(list->getCurrentIndex(), 1);
    frame.idle();
    // A point near the upper right corner of the row, where the background shows instead of text.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), list->getEntryRect(1).right - 2,
                      list->getEntryRect(1).top + 1),
              gui::kDefaultBoxColors.highlight);

    EXPECT_EQ(list->getColors().highlight, gui::kDefaultBoxColors.highlight);

    // The press itself chooses, without a release. It also closes the list, so the pointer list
    // must not be used from here on.
    EXPECT_TRUE(frame.mouseDown(centreOf(list->getEntryRect(3)), gui::kLButton));
    EXPECT_EQ(choice->getOpenList(), nullptr);
    EXPECT_EQ(choice->getCurrent(), 3);
    ASSERT_EQ(listener.changes.size(), 1u);
    EXPECT_EQ(listener.changes[0].control, choice);
    EXPECT_EQ(listener.changes[0].value, 3.0f);
    EXPECT_EQ(frame.getNbViews(), 1) << "the list left the frame";
}

TEST_F(ChoiceControlTest, GivesItsListItsColours)
{
    // Four different colours, so that one used in place of another is noticed.
    const gui::CBoxColors colours{
        {250, 200, 0, 255}, {0, 0, 60, 255}, {0, 120, 0, 255}, {120, 0, 0, 255}};
    choice->setColors(colours);
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), kBox.left, kBox.top + 5), colours.frame);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), kBox.right - 2, kBox.top + 2), colours.back);
    frame.mouseDown(centreOf(kBox), gui::kLButton);
    ASSERT_NE(choice->getOpenList(), nullptr);
    frame.idle();
    const CRect current = choice->getOpenList()->getEntryRect(0);
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), current.right - 2, current.top + 1),
              colours.highlight);
    // One pixel below the current entry lies the next row, which must have the plain background.
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), current.right - 2, current.bottom + 1), colours.back);
}

TEST_F(ChoiceControlTest, ReportsNothingForTheSameEntryOrAClickOutside)
{
    // Entry 0 is already the current one, so choosing it closes the list without a report.
    frame.mouseDown(centreOf(kBox), gui::kLButton);
    ASSERT_NE(choice->getOpenList(), nullptr);
    frame.mouseDown(centreOf(choice->getOpenList()->getEntryRect(0)), gui::kLButton);
    EXPECT_EQ(choice->getOpenList(), nullptr);

    frame.mouseDown(centreOf(kBox), gui::kLButton);
    ASSERT_NE(choice->getOpenList(), nullptr);
    // Inside the frame, so the frame does receive the press, but away from the box and its list.
    // It closes the list and chooses nothing.
    frame.mouseDown(CPoint(115, 95), gui::kLButton);
    EXPECT_EQ(choice->getOpenList(), nullptr);
    EXPECT_EQ(choice->getCurrent(), 0);
    EXPECT_TRUE(listener.changes.empty());
}

TEST_F(ChoiceControlTest, TheWheelStepsThroughTheEntriesUpToTheEnds)
{
    EXPECT_TRUE(frame.mouseWheel(centreOf(kBox), -1, 0));
    EXPECT_EQ(choice->getCurrent(), 1) << "wheel down: the entry below";
    // Five steps from entry 1 would lead to 6, so the value stops at 3, and this counts as one
    // change.
    frame.mouseWheel(centreOf(kBox), -5, 0);
    EXPECT_EQ(choice->getCurrent(), 3);
    // At the last entry this step changes nothing and is not reported. The three reports are
    // therefore 1, 3 and 2.
    frame.mouseWheel(centreOf(kBox), -1, 0);
    frame.mouseWheel(centreOf(kBox), 1, 0);
    EXPECT_EQ(choice->getCurrent(), 2);
    ASSERT_EQ(listener.changes.size(), 3u) << "nothing at the end";
    EXPECT_EQ(listener.changes[2].value, 2.0f);
}

TEST_F(ChoiceControlTest, DisabledItTakesNoClicks)
{
    EXPECT_TRUE(choice->takesMouseInput());
    choice->setMouseEnabled(false);
    EXPECT_FALSE(choice->takesMouseInput());
    // False also means that the frame found no other view to take the press.
    EXPECT_FALSE(frame.mouseDown(centreOf(kBox), gui::kLButton));
    EXPECT_EQ(choice->getOpenList(), nullptr);
}

TEST_F(ChoiceControlTest, GoingAwayWhileItsListIsOpenClosesTheList)
{
    frame.mouseDown(centreOf(kBox), gui::kLButton);
    // The control and its open list are both views of the frame.
    ASSERT_EQ(frame.getNbViews(), 2);
    // The control is not touched after this line. Only the frame and the listener are asked what
    // is left.
    frame.removeView(choice);
    EXPECT_EQ(frame.getNbViews(), 0) << "the list went with it";
    EXPECT_EQ(frame.getModalView(), nullptr);
    EXPECT_FALSE(frame.mouseDown(centreOf(kBox), gui::kLButton));
    EXPECT_TRUE(listener.changes.empty());

    // And a frame that ends with the list open ends cleanly.
    gui::CFrame ending(CRect(0, 0, 120, 100), nullptr, nullptr);
    auto* other = new CChoiceControl(kBox, &listener, 1);
    other->addEntry("One");
    ending.addView(other);
    ending.mouseDown(centreOf(kBox), gui::kLButton);
    // The actual test follows at the closing brace, where the frame is destroyed with its list
    // still open. The fixture's listener is still alive then.
    EXPECT_NE(other->getOpenList(), nullptr);
}

}  // namespace
