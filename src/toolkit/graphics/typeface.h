// TrueType faces read from memory, measured in whole pixels, with their rendered glyphs cached per face.
#pragma once

#include "common/pool.h"
#include "toolkit/graphics/stream.h"

#include <cstddef>
#include <cstdint>

struct _cairo_surface;

namespace gfx {

// As a text layout needs them: ascent is negative (upward), descent positive.
struct FontMetrics {
    float ascent = 0;
    float descent = 0;
    float leading = 0;
};

struct GlyphMetrics {
    int32_t advance = 0;  // 16.16 fixed point, a whole number of pixels
    int32_t lsbDelta = 0; // the hinter's side-bearing changes, in 1/64 pixel
    int32_t rsbDelta = 0;
};

// A rendered glyph: an 8-bit coverage mask placed relative to the pen on the baseline, with a drawing surface over
// it when there was memory for one.
struct GlyphImage {
    uint8_t* coverage = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t left = 0; // from the pen to the mask's left edge
    int32_t top = 0;  // from the baseline up to the mask's top edge
    _cairo_surface* surface = nullptr;
};

class Typeface : public PoolObject {
public:
    // The data must outlive the face. Null when it is no face that can be read.
    static Typeface* FromMemory(const uint8_t* data, size_t size);
    // A face over the bytes of a memory stream, which must outlive it; the stream is not read from.
    static Typeface* CreateTypefaceFromStream(const MemoryStream& stream);
    ~Typeface();
    Typeface(const Typeface&) = delete;
    Typeface& operator=(const Typeface&) = delete;

    FontMetrics Metrics(float size) const;
    // Whether the face has a glyph of its own for the character, not the missing-glyph box.
    bool HasGlyph(uint32_t character) const;
    // A character the face lacks measures as its missing-glyph box.
    GlyphMetrics Measure(uint32_t character, float size) const;
    // Null when the glyph has no pixels (a space) or cannot be rendered.
    const GlyphImage* Render(uint32_t character, float size) const;

    // Frees every cached glyph; measuring and drawing refill the cache.
    void PurgeCache() const;
    size_t CachedGlyphCount() const;

private:
    struct Entry;
    Typeface() = default;
    Entry* Find(uint32_t character, float size) const;
    bool SelectSize(float size) const;

    void* library = nullptr; // FT_Library
    void* face = nullptr;    // FT_Face
    mutable float selectedSize = 0;
    mutable Entry* cache = nullptr;
};

} // namespace gfx
