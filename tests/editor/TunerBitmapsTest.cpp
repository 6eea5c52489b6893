// The tuner's bitmaps, loaded through the kit as the editor loads them (the
// compiled-in PNGs on Linux, the BITMAP resources on Windows): sizes, and
// the pixels the editor's layout relies on. On Linux also: the committed
// PNG and BMP files are what the generator draws.
#include <gtest/gtest.h>

#include "BackBuffer.hpp"
#include "gui/CBitmap.hpp"
#include "tuner/resources/TunerPalette.hpp"
#include "tuner/resources/TunerResources.hpp"

#if !defined(_WIN32)
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tuner/resources/generator/IndexedBmp.hpp"
#include "tuner/resources/generator/TunerBitmapArt.hpp"
#endif

using gui::CColor;
using guitest::pixelAt;

namespace {

using namespace tuner::palette;

// Holds the single reference that comes from new and gives it up with forget rather than delete.
// Pass it by reference: an implicit copy would share the pointer, and both destructors would call
// forget on it.
class LoadedBitmap {
public:
    explicit LoadedBitmap(int32_t number) : bitmap(new gui::CBitmap(number)) {}
    ~LoadedBitmap() { bitmap->forget(); }
    gui::CBitmap* operator->() const { return bitmap; }
    CColor at(int x, int y) const { return pixelAt(bitmap->getImage(), x, y); }

private:
    gui::CBitmap* bitmap;
};

TEST(TunerBitmaps, HaveTheSizesTheLayoutIsBuiltOn)
{
    const struct {
        int32_t number;
        int width;
        int height;
    } sizes[] = {{tuner::kBackgroundBitmap, 240, 113},
                 {tuner::kScaleBitmap, 221, 60},
                 {tuner::kLitLedsBitmap, 100, 8},
                 {tuner::kUnlitLedsBitmap, 100, 8}};
    // The number is streamed into each check because a failure inside the loop would not otherwise
    // tell which of the four bitmaps it concerns.
    for (const auto& expected : sizes) {
        LoadedBitmap bitmap(expected.number);
        ASSERT_TRUE(bitmap->isLoaded()) << expected.number;
        EXPECT_EQ(bitmap->getWidth(), expected.width) << expected.number;
        EXPECT_EQ(bitmap->getHeight(), expected.height) << expected.number;
    }
#if !defined(_WIN32)
    EXPECT_EQ(tuner::findBitmapBytes(17001).data, nullptr);
#endif
    // Constructing a bitmap from a number with no image still gives an object; the failed load
    // shows only through isLoaded. The temporary lives until the end of the full expression, so
    // its reference is dropped after the check.
    EXPECT_FALSE(LoadedBitmap(17001)->isLoaded());
}

TEST(TunerBitmaps, TheBackgroundAndTheUnlitStripAreOneColourEach)
{
    LoadedBitmap background(tuner::kBackgroundBitmap);
    LoadedBitmap unlit(tuner::kUnlitLedsBitmap);
    // ASSERT rather than EXPECT in the pixel loops: a wrong colour ends the test at the first bad
    // pixel instead of reporting up to 27120 of them.
    for (int y = 0; y < 113; ++y) {
        for (int x = 0; x < 240; ++x)
            ASSERT_EQ(background.at(x, y), kEditorGrey) << x << ", " << y;
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(unlit.at(x, y), kLedStripBlack) << x << ", " << y;
    }
}

TEST(TunerBitmaps, TheLitStripHasTwentyLedsInTheirColours)
{
    LoadedBitmap lit(tuner::kLitLedsBitmap);
    // LEDs are numbered from 1: 1 to 4 blue, 5 to 14 green, 15 to 18 yellow, 19 orange and 20 red.
    const auto ledColour = [](int led) -> CColor {
        if (led <= 4)
            return kLedBlue;
        if (led <= 14)
            return kLedGreen;
        if (led <= 18)
            return kLedYellow;
        if (led == 19)
            return kLedOrange;
        return kLedRed;
    };
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 100; ++x) {
            const int led = x / 5 + 1;
            // Each LED has a cell five pixels wide, with one dark column before its three lit ones
            // and one after. For x = 86, led is 86 / 5 + 1 = 18, lit from 5 * 18 - 4 = 86 to 88,
            // so columns 85 and 89 stay black. Rows 0 and 7 are dark throughout.
            const bool onLed = y >= 1 && y <= 6 && x >= 5 * led - 4 && x <= 5 * led - 2;
            ASSERT_EQ(lit.at(x, y), onLed ? ledColour(led) : kLedStripBlack) << x << ", " << y;
        }
    }
}

class ScaleTest : public ::testing::Test {
protected:
    LoadedBitmap scale{tuner::kScaleBitmap};
};

TEST_F(ScaleTest, HasTheCentreLineAndTheBaseLineInGrey)
{
    // The scale is 221 pixels wide, so its middle column is 110 and the line takes one more on
    // either side, through all 60 rows.
    for (int y = 0; y < 60; ++y) {
        for (int x = 109; x <= 111; ++x)
            ASSERT_EQ(scale.at(x, y), kEditorGrey) << x << ", " << y;
    }
    for (int x = 0; x < 221; ++x) {
        ASSERT_EQ(scale.at(x, 15), kEditorGrey) << x;
        ASSERT_EQ(scale.at(x, 16), kEditorGrey) << x;
        if (x < 109 || x > 111) {  // two rows high, except where the centre line crosses
            ASSERT_NE(scale.at(x, 14), kEditorGrey) << x;
            ASSERT_NE(scale.at(x, 17), kEditorGrey) << x;
        }
    }
}

TEST_F(ScaleTest, IsPlainYellowBelowTheBaseLineApartFromTheCentreLine)
{
    for (int y = 17; y < 60; ++y) {
        for (int x = 0; x < 221; ++x) {
            if (x < 109 || x > 111) {
                ASSERT_EQ(scale.at(x, y), kScaleYellow) << x << ", " << y;
            }
        }
    }
}

TEST_F(ScaleTest, HasATickEveryTenPixelsLongerAtTheLabelsAndTheEnds)
{
    for (int x = 10; x <= 210; x += 10) {
        // The tick position at 110 falls inside the grey centre line, which covers 109 to 111, so
        // no ink can be expected there.
        if (x == 110)
            continue;
        // Ticks end at row 14, directly above the base line. An ordinary one is two rows high (13
        // and 14), those under the labels three, and the outermost two eight (7 to 14).
        int top = 13;
        if (x == 60 || x == 160)
            top = 12;
        if (x == 10 || x == 210)
            top = 7;
        for (int y = top; y <= 14; ++y)
            EXPECT_EQ(scale.at(x, y), kScaleInk) << "tick " << x << " row " << y;
        if (top != 12) {  // the labels' last row rests on the ticks at 60 and 160
            EXPECT_NE(scale.at(x, top - 1), kScaleInk) << "tick " << x << " too long";
        }
        // Row 13 belongs to ticks of all three heights, so one row is enough to check the width of
        // each.
        EXPECT_EQ(scale.at(x - 1, 13), kScaleYellow) << "tick " << x << " one pixel wide";
        EXPECT_EQ(scale.at(x + 1, 13), kScaleYellow) << "tick " << x << " one pixel wide";
    }
    // The first and last columns are multiples of ten as well, but carry no tick.
    EXPECT_EQ(scale.at(0, 13), kScaleYellow);
    EXPECT_EQ(scale.at(220, 13), kScaleYellow);
}

TEST_F(ScaleTest, HasItsBoldLabelsInRowsTwoToElevenOverTheirTicks)
{
    // The ink of rows 0..11, apart from the long end ticks.
    const struct {
        int left;
        int right;
    } labels[] = {{42, 75}, {143, 176}};
    for (const auto& label : labels) {
        // The extremes start outside the image and the wrong way round, so a label with no ink at
        // all fails the four comparisons below instead of passing by chance.
        int left = 221, right = -1, top = 60, bottom = -1;
        for (int y = 0; y <= 11; ++y) {
            // The search reaches five pixels past each side, so ink that spills over widens the
            // measured box. It covers columns 37 to 80 and 138 to 181, clear of the end ticks at
            // 10 and 210, and stops at row 11, above the label ticks that begin at 12.
            for (int x = label.left - 5; x <= label.right + 5; ++x) {
                if (scale.at(x, y) != kScaleInk)
                    continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
                // Strokes are two pixels thick: no ink pixel stands alone in its row.
                EXPECT_TRUE(scale.at(x - 1, y) == kScaleInk || scale.at(x + 1, y) == kScaleInk)
                    << "thin stroke at " << x << ", " << y;
            }
        }
        EXPECT_EQ(left, label.left);
        EXPECT_EQ(right, label.right);
        EXPECT_EQ(top, 2);
        EXPECT_EQ(bottom, 11);
    }
    // The sign: a minus has no ink above its bar, a plus has.
    EXPECT_EQ(scale.at(44, 4), kScaleYellow);
    // Both probes sit two pixels in from their label's left edge (42 + 2 and 143 + 2), so they
    // compare the same spot of the two signs.
    EXPECT_EQ(scale.at(145, 4), kScaleInk);
}

#if !defined(_WIN32)
// A file that can't be opened gives an empty vector, not an error.
std::vector<unsigned char> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file),
                                      std::istreambuf_iterator<char>());
}

TEST(TunerBitmaps, TheCommittedImagesAreWhatTheGeneratorDraws)
{
    for (int number : tuner::art::kBitmapNumbers) {
        cairo_surface_t* drawn = tuner::art::drawBitmap(number);
        ASSERT_NE(drawn, nullptr) << number;
        LoadedBitmap committed(number);
        // The sizes are compared first because allPixels gives a flat list, in which two
        // one-colour images of 100 x 8 and 8 x 100 would be equal.
        ASSERT_EQ(committed->getWidth(), cairo_image_surface_get_width(drawn)) << number;
        ASSERT_EQ(committed->getHeight(), cairo_image_surface_get_height(drawn)) << number;
        EXPECT_EQ(guitest::allPixels(committed->getImage()), guitest::allPixels(drawn))
            << "Plugins/tuner/resources/images/" << tuner::art::bitmapFileName(number)
            << " is stale: build the tuner_redraw_bitmaps target";
        // The Windows build's copy, byte for byte what the generator writes.
        const std::vector<unsigned char> bmp =
            tuner::art::encodeIndexedBmp(drawn, tuner::art::bitmapColourBits(number));
        // Without this, a failed encoding and a missing file would both be empty and compare
        // equal.
        ASSERT_FALSE(bmp.empty()) << number;
        EXPECT_EQ(
            readFile(std::string(TUNER_IMAGES_DIR) + "/" + tuner::art::bitmapBmpFileName(number)),
            bmp)
            << "Plugins/tuner/resources/images/" << tuner::art::bitmapBmpFileName(number)
            << " is stale: build the tuner_redraw_bitmaps target";
        // Released last, since the pixel comparison and the encoder both read this surface.
        cairo_surface_destroy(drawn);
    }
}

#endif

}  // namespace
