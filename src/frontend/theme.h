// The front end's look: the palette and grid of the toolkit's theme, the design lengths of the pages, the faces that
// the style tables name and the pictures of the front end's image package.
#pragma once

#include "toolkit/widgets/theme.h"
#include "uefi/base.h"

namespace Theme {

// The faces in the board's volume, the default first.
inline constexpr EFI_GUID RegularFont = "10131007-9EDD-469F-A07A-6D875C1FF85F"_guid;
inline constexpr EFI_GUID BoldFont = "5C617E2E-B148-41C2-A6BA-886BC6A09420"_guid;
inline constexpr EFI_GUID NarrowFont = "F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1"_guid;

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t Transparent = 0x00000000;
// The page under a dialog, dimmed.
constexpr uint32_t Shade = 0xB0000000;

// The design screen.
constexpr int32_t DesignWidth = 1024;
constexpr int32_t DesignHeight = 768;
// The backdrop reaches past the design height, so that no row of the screen stays unpainted after scaling.
constexpr int32_t BackdropHeight = 786;

// The advanced frame: a top bar, the page area with its tab bar and help on the left, the hardware monitor on the
// right, and the bottom bar. One-pixel lines in the Line colour part them.
constexpr int32_t HeaderHeight = 88;
constexpr int32_t TabBarHeight = 44;
constexpr int32_t TabWidth = 96;
constexpr int32_t TabMarkerHeight = 3;
constexpr int32_t SidePanelWidth = 248;
constexpr int32_t FooterHeight = 40;
constexpr int32_t HelpHeight = 96;
constexpr int32_t PageInset = 16;
constexpr int32_t PromptWidth = 480;
constexpr int32_t ValueWidth = 232;
constexpr int32_t FrameButtonWidth = 120;
constexpr int32_t FrameButtonHeight = 32;
constexpr int32_t IconSize = 16;

// Pictures of the front end's image package (resources/pictures).
enum Picture : uint16_t {
    BrandMarkPicture = 2600,
    SubmenuArrowPicture = 2602,
    BackArrowPicture = 2603,
    LanguageIcon = 2604,
    HotKeysIcon = 2605,
    FaqIcon = 2606,
    MonitorIcon = 2607,
    ChangeLogIcon = 2608,
    ModeIcon = 2609,
    FanIcon = 2610,
    PinboardIcon = 2613,
    KeypadIcon = 2614,
    // The start page's five buttons in table order, then the same on the focused button.
    StartButtonPicture = 2620,
    StartButtonFocusedPicture = 2625,
    // The device icons of the boot order: floppy, hard disk, optical, USB; then the same on the focused row.
    DeviceIconPicture = 2630,
    DeviceIconFocusedPicture = 2634,
};

} // namespace Theme
