#include "toolkit/graphics/canvas.h"

#include "toolkit/graphics/mask.h"
#include "toolkit/graphics/typeface.h"

#include <cairo.h>
#include <cmath>
#include <numbers>

namespace gfx {
namespace {

void SetSourceColor(cairo_t* context, Color color)
{
    cairo_set_source_rgba(context, RedOf(color) / 255.0, GreenOf(color) / 255.0, BlueOf(color) / 255.0,
                          AlphaOf(color) / 255.0);
}

void SetSource(cairo_t* context, const Paint& paint)
{
    if (paint.hasGradient && paint.gradient.radius > 0) {
        const RadialGradient& g = paint.gradient;
        cairo_pattern_t* pattern = cairo_pattern_create_radial(g.centerX, g.centerY, 0, g.centerX, g.centerY, g.radius);
        for (const auto& [offset, color] : {std::pair{0.0, g.inner}, std::pair{1.0, g.outer}})
            cairo_pattern_add_color_stop_rgba(pattern, offset, RedOf(color) / 255.0, GreenOf(color) / 255.0,
                                              BlueOf(color) / 255.0, AlphaOf(color) / 255.0);
        cairo_set_source(context, pattern);
        cairo_pattern_destroy(pattern);
    } else {
        SetSourceColor(context, paint.color);
    }
    cairo_set_antialias(context, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

void AddRoundRect(cairo_t* context, const Rect& r, float rx, float ry)
{
    rx = std::min(rx, r.Width() / 2);
    ry = std::min(ry, r.Height() / 2);
    if (rx <= 0 || ry <= 0) {
        cairo_rectangle(context, r.left, r.top, r.Width(), r.Height());
        return;
    }
    constexpr double quarter = std::numbers::pi / 2;
    const auto corner = [&](double cx, double cy, double from) {
        cairo_save(context);
        cairo_translate(context, cx, cy);
        cairo_scale(context, rx, ry);
        cairo_arc(context, 0, 0, 1, from, from + quarter);
        cairo_restore(context);
    };
    cairo_new_sub_path(context);
    corner(r.right - rx, r.top + ry, -quarter);
    corner(r.right - rx, r.bottom - ry, 0);
    corner(r.left + rx, r.bottom - ry, quarter);
    corner(r.left + rx, r.top + ry, 2 * quarter);
    cairo_close_path(context);
}

} // namespace

Canvas::~Canvas()
{
    if (context)
        cairo_destroy(context);
}

bool Canvas::SetBitmap(Bitmap& bitmap)
{
    if (context)
        cairo_destroy(context);
    context = nullptr;
    target = nullptr;
    if (!bitmap.Surface())
        return false;
    context = cairo_create(bitmap.Surface());
    if (cairo_status(context) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(context);
        context = nullptr;
        return false;
    }
    target = &bitmap;
    return true;
}

void Canvas::Save()
{
    if (context)
        cairo_save(context);
}

void Canvas::Restore()
{
    if (context)
        cairo_restore(context);
}

void Canvas::ClipRect(const Rect& rect)
{
    if (!context)
        return;
    cairo_rectangle(context, rect.left, rect.top, std::max(0.0f, rect.Width()), std::max(0.0f, rect.Height()));
    cairo_clip(context);
}

void Canvas::ClipPolygon(std::span<const Point> points)
{
    if (!context)
        return;
    cairo_new_path(context);
    for (const Point& point : points)
        cairo_line_to(context, point.x, point.y);
    cairo_close_path(context);
    cairo_clip(context);
}

void Canvas::Translate(float dx, float dy)
{
    if (context)
        cairo_translate(context, dx, dy);
}

void Canvas::Scale(float sx, float sy)
{
    if (context && sx != 0 && sy != 0)
        cairo_scale(context, sx, sy);
}

void Canvas::Rotate(float degrees, float centerX, float centerY)
{
    if (!context)
        return;
    cairo_translate(context, centerX, centerY);
    cairo_rotate(context, degrees * std::numbers::pi / 180);
    cairo_translate(context, -centerX, -centerY);
}

void Canvas::Clear(Color color)
{
    if (!context)
        return;
    cairo_save(context);
    cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
    SetSourceColor(context, color);
    cairo_paint(context);
    cairo_restore(context);
}

// Without a blur the path is filled or stroked directly; with one, its coverage goes through a blurred mask.
template <typename Path>
void Canvas::DrawShape(const Paint& paint, Path path)
{
    if (!context)
        return;
    cairo_save(context);
    SetSource(context, paint);
    cairo_new_path(context);
    path(context);
    const bool stroke = paint.style == PaintStyle::Stroke;
    cairo_set_line_width(context, paint.strokeWidth > 0 ? paint.strokeWidth : 1);
    if (paint.blurRadius <= 0) {
        stroke ? cairo_stroke(context) : cairo_fill(context);
    } else {
        double left, top, right, bottom;
        stroke ? cairo_stroke_extents(context, &left, &top, &right, &bottom)
               : cairo_fill_extents(context, &left, &top, &right, &bottom);
        CoverageMask mask;
        const int32_t margin = BlurMargin(paint.blurRadius);
        if (mask.Allocate(int32_t(std::floor(left)) - margin, int32_t(std::floor(top)) - margin,
                          int32_t(std::ceil(right - left)) + 2 * margin + 1,
                          int32_t(std::ceil(bottom - top)) + 2 * margin + 1)) {
            cairo_t* maskContext = cairo_create(mask.Surface());
            cairo_translate(maskContext, -mask.X(), -mask.Y());
            cairo_set_antialias(maskContext, paint.antiAlias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
            cairo_set_line_width(maskContext, paint.strokeWidth > 0 ? paint.strokeWidth : 1);
            path(maskContext);
            stroke ? cairo_stroke(maskContext) : cairo_fill(maskContext);
            cairo_destroy(maskContext);
            mask.Blur(paint.blurRadius, paint.blurStyle);
            cairo_new_path(context);
            cairo_mask_surface(context, mask.Surface(), mask.X(), mask.Y());
        }
    }
    cairo_restore(context);
}

void Canvas::DrawRect(const Rect& rect, const Paint& paint)
{
    DrawShape(paint, [&](cairo_t* c) { cairo_rectangle(c, rect.left, rect.top, rect.Width(), rect.Height()); });
}

void Canvas::DrawRoundRect(const Rect& rect, float radiusX, float radiusY, const Paint& paint)
{
    DrawShape(paint, [&](cairo_t* c) { AddRoundRect(c, rect, radiusX, radiusY); });
}

void Canvas::DrawLine(float x0, float y0, float x1, float y1, const Paint& paint)
{
    Paint stroke = paint;
    stroke.style = PaintStyle::Stroke;
    // A hairline along whole coordinates covers the pixels to the right of and below it.
    const float shift = paint.strokeWidth <= 0 || int(paint.strokeWidth) % 2 == 1 ? 0.5f : 0;
    const float dx = x0 == x1 ? shift : 0;
    const float dy = y0 == y1 ? shift : 0;
    DrawShape(stroke, [&](cairo_t* c) {
        cairo_move_to(c, x0 + dx, y0 + dy);
        cairo_line_to(c, x1 + dx, y1 + dy);
    });
}

void Canvas::DrawPolyline(std::span<const Point> points, const Paint& paint)
{
    Paint stroke = paint;
    stroke.style = PaintStyle::Stroke;
    DrawShape(stroke, [&](cairo_t* c) {
        for (const Point& point : points)
            cairo_line_to(c, point.x, point.y);
    });
}

void Canvas::DrawBitmap(const Bitmap& bitmap, float x, float y, uint8_t alpha)
{
    DrawBitmap(bitmap, {0, 0, bitmap.Width(), bitmap.Height()},
               Rect::Sized(x, y, float(bitmap.Width()), float(bitmap.Height())), alpha);
}

void Canvas::DrawBitmap(const Bitmap& bitmap, const PixelRect& source, const Rect& destination, uint8_t alpha,
                        const float* colorMatrix)
{
    if (!context || !bitmap.Surface() || source.width <= 0 || source.height <= 0 || destination.IsEmpty() || alpha == 0)
        return;
    Bitmap filtered;
    const Bitmap* drawn = &bitmap;
    PixelRect area = source;
    if (colorMatrix) {
        if (!ApplyColorMatrix(bitmap, source, colorMatrix, filtered))
            return;
        drawn = &filtered;
        area = {0, 0, source.width, source.height};
    }
    cairo_save(context);
    cairo_rectangle(context, destination.left, destination.top, destination.Width(), destination.Height());
    cairo_clip(context);
    cairo_translate(context, destination.left, destination.top);
    const double sx = destination.Width() / area.width;
    const double sy = destination.Height() / area.height;
    cairo_scale(context, sx, sy);
    cairo_set_source_surface(context, drawn->Surface(), -area.x, -area.y);
    cairo_pattern_t* pattern = cairo_get_source(context);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_matrix_t matrix;
    cairo_get_matrix(context, &matrix);
    const bool whole = sx == 1 && sy == 1 && matrix.xy == 0 && matrix.yx == 0 && matrix.x0 == std::floor(matrix.x0) &&
                       matrix.y0 == std::floor(matrix.y0);
    cairo_pattern_set_filter(pattern, whole ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
    if (alpha == 255)
        cairo_paint(context);
    else
        cairo_paint_with_alpha(context, alpha / 255.0);
    cairo_restore(context);
}

void Canvas::DrawGlyph(uint32_t character, float x, float baseline, const Paint& paint)
{
    if (!context || !paint.typeface)
        return;
    const GlyphImage* glyph = paint.typeface->Render(character, paint.textSize);
    if (!glyph)
        return;
    const int32_t left = int32_t(std::floor(x)) + glyph->left;
    const int32_t top = int32_t(std::floor(baseline)) - glyph->top;
    if (paint.blurRadius <= 0 && glyph->surface) {
        cairo_save(context);
        SetSource(context, paint);
        cairo_mask_surface(context, glyph->surface, left, top);
        cairo_restore(context);
        return;
    }
    CoverageMask mask;
    if (!mask.Wrap(*glyph, left, top, BlurMargin(paint.blurRadius)))
        return;
    if (paint.blurRadius > 0)
        mask.Blur(paint.blurRadius, paint.blurStyle);
    cairo_save(context);
    SetSource(context, paint);
    cairo_mask_surface(context, mask.Surface(), mask.X(), mask.Y());
    cairo_restore(context);
}

} // namespace gfx
