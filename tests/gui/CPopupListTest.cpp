// The popup list: what it paints, where it opens inside the frame, and how
// clicks choose an entry or close it, read from the back buffer's pixels.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "BackBuffer.hpp"
#include "MouseScenes.hpp"
#include "gui/CFrame.hpp"
#include "gui/CPopupList.hpp"

using gui::CColor;
using gui::CPoint;
using gui::CPopupList;
using gui::CRect;
using guitest::centreOf;
using guitest::pixelAt;

namespace {

// The background every frame with painted checks is given here, so a pixel of this colour means
// that no view has painted there.
constexpr CColor kFrameGrey{180, 190, 200, 255};

// The number in each text equals the entry's index. A count of 0 gives an empty vector.
std::vector<std::string> numberedEntries(int count)
{
    std::vector<std::string> entries;
    for (int i = 0; i < count; ++i)
        entries.push_back("Entry " + std::to_string(i));
    return entries;
}

// Pixels of rect (frame coordinates, at the frame's scale) that are
// neither of the given colours: the text's ink and its antialiasing.
int inkPixels(const gui::CFrame& frame, const CRect& rect, const CColor& ground)
{
    // Frame coordinates times k are device pixels. Right and bottom are exclusive, so a rect 10
    // wide at scale 2 scans 20 columns.
    const int k = frame.getScale();
    // Counts every pixel that differs from ground at all, so a faint antialiased edge weighs as
    // much as solid ink.
    int ink = 0;
    for (int y = rect.top * k; y < rect.bottom * k; ++y) {
        for (int x = rect.left * k; x < rect.right * k; ++x)
            ink += pixelAt(frame.getBackBuffer(), x, y) != ground ? 1 : 0;
    }
    return ink;
}

// One call of popupListClosed. The list has left the frame by the time a test looks at this, so
// the pointer is only compared, never dereferenced.
struct Closing {
    CPopupList* list;
    int32_t chosenIndex;
};

// Keeps the calls in order instead of just the last one, so that a test can also catch a list that
// reports its closing twice.
class RecordingListener : public gui::CPopupListListener {
public:
    void popupListClosed(CPopupList* list, int32_t chosenIndex) override
    {
        closings.push_back({list, chosenIndex});
    }
    std::vector<Closing> closings;
};

class PopupListTest : public ::testing::Test {
protected:
    // Idles once with no views, so that each test starts from a frame that has already had its
    // first idle.
    void SetUp() override { frame.idle(); }

    // Opens a list that reports to the fixture's listener, then idles so that the back buffer
    // shows it. The result may be null when nothing opened, so callers assert on it before use.
    CPopupList* openList(const CPoint& topLeft, int entryCount, int current,
                         int32_t minimumWidth = 0)
    {
        CPopupList* list = CPopupList::open(&frame, topLeft, numberedEntries(entryCount), current,
                                            &listener, minimumWidth);
        frame.idle();
        return list;
    }

    RecordingListener listener;  // outlives the frame, which may close a list as it ends
    // Members are destroyed in reverse order of declaration, so this must stay below listener. The
    // placement cases are worked out from the 120 x 100 size.
    gui::CFrame frame{CRect(0, 0, 120, 100), nullptr, nullptr, kFrameGrey};
};

TEST_F(PopupListTest, OpensOnTopAsTheModalViewWithOneRowPerEntry)
{
    CPopupList* list = openList(CPoint(10, 5), 3, 1, 60);
    ASSERT_NE(list, nullptr);
    // Views are stacked in index order, so the last one is on top.
    EXPECT_EQ(frame.getView(frame.getNbViews() - 1), list);
    EXPECT_EQ(frame.getModalView(), list);
    const CRect box = list->getViewSize();
    EXPECT_EQ(box.left, 10);
    EXPECT_EQ(box.top, 5);
    EXPECT_GE(box.width(), 60) << "at least the width asked for";
    // With rows of 16 pixels this is 3 * 16 + 2 = 50, so the box runs from y 5 to 55.
    EXPECT_EQ(box.height(), 3 * list->getRowHeight() + 2) << "rows inside a one-pixel border";
    EXPECT_EQ(list->getRowHeight(), 12 + 4) << "kNormalFont's 12 pixels and a margin";
    for (int i = 0; i < 3; ++i) {
        // The border takes x 10 and y 5, so rows start at (11, 6): 6 to 22, 22 to 38 and 38 to 54,
        // touching without gaps and leaving y 54 for the bottom border.
        EXPECT_EQ(list->getEntryRect(i), CRect(11, 6 + i * list->getRowHeight(), box.right - 1,
                                               6 + (i + 1) * list->getRowHeight()));
    }
    // An index past the last entry gives an empty rect, not a row below the box.
    EXPECT_TRUE(list->getEntryRect(3).isEmpty());
}

TEST_F(PopupListTest, PaintsABlackBoxWithLightTextAndTheCurrentRowHighlighted)
{
    CPopupList* list = openList(CPoint(10, 5), 3, 1);
    ASSERT_NE(list, nullptr);
    const gui::PixelImage* buffer = frame.getBackBuffer();
    const CRect box = list->getViewSize();
    EXPECT_EQ(pixelAt(buffer, box.left, box.top + 3), gui::kDefaultBoxColors.frame);
    // Right and bottom are exclusive, so the box's last pixel lies one before each.
    EXPECT_EQ(pixelAt(buffer, box.right - 1, box.bottom - 1), gui::kDefaultBoxColors.frame);
    EXPECT_EQ(pixelAt(buffer, box.left - 1, box.top + 3), kFrameGrey) << "nothing outside";
    for (int i = 0; i < 3; ++i) {
        const CRect row = list->getEntryRect(i);
        const CColor ground =
            i == 1 ? gui::kDefaultBoxColors.highlight : gui::kDefaultBoxColors.back;
        // The row's right end holds no text: its ground shows there.
        EXPECT_EQ(pixelAt(buffer, row.right - 2, row.top + 1), ground) << i;
        // The row must hold more than a few stray pixels of another colour. The ground is passed
        // in because the current row's differs from the others'.
        EXPECT_GT(inkPixels(frame, row, ground), 20) << "text in row " << i;
        // Finds the row's brightest pixel, with green standing for brightness. Frame coordinates
        // serve directly as pixel positions because this frame has no scale set.
        int lightest = 0;
        for (int y = row.top; y < row.bottom; ++y) {
            for (int x = row.left; x < row.right; ++x)
                lightest = std::max<int>(lightest, pixelAt(buffer, x, y).green);
        }
        EXPECT_GE(lightest, 200) << "light text in row " << i;
    }
}

TEST_F(PopupListTest, AClickOnAnEntryChoosesItAndClosesTheList)
{
    CPopupList* list = openList(CPoint(10, 5), 4, 0);
    ASSERT_NE(list, nullptr);
    // Taken before the click, because the list closes on it and can't be asked afterwards.
    const CRect row = list->getEntryRect(2);
    // The press alone chooses and closes. The release comes later, when the list is already gone.
    EXPECT_TRUE(frame.mouseDown(centreOf(row), gui::kLButton));
    ASSERT_EQ(listener.closings.size(), 1u);
    EXPECT_EQ(listener.closings[0].list, list);
    EXPECT_EQ(listener.closings[0].chosenIndex, 2);
    EXPECT_EQ(frame.getNbViews(), 0);
    EXPECT_EQ(frame.getModalView(), nullptr);
    // This release belongs to the press that closed the list. It must not lead to a second report,
    // which the last check confirms.
    frame.mouseUp(centreOf(row), gui::kLButton);
    frame.idle();
    EXPECT_EQ(pixelAt(frame.getBackBuffer(), row.left + 2, row.top + 2), kFrameGrey)
        << "the frame shows again where the list was";
    EXPECT_EQ(listener.closings.size(), 1u) << "told once";
}

struct ClickCase {
    const char* name;
    CPoint where;  // relative to the list's top-left
    bool closes;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in its messages
// instead of the struct's raw bytes.
void PrintTo(const ClickCase& clickCase, std::ostream* out)
{
    *out << clickCase.name;
}

// WithParamInterface adds the parameter to a fixture that already derives from Test, so openList
// and the listener are shared with the plain tests.
class PopupListClick : public PopupListTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(PopupListClick, ClosesWithoutAChoiceOnlyOnAClickOutsideIt)
{
    const ClickCase& c = GetParam();
    CPopupList* list = openList(CPoint(20, 20), 3, 1);
    ASSERT_NE(list, nullptr);
    const CRect box = list->getViewSize();
    // With the list at (20, 20), LeftOfIt presses (19, 25), one pixel outside, and OnItsBorder
    // presses (20, 25), the box's first column.
    EXPECT_TRUE(frame.mouseDown(CPoint(box.left + c.where.x, box.top + c.where.y), gui::kLButton))
        << "the list takes every click while open";
    // The border is part of the list but belongs to no entry, so a press there neither chooses nor
    // closes, and the list stays modal.
    if (!c.closes) {
        EXPECT_TRUE(listener.closings.empty());
        EXPECT_EQ(frame.getModalView(), list);
        return;
    }
    ASSERT_EQ(listener.closings.size(), 1u);
    // -1 stands for closed without a choice, which no entry's index can be.
    EXPECT_EQ(listener.closings[0].chosenIndex, -1);
    EXPECT_EQ(frame.getNbViews(), 0);
}

INSTANTIATE_TEST_SUITE_P(Points, PopupListClick,
                         ::testing::Values(ClickCase{"LeftOfIt", {-1, 5}, true},
                                           ClickCase{"AboveIt", {5, -1}, true},
                                           ClickCase{"FarAwayInTheFrame", {80, 70}, true},
                                           ClickCase{"OnItsBorder", {0, 5}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupListTest, CloseClosesWithoutAChoiceAndSoDoesTheFramesEnd)
{
    CPopupList* list = openList(CPoint(0, 0), 2, 0);
    ASSERT_NE(list, nullptr);
    list->close();
    ASSERT_EQ(listener.closings.size(), 1u);
    EXPECT_EQ(listener.closings[0].chosenIndex, -1);
    EXPECT_EQ(frame.getNbViews(), 0);

    // A listener of its own, so that the closing above isn't counted. It is declared outside the
    // block because the frame's destructor still calls it.
    RecordingListener other;
    {
        gui::CFrame ending(CRect(0, 0, 50, 50), nullptr, nullptr);
        // The list is left open on purpose: the end of the block destroys the frame, and that must
        // close the list and report -1.
        ASSERT_NE(CPopupList::open(&ending, CPoint(0, 0), numberedEntries(2), 0, &other), nullptr);
    }
    ASSERT_EQ(other.closings.size(), 1u);
    EXPECT_EQ(other.closings[0].chosenIndex, -1);
}

TEST_F(PopupListTest, OpensNothingWithoutEntriesOrFrame)
{
    // A refused open returns null, adds no view and doesn't call the listener, so a caller can't
    // wait for a closing to learn of it.
    EXPECT_EQ(CPopupList::open(&frame, CPoint(0, 0), {}, 0, &listener), nullptr);
    EXPECT_EQ(CPopupList::open(nullptr, CPoint(0, 0), numberedEntries(2), 0, &listener), nullptr);
    EXPECT_EQ(frame.getNbViews(), 0);
    EXPECT_TRUE(listener.closings.empty());
}

// Where a list opens in the 120 x 100 frame (rows of 16 pixels, so at most
// 6 rows fit), and which entries it shows.
struct PlacementCase {
    const char* name;
    CPoint asked;
    int entryCount;
    int current;
    int32_t minimumWidth;
    // -1 can mark "as asked" because a list inside the frame never has a negative edge.
    int32_t expectedLeft;  // -1: the asked one
    int32_t expectedTop;   // -1: the asked one
    int firstShown;
    int shownCount;
};

void PrintTo(const PlacementCase& placement, std::ostream* out)
{
    *out << placement.name;
}

class PopupListPlacement : public PopupListTest,
                           public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(PopupListPlacement, StaysInsideTheFrame)
{
    const PlacementCase& c = GetParam();
    CPopupList* list = openList(c.asked, c.entryCount, c.current, c.minimumWidth);
    ASSERT_NE(list, nullptr);
    const CRect box = list->getViewSize();
    EXPECT_EQ(box.left, c.expectedLeft >= 0 ? c.expectedLeft : c.asked.x);
    EXPECT_EQ(box.top, c.expectedTop >= 0 ? c.expectedTop : c.asked.y);
    // The intersection equals the box only if no part of the box sticks out of the frame.
    EXPECT_EQ(box.intersection(frame.getViewSize()), box) << "inside the frame";
    EXPECT_EQ(list->getFirstShown(), c.firstShown);
    EXPECT_EQ(list->getShownCount(), c.shownCount);
    EXPECT_EQ(box.height(), c.shownCount * list->getRowHeight() + 2);
    // Only a current index that names an entry can be expected to show.
    if (c.current >= 0 && c.current < c.entryCount) {
        EXPECT_FALSE(list->getEntryRect(c.current).isEmpty()) << "the current entry shows";
    }
}

// Three rows are 50 high, so a list asked for at 80 moves up to 50. Six rows are 98 high, which
// puts 20 entries at top 2. The first shown is the current minus 3, kept within 0 and 20 - 6: 10
// gives 7, 1 gives 0 and 19 gives 14.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupListPlacement,
    ::testing::Values(
        PlacementCase{"WhereItFits", {10, 20}, 3, 0, 60, -1, -1, 0, 3},
        PlacementCase{"MovedLeftAtTheRightEdge", {100, 10}, 3, 0, 60, 120 - 60, -1, 0, 3},
        PlacementCase{"MovedUpAtTheBottom", {10, 80}, 3, 0, 60, -1, 100 - 50, 0, 3},
        PlacementCase{"NarrowedToAFrameTooNarrow", {10, 10}, 2, 0, 500, 0, -1, 0, 2},
        PlacementCase{"TallerThanTheFrameAroundTheCurrent", {10, 30}, 20, 10, 60, -1, 2, 7, 6},
        PlacementCase{"TallerThanTheFrameCurrentNearTheStart", {10, 30}, 20, 1, 60, -1, 2, 0, 6},
        PlacementCase{"TallerThanTheFrameCurrentAtTheEnd", {10, 30}, 20, 19, 60, -1, 2, 14, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PopupListTest, ALongListScrollsWithTheWheelWithinItsEnds)
{
    CPopupList* list = openList(CPoint(10, 0), 20, 10);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getFirstShown(), 7);
    // Entry 7 is the first one shown, so this is the top row's place, which stays put while the
    // entries scroll through it.
    const CRect firstRow = list->getEntryRect(7);
    const auto before = guitest::allPixels(frame.getBackBuffer());

    // (200, 200) lies outside the 120 x 100 frame, yet the open list still gets the wheel. Two
    // notches up take the first shown from 7 to 5.
    EXPECT_TRUE(frame.mouseWheel(CPoint(200, 200), 2, 0)) << "the wheel anywhere";
    EXPECT_EQ(list->getFirstShown(), 5) << "wheel up shows earlier entries";
    frame.idle();
    EXPECT_NE(guitest::allPixels(frame.getBackBuffer()), before) << "repainted";
    EXPECT_EQ(list->entryAt(centreOf(firstRow)), 5);
    EXPECT_TRUE(frame.mouseDown(centreOf(firstRow), gui::kLButton));
    ASSERT_EQ(listener.closings.size(), 1u);
    EXPECT_EQ(listener.closings[0].chosenIndex, 5) << "the entry shown where clicked";

    // The click above closed the first list, so the limits are tried on a new one.
    list = openList(CPoint(10, 0), 20, 10);
    // Far more notches than entries: scrolling stops at 0, and at 14 the other way, where the last
    // six entries fill the list.
    frame.mouseWheel(CPoint(10, 10), 100, 0);
    EXPECT_EQ(list->getFirstShown(), 0);
    frame.mouseWheel(CPoint(10, 10), -100, 0);
    EXPECT_EQ(list->getFirstShown(), 20 - 6);
}

// At display scales 2 and 3 the list keeps its frame geometry, and each of
// its pixels is k x k device pixels.
class PopupListAtScale : public ::testing::TestWithParam<int> {};

TEST_P(PopupListAtScale, KeepsItsGeometryAndPaintsKTimesAsLarge)
{
    const int k = GetParam();
    RecordingListener listener;
    // The fixture's frame has no scale set, so this test builds its own, again after the listener
    // that must outlive it.
    gui::CFrame frame(CRect(0, 0, 120, 100), nullptr, nullptr, kFrameGrey, k);
    CPopupList* list =
        CPopupList::open(&frame, CPoint(10, 5), numberedEntries(3), 1, &listener, 60);
    ASSERT_NE(list, nullptr);
    frame.idle();
    EXPECT_EQ(list->getRowHeight(), 16);
    const CRect row = list->getEntryRect(1);
    const gui::PixelImage* buffer = frame.getBackBuffer();
    // Walks the diagonal of the k x k block that the row's top right pixel becomes, and across the
    // k columns of the left border. At scale 3 the border covers device x 30 to 32, and 29 is
    // still the frame's.
    for (int d = 0; d < k; ++d) {
        EXPECT_EQ(pixelAt(buffer, row.right * k - 1 - d, row.top * k + d),
                  gui::kDefaultBoxColors.highlight);
        EXPECT_EQ(pixelAt(buffer, 10 * k + d, 8 * k), gui::kDefaultBoxColors.frame);
    }
    EXPECT_EQ(pixelAt(buffer, 10 * k - 1, 8 * k), kFrameGrey);
    // Clicks are given in frame coordinates, so the row's centre isn't multiplied by k.
    EXPECT_TRUE(frame.mouseDown(centreOf(list->getEntryRect(2)), gui::kLButton));
    ASSERT_EQ(listener.closings.size(), 1u);
    EXPECT_EQ(listener.closings[0].chosenIndex, 2);
}

INSTANTIATE_TEST_SUITE_P(Scales, PopupListAtScale, ::testing::Values(2, 3));

}  // namespace
