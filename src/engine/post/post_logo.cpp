#include "engine/post/post_logo.h"

#include "common/firmware_files.h"
#include "common/services.h"
#include "engine/hooks.h"
#include "engine/post/bmp_decoder.h"
#include "engine/post/boot_logo_table.h"
#include "engine/post/console_setup.h"
#include "engine/post/jpeg_decoder.h"
#include "engine/post/post_display.h"
#include "engine/post/post_state.h"
#include "engine/post/scale_image.h"
#include "engine/text/post_text_area.h"
#include "engine/text/text_screen.h"
#include "protocols/external_logo.h"
#include "uefi/hii_font.h"
#include "uefi/simple_text_output.h"

#include <algorithm>
#include <cstring>

LOGO_STATE LogoState;

namespace {

constexpr size_t CaptureBlockSize = 4 * 1024 * 1024;
constexpr size_t BmpHeaderSize = 54;

bool IsBmp(ByteSpan image)
{
    return image.size() >= 2 && image[0] == 'B' && image[1] == 'M';
}

bool IsJpeg(ByteSpan image)
{
    return image.size() >= 2 && image[0] == 0xFF && image[1] == 0xD8;
}

EFI_STATUS DecodePicture(ByteSpan image, PictureBuffer& buffer, uint32_t& width, uint32_t& height)
{
    if (IsBmp(image))
        return DecodeBmpImage(image, buffer, height, width);
    if (IsJpeg(image))
        return DecodeJpegImage(image, buffer, height, width);
    return EFI_UNSUPPORTED;
}

struct Edges {
    int64_t left;
    int64_t top;
};

Edges PlacementEdges(uint32_t placement, int64_t screenWidth, int64_t screenHeight, int64_t width, int64_t height,
                     int64_t x, int64_t y)
{
    const LOGO_PLACEMENT_OVERRIDE& placed = LogoState.placementOverride;
    switch (placement) {
    case PlaceAt:
        return placed.active ? Edges{placed.x, placed.y} : Edges{x, y};
    case PlaceTopCentre:
        return {(screenWidth - width) / 2, y};
    case PlaceTopRight:
        return {screenWidth - width - x, y};
    case PlaceRight:
        return {screenWidth - width - x, (screenHeight - height) / 2};
    case PlaceBottomRight:
        return {screenWidth - width - x, screenHeight - height - y};
    case PlaceBottomCentre:
        return {(screenWidth - width) / 2, screenHeight - height - y};
    case PlaceBottomLeft:
        return {x, screenHeight - height - y};
    case PlaceLeft:
        return {x, (screenHeight - height) / 2};
    case PlaceCentre: {
        const bool small = width * 10 <= screenWidth * 4 && height * 10 <= screenHeight * 4;
        Edges edges{(screenWidth - width) / 2,
                    small ? screenHeight * 382 / 1000 - height / 2 : (screenHeight - height) / 2};
        if (placed.active) {
            edges.left += placed.x;
            edges.top += placed.y;
        }
        return edges;
    }
    default:
        return {x, y};
    }
}

// The largest box of the picture's shape within 40 % of the screen each way.
void FitIntoLogoBox(uint32_t screenWidth, uint32_t screenHeight, uint32_t width, uint32_t height, uint32_t& boxWidth,
                    uint32_t& boxHeight)
{
    boxWidth = screenWidth * 4 / 10;
    boxHeight = screenHeight * 4 / 10;
    if (uint64_t{width} * boxHeight < uint64_t{height} * boxWidth)
        boxWidth = static_cast<uint32_t>(uint64_t{screenHeight} * width * 4 / 10 / height);
    else
        boxHeight = static_cast<uint32_t>(uint64_t{screenWidth} * height * 4 / 10 / width);
}

} // namespace

EFI_STATUS DrawLogoImage(ByteSpan image, uint32_t placement, int64_t x, int64_t y, bool allowModeChange,
                         uint32_t* outWidth, uint32_t* outHeight)
{
    RefreshGraphicsOutput();
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    if (!GetGraphicsResolution(screenWidth, screenHeight))
        return EFI_UNSUPPORTED;

    PictureBuffer buffer;
    uint32_t width = 0;
    uint32_t height = 0;
    if (const EFI_STATUS status = DecodePicture(image, buffer, width, height); EFI_ERROR(status))
        return status;
    const Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{buffer.pixels};
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;

    if (allowModeChange && !LogoState.scaling && (width > screenWidth || height > screenHeight)) {
        uint32_t wantedWidth = width;
        uint32_t wantedHeight = height;
        SetNearestGraphicsMode(wantedWidth, wantedHeight);
        GetGraphicsResolution(screenWidth, screenHeight);
    }
    LogoState.screenWidth = screenWidth;
    LogoState.screenHeight = screenHeight;

    if (LogoState.bounds.counter != 0 && LogoState.scaling) {
        uint32_t boxWidth = 0;
        uint32_t boxHeight = 0;
        FitIntoLogoBox(screenWidth, screenHeight, width, height, boxWidth, boxHeight);
        if (boxWidth == 0 || boxHeight == 0)
            return EFI_UNSUPPORTED;
        if (placement == PlaceTopCentre)
            y = int64_t{screenHeight} * 382 / 1000 - boxHeight / 2;
        Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> scaled{static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
            AllocZeroedPool(size_t{boxWidth} * boxHeight * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)))};
        if (scaled) {
            ScaleImageBilinear(pixels.get(), width, height, scaled.get(), boxWidth, boxHeight);
            return PlaceLogoImage(scaled.get(), placement, boxWidth, boxHeight, x, y, boxWidth);
        }
    } else if (width > screenWidth || height > screenHeight) {
        return EFI_SUCCESS; // too large to show, and not to be cut
    }
    return PlaceLogoImage(pixels.get(), placement, width, height, x, y, width);
}

EFI_STATUS PlaceLogoImage(const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* pixels, uint32_t placement, uint32_t width,
                          uint32_t height, int64_t x, int64_t y, uint32_t pixelsPerRow)
{
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    if (!pixels || !GetGraphicsResolution(screenWidth, screenHeight))
        return EFI_UNSUPPORTED;
    if (width == 0 || height == 0 || pixelsPerRow < width)
        return EFI_UNSUPPORTED;
    // An override size never takes more than the picture has.
    int64_t transferWidth = width;
    int64_t transferHeight = height;
    const LOGO_PLACEMENT_OVERRIDE& placed = LogoState.placementOverride;
    if (placed.active && placed.width != 0 && placed.height != 0) {
        transferWidth = std::min<int64_t>(placed.width, width);
        transferHeight = std::min<int64_t>(placed.height, height);
    }
    Edges edges = PlacementEdges(placement, screenWidth, screenHeight, transferWidth, transferHeight, x, y);
    const int64_t sourceX = edges.left < 0 ? -edges.left : 0;
    const int64_t sourceY = edges.top < 0 ? -edges.top : 0;
    edges.left = std::max<int64_t>(edges.left, 0);
    edges.top = std::max<int64_t>(edges.top, 0);
    const int64_t visibleWidth = std::min(transferWidth - sourceX, int64_t{screenWidth} - edges.left);
    const int64_t visibleHeight = std::min(transferHeight - sourceY, int64_t{screenHeight} - edges.top);
    if (visibleWidth <= 0 || visibleHeight <= 0)
        return EFI_SUCCESS;
    auto* graphics = PostConsole.graphics;
    const EFI_STATUS status =
        graphics->Blt(graphics, const_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(pixels), EfiBltBufferToVideo,
                      static_cast<size_t>(sourceX), static_cast<size_t>(sourceY), static_cast<size_t>(edges.left),
                      static_cast<size_t>(edges.top), static_cast<size_t>(visibleWidth),
                      static_cast<size_t>(visibleHeight), size_t{pixelsPerRow} * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL));
    if (LogoState.bounds.counter != 0) {
        int64_t left = edges.left;
        int64_t top = edges.top;
        int64_t shownWidth = visibleWidth;
        int64_t shownHeight = visibleHeight;
        TrackLogoBounds(left, top, shownWidth, shownHeight, true);
        if (LogoState.bounds.counter < UINT8_MAX)
            ++LogoState.bounds.counter;
    }
    return status;
}

void TrackLogoBounds(int64_t& x, int64_t& y, int64_t& width, int64_t& height, bool add)
{
    LOGO_BOUNDS& bounds = LogoState.bounds;
    if (!add) {
        x = bounds.left;
        y = bounds.top;
        width = bounds.right - bounds.left;
        height = bounds.bottom - bounds.top;
        return;
    }
    if (bounds.counter == 1) {
        bounds.left = x;
        bounds.top = y;
        bounds.right = x + width;
        bounds.bottom = y + height;
    } else {
        bounds.left = std::min(bounds.left, x);
        bounds.top = std::min(bounds.top, y);
        bounds.right = std::max(bounds.right, x + width);
        bounds.bottom = std::max(bounds.bottom, y + height);
    }
}

Owned<uint8_t> CaptureLogoBitmap(size_t* outSize, int64_t* outX, int64_t* outY)
{
    int64_t x = 0;
    int64_t y = 0;
    int64_t width = 0;
    int64_t height = 0;
    TrackLogoBounds(x, y, width, height, false);
    LogoState.bounds.counter = 0;
    auto* graphics = PostConsole.graphics;
    if (!graphics || width <= 0 || height <= 0)
        return {};
    const size_t pixelCount = static_cast<size_t>(width * height);
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> capture{static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
        AllocPoolBuffer(pixelCount * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)))};
    if (!capture || EFI_ERROR(graphics->Blt(graphics, capture.get(), EfiBltVideoToBltBuffer, static_cast<size_t>(x),
                                            static_cast<size_t>(y), 0, 0, static_cast<size_t>(width),
                                            static_cast<size_t>(height), 0)))
        return {};

    const size_t rowBytes = AlignUp(static_cast<size_t>(width) * 3, 4);
    const size_t imageSize = rowBytes * static_cast<size_t>(height);
    const size_t fileSize = BmpHeaderSize + imageSize;
    Owned<uint8_t> bmp{static_cast<uint8_t*>(AllocZeroedPool(std::max(CaptureBlockSize, fileSize)))};
    if (!bmp)
        return {};
    uint8_t* file = bmp.get();
    const auto put32 = [&](size_t offset, uint32_t value) { std::memcpy(file + offset, &value, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(fileSize));
    put32(10, BmpHeaderSize);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, static_cast<uint32_t>(imageSize));
    for (int64_t row = 0; row < height; ++row) {
        uint8_t* out = file + BmpHeaderSize + static_cast<size_t>(row) * rowBytes;
        const EFI_GRAPHICS_OUTPUT_BLT_PIXEL* in = capture.get() + static_cast<size_t>(height - 1 - row) * width;
        for (int64_t column = 0; column < width; ++column) {
            *out++ = in[column].Blue;
            *out++ = in[column].Green;
            *out++ = in[column].Red;
        }
    }
    if (outSize)
        *outSize = fileSize;
    if (outX)
        *outX = x;
    if (outY)
        *outY = y;
    return bmp;
}

void DrawPostLogo()
{
    auto* console = SystemTable->ConOut;
    if (!console)
        return;
    const bool wasBooting = POST_STATUS == PostPhase::Booting;
    if (POST_STATUS != PostPhase::BootMenuRequested && !wasBooting)
        POST_STATUS = PostPhase::DrawingLogo;
    SetConsoleScreenMode(EfiConsoleControlScreenText);

    size_t columns = 80;
    size_t rows = 24;
    console->QueryMode(console, static_cast<size_t>(console->Mode->Mode), &columns, &rows);
    if (rows > TextScreen.rows && columns > TextScreen.columns)
        RestoreTextMode();
    console->EnableCursor(console, false);
    console->SetAttribute(console, EFI_LIGHTGRAY);
    console->ClearScreen(console);
    ShownTextScreenIsBlank(EFI_LIGHTGRAY);
    if (POST_STATUS == PostPhase::BootMenuRequested || wasBooting) {
        ClearBootLogoStatus();
        return;
    }

    uint16_t logoRows = 0;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    if (GetGraphicsResolution(screenWidth, screenHeight)) {
        const int64_t left = (int64_t{screenWidth} - TextScreen.columns * int64_t{EFI_GLYPH_WIDTH}) / 2;
        const int64_t top = (int64_t{screenHeight} - TextScreen.rows * int64_t{EFI_GLYPH_HEIGHT}) / 2;
        const Bytes logo = ReadFvRawSection(SmallPostLogoFile);
        uint32_t height = 0;
        if (!logo.empty() && !EFI_ERROR(DrawLogoImage(logo, PlaceAt, left, top, false, nullptr, &height)))
            logoRows = static_cast<uint16_t>((height + EFI_GLYPH_HEIGHT - 1) / EFI_GLYPH_HEIGHT);
        ClearBootLogoStatus();
    }
    if (wasBooting)
        POST_STATUS = PostPhase::Booting;
    // The console is not cleared again: on a graphics console that would take the logo away.
    console->EnableCursor(console, false);
    ShowPostTextArea(logoRows);
    SyncPostMessageCursor();
    RunHook(HOOK_LOGO_DRAWN);
}

EFI_STATUS RenderTextImage(const char16_t* text, uint32_t foreground, uint32_t background, TEXT_IMAGE& result)
{
    const auto* font = LocateProtocol<EFI_HII_FONT_PROTOCOL>();
    if (!font || !text)
        return EFI_UNSUPPORTED;
    const auto pixel = [](uint32_t colour) {
        return EFI_GRAPHICS_OUTPUT_BLT_PIXEL{static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                             static_cast<uint8_t>(colour >> 16), 0};
    };
    EFI_FONT_DISPLAY_INFO display{pixel(foreground), pixel(background), 0, {}};
    EFI_IMAGE_OUTPUT* measured = nullptr;
    EFI_HII_ROW_INFO* rows = nullptr;
    size_t rowCount = 0;
    EFI_STATUS status =
        font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, text, &display, &measured, 0, 0, &rows, &rowCount, nullptr);
    if (EFI_ERROR(status))
        return status;
    const size_t width = rowCount > 0 ? rows[0].LineWidth : 0;
    const size_t height = rowCount > 0 ? rows[0].LineHeight : 0;
    if (measured)
        FreePoolBuffer(measured->Image.Bitmap);
    FreePoolBuffer(measured);
    FreePoolBuffer(rows);
    if (width == 0 || height == 0 || width > UINT16_MAX || height > UINT16_MAX)
        return EFI_UNSUPPORTED;

    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels{static_cast<EFI_GRAPHICS_OUTPUT_BLT_PIXEL*>(
        AllocZeroedPool(width * height * sizeof(EFI_GRAPHICS_OUTPUT_BLT_PIXEL)))};
    if (!pixels)
        return EFI_OUT_OF_RESOURCES;
    EFI_IMAGE_OUTPUT output{static_cast<uint16_t>(width), static_cast<uint16_t>(height), {pixels.get()}};
    EFI_IMAGE_OUTPUT* target = &output;
    status = font->StringToImage(font, EFI_HII_OUT_FLAG_WRAP, text, &display, &target, 0, 0, nullptr, nullptr, nullptr);
    if (EFI_ERROR(status))
        return status;
    result.pixels = std::move(pixels);
    result.width = result.pixelsPerRow = static_cast<uint32_t>(width);
    result.height = static_cast<uint32_t>(height);
    return EFI_SUCCESS;
}

EFI_STATUS ShowExternalLogo()
{
    auto* external = LocateProtocol<EXTERNAL_LOGO_PROTOCOL>();
    if (!external)
        return EFI_NOT_FOUND;
    uint64_t x = 0;
    uint64_t y = 0;
    const void* image = nullptr;
    size_t size = 0;
    if (const EFI_STATUS status = external->GetPicture(external, &x, &y, &image, &size); EFI_ERROR(status))
        return status;
    const ByteSpan picture{static_cast<const uint8_t*>(image), image ? size : 0};
    if (IsBmp(picture))
        DrawLogoImage(picture, PlaceAtOnly, static_cast<int64_t>(x), static_cast<int64_t>(y), false);
    return external->PictureShown(external);
}
