#include "tools/veska-data/src/HeadGuide.h"

#include "tools/veska-data/src/DataSet.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace quolt::veskadata
{
namespace
{

namespace fs = std::filesystem;

// A4 in points.
constexpr double pageWidth = 595.0;
constexpr double pageHeight = 842.0;
constexpr double margin = 56.0;
constexpr double lineStep = 15.0;

struct SurfaceDeleter
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};

void font(cairo_t* cr, double size, bool bold)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Writes the lines from y downwards; returns the y below the last one.
double paragraph(cairo_t* cr, double y, std::initializer_list<const char*> lines)
{
    for (const char* line : lines)
    {
        cairo_move_to(cr, margin, y);
        cairo_show_text(cr, line);
        y += lineStep;
    }
    return y + lineStep * 0.5;
}

// A bold heading over its lines; returns the y below them.
double section(cairo_t* cr, double y, const char* title, std::initializer_list<const char*> lines)
{
    font(cr, 12.5, true);
    y = paragraph(cr, y, {title});
    font(cr, 10.5, false);
    return paragraph(cr, y - lineStep * 0.5, lines);
}

void arrowHead(cairo_t* cr, double x, double y, double angle)
{
    constexpr double length = 7.0;
    constexpr double spread = 0.45;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - length * std::cos(angle - spread), y - length * std::sin(angle - spread));
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - length * std::cos(angle + spread), y - length * std::sin(angle + spread));
    cairo_stroke(cr);
}

// A head seen from the front at (cx, cy): the tape around it (circumference) and the arrow
// between the two tragi (intertragus distance).
void drawHead(cairo_t* cr, double cx, double cy)
{
    constexpr double rx = 62.0;
    constexpr double ry = 80.0;
    cairo_set_line_width(cr, 1.6);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    cairo_new_path(cr);

    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
    cairo_restore(cr);
    cairo_stroke(cr);

    // Ears, with the tragus as a small dot in front of each ear canal.
    for (double side : {-1.0, 1.0})
    {
        cairo_save(cr);
        cairo_translate(cr, cx + side * (rx + 6.0), cy + 8.0);
        cairo_scale(cr, 9.0, 20.0);
        cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, 2.0 * std::numbers::pi);
        cairo_restore(cr);
        cairo_stroke(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * (rx - 1.0), cy + 10.0, 2.8, 0.0, 2.0 * std::numbers::pi);
        cairo_fill(cr);
    }
    // Eyes and nose, so that front and back are clear.
    for (double side : {-1.0, 1.0})
    {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + side * 22.0, cy - 8.0, 3.5, 0.0, 2.0 * std::numbers::pi);
        cairo_fill(cr);
    }
    cairo_move_to(cr, cx, cy - 2.0);
    cairo_line_to(cr, cx - 5.0, cy + 18.0);
    cairo_line_to(cr, cx + 3.0, cy + 18.0);
    cairo_stroke(cr);

    // The tape: level, just above the eyebrows and the ears.
    const double tapeY = cy - 26.0;
    cairo_set_source_rgb(cr, 0.80, 0.20, 0.10);
    cairo_set_line_width(cr, 3.0);
    cairo_save(cr);
    cairo_translate(cr, cx, tapeY);
    cairo_scale(cr, rx * 0.985, 11.0);
    cairo_arc(cr, 0.0, 0.0, 1.0, 0.0, std::numbers::pi);
    cairo_restore(cr);
    cairo_stroke(cr);
    const double dashes[] = {4.0, 3.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    cairo_set_line_width(cr, 1.6);
    cairo_save(cr);
    cairo_translate(cr, cx, tapeY);
    cairo_scale(cr, rx * 0.985, 11.0);
    cairo_arc(cr, 0.0, 0.0, 1.0, std::numbers::pi, 2.0 * std::numbers::pi);
    cairo_restore(cr);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    font(cr, 10.0, true);
    cairo_move_to(cr, cx + rx + 22.0, tapeY + 3.0);
    cairo_show_text(cr, "A  head circumference");

    // Tragus to tragus, below the head.
    const double arrowY = cy + ry + 26.0;
    const double left = cx - (rx - 1.0);
    const double right = cx + (rx - 1.0);
    cairo_set_source_rgb(cr, 0.10, 0.30, 0.75);
    cairo_set_line_width(cr, 1.0);
    cairo_set_dash(cr, dashes, 2, 0.0);
    for (double x : {left, right})
    {
        cairo_move_to(cr, x, cy + 14.0);
        cairo_line_to(cr, x, arrowY + 6.0);
    }
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, left, arrowY);
    cairo_line_to(cr, right, arrowY);
    cairo_stroke(cr);
    arrowHead(cr, left, arrowY, std::numbers::pi);
    arrowHead(cr, right, arrowY, 0.0);
    cairo_move_to(cr, cx + rx + 22.0, arrowY + 4.0);
    cairo_show_text(cr, "B  intertragus distance");
}

void drawGuide(cairo_t* cr)
{
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    font(cr, 20.0, true);
    cairo_move_to(cr, margin, margin + 10.0);
    cairo_show_text(cr, "VESKA - Head Measurement");

    font(cr, 10.5, false);
    double y = paragraph(cr, margin + 38.0,
                         {"VESKA adapts the delay between your two ears to the size of your head. Two lengths",
                          "describe it. Measure them once, then enter them in VESKA's settings (centimetres or",
                          "inches, as the unit switch there says). You need a flexible tape measure, a ruler",
                          "and, for the second length, a helper or a mirror."});

    drawHead(cr, pageWidth * 0.36, y + 110.0);
    cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
    y += 250.0;

    y = section(cr, y, "A  Head circumference",
                {"1. Wrap the tape around your head just above the eyebrows and the tops of the ears,",
                 "    over the widest part of the back of the head.",
                 "2. Keep the tape level all the way round and snug, without pressing into the hair.",
                 "3. Read the length where the tape meets its start. Adult heads measure about",
                 "    52 to 64 cm (20.5 to 25 in); VESKA starts with 61 cm."});

    y = section(cr, y, "B  Intertragus distance (ear to ear)",
                {"The tragus is the small flap of cartilage in front of each ear canal. The intertragus",
                 "distance is the straight line from one tragus to the other, through the head.",
                 "1. Hold two flat objects (books or rulers) upright against the sides of the head,",
                 "    each touching one tragus, parallel to each other.",
                 "2. Move the head away without moving the objects and measure the gap between them.",
                 "3. Typical values are 13 to 17 cm (5 to 6.7 in); VESKA starts with 15.5 cm."});

    section(cr, y, "Tips",
            {"- Measure each length two or three times and take the average.",
             "- Switching the unit in VESKA converts the stored values; you need not measure again.",
             "- If a source sounds off-centre or too wide, fine-tune with the ITD scale factor."});
}

}  // namespace

std::uintmax_t writeHeadGuide(const std::string& path)
{
    const std::string partial = path + ".partial";
    cairo_status_t status;
    {
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
            cairo_pdf_surface_create(partial.c_str(), pageWidth, pageHeight));
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "VESKA - Head Measurement");
        std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
        drawGuide(cr.get());
        cairo_show_page(cr.get());
        status = cairo_status(cr.get());
        cr.reset();
        cairo_surface_finish(surface.get());
        if (status == CAIRO_STATUS_SUCCESS)
            status = cairo_surface_status(surface.get());
    }
    std::error_code error;
    if (status != CAIRO_STATUS_SUCCESS)
    {
        fs::remove(partial, error);
        throw DataSetException("cannot write " + path + ": " + cairo_status_to_string(status));
    }
    fs::rename(partial, path, error);
    if (error)
    {
        fs::remove(partial, error);
        throw DataSetException("cannot write " + path);
    }
    return fs::file_size(path, error);
}

}  // namespace quolt::veskadata
