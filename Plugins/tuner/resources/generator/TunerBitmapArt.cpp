#include "tuner/resources/generator/TunerBitmapArt.hpp"

#include <cstdint>
#include <cstring>

#include "tuner/resources/TunerPalette.hpp"
#include "tuner/resources/TunerResources.hpp"

namespace tuner::art {
namespace {

using gui::CColor;
using namespace palette;

// A glyph of the label font: rows of '#' (ink) and '.' (paper), all rows of
// one glyph equally wide. Strokes are two pixels thick, the "bold" of the
// scale's labels.
struct Glyph {
    char character;
    const char* rows[10];
};

constexpr int kGlyphHeight = 10;

constexpr Glyph kLabelFont[] = {
    {'-',
     {"......", "......", "......", "......", "######", "######", "......", "......", "......",
      "......"}},
    {'+',
     {"......", "......", "..##..", "..##..", "######", "######", "..##..", "..##..", "......",
      "......"}},
    {'2',
     {".####.", "######", "##..##", "....##", "...###", "..###.", ".###..", "###...", "######",
      "######"}},
    {'5',
     {"######", "######", "##....", "#####.", "######", "....##", "....##", "##..##", "######",
      ".####."}},
    {'%',
     {"###.....##", "###....##.", "###...##..", ".....##...", "....##....", "...##.....",
      "..##......", ".##....###", "##.....###", "##.....###"}},
};

// Blank columns between two glyphs of a label.
constexpr int kGlyphSpacing = 2;

const Glyph* findGlyph(char character)
{
    for (const Glyph& glyph : kLabelFont) {
        if (glyph.character == character)
            return &glyph;
    }
    return nullptr;
}

class PixelCanvas {
public:
    explicit PixelCanvas(cairo_surface_t* surface)
        : data(cairo_image_surface_get_data(surface)),
          stride(cairo_image_surface_get_stride(surface)),
          width(cairo_image_surface_get_width(surface)),
          height(cairo_image_surface_get_height(surface))
    {}

    void setPixel(int x, int y, const CColor& colour)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        const uint32_t pixel = 0xFF000000u | uint32_t(colour.red) << 16 |
                               uint32_t(colour.green) << 8 | uint32_t(colour.blue);
        std::memcpy(data + y * stride + x * 4, &pixel, sizeof pixel);
    }

    // Inclusive ranges, as the images are described.
    void fill(int left, int top, int right, int bottom, const CColor& colour)
    {
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x)
                setPixel(x, y, colour);
        }
    }

    void fillAll(const CColor& colour) { fill(0, 0, width - 1, height - 1, colour); }

    // Draws text in the label font with its top-left corner at (left, top).
    void drawLabel(const char* text, int left, int top, const CColor& ink)
    {
        int x = left;
        for (const char* c = text; *c != '\0'; ++c) {
            const Glyph* glyph = findGlyph(*c);
            if (glyph == nullptr)
                continue;
            const int glyphWidth = int(std::strlen(glyph->rows[0]));
            for (int row = 0; row < kGlyphHeight; ++row) {
                for (int column = 0; column < glyphWidth; ++column) {
                    if (glyph->rows[row][column] == '#')
                        setPixel(x + column, top + row, ink);
                }
            }
            x += glyphWidth + kGlyphSpacing;
        }
    }

private:
    unsigned char* data;
    int stride;
    int width;
    int height;
};

cairo_surface_t* createCanvasSurface(int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

// 17000: the window background, 240 x 113, plain editor grey.
void drawBackground(PixelCanvas& canvas)
{
    canvas.fillAll(kEditorGrey);
}

// 17002: the needle scale, 221 x 60. The centre x = 110 is the needle's
// zero; at 2 pixels per cent a tick every 10 pixels
// marks every 5 cents, the labels stand over +-25 and the long end
// ticks mark +-50.
void drawScale(PixelCanvas& canvas)
{
    canvas.fillAll(kScaleYellow);
    canvas.fill(0, 15, 220, 16, kEditorGrey);  // base line
    for (int x = 10; x <= 210; x += 10) {
        if (x == 110)
            continue;  // the centre line stands there instead
        int tickTop = 13;
        if (x == 60 || x == 160)
            tickTop = 12;
        if (x == 10 || x == 210)
            tickTop = 7;
        canvas.fill(x, tickTop, x, 14, kScaleInk);
    }
    canvas.drawLabel("-25%", 42, 2, kScaleInk);
    canvas.drawLabel("+25%", 143, 2, kScaleInk);
    canvas.fill(109, 0, 111, 59, kEditorGrey);  // centre line, over everything
}

// 17003: 20 lit LEDs of 3 x 6 pixels with 2-pixel black gaps, 100 x 8.
// Blue for the lowest 12 dB, then green, yellow, orange and red at the top.
void drawLitLeds(PixelCanvas& canvas)
{
    canvas.fillAll(kLedStripBlack);
    for (int led = 1; led <= 20; ++led) {
        CColor colour = kLedGreen;
        if (led <= 4)
            colour = kLedBlue;
        else if (led >= 15 && led <= 18)
            colour = kLedYellow;
        else if (led == 19)
            colour = kLedOrange;
        else if (led == 20)
            colour = kLedRed;
        canvas.fill(5 * led - 4, 1, 5 * led - 2, 6, colour);
    }
}

// 17004: the unlit strip, all black, so unlit LEDs do not show.
void drawUnlitLeds(PixelCanvas& canvas)
{
    canvas.fillAll(kLedStripBlack);
}

struct BitmapRecipe {
    int number;
    int width;
    int height;
    const char* fileName;
    const char* bmpFileName;
    int colourBits;  // of the BMP: 16 colours (4) or 256 (8)
    void (*draw)(PixelCanvas& canvas);
};

constexpr BitmapRecipe kRecipes[] = {
    {kBackgroundBitmap, 240, 113, "17000-background.png", "17000-background.bmp", 4,
     drawBackground},
    {kScaleBitmap, 221, 60, "17002-scale.png", "17002-scale.bmp", 4, drawScale},
    {kLitLedsBitmap, 100, 8, "17003-leds-lit.png", "17003-leds-lit.bmp", 8, drawLitLeds},
    {kUnlitLedsBitmap, 100, 8, "17004-leds-unlit.png", "17004-leds-unlit.bmp", 8, drawUnlitLeds},
};

const BitmapRecipe* findRecipe(int bitmapNumber)
{
    for (const BitmapRecipe& recipe : kRecipes) {
        if (recipe.number == bitmapNumber)
            return &recipe;
    }
    return nullptr;
}

}  // namespace

cairo_surface_t* drawBitmap(int bitmapNumber)
{
    const BitmapRecipe* recipe = findRecipe(bitmapNumber);
    if (recipe == nullptr)
        return nullptr;
    cairo_surface_t* surface = createCanvasSurface(recipe->width, recipe->height);
    if (surface == nullptr)
        return nullptr;
    cairo_surface_flush(surface);
    PixelCanvas canvas(surface);
    recipe->draw(canvas);
    cairo_surface_mark_dirty(surface);
    return surface;
}

const char* bitmapFileName(int bitmapNumber)
{
    const BitmapRecipe* recipe = findRecipe(bitmapNumber);
    return recipe != nullptr ? recipe->fileName : nullptr;
}

const char* bitmapBmpFileName(int bitmapNumber)
{
    const BitmapRecipe* recipe = findRecipe(bitmapNumber);
    return recipe != nullptr ? recipe->bmpFileName : nullptr;
}

int bitmapColourBits(int bitmapNumber)
{
    const BitmapRecipe* recipe = findRecipe(bitmapNumber);
    return recipe != nullptr ? recipe->colourBits : 0;
}

}  // namespace tuner::art
