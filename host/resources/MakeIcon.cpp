// Draws tunerhost's application icon: a tuner's dial on a dark rounded
// square, its scale ticks, and a green needle standing in tune. It is drawn
// on a 32 x 32 grid and scaled to the size asked for, so every size a desktop
// looks for is drawn afresh rather than resampled. Run by the build: the
// 32-pixel PNG is compiled into tunerhost, and all of them are installed.
// The 32-pixel icon as a 256-colour .ico is the Windows build's icon
// resource (host/resources/tunerhost.ico, committed: the cross build cannot
// run this program).
//
//   tunerhost-make-icon OUTPUT.png [SIZE]   a PNG of SIZE x SIZE pixels (32)
//   tunerhost-make-icon OUTPUT.svg          the scalable icon
//   tunerhost-make-icon OUTPUT.ico          the Windows icon, 32 x 32
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "IconFile.hpp"

namespace {

constexpr int kSidePx = 32;

void RoundedSquare(cairo_t* cr, double inset, double radius)
{
    const double lo = inset;
    const double hi = kSidePx - inset;
    cairo_new_sub_path(cr);
    cairo_arc(cr, hi - radius, lo + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, hi - radius, hi - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, lo + radius, hi - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, lo + radius, lo + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void DrawIcon(cairo_t* cr)
{
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    RoundedSquare(cr, 1.0, 5.0);
    cairo_set_source_rgb(cr, 0.16, 0.17, 0.20);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.75, 0.75, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);

    // The dial: an arc from -50 to +50 cents.
    const double centreX = kSidePx / 2.0;
    const double centreY = 25.0;
    const double radius = 17.0;
    const double spread = 0.8;  // radians either side of straight up
    cairo_set_source_rgb(cr, 1.0, 1.0, 0.0);
    cairo_set_line_width(cr, 2.0);
    cairo_arc(cr, centreX, centreY, radius, -M_PI / 2 - spread, -M_PI / 2 + spread);
    cairo_stroke(cr);
    for (int tick = -2; tick <= 2; ++tick) {
        const double angle = -M_PI / 2 + spread * tick / 2.0;
        const double inner = tick == 0 ? radius - 6.0 : radius - 3.5;
        cairo_move_to(cr, centreX + inner * std::cos(angle), centreY + inner * std::sin(angle));
        cairo_line_to(cr, centreX + (radius + 1.0) * std::cos(angle),
                      centreY + (radius + 1.0) * std::sin(angle));
    }
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);

    // The needle, in tune.
    cairo_set_source_rgb(cr, 0.0, 1.0, 0.0);
    cairo_set_line_width(cr, 2.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, centreX, centreY);
    cairo_line_to(cr, centreX, centreY - radius + 1.0);
    cairo_stroke(cr);
    cairo_arc(cr, centreX, centreY, 2.5, 0, 2 * M_PI);
    cairo_fill(cr);
}

bool EndsWith(const char* text, const char* suffix)
{
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    return length >= suffixLength && std::strcmp(text + length - suffixLength, suffix) == 0;
}

// The icon at side x side on a new surface: an SVG document written to path
// as it is drawn, or an image to be written as PNG.
cairo_surface_t* DrawnIcon(const char* path, bool svg, int side)
{
    cairo_surface_t* surface = svg ? cairo_svg_surface_create(path, side, side)
                                   : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, static_cast<double>(side) / kSidePx, static_cast<double>(side) / kSidePx);
    DrawIcon(cr);
    cairo_destroy(cr);
    return surface;
}

bool WriteIco(cairo_surface_t* surface, const char* path)
{
    const std::vector<unsigned char> ico = host::EncodeIco256(surface);
    FILE* file = std::fopen(path, "wb");
    if (ico.empty() || file == nullptr) {
        if (file != nullptr) {
            std::fclose(file);
        }
        return false;
    }
    const bool written = std::fwrite(ico.data(), 1, ico.size(), file) == ico.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool svg = argc >= 2 && EndsWith(argv[1], ".svg");
    const bool ico = argc >= 2 && EndsWith(argv[1], ".ico");
    const int side = argc == 3 ? std::atoi(argv[2]) : kSidePx;
    if (argc < 2 || argc > 3 || ((svg || ico) && argc == 3) || side < 1 || side > 1024) {
        std::fprintf(stderr, "Usage: tunerhost-make-icon OUTPUT.png [SIZE]\n"
                             "       tunerhost-make-icon OUTPUT.svg\n"
                             "       tunerhost-make-icon OUTPUT.ico\n");
        return 2;
    }
    cairo_surface_t* surface = DrawnIcon(argv[1], svg, side);
    cairo_status_t status = CAIRO_STATUS_SUCCESS;
    if (ico) {
        status = WriteIco(surface, argv[1]) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    } else if (svg) {
        cairo_surface_finish(surface);  // writes the document's end
        status = cairo_surface_status(surface);
    } else {
        status = cairo_surface_write_to_png(surface, argv[1]);
    }
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Cannot write icon \"%s\": %s\n", argv[1],
                     cairo_status_to_string(status));
        return 1;
    }
    return 0;
}
