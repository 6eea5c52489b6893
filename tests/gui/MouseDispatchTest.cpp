// How a headless frame hands out mouse events: to the topmost view under
// the point whose mouse is enabled and that takes it, the release to the
// view that took the press, everything to a modal view; and views removed
// from inside a handler live until the handler has returned.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "RecordingView.hpp"
#include "gui/CFrame.hpp"

using gui::CPoint;
using gui::CRect;
using guitest::OfferedEvent;
using guitest::RecordingView;

namespace {

// Views of the frame below, in the order added (the last on top).
enum ViewName { kLower, kUpper, kDisabled, kBelowDecliner, kDecliner, kViewCount };

// A point and what a press there must do, used by both the press and the wheel test. taker and
// offeredTo differ where a view declines: at (5, 50) kDecliner is offered the press first, but
// kBelowDecliner takes it.
struct DispatchCase {
    const char* name;
    CPoint where;
    int taker;                   // the ViewName that takes the press, or -1
    std::vector<int> offeredTo;  // every view offered the press, in order
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of raw bytes, so
// it must stay in the namespace of DispatchCase.
void PrintTo(const DispatchCase& dispatchCase, std::ostream* out)
{
    *out << dispatchCase.name;
}

class FrameMouseDispatch : public ::testing::TestWithParam<DispatchCase> {
protected:
    void SetUp() override
    {
        // In the order of ViewName, since the index is both name and stacking position. kLower and
        // kUpper share x 30 to 49 and y 20 to 39; kDecliner lies wholly within kBelowDecliner.
        const CRect sizes[kViewCount] = {
            {10, 10, 50, 40}, {30, 20, 70, 50}, {60, 5, 90, 15}, {0, 40, 30, 60}, {0, 45, 20, 60}};
        for (int i = 0; i < kViewCount; ++i) {
            // The second argument says whether the view takes what it is offered; one that
            // declines still records the offer. The frame owns an added view, so the test deletes
            // none.
            views[i] = new RecordingView(sizes[i], i != kDecliner);
            ASSERT_TRUE(frame.addView(views[i]));
        }
        views[kDisabled]->setMouseEnabled(false);
    }

    gui::CFrame frame{CRect(0, 0, 100, 60), nullptr, nullptr};
    RecordingView* views[kViewCount] = {};
};

TEST_P(FrameMouseDispatch, OffersAPressToTheViewsUnderThePointFromTheTop)
{
    const DispatchCase& c = GetParam();
    EXPECT_EQ(frame.mouseDown(c.where, gui::kLButton), c.taker >= 0);
    std::vector<int> offeredTo;
    // Each view keeps its own record, so the list is gathered from the top view down, as
    // DispatchCase gives it.
    for (int i = kViewCount - 1; i >= 0; --i) {
        if (!views[i]->offered.empty()) {
            offeredTo.push_back(i);
            EXPECT_EQ(views[i]->offered.size(), 1u) << i;
            EXPECT_EQ(views[i]->offered[0],
                      (OfferedEvent{OfferedEvent::Down, c.where, gui::kLButton, 0}))
                << "in frame coordinates, with the button";
        }
    }
    EXPECT_EQ(offeredTo, c.offeredTo);

    // The release goes to the taker only, wherever the pointer is now.
    const CPoint elsewhere(99, 0);
    // No view covers (99, 0), so a release handed out by position would reach none and return
    // false.
    EXPECT_EQ(frame.mouseUp(elsewhere, gui::kLButton), c.taker >= 0);
    for (int i = 0; i < kViewCount; ++i) {
        // Two records mean press and release. At (5, 50) kBelowDecliner ends with two and
        // kDecliner with one; with a taker of -1 no index matches, so no view may have two.
        const bool released = views[i]->offered.size() == 2;
        EXPECT_EQ(released, i == c.taker) << i;
        if (released) {
            EXPECT_EQ(views[i]->offered[1],
                      (OfferedEvent{OfferedEvent::Up, elsewhere, gui::kLButton, 0}));
        }
    }
}

TEST_P(FrameMouseDispatch, OffersTheWheelAsAPress)
{
    const DispatchCase& c = GetParam();
    // The distance of -2 must arrive unchanged as the event's last field, which is 0 for a press
    // or release.
    EXPECT_EQ(frame.mouseWheel(c.where, -2, gui::kShift), c.taker >= 0);
    for (int i = 0; i < kViewCount; ++i) {
        const bool offered =
            std::find(c.offeredTo.begin(), c.offeredTo.end(), i) != c.offeredTo.end();
        ASSERT_EQ(views[i]->offered.size(), offered ? 1u : 0u) << i;
        if (offered) {
            EXPECT_EQ(views[i]->offered[0],
                      (OfferedEvent{OfferedEvent::Wheel, c.where, gui::kShift, -2}));
        }
    }
}

// Right and bottom edges are exclusive: x 50 is already outside kLower, and y 60 is outside both
// views whose bottom is 60. The names become part of the test names, so they must be unique and
// hold just letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Points, FrameMouseDispatch,
    ::testing::Values(DispatchCase{"OnOneView", {15, 15}, kLower, {kLower}},
                      DispatchCase{"WhereTwoOverlapTheUpperOne", {40, 30}, kUpper, {kUpper}},
                      DispatchCase{"OnlyOnADisabledView", {65, 10}, -1, {}},
                      DispatchCase{"OnNoView", {95, 55}, -1, {}},
                      DispatchCase{"OnTheRightAndBottomEdgesWhichAreOutside", {50, 15}, -1, {}},
                      DispatchCase{"LeftOfTheFrame", {-1, 15}, -1, {}},
                      DispatchCase{"BelowTheFrame", {15, 60}, -1, {}},
                      DispatchCase{"OnAViewThatDeclinesTheOneBelow",
                                   {5, 50},
                                   kBelowDecliner,
                                   {kDecliner, kBelowDecliner}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FrameMouse, AReleaseWithoutATakenPressGoesNowhere)
{
    gui::CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    auto* view = new RecordingView(CRect(0, 0, 40, 30));
    frame.addView(view);
    EXPECT_FALSE(frame.mouseUp(CPoint(5, 5), gui::kLButton));
    EXPECT_TRUE(view->offered.empty());
    frame.mouseDown(CPoint(5, 5), gui::kRButton);
    frame.mouseUp(CPoint(5, 5), gui::kRButton);
    EXPECT_FALSE(frame.mouseUp(CPoint(5, 5), gui::kRButton)) << "one release per press";
    EXPECT_EQ(view->offered.size(), 2u);
}

TEST(FrameMouse, AModalViewGetsEveryEventWhereverItIsUntilItEndsOrLeaves)
{
    gui::CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    auto* below = new RecordingView(CRect(0, 0, 40, 30));
    // Away from (5, 5) and (6, 6), the points used below, so events reach this view just because
    // it is modal.
    auto* modal = new RecordingView(CRect(30, 20, 40, 30));
    frame.addView(below);
    frame.addView(modal);
    frame.setModalView(modal);
    EXPECT_EQ(frame.getModalView(), modal);
    EXPECT_TRUE(frame.mouseDown(CPoint(5, 5), gui::kLButton));
    EXPECT_TRUE(frame.mouseWheel(CPoint(6, 6), 1, 0));
    EXPECT_TRUE(below->offered.empty());
    EXPECT_EQ(modal->offered.size(), 2u);

    modal->setMouseEnabled(false);
    EXPECT_TRUE(frame.mouseDown(CPoint(5, 5), gui::kLButton)) << "modal even when disabled";
    // With no modal view the position decides again, and (5, 5) lies in below, which now gets its
    // first event.
    frame.setModalView(nullptr);
    EXPECT_TRUE(frame.mouseDown(CPoint(5, 5), gui::kLButton));
    EXPECT_EQ(below->offered.size(), 1u);

    frame.setModalView(modal);
    // Removal must also clear the modal view, or the next press would go to a view that has left
    // the frame. The pointer must not be used after this.
    frame.removeView(modal);
    EXPECT_EQ(frame.getModalView(), nullptr);
    EXPECT_TRUE(frame.mouseDown(CPoint(5, 5), gui::kLButton));
    EXPECT_EQ(below->offered.size(), 2u);

    RecordingView stranger(CRect(0, 0, 5, 5));
    frame.setModalView(&stranger);
    EXPECT_EQ(frame.getModalView(), nullptr) << "only a view of the frame can be modal";
}

// Removes itself, and a second view, from inside its press handler, then
// touches its own members: the frame must not have destroyed it yet
// (AddressSanitizer would see the use after free).
class SelfRemovingView : public RecordingView {
public:
    SelfRemovingView(const CRect& size, gui::CView* alsoRemoved, bool* deleted,
                     bool* aliveAfterRemoving)
        : RecordingView(size),
          alsoRemoved(alsoRemoved),
          deleted(deleted),
          aliveAfterRemoving(aliveAfterRemoving)
    {}
    ~SelfRemovingView() override { *deleted = true; }
    bool onMouseDown(const CPoint& where, int32_t buttons) override
    {
        gui::CFrame* frame = getFrame();
        frame->removeView(alsoRemoved);
        frame->removeView(this);
        *aliveAfterRemoving = !*deleted;
        // Writes to the view's own record after the removal and returns true, so the press counts
        // as taken although the view has left the frame.
        return RecordingView::onMouseDown(where, buttons);
    }

private:
    gui::CView* alsoRemoved;
    bool* deleted;
    bool* aliveAfterRemoving;
};

class NotingDestruction : public RecordingView {
public:
    NotingDestruction(const CRect& size, bool* deleted) : RecordingView(size), deleted(deleted) {}
    ~NotingDestruction() override { *deleted = true; }

private:
    bool* deleted;
};

TEST(FrameMouse, ViewsRemovedInsideAHandlerAreDestroyedAfterIt)
{
    gui::CFrame frame(CRect(0, 0, 40, 30), nullptr, nullptr);
    bool otherDeleted = false;
    bool selfDeleted = false;
    bool aliveAfterRemoving = false;
    // The press at (25, 25) misses this view, so it is removed by another view's handler, not its
    // own.
    auto* other = new NotingDestruction(CRect(0, 0, 10, 10), &otherDeleted);
    frame.addView(other);
    frame.addView(
        new SelfRemovingView(CRect(20, 20, 30, 30), other, &selfDeleted, &aliveAfterRemoving));
    frame.idle();

    EXPECT_TRUE(frame.mouseDown(CPoint(25, 25), gui::kLButton));
    EXPECT_TRUE(aliveAfterRemoving);
    // No idle call comes between the press and these checks: mouseDown itself must have destroyed
    // both views by the time it returns.
    EXPECT_TRUE(selfDeleted) << "destroyed once the press was handed out";
    EXPECT_TRUE(otherDeleted);
    EXPECT_EQ(frame.getNbViews(), 0);
    // The frame must forget a taker that is removed; otherwise this release would reach a
    // destroyed view.
    EXPECT_FALSE(frame.mouseUp(CPoint(25, 25), gui::kLButton)) << "the taker is gone";
    frame.idle();
}

}  // namespace
