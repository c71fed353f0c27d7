// The front end's look: the palette and grid of the toolkit's theme, the design lengths of the pages, and the faces
// that the style tables name.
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

// The design screen.
constexpr int32_t DesignWidth = 1024;
constexpr int32_t DesignHeight = 768;
// The backdrop reaches past the design height, so that no row of the screen stays unpainted after scaling.
constexpr int32_t BackdropHeight = 786;

// The advanced frame.
constexpr int32_t HeaderHeight = 88;
constexpr int32_t TabBarHeight = 44;
constexpr int32_t TabWidth = 96;
constexpr int32_t SidePanelWidth = 248;
constexpr int32_t FooterHeight = 40;
constexpr int32_t HelpHeight = 96;
constexpr int32_t PageInset = 16;
constexpr int32_t PromptWidth = 480;
constexpr int32_t ValueWidth = 232;

} // namespace Theme
