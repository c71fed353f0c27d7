#include "engine/post/post_logo_screen.h"

#include "common/firmware_files.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/post/boot_logo_table.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_logo.h"
#include "engine/post/post_manager.h"
#include "engine/post/program_strings.h"
#include "engine/setup_entry.h"
#include "protocols/board_services.h"

#include <algorithm>

namespace {

constexpr EFI_GUID PostLogoFile = "7BB28B99-61BB-11D5-9A5D-0090273FC14D"_guid;
constexpr EFI_GUID LargeScreenPromptFile = "88EAB212-C64F-4DE0-B83C-0DBE614EEACC"_guid;
constexpr EFI_GUID EngineVariableVendor = "C811FA38-42C8-4579-A9BB-60E94EDDFB34"_guid;
constexpr EFI_GUID BoardItemControlVendor = "0024FD50-3BC1-436C-BDDD-2C92515C1285"_guid;
constexpr size_t QuietBootByte = 80;
constexpr uint8_t NativeResolution = 2;
constexpr size_t PromptByte = 7;
constexpr size_t BmpHeaderSize = 54;
constexpr uint32_t LargeWidth = 3840;
constexpr uint32_t LargeHeight = 2160;
constexpr uint32_t PromptColour = 0x00989898;
constexpr size_t PromptTop = 60;

bool IsLargeScreen()
{
    uint32_t width = 0;
    uint32_t height = 0;
    return GetGraphicsResolution(width, height) && (width >= LargeWidth || height >= LargeHeight);
}

// Nothing when the variable is not there.
std::optional<uint8_t> PromptSetting()
{
    uint8_t items[35] = {};
    if (!ReadVariableExactly(u"SIBoardItemControl", BoardItemControlVendor, items))
        return std::nullopt;
    return items[PromptByte];
}

bool WantsNativeResolution()
{
    uint8_t engine[81] = {};
    return ReadVariableExactly(u"TyvUxeSetup", EngineVariableVendor, engine) &&
           engine[QuietBootByte] == NativeResolution;
}

bool DrawBoardPictures()
{
    bool drawn = true;
    for (const EFI_HANDLE handle : LocateHandles(BOARD_LOGO_PROTOCOL::Guid)) {
        auto* logos = HandleProtocol<BOARD_LOGO_PROTOCOL>(handle);
        const void* image = nullptr;
        size_t size = 0;
        uint32_t placement = 0;
        int64_t x = 0;
        int64_t y = 0;
        while (logos && !EFI_ERROR(logos->NextPicture(logos, &image, &size, &placement, &x, &y))) {
            if (EFI_ERROR(DrawLogoImage({static_cast<const uint8_t*>(image), size}, placement, x, y, false)))
                drawn = false;
        }
    }
    return drawn;
}

} // namespace

void DrawPostLogoScreen()
{
    const Bytes logo = ReadFvRawSection(PostLogoFile);
    bool drawn = true;
    bool native = false;
    if (!logo.empty()) {
        native = WantsNativeResolution();
        // The logo at the display's own resolution wants the mode that the monitor prefers.
        if (native)
            SelectEdidPreferredMode();
        LogoState.bounds.counter = 1;
        drawn = !EFI_ERROR(DrawLogoImage(logo, native ? PlaceTopCentre : PlaceCentre, 0, 0, native));
    }
    drawn = DrawBoardPictures() && drawn;
    if (drawn) {
        if (!logo.empty() && native) {
            size_t size = 0;
            int64_t x = 0;
            int64_t y = 0;
            if (Owned<uint8_t> image = CaptureLogoBitmap(&size, &x, &y))
                PublishBootLogoTable(std::move(image), static_cast<uint32_t>(x), static_cast<uint32_t>(y), true);
        }
        if (!IsLargeScreen() && PromptSetting().value_or(0) != 0) {
            if (const WideString prompt = GetProgramString(Str::PostSetupPrompt))
                PostManager.DrawLogoText(prompt.CStr(), 0, PromptTop, PlaceBottomCentre, PromptColour, 0);
        }
    }
    GetGraphicsResolution(LogoState.screenWidth, LogoState.screenHeight);
}

void DrawLogoForLargeScreen()
{
    if (!IsLargeScreen())
        return;
    if (const Bytes picture = ReadFvRawSection(LargeScreenPromptFile); !picture.empty())
        DrawLogoImage(picture, PlaceBottomCentre, 0, 0, false);
}

void DrawLargeScreenPicture()
{
    if (!IsLargeScreen() || PromptSetting() != uint8_t{0})
        return;
    Bytes picture = ReadFvRawSection(LargeScreenPromptFile);
    if (picture.size() <= BmpHeaderSize)
        return;
    std::fill(picture.begin() + BmpHeaderSize, picture.end(), uint8_t{0});
    DrawLogoImage(picture, PlaceBottomCentre, 0, 0, false);
}
