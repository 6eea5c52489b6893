// Draws tunerhost's application icon, 32 x 32 pixels: a tuner's dial on a
// dark rounded square, its scale ticks, and a green needle standing in tune.
// Run by the build; the PNG it writes is compiled into tunerhost and
// installed. Given a second file, it also writes the icon as a 256-colour
// .ico, the Windows build's icon resource (host/resources/tunerhost.ico,
// committed: the cross build cannot run this program).
//
//   tunerhost-make-icon OUTPUT.png [OUTPUT.ico]
#include <cairo.h>

#include <cmath>
#include <cstdio>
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

    // The dial: an arc from -50 to +50 hundredths of a semitone.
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
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "Usage: tunerhost-make-icon OUTPUT.png [OUTPUT.ico]\n");
        return 2;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSidePx, kSidePx);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr);
    cairo_destroy(cr);
    const cairo_status_t status = cairo_surface_write_to_png(surface, argv[1]);
    const bool icoWritten = argc < 3 || WriteIco(surface, argv[2]);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "Cannot write icon \"%s\": %s\n", argv[1],
                     cairo_status_to_string(status));
        return 1;
    }
    if (!icoWritten) {
        std::fprintf(stderr, "Cannot write icon \"%s\"\n", argv[2]);
        return 1;
    }
    return 0;
}
