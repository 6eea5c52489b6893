// The back buffer's pixels in the layouts of X TrueColor visuals, and the
// choice of the visual a window draws on, without an X server: visuals are
// described as a server would describe them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BackBuffer.hpp"
#include "gui/internal/TrueColorFormat.hpp"

using gui::CColor;
using gui::internal::chooseVisual;
using gui::internal::TrueColorFormat;
using gui::internal::VisualDescription;

namespace {

// Turns described visuals into pixel formats and checks the pixel values, row bytes and refusals
// that result, then checks which visual is picked from a list. The constants below feed both
// halves: forVisual takes one of them with a byte order and gives a format or nothing, while
// chooseVisual takes a list of them with the id of the screen's visual. The choice tests recognise
// the answer by its id, so ids must stay distinct. The last test depends on state that lasts for
// the whole process.
constexpr bool kTrueColor = true;
constexpr bool kOtherClass = false;

// The pad defaults to 32 bits, so a row of two 16-bit pixels fills its 4 bytes exactly, while two
// 8-bit pixels leave 2 bytes of padding.
VisualDescription visual(uint32_t id, bool trueColor, uint8_t depth, uint32_t red, uint32_t green,
                         uint32_t blue, uint8_t bitsPerPixel, uint8_t scanlinePad = 32)
{
    return VisualDescription{id, trueColor, depth, red, green, blue, bitsPerPixel, scanlinePad};
}

const VisualDescription kRgb24 = visual(1, kTrueColor, 24, 0xFF0000, 0xFF00, 0xFF, 32);
const VisualDescription kRgb565 = visual(2, kTrueColor, 16, 0xF800, 0x7E0, 0x1F, 16);
const VisualDescription kRgb555 = visual(3, kTrueColor, 15, 0x7C00, 0x3E0, 0x1F, 16);
const VisualDescription kRgb30 = visual(4, kTrueColor, 30, 0x3FF00000, 0xFFC00, 0x3FF, 32);
const VisualDescription kRgb332 = visual(5, kTrueColor, 8, 0xE0, 0x1C, 0x3, 8);
// Red sits in the low byte and a pixel takes three bytes, so pixels do not fall on 32-bit
// boundaries.
const VisualDescription kBgr24Packed = visual(6, kTrueColor, 24, 0xFF, 0xFF00, 0xFF0000, 24);
// The masks equal those of kRgb24; only the depth tells the two apart, since 8 of the 32 bits
// belong to no colour.
const VisualDescription kArgb32 = visual(7, kTrueColor, 32, 0xFF0000, 0xFF00, 0xFF, 32);
const VisualDescription kPseudo8 = visual(8, kOtherClass, 8, 0, 0, 0, 8);
const VisualDescription kStaticGray8 = visual(9, kOtherClass, 8, 0, 0, 0, 8);

// The bytes convertRow writes for one row of colours.
std::vector<uint8_t> convert(const TrueColorFormat& format, const std::vector<CColor>& colours)
{
    // convertRow reads pixels as 0xRRGGBB whatever the visual's layout is, so the row is packed
    // that way here and alpha is dropped.
    std::vector<uint32_t> row;
    for (const CColor& c : colours)
        row.push_back(uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
    // The 0xEE filling shows which bytes convertRow leaves alone. Two 8-bit pixels get a 4-byte
    // row, and its last two bytes must still be 0xEE afterwards.
    std::vector<uint8_t> bytes(format.rowBytes(int32_t(row.size())), 0xEE);
    format.convertRow(row.data(), int32_t(row.size()), bytes.data());
    return bytes;
}

// The pixel value and the row are expected separately, so a wrong level can be told from a wrong
// byte order or a wrong stride.
struct ConversionCase {
    const char* name;
    VisualDescription visual;
    bool msbFirst;
    CColor colour;
    uint32_t pixel;            // the colour at the nearest levels of the visual
    std::vector<uint8_t> row;  // two such pixels, then the scanline padding
};

TEST(TrueColorFormat, ConvertsToTheNearestLevelsInTheServersLayout)
{
    // Grey tells scaling from dropping low bits: 192 >> 3 is 24 and 192 >> 2 is 48, but the
    // nearest levels are 23 and 47. Orange does the same for 3-3-2, where 204 must round up from
    // 5.6 to 6.
    const CColor grey{192, 192, 192, 255};
    const CColor orange{255, 204, 102, 255};
    const ConversionCase cases[] = {
        {"24 in 32 bits",
         kRgb24,
         false,
         orange,
         0xFFCC66,
         {0x66, 0xCC, 0xFF, 0, 0x66, 0xCC, 0xFF, 0}},
        {"24 in 32 bits, MSB first",
         kRgb24,
         true,
         orange,
         0xFFCC66,
         {0, 0xFF, 0xCC, 0x66, 0, 0xFF, 0xCC, 0x66}},
        // 192 of 255 is 23.3 of 31 and 47.4 of 63.
        {"5-6-5", kRgb565, false, grey, 23u << 11 | 47u << 5 | 23u, {0xF7, 0xBD, 0xF7, 0xBD}},
        {"5-6-5, MSB first", kRgb565, true, grey, 0xBDF7, {0xBD, 0xF7, 0xBD, 0xF7}},
        {"5-5-5", kRgb555, false, grey, 23u << 10 | 23u << 5 | 23u, {0xF7, 0x5E, 0xF7, 0x5E}},
        // 192 of 255 is 770.4 of 1023; 204 is 818.4, 102 is 409.2.
        {"10-10-10",
         kRgb30,
         false,
         orange,
         1023u << 20 | 818u << 10 | 409u,
         {0x99, 0xC9, 0xFC, 0x3F, 0x99, 0xC9, 0xFC, 0x3F}},
        // 3-3-2 bits: 255 -> 7, 204 -> 5.6, 102 -> 1.2 of 3.
        {"3-3-2, padded to 32 bits",
         kRgb332,
         false,
         orange,
         7u << 5 | 6u << 2 | 1u,
         {0xF9, 0xF9, 0xEE, 0xEE}},
        {"packed 24 bits, blue high",
         kBgr24Packed,
         false,
         orange,
         0x66CCFF,
         {0xFF, 0xCC, 0x66, 0xFF, 0xCC, 0x66, 0xEE, 0xEE}},
    };
    for (const ConversionCase& c : cases) {
        // Byte order is fixed when the format is made. It must change the row bytes but not the
        // value from pixelFor, as the two 5-6-5 cases show: both expect 0xBDF7.
        const auto format = TrueColorFormat::forVisual(c.visual, c.msbFirst);
        ASSERT_TRUE(format.has_value()) << c.name;
        EXPECT_EQ(format->pixelFor(c.colour), c.pixel) << c.name;
        EXPECT_EQ(convert(*format, {c.colour, c.colour}), c.row) << c.name;
    }
}

TEST(TrueColorFormat, KeepsBlackAndWhiteAndEveryLevelOfAnEightBitChannel)
{
    for (const VisualDescription& described : {kRgb565, kRgb30, kRgb332}) {
        const auto format = TrueColorFormat::forVisual(described, false);
        ASSERT_TRUE(format.has_value()) << int(described.depth);
        EXPECT_EQ(format->pixelFor(gui::kBlackCColor), 0u) << int(described.depth);
        // White must set every bit of all three masks, for instance 0xF800 | 0x7E0 | 0x1F =
        // 0xFFFF. Scaling that falls one level short would tint or dim it.
        EXPECT_EQ(format->pixelFor(gui::kWhiteCColor),
                  described.redMask | described.greenMask | described.blueMask)
            << int(described.depth);
    }
    const auto exact = TrueColorFormat::forVisual(kRgb24, false);
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int level = 0; level < 256; ++level) {
        const auto v = uint8_t(level);
        // Multiplying by 0x010101 copies the level into all three bytes, so 0x80 gives 0x808080.
        // With 8 bits per channel no level may be rounded.
        ASSERT_EQ(exact->pixelFor(CColor{v, v, v, 255}), uint32_t(v) * 0x010101u) << level;
    }
}

TEST(TrueColorFormat, RefusesVisualsItCannotDrawOn)
{
    // The TrueColor entries break one rule or another of a usable layout. In number 12 the red and
    // green masks share bit 10 (0x400); in number 14 the red mask starts at bit 16 of a 16-bit
    // pixel.
    const VisualDescription refused[] = {
        kPseudo8,
        kStaticGray8,
        visual(10, kTrueColor, 16, 0xF800, 0x7E0, 0, 16),           // no blue
        visual(11, kTrueColor, 16, 0xF801, 0x7E0, 0x1E, 16),        // red in two runs
        visual(12, kTrueColor, 16, 0xFC00, 0x7E0, 0x1F, 16),        // red and green overlap
        visual(13, kTrueColor, 4, 0x8, 0x6, 0x1, 4),                // 4 bits per pixel
        visual(14, kTrueColor, 24, 0xFF0000, 0xFF00, 0xFF, 16),     // masks beyond the pixel
        visual(15, kTrueColor, 24, 0xFF0000, 0xFF00, 0xFF, 32, 0),  // no scanline pad
        visual(16, kTrueColor, 24, 0xFF0000, 0xFF00, 0xFF, 0),      // no pixmap format
    };
    for (const VisualDescription& described : refused)
        EXPECT_FALSE(TrueColorFormat::forVisual(described, false).has_value()) << described.id;
}

TEST(TrueColorVisualChoice, TakesTheScreensOwnVisualWhenItIsTrueColor)
{
    // The screen's visual is neither first nor last here, so picking by position would fail.
    const std::vector<VisualDescription> deep = {kArgb32, kRgb30, kRgb24};
    EXPECT_EQ(chooseVisual(deep, kRgb30.id)->id, kRgb30.id);
    // The screen's own 16-bit visual wins even though the other one has more colour bits.
    const std::vector<VisualDescription> shallow = {kRgb565, kArgb32};
    EXPECT_EQ(chooseVisual(shallow, kRgb565.id)->id, kRgb565.id);
}

TEST(TrueColorVisualChoice, OtherwiseTakesTheRichestTrueColorVisual)
{
    // ARGB comes before plain 24-bit in the list and both have 24 colour bits, so taking the first
    // of the richest would give the wrong one.
    const std::vector<VisualDescription> onPseudoColor = {kPseudo8, kRgb332, kArgb32, kRgb24,
                                                          kRgb565};
    EXPECT_EQ(chooseVisual(onPseudoColor, kPseudo8.id)->id, kRgb24.id)
        << "24 bits of colour; plain 24-bit before 32-bit ARGB";
    const std::vector<VisualDescription> eightBitServer = {kPseudo8, kStaticGray8, kRgb332};
    EXPECT_EQ(chooseVisual(eightBitServer, kPseudo8.id)->id, kRgb332.id);
}

TEST(TrueColorVisualChoice, FindsNoneOnAScreenWithoutTrueColor)
{
    const std::vector<VisualDescription> none = {kPseudo8, kStaticGray8};
    EXPECT_EQ(chooseVisual(none, kPseudo8.id), nullptr);
    // An empty list gives null as well, just like a list without a TrueColor visual.
    EXPECT_EQ(chooseVisual({}, 0), nullptr);
}

TEST(TrueColorVisualChoice, AScreenWithoutTrueColorIsReportedOncePerProcess)
{
    std::FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    // The expected text needs this to be the first report in the process. The second, identical
    // call must add nothing.
    gui::internal::reportNoTrueColorVisual(stream, ":7", 0);
    gui::internal::reportNoTrueColorVisual(stream, ":7", 0);
    // A stream opened for update has to be repositioned between writing and reading.
    std::rewind(stream);
    std::string written;
    // fgetc's result stays an int so that EOF differs from every byte value.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream))
        written += char(c);
    std::fclose(stream);
    EXPECT_EQ(written,
              "Editor window not shown: screen 0 of X display :7 has no TrueColor visual\n");
}

}  // namespace
