#include "toolkit/fonts.h"

#include "toolkit/file_port.h"

#include <cstring>

namespace {

std::span<const LabelFont> Fonts;

} // namespace

void SetLabelFonts(std::span<const LabelFont> fonts)
{
    Fonts = fonts.subspan(0, std::min(fonts.size(), MaxLabelFonts));
}

std::span<const LabelFont> LabelFonts()
{
    return Fonts;
}

const gfx::Typeface* BuiltInTypeface()
{
    static const gfx::Typeface* face = [] {
        for (const BUILT_IN_FILE& file : BuiltInFiles()) {
            if (std::strcmp(file.name, "DroidSans.ttf") == 0)
                return static_cast<const gfx::Typeface*>(gfx::Typeface::FromMemory(file.data, file.size));
        }
        return static_cast<const gfx::Typeface*>(nullptr);
    }();
    return face;
}

const gfx::Typeface* FindLabelTypeface(const EFI_GUID* font)
{
    if (font) {
        for (const LabelFont& record : Fonts) {
            if (record.typeface && std::memcmp(&record.file, font, sizeof(EFI_GUID)) == 0)
                return record.typeface;
        }
    }
    if (!Fonts.empty() && Fonts[0].typeface)
        return Fonts[0].typeface;
    return BuiltInTypeface();
}
