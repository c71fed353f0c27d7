// Repainting a widget's own pixels (render pass) and composing the tree into the screen (draw pass).
#include "toolkit/compositor.h"
#include "toolkit/offscreen_canvas.h"
#include "toolkit/widget.h"

#include <cmath>

namespace {

// The whole pixels of a dirty area that lie in a widget, as a source area of its own bitmap.
gfx::PixelRect SourceOf(const gfx::Rect& area, int32_t screenX, int32_t screenY)
{
    return {int32_t(area.left - float(screenX)), int32_t(area.top - float(screenY)), int32_t(area.Width()),
            int32_t(area.Height())};
}

// Whether the screen rectangle holds every dirty area as far as it lies in the clip.
bool HoldsAll(const gfx::Rect& cover, uint32_t count, const gfx::Rect* rectangles, const gfx::Rect& clip)
{
    for (uint32_t i = 0; i < count; ++i) {
        if (!(rectangles[i].Width() > 0) || !rectangles[i].Overlaps(clip))
            continue;
        const gfx::Rect d = rectangles[i].Intersection(clip);
        if (d.left < cover.left || d.top < cover.top || d.right > cover.right || d.bottom > cover.bottom)
            return false;
    }
    return true;
}

} // namespace

// A child whose own pixels are all opaque and hide every dirty area hides whatever is drawn there before it: the
// widget's own pixels and the children before it. Such a child is a plain upright copy of a surface that its
// background colour fills, drawn without fading, turning or a colour filter.
CWidget* CWidget::HidingChild(uint32_t count, const gfx::Rect* rectangles, const gfx::Rect& clip) const
{
    for (const CWidget* widget = this; widget; widget = widget->parent) {
        if (widget->rotation != 0 || widget->frostedGlass)
            return nullptr;
    }
    for (CWidget* child = lastChild; child; child = child->prevSibling) {
        if (child->frostedGlass)
            return nullptr;
        if (!child->visible || !child->canvas || child->dirty || child->cacheEnabled || child->colorFilter ||
            child->rotation != 0 || (child->backgroundColor >> 24) != 0xFF || child->GetEffectiveAlpha() != 255)
            continue;
        if (HoldsAll(child->GetScreenRect(), count, rectangles, clip))
            return child;
    }
    return nullptr;
}

void CWidget::Render()
{
    if (IsCulled())
        return;
    // A widget without area has no pixels to paint; a new size marks it dirty again.
    if (dirty && drawsContent && (width <= 0 || height <= 0)) {
        delete std::exchange(canvas, nullptr);
        dirty = false;
    } else if (dirty && drawsContent) {
        // The background colour replaces every pixel, so that a surface it fills needs no clearing first.
        const bool filled = backgroundColor != 0;
        const bool fresh = !canvas;
        if (fresh && (canvas = COffscreenCanvas::Create(width, height, opaque,
                                                        filled ? gfx::Bitmap::Fill::Caller : gfx::Bitmap::Fill::Zero)))
            NoteCanvas();
        if (canvas) {
            gfx::Canvas& surface = canvas->Canvas();
            if (!keepCanvas && !fresh && !filled)
                canvas->Bitmap().Erase(0);
            surface.Save();
            if (scale != 1.0f)
                surface.Scale(scale, scale);
            if (filled)
                surface.Clear(backgroundColor);
            if (imageVisible && image)
                surface.DrawBitmap(*image, {0, 0, image->Width(), image->Height()},
                                   gfx::Rect::Sized(0, 0, float(width), float(height)));
            if (owner) {
                const Ref<CComponent> keep{owner};
                owner->Paint(surface);
            }
            surface.Restore();
            CCompositor::GetInstance()->AddDirtyRect(this);
            dirty = false;
            InvalidateCachedLayers(this);
        } else {
            // Without memory for its pixels the widget stays dirty and is tried again in the next pass.
            CCompositor::GetInstance()->InvalidateWidget(nullptr);
        }
    }
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->Render();
}

void CWidget::Draw(gfx::Canvas& target, uint32_t count, gfx::Rect* rectangles, const gfx::Rect& clip, int32_t offsetX,
                   int32_t offsetY)
{
    if (!visible)
        return;
    if (frostedGlass) {
        CCompositor* compositor = CCompositor::GetInstance();
        if (CWidget* root = compositor->GetScreenRoot()) {
            (void)gfx::BoxBlur(compositor->ScreenBitmap(), root->GetWidth(), root->GetHeight());
            if (count > 0) {
                rectangles[0] = root->GetScreenRect();
                count = 1;
            }
        }
    }
    const gfx::Rect screenRect = GetScreenRect();
    if (!screenRect.Overlaps(clip))
        return;
    const gfx::Rect area = screenRect.Intersection(clip);
    target.Save();
    if (clipChildren)
        target.ClipRect(area.Offset(float(-offsetX), float(-offsetY)));
    if (rotation != 0)
        target.Rotate(float(rotation), float(rotationCenterX + screenX - offsetX),
                      float(rotationCenterY + screenY - offsetY));
    if (cacheEnabled && (cacheValid || BuildCachedLayer())) {
        DrawPieces(target, *cachedLayer, count, rectangles, area, offsetX, offsetY, nullptr);
    } else {
        CWidget* hiding = HidingChild(count, rectangles, clip);
        if (canvas && !hiding)
            DrawPieces(target, canvas->Bitmap(), count, rectangles, area, offsetX, offsetY,
                       colorFilter ? colorMatrix : nullptr);
        for (CWidget* child = hiding ? hiding : firstChild; child; child = child->nextSibling)
            child->Draw(target, count, rectangles, clip, offsetX, offsetY);
    }
    target.Restore();
}

// Copies the parts of a surface of this widget that lie in the dirty rectangles. The offset is that of the surface
// drawn into, so that a layer drawn into an ancestor's layer lands where it does on the screen.
void CWidget::DrawPieces(gfx::Canvas& target, const gfx::Bitmap& source, uint32_t count, const gfx::Rect* rectangles,
                         const gfx::Rect& area, int32_t offsetX, int32_t offsetY, const float* matrix)
{
    const uint8_t a = GetEffectiveAlpha();
    for (uint32_t i = 0; i < count; ++i) {
        const gfx::Rect& dirtyArea = rectangles[i];
        if (!(dirtyArea.Width() > 0) || !dirtyArea.Overlaps(area))
            continue;
        const gfx::Rect d = dirtyArea.Intersection(area);
        target.DrawBitmap(source, SourceOf(d, screenX, screenY), d.Offset(float(-offsetX), float(-offsetY)), a, matrix);
    }
}

bool CWidget::BuildCachedLayer()
{
    delete std::exchange(cachedLayer, nullptr);
    auto* layer = new gfx::Bitmap;
    if (!layer || !layer->Allocate(width, height)) {
        delete layer;
        return false;
    }
    gfx::Canvas surface{*layer};
    if (canvas)
        surface.DrawBitmap(canvas->Bitmap(), 0, 0);
    gfx::Rect whole = GetScreenRect();
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->Draw(surface, 1, &whole, GetScreenRect(), screenX, screenY);
    cachedLayer = layer;
    cacheValid = true;
    return true;
}

uint8_t CWidget::GetEffectiveAlpha() const
{
    uint32_t a = alpha;
    for (const CWidget* ancestor = parent; ancestor; ancestor = ancestor->parent)
        a = a * ancestor->alpha / 255;
    return uint8_t(a);
}

bool CWidget::IsCulled()
{
    const auto cull = [this] {
        ReleaseCanvases();
        return true;
    };
    if (!visible)
        return cull();
    CWidget* root = CCompositor::GetInstance()->GetScreenRoot();
    if (!root)
        return false;
    if ((screenX < 0 && screenX + width < 0) || screenX > root->GetWidth())
        return cull();
    if ((screenY < 0 && screenY + height < 0) || screenY > root->GetHeight())
        return cull();
    return false;
}

void CWidget::ReleaseCanvases()
{
    if (!canvasesBelow)
        return;
    if (canvas) {
        dirty = true;
        delete std::exchange(canvas, nullptr);
    }
    for (CWidget* child = firstChild; child; child = child->nextSibling)
        child->ReleaseCanvases();
    canvasesBelow = false;
}

bool CWidget::IsOnScreen() const
{
    const CWidget* root = CCompositor::GetInstance()->GetScreenRoot();
    return root && GetScreenRect().Overlaps(root->GetScreenRect());
}

CWidget* CWidget::HitTest(int32_t px, int32_t py, bool pointerOnly)
{
    if (!visible)
        return nullptr;
    if (!clipChildren || ContainsPoint(px, py)) {
        for (CWidget* child = lastChild; child; child = child->prevSibling) {
            CWidget* hit = child->HitTest(px, py, pointerOnly);
            if (hit && (!pointerOnly || hit->acceptsPointer))
                return hit;
        }
    }
    return ContainsPoint(px, py) ? this : nullptr;
}
