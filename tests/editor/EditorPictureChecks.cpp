/*
 * Turns a screenshot of the host's window into googletest expectations, with positions given in
 * frame pixels and multiplied by the display scale. Two helpers read colours out of the picture
 * and the expect functions judge them, the 440 Hz check calling the needle and text checks as part
 * of its own table. Nothing is kept between calls. A failed ASSERT leaves only the function it
 * stands in, so the caller carries on with its next check.
 */
#include "EditorPictureChecks.hpp"

#include <gtest/gtest.h>

#include "BackBuffer.hpp"
#include "tuner/resources/TunerPalette.hpp"

namespace editortest {

using namespace tuner::palette;
using gui::CColor;

CColor atFramePixel(const guitest::Screenshot& shot, int scale, int x, int y)
{
    return shot.at(x * scale, y * scale);
}

std::vector<int> greenColumns(const guitest::Screenshot& shot, int scale, int y)
{
    std::vector<int> columns;
    for (int x = 100 * scale; x < 140 * scale; ++x) {
        if (shot.at(x, y * scale) == kNeedleInTune)
            columns.push_back(x);
    }
    return columns;
}

void expectNeedleNearCentre(const guitest::Screenshot& shot, int scale)
{
    const int k = scale;
    for (int y : {40, 60, 76}) {
        const std::vector<int> columns = greenColumns(shot, k, y);
        // Stops here on an empty list, which front() and back() below must not get. Count and span
        // together rule out gaps: at scale 2, six columns from 238 to 243 span five, and the
        // middle one, 241, is within 2 of 240.
        ASSERT_EQ(columns.size(), size_t(3 * k)) << "row " << y;
        EXPECT_EQ(columns.back() - columns.front(), 3 * k - 1) << "row " << y;
        EXPECT_NEAR(columns[columns.size() / 2], 120 * k, k) << "row " << y;
    }
}

void expectWhiteTextOnBlack(const guitest::Screenshot& shot, int scale, int left, int right)
{
    const int k = scale;
    EXPECT_EQ(atFramePixel(shot, k, left, 85), kTextFrameColor);
    EXPECT_EQ(shot.at(right * k - 1, 105 * k - 1), kTextFrameColor);
    int white = 0;
    int black = 0;
    for (int y = 86 * k; y < 104 * k; ++y) {
        for (int x = (left + 1) * k; x < (right - 1) * k; ++x) {
            white += shot.at(x, y) == kTextColor;
            black += shot.at(x, y) == kTextBackColor;
        }
    }
    EXPECT_GT(white, 20 * k * k) << "box at " << left;
    // A box 101 pixels wide has 99 x 18 = 1782 frame pixels inside. Blended shades at the edges of
    // letters count as neither colour, so both limits are loose.
    EXPECT_GT(black, 1000 * k * k) << "box at " << left;
}

void expectShowsA440HzTone(const guitest::Screenshot& shot, int scale)
{
    const int k = scale;
    const auto at = [&](int x, int y) { return atFramePixel(shot, k, x, y); };
    // The grey background, and the host's window beyond the editor.
    EXPECT_EQ(at(2, 2), kEditorGrey);
    EXPECT_EQ(shot.at(240 * k - 1, 113 * k - 1), kEditorGrey);
    // The very next device pixel after the editor's last column, which pins its width exactly.
    EXPECT_EQ(shot.at(240 * k, 113 * k - 1), kHostColour);
    EXPECT_EQ(at(5, 50), kEditorGrey);
    EXPECT_EQ(at(260, 50), kHostColour);
    // The scale in its frame: yellow field, grey centre line above the
    // needle, the -50 end tick, the black top edge.
    EXPECT_EQ(at(50, 60), kScaleYellow);
    EXPECT_EQ(at(120, 25), kEditorGrey);
    EXPECT_EQ(at(20, 28), kScaleInk);
    EXPECT_EQ(at(60, 18), kNeedleMeterFrame);
    // The needle: a green column three frame pixels wide at the centre.
    expectNeedleNearCentre(shot, k);
    // The level meter: -6 dB lights LEDs up to the yellow ones.
    EXPECT_EQ(at(72, 8), kLedBlue);
    EXPECT_EQ(at(71 + 86, 8), kLedYellow);
    EXPECT_EQ(at(71 + 96, 8), kLedStripBlack);
    expectWhiteTextOnBlack(shot, k, 10, 111);
    expectWhiteTextOnBlack(shot, k, 130, 231);
}

void expectShowsNoNeedle(const guitest::Screenshot& shot, int scale)
{
    EXPECT_TRUE(greenColumns(shot, scale, 60).empty());
    EXPECT_EQ(atFramePixel(shot, scale, 118, 60), kScaleYellow);
    EXPECT_EQ(atFramePixel(shot, scale, 120, 60), kEditorGrey);
}

}  // namespace editortest
