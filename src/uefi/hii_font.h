// The firmware's bitmap fonts.
#pragma once

#include "uefi/graphics_output.h"
#include "uefi/hii.h"

constexpr uint16_t EFI_GLYPH_WIDTH = 8;
constexpr uint16_t EFI_GLYPH_HEIGHT = 19;
constexpr char16_t NARROW_CHAR = 0xFFF0;
constexpr char16_t WIDE_CHAR = 0xFFF1;

enum : uint32_t {
    EFI_HII_OUT_FLAG_CLIP = 0x01,
    EFI_HII_OUT_FLAG_WRAP = 0x02,
    EFI_HII_OUT_FLAG_TRANSPARENT = 0x10,
    EFI_HII_IGNORE_IF_NO_GLYPH = 0x20,
    EFI_HII_IGNORE_LINE_BREAK = 0x40,
    EFI_HII_DIRECT_TO_SCREEN = 0x80,
};
enum : uint32_t { EFI_FONT_INFO_SYS_FONT = 0x01, EFI_FONT_INFO_SYS_SIZE = 0x02, EFI_FONT_INFO_SYS_STYLE = 0x04 };

struct EFI_FONT_INFO {
    uint32_t FontStyle;
    uint16_t FontSize;
    char16_t FontName[1];
};

struct EFI_FONT_DISPLAY_INFO {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL ForegroundColor;
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL BackgroundColor;
    uint32_t FontInfoMask;
    EFI_FONT_INFO FontInfo;
};

struct EFI_IMAGE_OUTPUT {
    uint16_t Width;
    uint16_t Height;
    union {
        EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Bitmap;
        EFI_GRAPHICS_OUTPUT_PROTOCOL* Screen;
    } Image;
};

struct EFI_HII_ROW_INFO {
    size_t StartIndex;
    size_t EndIndex;
    size_t LineHeight;
    size_t LineWidth;
    size_t BaselineOffset;
};

struct EFI_HII_FONT_PROTOCOL {
    static constexpr EFI_GUID Guid = "E9CA4775-8657-47FC-97E7-7ED65A084324"_guid;

    EFI_STATUS(*StringToImage)
    (const EFI_HII_FONT_PROTOCOL*, uint32_t flags, const char16_t* text, const EFI_FONT_DISPLAY_INFO*,
     EFI_IMAGE_OUTPUT** image, size_t x, size_t y, EFI_HII_ROW_INFO** rows, size_t* rowCount, size_t* columns);
    void* StringIdToImage;
    EFI_STATUS(*GetGlyph)
    (const EFI_HII_FONT_PROTOCOL*, char16_t, const EFI_FONT_DISPLAY_INFO*, EFI_IMAGE_OUTPUT** image, size_t* baseline);
    void* GetFontInfo;
};
