#include "frontend/control_binding.h"
#include "frontend/pages/frame_layout.h"
#include "frontend/style_groups.h"
#include "frontend/theme.h"
#include "toolkit/widgets/setup_item_widget.h"

namespace {

using Attr = LayoutAttr;
using namespace Theme;

// The frame's parts, in design pixels.
constexpr int32_t MainWidth = DesignWidth - SidePanelWidth - 1;
constexpr int32_t BodyHeight = DesignHeight - HeaderHeight - FooterHeight - 1;
constexpr int32_t FooterY = DesignHeight - FooterHeight;
constexpr int32_t HelpY = BodyHeight - HelpHeight - PageInset;
constexpr int32_t PagesHeight = HelpY - TabBarHeight - Grid;
constexpr int32_t RowWidth = MainWidth - 2 * PageInset;
constexpr int32_t ValueX = RowWidth - ValueWidth - PageInset;
// The values in force beside a tuning question sit between its prompt and its value: a column for each memory
// channel, or one wider column for a voltage.
constexpr int32_t ReadoutWidth = 64;
constexpr int32_t VoltageReadoutWidth = 88;
constexpr int32_t ChannelReadoutX(int32_t column)
{
    return ValueX - (2 - column) * (ReadoutWidth + Grid);
}
constexpr int32_t VoltageReadoutX = ValueX - VoltageReadoutWidth - Grid;
constexpr int32_t FanButtonWidth = 152;
constexpr int32_t PinboardButtonWidth = 136;
constexpr int32_t KeypadButtonWidth = 96;
constexpr int32_t ButtonRowWidth =
    KeypadButtonWidth + 2 * FrameButtonWidth + PinboardButtonWidth + FanButtonWidth + 4 * Grid;
constexpr int32_t BottomButtonWidth = 136;
constexpr int32_t BottomBarWidth = 3 * BottomButtonWidth + 2;
constexpr int32_t MonitorWidth = SidePanelWidth - 6 * Grid;
constexpr int32_t MonitorHalf = MonitorWidth / 2;
// A text label starts its line at its top: this brings the middle of a line of text of the given size to the middle
// of its row, where the boxed values and the buttons' labels have theirs.
constexpr int32_t TextLineOffset(int32_t size)
{
    return RowHeight / 2 - 1 - size / 2;
}
// An edit field ends its line at the bottom of its box.
constexpr int32_t EditLineOffset = -4;
// The date and time editors put their line at the top of their box.
constexpr int32_t DateTimeValueY = 6;

// A text of the frame: position, size, font size and colour.
#define FRAME_TEXT(lookup, x, y, width, height, size, colour)                                                          \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, x), StyleRow(lookup, Attr::LAYOUT_ATTR_Y, y),                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height),          \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, size),                                                           \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, colour)

#define FRAME_BOX(lookup, x, y, width, height)                                                                         \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, x), StyleRow(lookup, Attr::LAYOUT_ATTR_Y, y),                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height)

// A box whose place its panel's layout chooses.
#define PACKED_BOX(lookup, width, height)                                                                              \
    StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height)

// A button of the top or bottom bar: an icon before a dim text that lights up under the pointer and the focus.
#define FRAME_BUTTON(lookup, width, icon)                                                                              \
    StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, FrameButtonHeight),   \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize), StyleRow(lookup, Attr::LAYOUT_ATTR_ALIGNMENT, 1u),   \
        STYLE_LIT_ON_RAISED(lookup), StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_LAYOUT, 1u),                              \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_SIZE, IconSize),                                                       \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_PACKAGE, SetupImagePackageGuid),                                       \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID, uint32_t{icon}),                                                   \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID + 1, uint32_t{icon}),                                               \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID + 2, uint32_t{icon}),                                               \
        StyleRow(lookup, Attr::LAYOUT_ATTR_ICON_ID + 3, uint32_t{icon}),                                               \
        StyleRow(lookup, Attr::LAYOUT_ATTR_HOVER_EVENTS, 1u)

// A text along a row, as high as the row: where it starts, how wide it is, its font size and colour.
#define ROW_TEXT(lookup, x, width, size, colour)                                                                       \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, x), StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width),                        \
        StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, RowHeight), StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, size),    \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, colour),                                                  \
        StyleRow(lookup, Attr::LAYOUT_ATTR_OFFSET_Y, TextLineOffset(size))

// A row's prompt: at the left of the row, in the text size, grey when the control is.
#define PROMPT(lookup, colour)                                                                                         \
    ROW_TEXT(lookup, PageInset, ValueX - 2 * PageInset, TextSize, colour),                                             \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled), StyleEnd(lookup)

// A prompt that leaves room for the readouts beside it, up to x.
#define NARROW_PROMPT(lookup, until)                                                                                   \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, PageInset),                                                                  \
        StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, (until)-2 * PageInset),                                              \
        StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),                                                         \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),                                                       \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),                                                    \
        StyleRow(lookup, Attr::LAYOUT_ATTR_OFFSET_Y, TextLineOffset(TextSize)),                                        \
        StyleRow(lookup, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled), StyleEnd(lookup)

// A readout: a quiet box with the value in force, in the middle of the row's height.
#define READOUT(lookup, x, width)                                                                                      \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, x), StyleRow(lookup, Attr::LAYOUT_ATTR_Y, 5),                                \
        StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, 30),              \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, LabelSize),                                                      \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel), StyleEnd(lookup)

// The bar in the accent colour at the left of the row that holds the focus.
#define FOCUS_MARK(lookup) StyleRow(lookup, Attr::LAYOUT_ATTR_BORDER_NORMAL + 1u, Accent)

#define ROW_GROUP(lookup, height)                                                                                      \
    StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, RowWidth), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height),           \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),                                              \
        StyleRow(lookup, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised), FOCUS_MARK(lookup), StyleEnd(lookup)

// A value at the right of its row; boxed values sit in the middle of the row's height.
#define VALUE(lookup, y, width, height, size)                                                                          \
    StyleRow(lookup, Attr::LAYOUT_ATTR_X, ValueX), StyleRow(lookup, Attr::LAYOUT_ATTR_Y, y),                           \
        StyleRow(lookup, Attr::LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, Attr::LAYOUT_ATTR_HEIGHT, height),          \
        StyleRow(lookup, Attr::LAYOUT_ATTR_FONT_SIZE, size)

// A monitor entry: a dim label above its value.
#define MONITOR_ENTRY(row, label, value, width)                                                                        \
    PACKED_BOX(row, width, 46), StyleEnd(row), FRAME_TEXT(label, 0, 0, width, 18, SmallSize, Dim), StyleEnd(label),    \
        FRAME_TEXT(value, 0, 18, width, 24, TextSize, Text), StyleEnd(value)

} // namespace

constexpr STYLE_TABLE_ROW FrameStyles[] = {
    // The frame answers the keys that its pages leave, Esc and the hot keys among them.
    FRAME_BOX(LookupFrameRoot, 0, 0, DesignWidth, DesignHeight),
    StyleRow(LookupFrameRoot, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleEnd(LookupFrameRoot),
    FRAME_BOX(LookupFrameBackground, 0, 0, DesignWidth, HeaderHeight),
    StyleRow(LookupFrameBackground, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleEnd(LookupFrameBackground),
    FRAME_BOX(LookupTopBarLine, 0, HeaderHeight, DesignWidth, 1),
    StyleRow(LookupTopBarLine, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Line),
    StyleEnd(LookupTopBarLine),
    FRAME_BOX(LookupSidePanelLine, MainWidth, HeaderHeight, 1, BodyHeight + 1),
    StyleRow(LookupSidePanelLine, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Line),
    StyleEnd(LookupSidePanelLine),
    FRAME_BOX(LookupBottomBarLine, 0, FooterY - 1, DesignWidth, 1),
    StyleRow(LookupBottomBarLine, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Line),
    StyleEnd(LookupBottomBarLine),
    FRAME_BOX(LookupBrandMark, 24, 12, 36, 36),
    STYLE_PICTURE(LookupBrandMark, BrandMarkPicture),
    StyleEnd(LookupBrandMark),
    FRAME_TEXT(LookupStatusLine, 24, FooterY, 480, FooterHeight, SmallSize, Dim),
    StyleEnd(LookupStatusLine),

    // The top bar: the mark, the title and the mode, the clock below them, the buttons on the right.
    FRAME_BOX(LookupTopBar, 0, 0, DesignWidth, HeaderHeight),
    StyleEnd(LookupTopBar),
    FRAME_TEXT(LookupFrameTitle, FrameTitleX, 8, FrameModeX - FrameTitleX, 40, TitleSize + 2, Text),
    StyleEnd(LookupFrameTitle),
    // The mode stands on the title's baseline.
    FRAME_TEXT(LookupFrameMode, FrameModeX, 16, 220, 34, TextSize, Dim),
    StyleEnd(LookupFrameMode),
    FRAME_BOX(LookupClockHolder, 24, 46, 240, 40),
    StyleEnd(LookupClockHolder),
    FRAME_BOX(LookupClock, 0, 0, 240, 40),
    StyleRow(LookupClock, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleRow(LookupClock, Attr::LAYOUT_ATTR_TEXT_HOVERED, Accent),
    StyleRow(LookupClock, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Accent),
    StyleEnd(LookupClock),
    FRAME_BOX(LookupButtonRow, DesignWidth - 24 - ButtonRowWidth, 52, ButtonRowWidth, FrameButtonHeight),
    StyleRow(LookupButtonRow, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupButtonRow, Attr::LAYOUT_ATTR_PARAMETER_1 + 7, uint32_t{Grid}),
    StyleEnd(LookupButtonRow),
    FRAME_BUTTON(LookupKeypadButton, KeypadButtonWidth, KeypadIcon),
    StyleEnd(LookupKeypadButton),
    FRAME_BUTTON(LookupLanguageButton, FrameButtonWidth, LanguageIcon),
    StyleEnd(LookupLanguageButton),
    FRAME_BUTTON(LookupPinboardButton, PinboardButtonWidth, PinboardIcon),
    StyleEnd(LookupPinboardButton),
    FRAME_BUTTON(LookupFanButton, FanButtonWidth, FanIcon),
    StyleEnd(LookupFanButton),
    FRAME_BUTTON(LookupHotKeysButton, FrameButtonWidth, HotKeysIcon),
    StyleEnd(LookupHotKeysButton),

    // The page area: the tab bar, the form pages and the help below them.
    FRAME_BOX(LookupPageArea, 0, HeaderHeight + 1, MainWidth, BodyHeight),
    StyleRow(LookupPageArea, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleEnd(LookupPageArea),
    FRAME_BOX(LookupTabBar, 0, 0, MainWidth, TabBarHeight),
    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupTabBar, Attr::LAYOUT_ATTR_PARAMETER_1 + 6, uint32_t{Grid}),
    StyleEnd(LookupTabBar),
    // Under the selected tab.
    FRAME_BOX(LookupTabMarker, 0, TabBarHeight - TabMarkerHeight, TabWidth, TabMarkerHeight),
    StyleRow(LookupTabMarker, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Accent),
    StyleEnd(LookupTabMarker),
    FRAME_BOX(LookupFormPageContainer, 0, TabBarHeight + Grid, MainWidth, PagesHeight),
    StyleRow(LookupFormPageContainer, Attr::LAYOUT_ATTR_CLIP_CHILDREN, 1u),
    StyleEnd(LookupFormPageContainer),
    FRAME_BOX(LookupHelpPanel, PageInset, HelpY, RowWidth, HelpHeight),
    StyleRow(LookupHelpPanel, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleEnd(LookupHelpPanel),
    FRAME_TEXT(LookupHelp, 2 * PageInset, HelpY + 12, RowWidth - 2 * PageInset, HelpHeight - 24, LabelSize, Dim),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupHelp, Attr::LAYOUT_ATTR_VERTICAL_ALIGNMENT, 0u),
    StyleEnd(LookupHelp),

    // The bottom bar: the status line at the left, its buttons at the right.
    FRAME_BOX(LookupBottomBar, DesignWidth - 24 - BottomBarWidth, FooterY, BottomBarWidth, FooterHeight),
    StyleRow(LookupBottomBar, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleEnd(LookupBottomBar),
    FRAME_BUTTON(LookupChangeLogButton, BottomButtonWidth, ChangeLogIcon),
    StyleEnd(LookupChangeLogButton),
    PACKED_BOX(LookupBottomSeparator, 1, FrameButtonHeight),
    StyleRow(LookupBottomSeparator, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Line),
    StyleEnd(LookupBottomSeparator),
    FRAME_BUTTON(LookupSimpleModeButton, BottomButtonWidth, ModeIcon),
    StyleEnd(LookupSimpleModeButton),
    FRAME_BUTTON(LookupFaqButton, BottomButtonWidth, FaqIcon),
    StyleEnd(LookupFaqButton),

    // The hardware monitor: a heading, then groups of entries two to a row.
    FRAME_BOX(LookupMonitorPanel, MainWidth + 1, HeaderHeight + 1, SidePanelWidth, BodyHeight),
    StyleRow(LookupMonitorPanel, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupMonitorPanel, Attr::LAYOUT_ATTR_PAGE_TIMER, 2u),
    StyleEnd(LookupMonitorPanel),
    FRAME_BOX(LookupMonitorList, 3 * Grid, 2 * Grid, MonitorWidth, BodyHeight - 4 * Grid),
    StyleEnd(LookupMonitorList),
    PACKED_BOX(LookupMonitorHeadingGroup, MonitorWidth, 32),
    StyleEnd(LookupMonitorHeadingGroup),
    FRAME_BOX(LookupMonitorHeadingIcon, 0, 10, IconSize, IconSize),
    STYLE_PICTURE(LookupMonitorHeadingIcon, MonitorIcon),
    StyleEnd(LookupMonitorHeadingIcon),
    FRAME_TEXT(LookupMonitorHeading, IconSize + Grid, 0, MonitorWidth - IconSize - Grid, 36, TextSize, Accent),
    StyleEnd(LookupMonitorHeading),
    FRAME_TEXT(LookupMonitorGroupHeading, 0, 0, MonitorWidth, 32, TextSize, Text),
    StyleEnd(LookupMonitorGroupHeading),
    MONITOR_ENTRY(LookupMonitorHalfRow, LookupMonitorHalfLabel, LookupMonitorHalfValue, MonitorHalf),
    MONITOR_ENTRY(LookupMonitorFullRow, LookupMonitorFullLabel, LookupMonitorFullValue, MonitorWidth),
    PACKED_BOX(LookupMonitorSeparator, MonitorWidth, 2),
    StyleRow(LookupMonitorSeparator, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Line),
    StyleEnd(LookupMonitorSeparator),
    StyleEnd(0),
};

constexpr STYLE_TABLE_ROW TabStyles[] = {
    // A tab selects its page as soon as it takes the focus, so the arrows walk the pages.
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_WIDTH, TabWidth),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_HEIGHT, TabBarHeight),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_TEXT_WIDTH, TabWidth),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_FONT_SIZE, TextSize),
    // The title stands in the middle of its tab: its label spans the whole tab.
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_LABEL_X, 0),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Text),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_TEXT_HOVERED, Text),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_TEXT_HOVERED_FOCUSED, Text),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised),
    StyleRow(LookupTab, Attr::LAYOUT_ATTR_ACTIVATE_ON_FOCUS, 1u),
    StyleEnd(LookupTab),
    StyleEnd(0),
};

constexpr STYLE_TABLE_ROW FormPageStyleTable[] = {
    FRAME_BOX(LookupFormPage, 0, 0, MainWidth, PagesHeight),
    StyleRow(LookupFormPage, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleEnd(LookupFormPage),
    FRAME_BOX(LookupFormPageDecoration, 0, 0, 0, 0),
    StyleEnd(LookupFormPageDecoration),
    FRAME_BOX(LookupItemList, PageInset, 0, RowWidth, PagesHeight),
    StyleEnd(LookupItemList),

    // The link back to the parent form: an arrow and the path of the form shown.
    StyleRow(LookupParentLinkGroup, Attr::LAYOUT_ATTR_WIDTH, RowWidth),
    StyleRow(LookupParentLinkGroup, Attr::LAYOUT_ATTR_HEIGHT, RowHeight),
    StyleRow(LookupParentLinkGroup, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupParentLinkGroup, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    FOCUS_MARK(LookupParentLinkGroup),
    StyleEnd(LookupParentLinkGroup),
    FRAME_BOX(LookupParentLinkArrow, Grid, 12, IconSize, IconSize),
    STYLE_PICTURE(LookupParentLinkArrow, BackArrowPicture),
    StyleEnd(LookupParentLinkArrow),
    FRAME_TEXT(LookupParentLinkButton, 3 * Grid, 0, RowWidth - 4 * Grid, RowHeight, LabelSize, Dim),
    StyleRow(LookupParentLinkButton, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Text),
    StyleRow(LookupParentLinkButton, Attr::LAYOUT_ATTR_TEXT_HOVERED, Text),
    StyleRow(LookupParentLinkButton, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupParentLinkButton, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    StyleRow(LookupParentLinkButton, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),
    StyleRow(LookupParentLinkButton, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised),
    StyleEnd(LookupParentLinkButton),

    // The rows: a group per control, the prompt at the left and the value at the right.
    ROW_GROUP(LookupControlGroup, RowHeight),
    ROW_GROUP(LookupHeadingGroup, RowHeight),
    ROW_GROUP(LookupDateTimeGroup, RowHeight),
    ROW_GROUP(LookupSubmenuGroup, RowHeight),
    FRAME_BOX(LookupSubmenuArrow, PageInset, (RowHeight - IconSize) / 2, IconSize, IconSize),
    STYLE_PICTURE(LookupSubmenuArrow, SubmenuArrowPicture),
    StyleEnd(LookupSubmenuArrow),
    PROMPT(LookupPlainText, Text),
    PROMPT(LookupOneOfPrompt, Text),
    PROMPT(LookupCheckBoxPrompt, Text),
    PROMPT(LookupSubtitleControlPrompt, Accent),
    // Prompts beside readouts: one channel column, two or more, or a voltage.
    NARROW_PROMPT(LookupTimingPrompt, ChannelReadoutX(1)),
    NARROW_PROMPT(LookupTimingPrompt + 1u, ChannelReadoutX(0)),
    NARROW_PROMPT(LookupTimingPrompt + 2u, ChannelReadoutX(0)),
    NARROW_PROMPT(LookupTimingPrompt + 3u, ChannelReadoutX(0)),
    NARROW_PROMPT(LookupTimingPrompt + 4u, VoltageReadoutX),
    NARROW_PROMPT(LookupTimingOneOfPrompt, ChannelReadoutX(1)),
    NARROW_PROMPT(LookupTimingOneOfPrompt + 1u, ChannelReadoutX(0)),
    NARROW_PROMPT(LookupTimingOneOfPrompt + 2u, ChannelReadoutX(0)),
    NARROW_PROMPT(LookupTimingOneOfPrompt + 3u, ChannelReadoutX(0)),
    NARROW_PROMPT(LookupTimingOneOfPrompt + 4u, VoltageReadoutX),
    READOUT(LookupMemoryReadout, ChannelReadoutX(0), ReadoutWidth),
    READOUT(LookupMemoryReadout + 1u, ChannelReadoutX(1), ReadoutWidth),
    READOUT(LookupMemoryReadoutOther, ChannelReadoutX(1), ReadoutWidth),
    READOUT(LookupVoltageReadout, VoltageReadoutX, VoltageReadoutWidth),
    // Texts are read-only, which greys them; they read as plain information.
    ROW_TEXT(LookupTextPrompt, PageInset, ValueX - 2 * PageInset, TextSize, Text),
    StyleRow(LookupTextPrompt, Attr::LAYOUT_ATTR_TEXT_DISABLED, Text),
    StyleEnd(LookupTextPrompt),
    ROW_TEXT(LookupLoneTextPrompt, PageInset, RowWidth - 2 * PageInset, TextSize, Text),
    StyleRow(LookupLoneTextPrompt, Attr::LAYOUT_ATTR_TEXT_DISABLED, Text),
    StyleEnd(LookupLoneTextPrompt),
    ROW_TEXT(LookupInfoText, PageInset, ValueX - 2 * PageInset, LabelSize, Dim),
    StyleRow(LookupInfoText, Attr::LAYOUT_ATTR_TEXT_DISABLED, Dim),
    StyleEnd(LookupInfoText),
    ROW_TEXT(LookupSubtitle, PageInset, RowWidth - 2 * PageInset, TextSize, Accent),
    StyleEnd(LookupSubtitle),
    ROW_TEXT(LookupInfoSubtitle, PageInset, RowWidth - 2 * PageInset, TitleSize - 4, Text),
    StyleEnd(LookupInfoSubtitle),
    // A text of ":--:" parts the rows with a line.
    FRAME_BOX(LookupSeparatorLine, Grid, RowHeight / 2 - 1, RowWidth - 2 * Grid, 2),
    StyleRow(LookupSeparatorLine, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Line),
    StyleEnd(LookupSeparatorLine),
    ROW_TEXT(LookupLink, PageInset + IconSize, RowWidth - 2 * PageInset - IconSize, TextSize, Text),
    // A button keeps its label in its middle itself: the row text's offset is taken back.
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_OFFSET_Y, 0),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_TEXT_FOCUSED, Text),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_TEXT_HOVERED, Text),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_TEXT_DISABLED, Disabled),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),
    StyleRow(LookupLink, Attr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised),
    StyleEnd(LookupLink),
    VALUE(LookupTextValue, 0, ValueWidth, RowHeight, TextSize),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_OFFSET_Y, TextLineOffset(TextSize)),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupTextValue, Attr::LAYOUT_ATTR_TEXT_DISABLED, Dim),
    StyleEnd(LookupTextValue),
    VALUE(LookupInfoValue, 0, ValueWidth, RowHeight, LabelSize),
    StyleRow(LookupInfoValue, Attr::LAYOUT_ATTR_OFFSET_Y, TextLineOffset(LabelSize)),
    StyleRow(LookupInfoValue, Attr::LAYOUT_ATTR_FOREGROUND_COLOR, Text),
    StyleRow(LookupInfoValue, Attr::LAYOUT_ATTR_TEXT_DISABLED, Text),
    StyleEnd(LookupInfoValue),
    VALUE(LookupOneOfValue, 5, ValueWidth, 30, TextSize),
    // Boxes of the page lie on the page's colour, as its edit fields do; the focus shows in their outline.
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_FILL_NORMAL, Background),
    StyleRow(LookupOneOfValue, Attr::LAYOUT_ATTR_FILL_NORMAL + 1u, Background),
    StyleEnd(LookupOneOfValue),
    VALUE(LookupCheckBoxValue, 5, 112, 30, LabelSize),
    StyleEnd(LookupCheckBoxValue),
    VALUE(LookupEditValue, 5, ValueWidth, 30, TextSize),
    StyleRow(LookupEditValue, Attr::LAYOUT_ATTR_OFFSET_Y, EditLineOffset),
    StyleEnd(LookupEditValue),
    VALUE(LookupPasswordValue, 5, ValueWidth, 30, TextSize),
    StyleRow(LookupPasswordValue, Attr::LAYOUT_ATTR_OFFSET_Y, EditLineOffset),
    StyleEnd(LookupPasswordValue),
    // The clock's values start where the other plain values do, on the same line.
    VALUE(LookupDateValue, DateTimeValueY, ValueWidth, RowHeight - 2 * DateTimeValueY, TextSize),
    StyleRow(LookupDateValue, Attr::LAYOUT_ATTR_LABEL_X, 0),
    StyleEnd(LookupDateValue),
    VALUE(LookupTimeValue, DateTimeValueY, ValueWidth, RowHeight - 2 * DateTimeValueY, TextSize),
    StyleRow(LookupTimeValue, Attr::LAYOUT_ATTR_LABEL_X, 0),
    StyleEnd(LookupTimeValue),
    StyleEnd(0),
};

// The FAQ hint: a small panel above its button, framed by a line.
constexpr int32_t FaqWidth = 360, FaqHeight = 56;

constexpr STYLE_TABLE_ROW FaqStyles[] = {
    FRAME_BOX(LookupFaqPopup, DesignWidth - 24 - FaqWidth, FooterY - Grid - FaqHeight, FaqWidth, FaqHeight),
    StyleEnd(LookupFaqPopup),
    FRAME_BOX(LookupFaqShade, 0, 0, FaqWidth, FaqHeight),
    StyleRow(LookupFaqShade, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Line),
    StyleEnd(LookupFaqShade),
    FRAME_BOX(LookupFaqPanel, 1, 1, FaqWidth - 2, FaqHeight - 2),
    StyleRow(LookupFaqPanel, Attr::LAYOUT_ATTR_BACKGROUND_COLOR, Raised),
    StyleEnd(LookupFaqPanel),
    FRAME_BOX(LookupFaqIcon, 2 * Grid, 18, IconSize, IconSize),
    STYLE_PICTURE(LookupFaqIcon, FaqIcon),
    StyleEnd(LookupFaqIcon),
    FRAME_TEXT(LookupFaqText, 2 * Grid + IconSize + Grid, 14, FaqWidth - 6 * Grid - IconSize, 24, LabelSize, Text),
    StyleEnd(LookupFaqText),
    StyleEnd(0),
};

#undef FRAME_TEXT
#undef FRAME_BOX
#undef PACKED_BOX
#undef FRAME_BUTTON
#undef PROMPT
#undef ROW_TEXT
#undef ROW_GROUP
#undef NARROW_PROMPT
#undef READOUT
#undef VALUE
#undef MONITOR_ENTRY
#undef FOCUS_MARK
