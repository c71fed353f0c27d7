// The lookup ids of the advanced frame, its form pages and its FAQ popup, and the style tables that give each of
// them its place and colours in the 1024 x 768 design.
#pragma once

#include "frontend/style_list.h"

#include <cstdint>

enum FrameLookup : uint32_t {
    LookupFrameRoot = 30720,
    LookupFrameBackground = 30721,
    LookupTopBarLine = 30722,
    LookupSidePanelLine = 30723,
    LookupBrandMark = 30724, // the picture that "SIBoardItemControl" can hide
    LookupBottomBarLine = 30725,
    LookupStatusLine = 30726,
    LookupTopBar = 30727,
    LookupClockHolder = 30728,
    LookupClock = 30729,
    LookupFrameTitle = 30730,
    LookupFrameMode = 30731,
    LookupButtonRow = 30732,
    LookupKeypadButton = 0x1012, // the output window's toggle
    LookupHotKeysButton = 30733,
    LookupPinboardButton = 30735,
    LookupFanButton = 30739,
    LookupLanguageButton = 30738,
    LookupPageArea = 30743,
    LookupTabBar = 30744,
    LookupTab = 30745,
    LookupParentLinkButton = 30746,
    LookupFormPageContainer = 30747,
    LookupFormPage = 30748,
    LookupFormPageDecoration = 30749,
    LookupItemList = 30750,
    LookupHelpPanel = 30751,
    LookupTabMarker = 30752,
    LookupHelp = 30753,
    LookupMonitorPanel = 30754,
    LookupMonitorList = 30755,
    LookupMonitorHeadingGroup = 30756,
    LookupMonitorHeadingIcon = 30757,
    LookupMonitorHeading = 30758,
    LookupMonitorGroupHeading = 30759,
    LookupMonitorHalfRow = 30760,
    LookupMonitorFullRow = 30761,
    LookupMonitorHalfLabel = 30762,
    LookupMonitorFullLabel = 30763,
    LookupMonitorHalfValue = 30764,
    LookupMonitorFullValue = 30765,
    LookupMonitorSeparator = 30766,
    LookupBottomBar = 30767,
    LookupChangeLogButton = 30770,
    LookupBottomSeparator = 30771,
    LookupSimpleModeButton = 30772,
    LookupFaqButton = 30773,
    LookupFaqPopup = 30774,
    LookupFaqShade = 30775,
    LookupFaqPanel = 30776,
    LookupFaqIcon = 30777,
    LookupFaqText = 30778,
    LookupMemoryReadout = 30783,      // 30783 to 30786: the columns of up to four readouts
    LookupMemoryReadoutOther = 30787, // the one readout of a question with more columns
    LookupVoltageReadout = 30788,
    LookupSeparatorLine = 30789,
    LookupSubmenuArrow = 30790,
    LookupParentLinkArrow = 30791,
};

// The lookups of a form page's rows that the engine binding does not give.
enum FormPageLookup : uint32_t {
    LookupParentLinkGroup = 0x10011,
    LookupTimingPrompt = 0x10013,      // 0x10013 to 0x10016 and 0x10017: plain memory-timing prompts
    LookupTimingOneOfPrompt = 0x10018, // 0x10018 to 0x1001B and 0x1001C: memory-timing one-of prompts
    LookupSubtitleControlPrompt = 0x1000D,
    LookupInfoSubtitle = 0x1001D, // the information form's own subtitle, text and value
    LookupInfoText = 0x1001E,
    LookupInfoValue = 0x1001F,
    LookupHeadingGroup = 0x10020,
    LookupDateTimeGroup = 0x10021,
    LookupSubmenuGroup = 0x10022,
    LookupLoneTextPrompt = 0x10023, // a text with no second text beside it, which may take the whole row
};

// The title and the mode beside it. Their distance follows the title's font, which scales with the screen's height,
// so that a wide screen does not pull the two apart.
constexpr int32_t FrameTitleX = 68;
constexpr int32_t FrameModeX = 198;

extern const STYLE_TABLE_ROW FrameStyles[];
extern const STYLE_TABLE_ROW TabStyles[];
extern const STYLE_TABLE_ROW FormPageStyleTable[];
extern const STYLE_TABLE_ROW FaqStyles[];
