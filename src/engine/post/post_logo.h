// Pictures on the POST screen: the logos, text drawn as a picture, and a platform driver's picture, placed on the
// Graphics Output screen by a placement code. The area that logos cover is tracked for the boot-logo table.
#pragma once

#include "common/bytes.h"
#include "common/pool.h"
#include "uefi/graphics_output.h"

enum LOGO_PLACEMENT : uint32_t {
    PlaceAt = 0,
    PlaceTopCentre = 1,
    PlaceTopRight = 2,
    PlaceRight = 3,
    PlaceBottomRight = 4,
    PlaceBottomCentre = 5,
    PlaceBottomLeft = 6,
    PlaceLeft = 7,
    PlaceCentre = 8, // a small logo a little above the middle
    PlaceAtOnly = 9,
};

// Set by another driver through the shared-data protocol; never by the engine.
struct LOGO_PLACEMENT_OVERRIDE {
    uint16_t active;
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
};

struct LOGO_BOUNDS {
    uint8_t counter = 0; // 0: not tracking; else one more than the pictures placed
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

struct LOGO_STATE {
    LOGO_PLACEMENT_OVERRIDE placementOverride{};
    LOGO_BOUNDS bounds;
    uint8_t scaling = 1;      // tracked logos fit into 40 % of the screen
    uint32_t screenWidth = 0; // at the last logo
    uint32_t screenHeight = 0;
};

extern LOGO_STATE LogoState;

constexpr EFI_GUID SmallPostLogoFile = "63819805-67BB-46EF-AA8D-1524A19A01E4"_guid;

// A BMP or JPEG file, decoded and placed. Reports the picture's own size when asked.
EFI_STATUS DrawLogoImage(ByteSpan image, uint32_t placement, int64_t x, int64_t y, bool allowModeChange,
                         uint32_t* width = nullptr, uint32_t* height = nullptr);

EFI_STATUS PlaceLogoImage(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, uint32_t placement, uint32_t width,
                          uint32_t height, int64_t x, int64_t y, uint32_t pixelsPerRow);

// add: widens the tracked area by the rectangle; otherwise gives the tracked area.
void TrackLogoBounds(int64_t& x, int64_t& y, int64_t& width, int64_t& height, bool add);

// The tracked area as a 24-bit BMP in a block of at least 4 MB; null without graphics or area. Tracking ends.
Owned<uint8_t> CaptureLogoBitmap(size_t* size = nullptr, int64_t* x = nullptr, int64_t* y = nullptr);

// The text-mode POST screen: cleared, the small logo at the top, the POST messages below it.
void DrawPostLogo();

struct TEXT_IMAGE {
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t pixelsPerRow = 0;
};

// The text's first row drawn by the HII font in two colours (0x00RRGGBB).
EFI_STATUS RenderTextImage(const char16_t* text, uint32_t foreground, uint32_t background, TEXT_IMAGE& image);

// A platform driver's picture, for the boot-flow request that asks for it.
EFI_STATUS ShowExternalLogo();
