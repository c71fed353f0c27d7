/*
 * Opens a scalable face with a FreeType library of its own and answers measuring and drawing from
 * a hash table of glyphs. A lookup loads a glyph once for its metrics; the coverage mask is added
 * to the same entry when it is first drawn. FreeType holds one current size and one current glyph
 * per face, so code that loads a glyph must select its size first. Purging ends the life of every
 * glyph image handed out.
 */
#include "toolkit/graphics/typeface.h"

#include "toolkit/hash_table.h"

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace gfx {

struct Typeface::Entry {
    uint64_t key; // character and size
    GlyphMetrics metrics;
    // Set by the first attempt to render, whether or not it gave an image.
    bool rendered;
    GlyphImage image;
    UT_hash_handle hh;
};

namespace {

FT_Face FaceOf(void* face)
{
    return static_cast<FT_Face>(face);
}

// Sizes are kept in 1/64 pixel, as the face takes them.
uint64_t KeyOf(uint32_t character, float size)
{
    // Character 0x41 at size 12.5 gives 0x41 in the high half and 800 (0x320) in the low one.
    // Sizes that round to the same 1/64 pixel share an entry.
    return uint64_t(character) << 32 | uint32_t(std::lround(size * 64));
}

} // namespace

Typeface* Typeface::FromMemory(const uint8_t* data, size_t size)
{
    // FreeType takes the length as a signed long, so a larger size would not survive the cast.
    if (!data || size == 0 || size > LONG_MAX)
        return nullptr;
    auto* typeface = new Typeface;
    if (!typeface)
        return nullptr;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        delete typeface;
        return nullptr;
    }
    // Stored before the face is opened, so that on failure the destructor shuts the library down.
    typeface->library = library;
    if (FT_New_Memory_Face(library, data, FT_Long(size), 0, &face) != 0 || !FT_IS_SCALABLE(face)) {
        // The object does not hold the face yet, so it is closed here, before the delete closes
        // its library.
        if (face)
            FT_Done_Face(face);
        delete typeface;
        return nullptr;
    }
    typeface->face = face;
    return typeface;
}

Typeface* Typeface::CreateTypefaceFromStream(const MemoryStream& stream)
{
    return FromMemory(stream.Data().data(), stream.Data().size());
}

Typeface::~Typeface()
{
    PurgeCache();
    // The face must go before the library that made it.
    if (face)
        FT_Done_Face(FaceOf(face));
    if (library)
        FT_Done_FreeType(static_cast<FT_Library>(library));
}

bool Typeface::SelectSize(float size) const
{
    if (size <= 0)
        return false;
    if (size == selectedSize)
        return true;
    // At 72 dots per inch a point is a pixel, so size 12 is passed as 768 and means 12 pixels.
    if (FT_Set_Char_Size(FaceOf(face), 0, FT_F26Dot6(std::lround(size * 64)), 72, 72) != 0)
        return false;
    selectedSize = size;
    return true;
}

FontMetrics Typeface::Metrics(float size) const
{
    if (!SelectSize(size))
        return {};
    // FreeType counts upward in 1/64 pixel. Ascender 704, descender -192 and height 960 give
    // ascent -11, descent 3 and leading 15 - 14 = 1.
    const FT_Size_Metrics& m = FaceOf(face)->size->metrics;
    const float ascender = float(m.ascender) / 64;
    const float descender = float(m.descender) / 64;
    return {-ascender, -descender, std::max(0.0f, float(m.height) / 64 - (ascender - descender))};
}

bool Typeface::HasGlyph(uint32_t character) const
{
    return FT_Get_Char_Index(FaceOf(face), character) != 0;
}

// On a miss only the metrics are filled in. An advance of 611/64 pixel becomes (611 + 32) >> 6 =
// 10 pixels, stored as 10 << 16.
Typeface::Entry* Typeface::Find(uint32_t character, float size) const
{
    const uint64_t key = KeyOf(character, size);
    Entry* entry = nullptr;
    HASH_FIND(hh, cache, &key, sizeof(key), entry);
    if (entry)
        return entry;
    if (!SelectSize(size))
        return nullptr;
    FT_Face f = FaceOf(face);
    if (FT_Load_Char(f, character, FT_LOAD_DEFAULT) != 0)
        return nullptr;
    entry = static_cast<Entry*>(AllocZeroedPool(sizeof(Entry)));
    if (!entry)
        return nullptr;
    entry->key = key;
    // Hinted advances are whole pixels; rounding keeps them so for unhinted glyphs too.
    entry->metrics = {int32_t((f->glyph->advance.x + 32) >> 6) << 16, int32_t(f->glyph->lsb_delta),
                      int32_t(f->glyph->rsb_delta)};
    HASH_ADD(hh, cache, key, sizeof(entry->key), entry);
    // Asked right after the add, because the question also clears the flag; left set, it would be
    // blamed on the next add.
    if (HashAddFailed()) {
        FreePoolBuffer(entry);
        return nullptr;
    }
    return entry;
}

GlyphMetrics Typeface::Measure(uint32_t character, float size) const
{
    const Entry* entry = Find(character, size);
    return entry ? entry->metrics : GlyphMetrics{};
}

const GlyphImage* Typeface::Render(uint32_t character, float size) const
{
    Entry* entry = Find(character, size);
    if (!entry)
        return nullptr;
    if (!entry->rendered) {
        // Set before the attempt, so a blank or failing glyph is not rendered again until the
        // cache is purged.
        entry->rendered = true;
        FT_Face f = FaceOf(face);
        // The face keeps only the last glyph loaded, which may be another one by now, so it is
        // loaded again.
        if (!SelectSize(size) || FT_Load_Char(f, character, FT_LOAD_DEFAULT) != 0 ||
            FT_Render_Glyph(f->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return nullptr;
        const FT_Bitmap& b = f->glyph->bitmap;
        if (b.width == 0 || b.rows == 0 || b.pixel_mode != FT_PIXEL_MODE_GRAY)
            return nullptr;
        // Rows as wide as an 8-bit drawing surface wants them, so that the glyph is drawn straight from its cache.
        const int32_t width = int32_t(b.width);
        const int32_t rowBytes = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
        auto* coverage = static_cast<uint8_t*>(AllocZeroedPool(size_t(rowBytes) * b.rows));
        if (!coverage)
            return nullptr;
        // FreeType's row pitch can differ from cairo's stride, so rows are copied one by one; the
        // padding stays zero.
        for (unsigned row = 0; row < b.rows; ++row)
            std::memcpy(coverage + row * unsigned(rowBytes), b.buffer + int(row) * b.pitch, b.width);
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(coverage, CAIRO_FORMAT_A8, width, int32_t(b.rows), rowBytes);
        if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
            // cairo reports failure through an error surface, not null, so it is still destroyed;
            // the coverage remains usable without it.
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
        entry->image = {coverage, width, int32_t(b.rows), rowBytes, f->glyph->bitmap_left, f->glyph->bitmap_top,
                        surface};
    }
    return entry->image.coverage ? &entry->image : nullptr;
}

void Typeface::PurgeCache() const
{
    Entry* entry = nullptr;
    Entry* next = nullptr;
    HASH_ITER(hh, cache, entry, next)
    {
        HASH_DEL(cache, entry);
        // The surface draws from the coverage without owning it, so it goes first.
        if (entry->image.surface)
            cairo_surface_destroy(entry->image.surface);
        FreePoolBuffer(entry->image.coverage);
        FreePoolBuffer(entry);
    }
}

size_t Typeface::CachedGlyphCount() const
{
    return HASH_COUNT(cache);
}

} // namespace gfx
