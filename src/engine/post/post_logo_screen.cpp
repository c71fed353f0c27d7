#include "engine/post/post_logo_screen.h"

#include "common/firmware_files.h"
#include "common/variables.h"
#include "engine/boot/setup_variables.h"
#include "engine/post/boot_logo_table.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_logo.h"
#include "engine/post/post_manager.h"

namespace {

constexpr size_t QuietBootOffset = 80;
constexpr uint8_t NativeResolution = 2;
constexpr uint32_t PromptColour = 0x00989898;
constexpr uint32_t LargeScreenWidth = 3840;
constexpr uint32_t LargeScreenHeight = 2160;

bool WantsNativeResolution()
{
    Bytes passwords;
    return ReadSetupVariable(VariableEnginePasswords, passwords) && passwords.size() > QuietBootOffset &&
           passwords[QuietBootOffset] == NativeResolution;
}

bool ShowsPrompt()
{
    uint8_t items[BoardItemControlSize] = {};
    return ReadVariableExactly(u"SIBoardItemControl", BoardItemControlVendor, items) && items[BoardItemShowsPrompt];
}

} // namespace

void DrawPostLogoScreen()
{
    bool failed = false;
    bool native = false;
    const Bytes logo = ReadFvRawSection(BoardLogoFile);
    if (!logo.empty()) {
        native = WantsNativeResolution();
        LogoState.scaling = native ? 0 : 1;
        LogoState.bounds.counter = 1; // the first logo of the screen
        failed = EFI_ERROR(DrawLogoImage(logo, native ? PlaceTopCentre : PlaceCentre, 0, 0, native));
    }
    if (!failed) {
        if (!logo.empty() && native) {
            int64_t x = 0;
            int64_t y = 0;
            if (auto bmp = CaptureLogoBitmap(nullptr, &x, &y))
                PublishBootLogoTable(std::move(bmp), static_cast<uint32_t>(x), static_cast<uint32_t>(y), true);
        }
        uint32_t width = 0;
        uint32_t height = 0;
        if (GetGraphicsResolution(width, height) && width < LargeScreenWidth && height < LargeScreenHeight &&
            ShowsPrompt())
            PostManager.DrawLogoText(u"Please press DEL or F2 to enter UEFI BIOS setting", 0, 60, PlaceBottomCentre,
                                     PromptColour, 0);
    }
    // Later pictures are not part of the logo and must not be fitted into its box.
    LogoState.bounds.counter = 0;
}
