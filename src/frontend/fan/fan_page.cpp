/*
 * Builds and runs the fan page: a list of fans, one curve graph per fan, of which the selected one
 * is visible, and the profile and action buttons. Opening the page builds the presets, then the
 * node tree, then the widgets, and only then sets modes and focus. Curves live in two unit
 * systems: the current preset blocks hold degrees and duties, the graphs hold chart pixels, and
 * the Map functions convert between them. Button callbacks change the selected graph first, then
 * read its points back and hand them to ApplyFanSettings.
 */
#include "frontend/fan/fan_page.h"

#include "common/debug.h"
#include "common/format.h"
#include "common/services.h"
#include "engine/text/strings.h"
#include "frontend/board_data/board_data.h"
#include "frontend/control_binding.h"
#include "frontend/fan/fan_presets.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/style_list.h"
#include "frontend/theme.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/desktop.h"
#include "toolkit/display_scale.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/fan_curve_graph.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/toggle_switch.h"

#include <cmath>
#include <cstring>

PAGE_NODE* FanPageRoot = nullptr;
// The node whose graph is visible, or null before a page is shown. Nearly every callback works on
// this node, so it must be changed through SelectGraph and cleared whenever the page's nodes are
// freed.
PAGE_NODE* SelectedFanGraph = nullptr;

namespace {

using namespace Theme;
using enum LayoutAttr;

// A lookup id ties three things together: the node made from a row, its entries in the style
// tables, and the search by Node. An id changed in one place must change in all of them.
// LookupFanItem and LookupGraph are shared by the nodes of all fans, so they don't identify a
// single fan.
enum FanLookup : uint32_t {
    LookupFanPage = 43008,
    LookupHeader = 43009,
    LookupHeaderLine = 43010,
    LookupPicture = 43011,
    LookupPictureLocked = 43012,
    LookupFanPanel = 43013,
    LookupFanList = 43014,
    LookupOptimize = 43015,
    LookupPanelLine = 43016,
    LookupFanItem = 43017,
    LookupDecoration = 43018,
    LookupTypeFrame = 43019,
    LookupTypeSwitch = 43020,
    LookupGraphArea = 43021,
    LookupControls = 43022,
    LookupModeRow = 43023,
    LookupModeRowBack = 43024,
    LookupStandard = 43025,
    LookupSilent = 43026,
    LookupTurbo = 43027,
    LookupFullSpeed = 43028,
    LookupManual = 43029,
    LookupFanOff = 43030,
    LookupFanOffLabel = 43031,
    LookupActionRow = 43032,
    LookupUndo = 43033,
    LookupApply = 43080,
    LookupExit = 43082,
    LookupTitle = 43083,
    LookupHelp = 43084,
    // The chart's scales, which the page adds beside the graphs: temperatures under it, duties at its left.
    LookupTemperatureScale = 43090, // to 43095
    LookupDutyScale = 43096,        // to 43100
    LookupGraph = 0xE000,
    LookupFirstPoint = 0xE001,
};

// Curves travel through this code as ten values: five temperatures or x positions first, then five
// duties or y positions. Point i is therefore values[i] with values[5 + i].
constexpr uint32_t PointCount = 5;
// The position in this array is the profile number that the graph and the settings use, so the
// order must not follow the screen. There Full Speed stands fourth and Manual fifth, while here
// Manual is 3 and Full Speed is 4.
constexpr uint32_t ModeLookups[] = {LookupStandard, LookupSilent, LookupTurbo, LookupManual, LookupFullSpeed};

// The containers' own ids, which the rows of their children name as parent. They are separate from
// the lookup ids, and the remaining rows write their own ids as plain numbers.
enum FanOwnId : uint32_t {
    OwnRoot = 40960,
    OwnTypeFrame = 40971,
    OwnFanPanel = 40965,
    OwnGraphArea = 40973,
    OwnControls = 40974,
    OwnModeRow = 40975,
    OwnActionRow = 40984,
};

// A fan's name string ids by list position; a fan is found by its name.
constexpr uint16_t FanNames[FanCount] = {Str::ProcessorFanName, Str::ChassisFanName};

constexpr auto None = ItemValueKind::ITEM_VALUE_NONE;
constexpr auto Text = ItemValueKind::ITEM_VALUE_TEXT;

// A layout row with the class and the callback that BuildFanPage puts on the node after the page
// builder has made it.
struct FanRow {
    PAGE_LAYOUT_ROW row;
    ItemClass classCode;
    ItemDataAction callback;
};

// The fixed part of the page. In each row the parent's own id comes before the row's own id and
// the lookup id; the root has parent 0. BuildFanPage pairs row i with built node i. Fan items,
// graphs and scale marks are not here, since their number or text is settled at run time.
constexpr FanRow Rows[] = {
    {{nullptr, 0, None, WidgetPageContainer, 0, OwnRoot, LookupFanPage}, ItemClass::DialogClose, nullptr},
    {{nullptr, 0, None, WidgetStateImage, OwnRoot, 40961, LookupHeader}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetStateImage, OwnRoot, 40961, LookupHeaderLine}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetStateImage, OwnRoot, 40963, LookupPicture}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetStateImage, OwnRoot, 40964, LookupPictureLocked}, ItemClass::None, nullptr},
    {{nullptr, Str::FanPageTitle, Text, WidgetStaticText, OwnRoot, 40989, LookupTitle}, ItemClass::PlainText, nullptr},
    {{nullptr, Str::FanPageHelp, Text, WidgetStaticText, OwnRoot, 40990, LookupHelp}, ItemClass::PlainText, nullptr},
    {{nullptr, 0, None, WidgetPageContainer, OwnRoot, OwnFanPanel, LookupFanPanel}, ItemClass::None, nullptr},
    {{nullptr, Str::FanOptimizeAll, Text, WidgetTextButton, OwnFanPanel, 40967, LookupOptimize},
     ItemClass::TextWithValue,
     OnApplyFanSettings},
    {{nullptr, 0, None, WidgetStateImage, OwnFanPanel, 40968, LookupPanelLine}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetStateImage, OwnRoot, 40970, LookupDecoration}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetVerticalList, OwnFanPanel, 40966, LookupFanList}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetPageContainer, OwnRoot, OwnTypeFrame, LookupTypeFrame}, ItemClass::None, nullptr},
    {{nullptr, 0, ItemValueKind::ITEM_VALUE_BOOLEAN, WidgetToggleSwitch, OwnTypeFrame, 40972, LookupTypeSwitch},
     ItemClass::Toggle,
     ReloadFanCurve},
    {{nullptr, 0, None, WidgetPageContainer, OwnRoot, OwnGraphArea, LookupGraphArea}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetPageContainer, OwnRoot, OwnControls, LookupControls}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetPageContainer, OwnControls, OwnModeRow, LookupModeRow}, ItemClass::None, nullptr},
    {{nullptr, 0, None, WidgetStateImage, OwnModeRow, 40976, LookupModeRowBack}, ItemClass::None, nullptr},
    {{nullptr, Str::FanStandard, Text, WidgetTextButton, OwnModeRow, 40977, LookupStandard},
     ItemClass::TextWithValue,
     OnFanModeButton},
    {{nullptr, Str::FanSilent, Text, WidgetTextButton, OwnModeRow, 40978, LookupSilent},
     ItemClass::TextWithValue,
     OnFanModeButton},
    {{nullptr, Str::FanTurbo, Text, WidgetTextButton, OwnModeRow, 40979, LookupTurbo},
     ItemClass::TextWithValue,
     OnFanModeButton},
    {{nullptr, Str::FanFullSpeed, Text, WidgetTextButton, OwnModeRow, 40980, LookupFullSpeed},
     ItemClass::TextWithValue,
     OnFanModeButton},
    {{nullptr, Str::FanManual, Text, WidgetTextButton, OwnModeRow, 40981, LookupManual},
     ItemClass::TextWithValue,
     OnFanModeButton},
    {{nullptr, 0, None, WidgetImageButton, OwnModeRow, 40982, LookupFanOff}, ItemClass::TextWithValue, OnFanOffButton},
    {{nullptr, Str::FanOffLabel, Text, WidgetStaticText, OwnModeRow, 40983, LookupFanOffLabel},
     ItemClass::PlainText,
     nullptr},
    {{nullptr, 0, None, WidgetPageContainer, OwnControls, OwnActionRow, LookupActionRow}, ItemClass::None, nullptr},
    {{nullptr, Str::FanUndo, Text, WidgetTextButton, OwnActionRow, 40985, LookupUndo},
     ItemClass::TextWithValue,
     RevertFanCurve},
    {{nullptr, Str::FanApply, Text, WidgetTextButton, OwnActionRow, 40986, LookupApply},
     ItemClass::TextWithValue,
     SaveFanCurve},
    {{nullptr, Str::ExitEsc, Text, WidgetTextButton, OwnActionRow, 40988, LookupExit},
     ItemClass::TextWithValue,
     LeaveFanPage},
};

// The page's layout: the title band, the fan list at the left, the chart, and the profile and action rows below.
constexpr int32_t BandHeight = 88;
// The positions below follow from each other in design units. The chart area starts at x = 24 +
// 232 + 16 = 272 and y = 88 + 64 = 152, and the controls at y = 152 + 312 + 16 = 480. A changed
// margin or height moves everything that is derived from it.
constexpr int32_t Margin = 24;
constexpr int32_t ListWidth = 232;
constexpr int32_t AreaX = Margin + ListWidth + 16;
constexpr int32_t AreaWidth = DesignWidth - AreaX - Margin;
constexpr int32_t AreaY = BandHeight + 64;
constexpr int32_t AreaHeight = 312;
constexpr int32_t ControlsY = AreaY + AreaHeight + 16;
constexpr int32_t ControlsHeight = DesignHeight - ControlsY - Margin;
constexpr int32_t ButtonWidth = 112;
constexpr int32_t ButtonHeight = 40;
constexpr int32_t ButtonGap = 8;
constexpr int32_t ChartX = (AreaWidth - FanChartDesignWidth) / 2;
constexpr int32_t ChartY = 32;
constexpr int32_t HandleSize = 14;
// The scales: a temperature every 20 degrees, a duty every 25 percent, where the graph plots them (its curve lies
// half a handle inside its box).
constexpr uint32_t TemperatureSteps = 6, TemperatureStep = 20;
// Both scales run from 0 to 100 with their ends included: five steps of 20 degrees need six marks,
// four steps of 25 percent need five. Each mark also needs its own lookup id and style entry.
constexpr uint32_t DutySteps = 5, DutyStep = 25;
constexpr int32_t ScaleWidth = 48, ScaleHeight = 20;

// Centres a mark under its temperature. Step 2 stands for 40 degrees: the left edge of the chart,
// plus 7 for half a handle, plus 40 percent of the chart's width, minus 24 for half of the mark's
// own width.
constexpr int32_t TemperatureScaleX(uint32_t step)
{
    return ChartX + HandleSize / 2 + FanChartDesignWidth * static_cast<int32_t>(step * TemperatureStep) / 100 -
           ScaleWidth / 2;
}
// Screen y grows downwards, so the duty is taken off the chart's bottom edge. Step 1 stands for 25
// percent: a quarter of the chart's height above the bottom, then 10 up, so that the text is
// centred on its line.
constexpr int32_t DutyScaleY(uint32_t step)
{
    return ChartY + HandleSize / 2 + FanChartDesignHeight -
           FanChartDesignHeight * static_cast<int32_t>(step * DutyStep) / 100 - ScaleHeight / 2;
}

// Expands to the complete style section of one button, with its end row but without a trailing
// comma, so that a use reads like a single table element. The focused colours appear twice, plain
// and hovered, so that a focused button keeps its accent under the pointer.
#define FAN_BUTTON_STYLE(lookup, x, y, width)                                                                          \
    StyleRow(lookup, LAYOUT_ATTR_X, x), StyleRow(lookup, LAYOUT_ATTR_Y, y),                                            \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, ButtonHeight),                \
        StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, LabelSize), StyleRow(lookup, LAYOUT_ATTR_ALIGNMENT, 1u),               \
        StyleRow(lookup, LAYOUT_ATTR_AUTO_SIZE, 0u), StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),      \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),                                                   \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_HOVERED, Theme::Text),                                                       \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_HOVERED_FOCUSED, Theme::OnAccent),                                           \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_DISABLED, Theme::Disabled),                                                  \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Raised),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_FOCUSED, Accent),                                                      \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_HOVERED, Line),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Accent),                                              \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_DISABLED, Panel), StyleEnd(lookup)

#define FAN_SCALE_STYLE(lookup, x, y, alignment)                                                                       \
    StyleRow(lookup, LAYOUT_ATTR_X, x), StyleRow(lookup, LAYOUT_ATTR_Y, y),                                            \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, ScaleWidth), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, ScaleHeight),            \
        StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, SmallSize), StyleRow(lookup, LAYOUT_ATTR_ALIGNMENT, alignment),        \
        StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, Dim), StyleEnd(lookup)

// The section of a plain filled rectangle, used for the page background, the panels and the
// one-unit lines.
#define FAN_PANEL_STYLE(lookup, x, y, width, height, colour)                                                           \
    StyleRow(lookup, LAYOUT_ATTR_X, x), StyleRow(lookup, LAYOUT_ATTR_Y, y),                                            \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, height),                      \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, colour), StyleRow(lookup, LAYOUT_ATTR_FILL, 1),                 \
        StyleEnd(lookup)

// One table for the whole page. Each section ends with StyleEnd of its own lookup id and the table
// with StyleEnd(0). It is applied to the built page first, and again to the fan list, each graph
// and each scale mark, because those nodes are added after the page was styled. Positions are
// relative to the parent: the fan-off button lies at 5 * (112 + 8) + 8 = 608 within the profile
// row, its label at 640.
constexpr STYLE_TABLE_ROW Styles[] = {
    FAN_PANEL_STYLE(LookupFanPage, 0, 0, DesignWidth, DesignHeight, Background),
    FAN_PANEL_STYLE(LookupHeader, 0, 0, DesignWidth, BandHeight, Panel),
    FAN_PANEL_STYLE(LookupHeaderLine, 0, BandHeight, DesignWidth, 1, Line),
    StyleRow(LookupTitle, LAYOUT_ATTR_X, Margin),
    StyleRow(LookupTitle, LAYOUT_ATTR_Y, 24),
    StyleRow(LookupTitle, LAYOUT_ATTR_WIDTH, 600),
    StyleRow(LookupTitle, LAYOUT_ATTR_HEIGHT, 40),
    StyleRow(LookupTitle, LAYOUT_ATTR_FONT_SIZE, TitleSize + 4),
    StyleRow(LookupTitle, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),
    StyleEnd(LookupTitle),
    StyleRow(LookupHelp, LAYOUT_ATTR_X, Margin),
    StyleRow(LookupHelp, LAYOUT_ATTR_Y, BandHeight + 12),
    StyleRow(LookupHelp, LAYOUT_ATTR_WIDTH, DesignWidth - 2 * Margin),
    StyleRow(LookupHelp, LAYOUT_ATTR_HEIGHT, 44),
    StyleRow(LookupHelp, LAYOUT_ATTR_FONT_SIZE, SmallSize),
    StyleRow(LookupHelp, LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupHelp, LAYOUT_ATTR_VERTICAL_ALIGNMENT, 0u),
    StyleEnd(LookupHelp),

    FAN_PANEL_STYLE(LookupFanPanel, Margin, AreaY, ListWidth, DesignHeight - AreaY - Margin, Panel),
    StyleRow(LookupFanList, LAYOUT_ATTR_X, 0),
    StyleRow(LookupFanList, LAYOUT_ATTR_Y, 16),
    StyleRow(LookupFanList, LAYOUT_ATTR_WIDTH, ListWidth),
    StyleRow(LookupFanList, LAYOUT_ATTR_HEIGHT, 2 * ButtonHeight + 16),
    StyleEnd(LookupFanList),
    StyleRow(LookupFanItem, LAYOUT_ATTR_WIDTH, ListWidth),
    StyleRow(LookupFanItem, LAYOUT_ATTR_HEIGHT, ButtonHeight),
    StyleRow(LookupFanItem, LAYOUT_ATTR_FONT_SIZE, TextSize),
    StyleRow(LookupFanItem, LAYOUT_ATTR_LABEL_X, 16),
    StyleRow(LookupFanItem, LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupFanItem, LAYOUT_ATTR_TEXT_FOCUSED, Theme::Text),
    StyleRow(LookupFanItem, LAYOUT_ATTR_TEXT_HOVERED, Theme::Text),
    StyleRow(LookupFanItem, LAYOUT_ATTR_TEXT_HOVERED_FOCUSED, Theme::Text),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BACKGROUND_FOCUSED, Raised),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BACKGROUND_HOVERED, Raised),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Raised),
    // The focused fan is framed in the accent, so that it is seen by more than the shade of its row.
    StyleRow(LookupFanItem, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BORDER_NORMAL, Panel),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BORDER_NORMAL + 1, Accent),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BORDER_NORMAL + 3, Raised),
    StyleRow(LookupFanItem, LAYOUT_ATTR_BORDER_NORMAL + 4, Accent),
    StyleEnd(LookupFanItem),
    FAN_PANEL_STYLE(LookupPanelLine, 16, DesignHeight - AreaY - Margin - 72, ListWidth - 32, 1, Line),
    FAN_BUTTON_STYLE(LookupOptimize, 16, DesignHeight - AreaY - Margin - 56, ListWidth - 32),

    FAN_PANEL_STYLE(LookupGraphArea, AreaX, AreaY, AreaWidth, AreaHeight, Panel),
    StyleRow(LookupGraph, LAYOUT_ATTR_X, ChartX),
    StyleRow(LookupGraph, LAYOUT_ATTR_Y, ChartY),
    StyleRow(LookupGraph, LAYOUT_ATTR_WIDTH, FanChartDesignWidth),
    StyleRow(LookupGraph, LAYOUT_ATTR_HEIGHT, FanChartDesignHeight),
    StyleRow(LookupGraph, LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupGraph, LAYOUT_ATTR_FILL, 1),
    StyleRow(LookupGraph, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupGraph, LAYOUT_ATTR_FOREGROUND_COLOR, Line),
    StyleRow(LookupGraph, static_cast<LayoutAttr>(364), HandleSize / 2),
    StyleRow(LookupGraph, static_cast<LayoutAttr>(365), HandleSize / 2),
    StyleEnd(LookupGraph),
    FAN_SCALE_STYLE(LookupTemperatureScale, TemperatureScaleX(0), ChartY + FanChartDesignHeight + 4, 1u),
    FAN_SCALE_STYLE(LookupTemperatureScale + 1, TemperatureScaleX(1), ChartY + FanChartDesignHeight + 4, 1u),
    FAN_SCALE_STYLE(LookupTemperatureScale + 2, TemperatureScaleX(2), ChartY + FanChartDesignHeight + 4, 1u),
    FAN_SCALE_STYLE(LookupTemperatureScale + 3, TemperatureScaleX(3), ChartY + FanChartDesignHeight + 4, 1u),
    FAN_SCALE_STYLE(LookupTemperatureScale + 4, TemperatureScaleX(4), ChartY + FanChartDesignHeight + 4, 1u),
    FAN_SCALE_STYLE(LookupTemperatureScale + 5, TemperatureScaleX(5), ChartY + FanChartDesignHeight + 4, 1u),
    FAN_SCALE_STYLE(LookupDutyScale, ChartX - ScaleWidth - 8, DutyScaleY(0), 2u),
    FAN_SCALE_STYLE(LookupDutyScale + 1, ChartX - ScaleWidth - 8, DutyScaleY(1), 2u),
    FAN_SCALE_STYLE(LookupDutyScale + 2, ChartX - ScaleWidth - 8, DutyScaleY(2), 2u),
    FAN_SCALE_STYLE(LookupDutyScale + 3, ChartX - ScaleWidth - 8, DutyScaleY(3), 2u),
    FAN_SCALE_STYLE(LookupDutyScale + 4, ChartX - ScaleWidth - 8, DutyScaleY(4), 2u),

    FAN_PANEL_STYLE(LookupControls, AreaX, ControlsY, AreaWidth, ControlsHeight, Panel),
    StyleRow(LookupModeRow, LAYOUT_ATTR_X, 16),
    StyleRow(LookupModeRow, LAYOUT_ATTR_Y, 16),
    StyleRow(LookupModeRow, LAYOUT_ATTR_WIDTH, AreaWidth - 32),
    StyleRow(LookupModeRow, LAYOUT_ATTR_HEIGHT, ButtonHeight),
    StyleEnd(LookupModeRow),
    FAN_BUTTON_STYLE(LookupStandard, 0, 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupSilent, ButtonWidth + ButtonGap, 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupTurbo, 2 * (ButtonWidth + ButtonGap), 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupFullSpeed, 3 * (ButtonWidth + ButtonGap), 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupManual, 4 * (ButtonWidth + ButtonGap), 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupFanOff, 5 * (ButtonWidth + ButtonGap) + 8, 8, 24),
    StyleRow(LookupFanOffLabel, LAYOUT_ATTR_X, 5 * (ButtonWidth + ButtonGap) + 40),
    StyleRow(LookupFanOffLabel, LAYOUT_ATTR_WIDTH, 80),
    StyleRow(LookupFanOffLabel, LAYOUT_ATTR_HEIGHT, ButtonHeight),
    StyleRow(LookupFanOffLabel, LAYOUT_ATTR_FONT_SIZE, LabelSize),
    StyleRow(LookupFanOffLabel, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),
    StyleRow(LookupFanOffLabel, LAYOUT_ATTR_TEXT_DISABLED, Theme::Disabled),
    StyleEnd(LookupFanOffLabel),
    StyleRow(LookupActionRow, LAYOUT_ATTR_X, 16),
    StyleRow(LookupActionRow, LAYOUT_ATTR_Y, ControlsHeight - ButtonHeight - 16),
    StyleRow(LookupActionRow, LAYOUT_ATTR_WIDTH, AreaWidth - 32),
    StyleRow(LookupActionRow, LAYOUT_ATTR_HEIGHT, ButtonHeight),
    StyleEnd(LookupActionRow),
    FAN_BUTTON_STYLE(LookupUndo, 0, 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupApply, ButtonWidth + ButtonGap, 0, ButtonWidth),
    FAN_BUTTON_STYLE(LookupExit, AreaWidth - 32 - 136, 0, 136),
    StyleEnd(0),
};

// The point handles: small squares in the accent colour, dragged by the pointer.
#define FAN_POINT_STYLE(lookup)                                                                                        \
    StyleRow(lookup, LAYOUT_ATTR_WIDTH, HandleSize), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, HandleSize),                 \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Accent), StyleRow(lookup, LAYOUT_ATTR_FILL, 1),                 \
        StyleEnd(lookup)
// Handles get a size and a colour here but no position. PlacePoint adds that for each fan from its
// manual curve, in screen pixels.
constexpr STYLE_TABLE_ROW PointStyles[] = {
    FAN_POINT_STYLE(LookupFirstPoint),     FAN_POINT_STYLE(LookupFirstPoint + 1), FAN_POINT_STYLE(LookupFirstPoint + 2),
    FAN_POINT_STYLE(LookupFirstPoint + 3), FAN_POINT_STYLE(LookupFirstPoint + 4), StyleEnd(0),
};

// The payload of fan items and graphs: the layout fields, then the fan.
struct FanPayload {
    // Must stay the first member: the node is made as a layout item, so its payload is also read
    // as a bare LAYOUT_ITEM_PAYLOAD.
    LAYOUT_ITEM_PAYLOAD layout;
    uint32_t mode;
    // The id that the preset and settings functions take, in contrast to fanIndex, which is the
    // position in FanNames, FanIds and graphBlocks.
    uint32_t fanId;
    uint64_t fanIndex;
};

// Holds the nodes made from Rows. The nodes added later are not part of it and have to be freed on
// their own before it is.
BuiltPage builtPage;
// The block copies that the graphs were given, one per fan, kept until the page is built again.
FAN_CURVE_BLOCK graphBlocks[FanCount];

// Gives null while no page exists, and the helpers below accept a null node, so callers can chain
// them without checks. It is meant for ids that occur once; the graph of a certain fan comes from
// FindFanGraph.
PAGE_NODE* Node(uint32_t lookup)
{
    return FanPageRoot ? FindPageNode(FanPageRoot, lookup) : nullptr;
}

CWidget* Frame(PAGE_NODE* node)
{
    return node ? NodeFrame(node) : nullptr;
}

// The default argument is evaluated at each call, so Graph() follows the current selection. The
// cast is unchecked: pass only nodes made with WidgetFanCurveGraph. The result is null until the
// node has a widget.
CFanCurveGraph* Graph(PAGE_NODE* node = SelectedFanGraph)
{
    return node ? static_cast<CFanCurveGraph*>(node->widget) : nullptr;
}

// The cast doesn't prove that the payload is a FanPayload. Scale marks carry just a
// LAYOUT_ITEM_PAYLOAD, so a caller walking the chart area must check the lookup id before it reads
// the fields.
const FanPayload* PayloadOf(const PAGE_NODE* node)
{
    return node && node->HasItem() ? static_cast<const FanPayload*>(node->item->payload) : nullptr;
}

void Redraw(PAGE_NODE* node)
{
    if (CWidget* frame = Frame(node))
        frame->Invalidate();
}

// Item state 1 greys the widget and keeps the pointer away; 0 gives both back.
void SetUsable(PAGE_NODE* node, bool usable)
{
    if (!node || !node->widget)
        return;
    // The item state changes the look, while the frame's pointer flag stops the clicks, so both
    // are set together. A node without a widget is skipped, which means that calls before the page
    // is shown have no effect.
    node->widget->SetItemState(usable ? ItemState::Normal : ItemState::Disabled);
    if (CWidget* frame = Frame(node)) {
        frame->SetAcceptsPointer(usable);
        frame->Invalidate();
    }
}

void SetShown(PAGE_NODE* node, bool shown)
{
    if (CWidget* frame = Frame(node)) {
        frame->SetVisible(shown);
        frame->Invalidate();
        // The parent is redrawn too, because a hidden frame no longer paints the area it covered.
        if (frame->GetParent())
            frame->GetParent()->Invalidate();
    }
}

void Focus(PAGE_NODE* node)
{
    if (CWidget* frame = Frame(node))
        CApplication::GetInstance()->SetFocus(frame);
}

// The current preset block of the graph's fan, in degrees and duties. Don't mix it up with the
// block inside the graph widget, which holds the same record in chart pixels.
FAN_PRESET_BLOCK* BlockOfGraph(PAGE_NODE* graph)
{
    const FanPayload* payload = PayloadOf(graph);
    return payload ? CurrentFanBlock(payload->fanIndex) : nullptr;
}

// Zero and negative values give 0, which keeps a negative float from being cast to unsigned.
// Halves go up: 124.5 becomes 125.
uint32_t RoundHalfUp(float value)
{
    return value <= 0 ? 0 : static_cast<uint32_t>(std::lround(value));
}

// The block as the graph takes it: the same record, every curve in chart pixels.
void GiveGraphBlock(PAGE_NODE* graph, size_t fan, FAN_PRESET_BLOCK block)
{
    // The block comes in by value, so the mapping to pixels leaves the caller's preset block in
    // degrees and duties. The copy to graphBlocks goes byte by byte between two types, which is
    // why their sizes are asserted equal.
    MapFanCurveBlock(block, ScreenFanChart());
    static_assert(sizeof(FAN_CURVE_BLOCK) == sizeof(FAN_PRESET_BLOCK));
    std::memcpy(&graphBlocks[fan], &block, sizeof(block));
    if (CFanCurveGraph* widget = Graph(graph)) {
        widget->block = graphBlocks[fan];
        // GraphVariant reads the curve type back from here, so the caller has to set CurveForm
        // before it hands the block over.
        widget->keptValue = block.CurveForm;
        widget->zeroDutyStart = block.FanOff != 0;
    }
}

// The manual curve as the graph can show it: no point below the start temperature or the minimum duty.
FAN_PRESET_BLOCK RaisedManualCurve(const FAN_PRESET_BLOCK& current)
{
    // Works on a copy, so the current block keeps its own values. With a start of 20 degrees and a
    // minimum duty of 51, a point at 10 degrees and duty 30 becomes 20 and 51.
    FAN_PRESET_BLOCK block = current;
    FAN_CURVE_RECORD& manual = block.Curves[ManualCurve];
    for (size_t i = 0; i < 5; ++i) {
        manual.Temperature[i] = std::max(manual.Temperature[i], block.ManualStart);
        manual.Duty[i] = std::max(manual.Duty[i], block.MinimumDuty);
    }
    // The last point is put at full duty whatever the curve says, so the manual curve always ends
    // with the fan at its maximum.
    manual.Duty[4] = 255;
    return block;
}

// Takes a record in degrees and duties, maps a copy to pixels and moves the handles there. It
// changes the handles' positions only: the widget's block stays as it was, and a caller that wants
// the new positions kept calls SavePoints afterwards.
void MovePoints(PAGE_NODE* graph, const FAN_CURVE_RECORD& record)
{
    CFanCurveGraph* widget = Graph(graph);
    if (!widget || !widget->GetLayout())
        return;
    uint32_t values[10];
    std::memcpy(values, record.Temperature, sizeof(record.Temperature));
    std::memcpy(values + 5, record.Duty, sizeof(record.Duty));
    const FanChart chart = ScreenFanChart();
    MapFanCurveToScreen(values, chart.width, chart.height);
    // A graph can have fewer than five handles, because MakeFanCurveItem stops at the first one it
    // can't allocate.
    for (size_t i = 0; i < std::min<size_t>(widget->GetLayout()->PointCount(), PointCount); ++i) {
        widget->GetLayout()->Point(i)->SetX(static_cast<int32_t>(values[i]));
        widget->GetLayout()->Point(i)->SetY(static_cast<int32_t>(values[5 + i]));
    }
}

// Without a widget the answer is VariantOfBlock, the value that also hides the type switch.
uint32_t GraphVariant(PAGE_NODE* graph)
{
    const CFanCurveGraph* widget = Graph(graph);
    return widget ? widget->keptValue : VariantOfBlock;
}

void SetUndoApplyDisabled(bool disabled)
{
    SetUsable(Node(LookupUndo), !disabled);
    SetUsable(Node(LookupApply), !disabled);
}

void ShowFanTypeSwitch(bool show)
{
    SetShown(Node(LookupTypeSwitch), show);
    SetShown(Node(LookupTypeFrame), show);
}

void ShowFanOffOption(bool available, uint32_t mode)
{
    PAGE_NODE* button = Node(LookupFanOff);
    PAGE_NODE* label = Node(LookupFanOffLabel);
    SetShown(button, available);
    SetShown(label, available);
    if (!available)
        return;
    // The option is usable only with the manual profile. With the other profiles it stays visible
    // but greyed.
    SetUsable(button, mode == FanManual);
    SetUsable(label, mode == FanManual);
}

// The two pictures replace each other: exactly one is asked to be visible, the plain one or the
// locked one.
void SetFanPagePictures(bool show)
{
    SetShown(Node(LookupPicture), show);
    SetShown(Node(LookupPictureLocked), !show);
}

void LockFanControls(bool lock)
{
    SetFanPagePictures(!lock);
    CFanCurveGraph* graph = Graph();
    if (graph && graph->GetMode() == FanManual && SelectedFanGraph) {
        // Only the three middle handles are switched. The first and the last are left as they are,
        // and with another profile than Manual no handle is touched.
        PAGE_NODE* point = FirstChild(SelectedFanGraph);
        for (uint32_t i = 0; point; ++i, point = point->next)
            if (i >= 1 && i <= 3)
                SetUsable(point, !lock);
    }
    for (uint32_t lookup : {uint32_t{LookupTypeSwitch}, uint32_t{LookupUndo}, uint32_t{LookupApply}})
        SetUsable(Node(lookup), !lock);
    for (uint32_t lookup : ModeLookups)
        SetUsable(Node(lookup), !lock);
    const FAN_PRESET_BLOCK* block = BlockOfGraph(SelectedFanGraph);
    if (block && block->FanOffAvailable) {
        SetUsable(Node(LookupFanOff), !lock);
        SetUsable(Node(LookupFanOffLabel), !lock);
    }
}

// The scale marks are children of the same area, so the lookup id is checked to keep them visible
// while the graphs change.
void HideFanGraphs()
{
    for (PAGE_NODE* child = FirstChild(Node(LookupGraphArea)); child; child = child->next)
        if (child->lookupId == LookupGraph)
            SetShown(child, false);
}

// Hides every graph before it shows the new one, so at most one is visible. A null graph leaves
// none selected, and Graph() then returns null. Call this before anything that reads the
// selection, such as SelectFan(Graph()->GetMode()).
void SelectGraph(PAGE_NODE* graph)
{
    HideFanGraphs();
    SelectedFanGraph = graph;
    SetShown(graph, true);
    if (CWidget* frame = Frame(graph))
        frame->BringToFront();
}

// The type switch is offered only when the presets leave the choice to the user.
void ShowTypeSwitchOf(PAGE_NODE* graph)
{
    const uint32_t variant = GraphVariant(graph);
    ShowFanTypeSwitch(variant != VariantOfBlock);
    PAGE_NODE* toggle = Node(LookupTypeSwitch);
    if (variant == VariantOfBlock || !toggle || !toggle->HasItem())
        return;
    // The switch's payload begins with its 16-bit value, where 1 stands for FanVariant0;
    // ReloadFanCurve reads it the same way. Writing the payload doesn't change the widget, so the
    // node is marked dirty and synced afterwards.
    if (auto* value = static_cast<uint16_t*>(toggle->item->payload))
        *value = variant == FanVariant0 ? 1 : 0;
    toggle->Raise(DirtyValue);
    SyncPageWidgets(toggle);
}

// Makes a fan's list item or graph. The string id in the payload is the fan's name, and it is also
// the key by which OnFanItem gets from the list item to the graph. Once NewNode succeeds the
// payload belongs to the node; if it fails, the payload is freed here.
PAGE_NODE* NewFanNode(uint32_t widgetType, uint32_t lookup, ItemClass classCode, ItemDataAction callback, size_t fan)
{
    auto* payload = static_cast<FanPayload*>(AllocZeroedPool(sizeof(FanPayload)));
    if (!payload)
        return nullptr;
    payload->layout.stringId = FanNames[fan];
    payload->layout.value = callback;
    payload->fanId = FanIds[fan];
    payload->fanIndex = fan;
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, classCode, payload);
    if (!node) {
        FreePoolBuffer(payload);
        return nullptr;
    }
    node->widgetType = widgetType;
    node->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    node->lookupId = lookup;
    node->actionFlag = 1;
    node->dirty = DirtyValue;
    return node;
}

// One mark of a scale: a text made here, shown as a layout item's own text.
void AddScaleMark(PAGE_NODE* area, uint32_t lookup, const WideString& text)
{
    auto* payload = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
    PAGE_NODE* node = payload && text ? NewNode(ItemOrigin::LayoutRow, ItemClass::PlainText, payload) : nullptr;
    if (!node) {
        FreePoolBuffer(payload);
        return;
    }
    // The length is in bytes and includes the terminating zero: "100%" takes (4 + 1) * 2 = 10. The
    // node gets its own pool copy, as the text passed in lives only as long as the caller's
    // expression. If the copy fails, the length is 0.
    const size_t bytes = (text.Length() + 1) * sizeof(char16_t);
    node->item->text = static_cast<char16_t*>(AllocCopiedPool(text.CStr(), bytes));
    node->item->textLength = node->item->text ? static_cast<uint32_t>(bytes) : 0;
    node->widgetType = WidgetStaticText;
    node->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    node->lookupId = lookup;
    node->dirty = DirtyValue;
    AppendChildNode(area, node);
    // The mark is added after the page was styled, so it has to be given its style section here.
    ApplyStyleTable(node, Styles);
}

// The temperatures under the chart and the duties at its left, where the curve's points are read.
void AddChartScales(PAGE_NODE* area)
{
    for (uint32_t step = 0; step < TemperatureSteps; ++step)
        AddScaleMark(area, LookupTemperatureScale + step, FormatText(u"%d\u00B0C", step * TemperatureStep));
    for (uint32_t step = 0; step < DutySteps; ++step)
        AddScaleMark(area, LookupDutyScale + step, FormatText(u"%d%%", step * DutyStep));
}

// The graph is a child of the chart area and the handles are children of the graph, in curve
// order, since LockFanControls and AddFanItems count them by position. If a handle can't be
// allocated, the graph is still returned with those made so far.
PAGE_NODE* MakeFanCurveItem(size_t fan, PAGE_NODE* parent)
{
    PAGE_NODE* graph = NewFanNode(WidgetFanCurveGraph, LookupGraph, ItemClass::FanItem, OnFanCurveChanged, fan);
    if (!graph)
        return nullptr;
    // Replaces the text kind that NewFanNode sets for list items. The name's string id stays in
    // the payload as the key for FindFanGraph.
    graph->valueKind = ItemValueKind::ITEM_VALUE_NONE;
    AppendChildNode(parent, graph);
    for (uint32_t i = 0; i < PointCount; ++i) {
        PAGE_NODE* point = NewNode(ItemOrigin::LayoutRow, ItemClass::NeverFocused, nullptr);
        if (!point)
            break;
        point->widgetType = WidgetStaticText;
        point->lookupId = LookupFirstPoint + i;
        point->dirty = DirtyValue;
        AppendChildNode(graph, point);
    }
    return graph;
}

void PlacePoint(PAGE_NODE* point, uint32_t x, uint32_t y)
{
    // Screen pixels already: these two are not scaled again.
    const int32_t at[2] = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
    AppendListEntry(point->styleList, static_cast<uint32_t>(LAYOUT_ATTR_X), sizeof(int32_t), &at[0]);
    AppendListEntry(point->styleList, static_cast<uint32_t>(LAYOUT_ATTR_Y), sizeof(int32_t), &at[1]);
}

// Reads where the handles stand now and converts the pixels to degrees and duties in place. When
// it returns false the values must not be used.
bool ReadGraphPoints(PAGE_NODE* graph, uint32_t (&values)[10])
{
    CFanCurveGraph* widget = Graph(graph);
    if (!widget || !widget->GetPoints(values))
        return false;
    MapScreenToFanCurve(values, ScreenFanChart());
    return true;
}

// Goes from the item to its node and from the node's lookup id to its position in ModeLookups. An
// item that isn't one of the five buttons counts as Standard.
uint32_t ModeOfButton(const PAGE_ITEM* item)
{
    PAGE_NODE* node = FindNodeByItem(item, FanPageRoot);
    for (uint32_t mode = 0; node && mode < std::size(ModeLookups); ++mode)
        if (ModeLookups[mode] == node->lookupId)
            return mode;
    return FanStandard;
}

// Brings existing graphs in line with freshly built presets without making new nodes. The new
// block goes in before the mode is set and the points are reverted, the same order as in
// ReloadFanCurve. Fans without a graph or a block are skipped.
void RefreshGraphs()
{
    for (size_t fan = 0; fan < FanCount; ++fan) {
        PAGE_NODE* graph = FindFanGraph(FanNames[fan]);
        const FAN_PRESET_BLOCK* current = CurrentFanBlock(fan);
        if (!graph || !current)
            continue;
        GiveGraphBlock(graph, fan, RaisedManualCurve(*current));
        if (CFanCurveGraph* widget = Graph(graph)) {
            widget->SetMode(current->Mode);
            widget->RevertPoints();
        }
        Redraw(graph);
    }
}

} // namespace

// The chart's size in real pixels. Both mapping directions must use this same size, otherwise a
// curve that is shown and read back would come out changed.
FanChart ScreenFanChart()
{
    return {ScaleLength(uint32_t{FanChartDesignWidth}, DisplayScaleX),
            ScaleLength(uint32_t{FanChartDesignHeight}, DisplayScaleY)};
}

// On a chart of 500 x 250, 60 degrees gives x = 500 * 60 / 100 = 300. A duty that amounts to 40
// percent gives y = 250 - 100 = 150, as y counts from the top. The record's duties are not
// percents, so PercentOfDuty comes first.
void MapFanCurveToScreen(uint32_t (&values)[10], uint32_t width, uint32_t height)
{
    for (size_t i = 0; i < 5; ++i) {
        values[i] = RoundHalfUp(static_cast<float>(width) * static_cast<float>(values[i]) / 100.0f);
        const uint32_t percent = PercentOfDuty(values[5 + i]);
        values[5 + i] =
            RoundHalfUp(static_cast<float>(height) - static_cast<float>(percent) * static_cast<float>(height) / 100.0f);
    }
}

// The way back loses precision, because it rounds to whole degrees and percents. On a chart of 500
// x 250, x = 301 gives 60.2 and so 60 degrees, which is shown at 300 again. A height or width of 0
// counts as 1 to avoid a division by zero, and a y below the chart gives 0 percent.
void MapScreenToFanCurve(uint32_t (&values)[10], const FanChart& chart)
{
    const float width = static_cast<float>(chart.width ? chart.width : 1);
    const float height = static_cast<float>(chart.height ? chart.height : 1);
    for (size_t i = 0; i < 5; ++i) {
        values[i] = RoundHalfUp(static_cast<float>(values[i]) * 100.0f / width);
        const float y = std::min(static_cast<float>(values[5 + i]), height);
        const uint32_t percent = RoundHalfUp((height - y) * 100.0f / height);
        values[5 + i] = DutyOfPercent(percent);
    }
}

// Converts every curve of the block in place. Use it once and only on a copy: a second pass would
// take the pixels for degrees and duties.
void MapFanCurveBlock(FAN_PRESET_BLOCK& block, const FanChart& chart)
{
    for (FAN_CURVE_RECORD& record : block.Curves) {
        uint32_t values[10];
        std::memcpy(values, record.Temperature, sizeof(record.Temperature));
        std::memcpy(values + 5, record.Duty, sizeof(record.Duty));
        MapFanCurveToScreen(values, chart.width, chart.height);
        std::memcpy(record.Temperature, values, sizeof(record.Temperature));
        std::memcpy(record.Duty, values + 5, sizeof(record.Duty));
    }
}

void BuildFanPage()
{
    constexpr size_t RowCount = sizeof(Rows) / sizeof(Rows[0]);
    PAGE_LAYOUT_ROW rows[RowCount];
    // The builder takes plain layout rows, so these are copied out of the wider FanRow records.
    // The order is kept, and the loop below depends on it.
    for (size_t i = 0; i < RowCount; ++i)
        rows[i] = Rows[i].row;
    builtPage = BuildPageFromRows(rows, ItemClass::None, nullptr);
    FanPageRoot = builtPage.Root();
    if (!FanPageRoot)
        return;
    for (size_t i = 0; i < builtPage.count; ++i) {
        PAGE_NODE& node = builtPage.nodes[i];
        const FanRow& row = Rows[i];
        node.item->classCode = row.classCode;
        if (row.classCode == ItemClass::Toggle) {
            // The type switch carries its value, then its callback.
            FreePoolBuffer(node.item->payload);
            auto* toggle = static_cast<TOGGLE_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(TOGGLE_ITEM_PAYLOAD)));
            if (toggle)
                toggle->callback = row.callback;
            // The payload may be null here if the allocation failed, so the code that reads the
            // switch checks it first.
            node.item->payload = toggle;
        } else if (auto* payload = node.item->Layout()) {
            // Layout items keep their callback in the payload's value field. The toggle is left
            // out of this branch because its payload has another shape.
            payload->value = row.callback;
        }
        // Marks the nodes that react: those with a callback, and the root, which has none but is
        // of the DialogClose class.
        node.actionFlag = row.callback || row.classCode == ItemClass::DialogClose ? 1 : 0;
    }
    ApplyStyleTable(FanPageRoot, Styles);
}

// Expects the presets to be built already, because it reads each fan's current block. The list
// items and the graphs are added in the same fan order, and the scales come last, once for all
// graphs. With no fans reported, the fixed page stays without any of them.
void AddFanItems()
{
    BuildFanPage();
    if (!FanPageRoot || BoardDataProviders.fanCount == 0)
        return;
    // The board may report more fans than the tables here have entries for; the extra ones are
    // left out.
    const size_t fans = std::min<size_t>(BoardDataProviders.fanCount, FanCount);
    PAGE_NODE* list = Node(LookupFanList);
    for (size_t fan = 0; fan < fans && list; ++fan)
        if (PAGE_NODE* item = NewFanNode(WidgetTextButton, LookupFanItem, ItemClass::FocusReporter, OnFanItem, fan))
            AppendChildNode(list, item);
    if (list)
        ApplyStyleTable(list, Styles);
    PAGE_NODE* area = Node(LookupGraphArea);
    for (size_t fan = 0; fan < fans && area; ++fan) {
        PAGE_NODE* graph = MakeFanCurveItem(fan, area);
        if (!graph)
            break;
        ApplyStyleTable(graph, Styles);
        ForEachNode(graph, [](PAGE_NODE* point) { ApplyStyleTable(point, PointStyles); });
        FAN_PRESET_BLOCK block = *CurrentFanBlock(fan);
        MapFanCurveBlock(block, ScreenFanChart());
        std::memcpy(&graphBlocks[fan], &block, sizeof(block));
        // The style entry stores this pointer and not the block, so the block must outlive the
        // call. That is why graphBlocks has static storage and the local copy isn't used.
        const FAN_CURVE_BLOCK* given = &graphBlocks[fan];
        // NOLINTNEXTLINE(bugprone-sizeof-expression): the attribute's value is the pointer itself
        AppendListEntry(graph->styleList, 361, sizeof(given), &given);
        const FAN_CURVE_RECORD& manual = block.Curves[ManualCurve];
        size_t i = 0;
        ForEachNode(graph, [&](PAGE_NODE* point) {
            if (i < PointCount) {
                // The block was mapped above, so these are pixels. The handles start on the manual
                // curve whichever profile is active.
                PlacePoint(point, manual.Temperature[i], manual.Duty[i]);
            }
            ++i;
        });
    }
    if (area)
        AddChartScales(area);
}

// The key is the string id of the fan's name. The lookup id is compared before the payload's
// fields are read, since the area also holds scale marks with a smaller payload.
PAGE_NODE* FindFanGraph(uint16_t key)
{
    for (PAGE_NODE* child = FirstChild(Node(LookupGraphArea)); child; child = child->next) {
        const FanPayload* payload = PayloadOf(child);
        if (child->lookupId == LookupGraph && payload && payload->layout.stringId == key)
            return child;
    }
    return nullptr;
}

// The argument is a profile number, not a fan. This only moves the focus to the profile's button;
// the graph's mode is set separately.
void SelectFan(uint32_t mode)
{
    // A profile byte beyond the five buttons focuses none of them.
    if (mode < std::size(ModeLookups))
        Focus(Node(ModeLookups[mode]));
}

// Serves two calls. With a value it is a pointer event for the hint bubble: 0 shows the hint,
// anything else puts it away. Without one it opens the page, after freeing the one from the last
// visit.
void OpenFanPage(PAGE_ITEM*, void* value)
{
    if (value) {
        CTextBubble* bubble = CDesktop::GetInstance() ? CDesktop::GetInstance()->hintBubble : nullptr;
        if (!bubble)
            return;
        CWidget* widget = bubble->GetWidget();
        uint32_t event = 0;
        std::memcpy(&event, value, sizeof(event));
        if (event == 0) {
            const CApplication* application = CApplication::GetInstance();
            const int32_t x = application->pointerX, y = application->pointerY;
            const CDesktop* desktop = CDesktop::GetInstance();
            const int32_t width = ScaleLength(115, DisplayScaleX), height = ScaleLength(25, DisplayScaleY);
            // The bubble is moved and filled only if it fits on the screen. It starts 32 below the
            // pointer and is 25 high, hence the 57. At a scale of 1 on a 768-line screen, a
            // pointer at y = 700 passes with 757 and one at 711 doesn't, with 768.
            if (x + width < static_cast<int32_t>(desktop->screenWidth) &&
                y + ScaleLength(57, DisplayScaleY) < static_cast<int32_t>(desktop->screenHeight)) {
                widget->SetX(x);
                widget->SetY(y + ScaleLength(32, DisplayScaleY));
                widget->SetWidth(width);
                widget->SetHeight(height);
                widget->SetVisible(true);
                WideString hint = GetHiiString(OwnPackageList(), Str::FanPageHint);
                bubble->SetText(hint.Data());
            }
            widget->BringToFront();
        } else {
            widget->SendToBack();
            widget->Invalidate();
        }
        return;
    }
    // The order matters. The focus list and the widgets refer to nodes, so they go first. The
    // added nodes hang below built ones and are freed while those still exist. Clearing both
    // pointers at the end keeps Node and Graph from reaching freed memory.
    if (FanPageRoot) {
        CApplication::GetInstance()->ClearFocusables();
        DetachPageWidgets(FanPageRoot);
        FreeAddedNodes(Node(LookupFanList));
        FreeAddedNodes(Node(LookupGraphArea));
        FreeBuiltPage(builtPage);
        FanPageRoot = nullptr;
        SelectedFanGraph = nullptr;
    }
    BuildFanPresets();
    AddFanItems();
    if (!FanPageRoot)
        return;
    // The steps after this one need widgets, which Graph, Focus and SetShown look for, so they
    // must follow the call that shows the tree.
    ShowPageTree(FanPageRoot, nullptr);
    Focus(FirstChild(Node(LookupFanList)));
    SelectGraph(FindFanGraph(FanNames[0]));
    // Prepares the graph of every fan, not just the selected one, so that a later choice in the
    // list only has to switch the visible graph.
    for (size_t fan = 0; fan < FanCount; ++fan) {
        CFanCurveGraph* graph = Graph(FindFanGraph(FanNames[fan]));
        const FAN_PRESET_BLOCK* block = CurrentFanBlock(fan);
        if (!graph || !block)
            continue;
        graph->SetMode(block->Mode);
        graph->zeroDutyStart = block->FanOff != 0;
        graph->SavePoints();
    }
    if (CFanCurveGraph* graph = Graph())
        SelectFan(graph->GetMode());
    ShowTypeSwitchOf(SelectedFanGraph);
    SetFanPagePictures(true);
    const FAN_PRESET_BLOCK* block = BlockOfGraph(SelectedFanGraph);
    ShowFanOffOption(block && block->FanOffAvailable, Graph() ? Graph()->GetMode() : FanStandard);
    // A page just opened has no edits, so Undo and Apply start greyed.
    SetUndoApplyDisabled(true);
    PrintDebugMessage("Setup: fan page shown\n");
}

// Without data the fan was chosen: its graph is selected first, since the calls after that read
// the selection. With data, the first 32 bits tell whether to lock the controls (1) or to unlock
// them (any other value).
void OnFanItem(PAGE_ITEM* item, void* data)
{
    if (!data) {
        const FanPayload* payload = static_cast<const FanPayload*>(item->payload);
        PAGE_NODE* graph = payload ? FindFanGraph(static_cast<uint16_t>(payload->layout.stringId)) : nullptr;
        if (!graph)
            return;
        SelectGraph(graph);
        if (CFanCurveGraph* widget = Graph())
            SelectFan(widget->GetMode());
        ShowTypeSwitchOf(graph);
        const FAN_PRESET_BLOCK* block = BlockOfGraph(graph);
        ShowFanOffOption(block && block->FanOffAvailable, Graph() ? Graph()->GetMode() : FanStandard);
        return;
    }
    uint32_t value = 0;
    std::memcpy(&value, data, sizeof(value));
    if (value == 1) {
        LockFanControls(true);
        return;
    }
    SetUsable(Node(LookupApply), true);
    LockFanControls(false);
}

void OnFanCurveChanged(PAGE_ITEM*, void*)
{
    // Dragging a handle away and back greys both buttons again, because the curve is compared with
    // the saved one and no flag is kept.
    SetUndoApplyDisabled(!IsFanCurveChanged());
}

void OnFanModeButton(PAGE_ITEM* item, void*)
{
    CFanCurveGraph* graph = Graph();
    const FanPayload* payload = PayloadOf(SelectedFanGraph);
    if (!graph || !payload)
        return;
    const uint32_t mode = ModeOfButton(item);
    // Manual starts from the preset curve of the chosen type. It is copied into the fan's current
    // block first, and the handles are then moved to that block's manual curve.
    if (mode == FanManual) {
        const uint32_t variant = GraphVariant(SelectedFanGraph);
        CopyFanPresetCurve(payload->fanId, variant == FanVariant1 ? 1 : 0);
        if (const FAN_PRESET_BLOCK* block = BlockOfGraph(SelectedFanGraph))
            MovePoints(SelectedFanGraph, block->Curves[ManualCurve]);
    }
    graph->SetMode(mode);
    Redraw(SelectedFanGraph);
    const FAN_PRESET_BLOCK* block = BlockOfGraph(SelectedFanGraph);
    ShowFanOffOption(block && block->FanOffAvailable, mode);
    // Undo and Apply are offered only for a manual curve that differs from the saved one.
    SetUndoApplyDisabled(!(mode == FanManual && graph->IsChanged() && IsFanCurveChanged()));
    // A profile is handed on at once, without waiting for the Apply button. The mode has to be set
    // on the graph before this, because it is read from there.
    ApplyEditedFanCurve();
}

// Collects what the selected graph shows, namely the mode, the points, the curve type and the
// fan-off flag, and passes it to ApplyFanSettings. If the points can't be read, nothing is
// applied.
void ApplyEditedFanCurve()
{
    CFanCurveGraph* graph = Graph();
    const FanPayload* payload = PayloadOf(SelectedFanGraph);
    if (!graph || !payload)
        return;
    uint32_t values[10];
    if (!ReadGraphPoints(SelectedFanGraph, values))
        return;
    Redraw(SelectedFanGraph);
    ApplyFanSettings(payload->fanId, graph->GetMode(), values, GraphVariant(SelectedFanGraph),
                     graph->zeroDutyStart ? 1 : 0);
    // The preview is drawn only for a fan that has an index in the tables here.
    if (FanIndexOf(payload->fanId) < FanCount)
        ShowFanPreview();
}

bool IsFanCurveChanged()
{
    CFanCurveGraph* graph = Graph();
    if (!graph)
        return false;
    uint32_t saved[10];
    // The saved curve is in chart pixels, so it goes through the same conversion as the current
    // points. A move too small to change a whole degree or percent therefore doesn't count: on a
    // chart 500 wide, x = 300 and x = 301 are both 60 degrees.
    const FAN_CURVE_POINTS& points = graph->block.slots[FanCurveSlot(FanManual)];
    for (size_t i = 0; i < 5; ++i) {
        // The saved positions are signed, and the conversion takes unsigned values, so a negative
        // one is raised to 0 first.
        saved[i] = static_cast<uint32_t>(std::max(points.x[i], 0));
        saved[5 + i] = static_cast<uint32_t>(std::max(points.y[i], 0));
    }
    MapScreenToFanCurve(saved, ScreenFanChart());
    uint32_t now[10];
    if (!ReadGraphPoints(SelectedFanGraph, now))
        return false;
    return std::memcmp(saved, now, sizeof(now)) != 0;
}

void SaveFanCurve(PAGE_ITEM*, void*)
{
    CFanCurveGraph* graph = Graph();
    if (!graph)
        return;
    // Applying comes first, because the block read below must already hold the new curve. Neither
    // parameter is used, which lets ReloadFanCurve call this with nulls.
    ApplyEditedFanCurve();
    if (graph->GetMode() == FanManual) {
        // The points go where the curve that was applied puts them: a point dragged between two whole degrees or
        // percents would otherwise stand a pixel or two away from where the stored curve shows it next time.
        if (const FAN_PRESET_BLOCK* block = BlockOfGraph(SelectedFanGraph))
            MovePoints(SelectedFanGraph, RaisedManualCurve(*block).Curves[ManualCurve]);
        graph->SavePoints();
    }
    SelectFan(graph->GetMode());
    SetUndoApplyDisabled(true);
    Redraw(SelectedFanGraph);
}

// Puts the handles back, and only for the manual profile, the one whose points can be edited. It
// doesn't call ApplyEditedFanCurve, so nothing new is passed to ApplyFanSettings here.
void RevertFanCurve(PAGE_ITEM*, void*)
{
    CFanCurveGraph* graph = Graph();
    if (!graph)
        return;
    if (graph->GetMode() == FanManual)
        graph->RevertPoints();
    Redraw(SelectedFanGraph);
    SelectFan(graph->GetMode());
    SetUndoApplyDisabled(true);
}

void OnFanOffButton(PAGE_ITEM*, void*)
{
    CFanCurveGraph* graph = Graph();
    if (!graph)
        return;
    // Flips the flag in the graph only. It reaches the settings with the next ApplyEditedFanCurve,
    // so Undo and Apply are enabled below. The greyed look shows that the option is off; the
    // button still takes clicks.
    graph->zeroDutyStart = !graph->zeroDutyStart;
    if (PAGE_NODE* button = Node(LookupFanOff); button && button->widget)
        button->widget->SetGreyed(!graph->zeroDutyStart);
    SetUndoApplyDisabled(false);
    Redraw(SelectedFanGraph);
}

void ReloadFanCurve(PAGE_ITEM* item, void*)
{
    CFanCurveGraph* graph = Graph();
    const FanPayload* payload = PayloadOf(SelectedFanGraph);
    if (!graph || !payload || !item)
        return;
    const auto* toggle = static_cast<const uint16_t*>(item->payload);
    const uint32_t variant = toggle && *toggle ? FanVariant0 : FanVariant1;
    if (variant == FanVariant0)
        graph->zeroDutyStart = false;
    // Loads the preset curve of the chosen type into the fan's current block, which is read again
    // just below.
    CopyFanPresetCurve(payload->fanId, variant);
    const size_t fan = FanIndexOf(payload->fanId);
    if (const FAN_PRESET_BLOCK* current = CurrentFanBlock(fan)) {
        FAN_PRESET_BLOCK block = RaisedManualCurve(*current);
        // The choice is written into the copy, from where GiveGraphBlock stores it in the graph.
        // Without this, GraphVariant would report the type named in the preset block.
        block.CurveForm = variant;
        GiveGraphBlock(SelectedFanGraph, fan, block);
    }
    graph->RevertPoints();
    Redraw(SelectedFanGraph);
    const FAN_PRESET_BLOCK* block = BlockOfGraph(SelectedFanGraph);
    ShowFanOffOption(block && block->FanOffAvailable, graph->GetMode());
    // The new type is applied and saved at once, so there is nothing left to undo after the
    // switch.
    SaveFanCurve(nullptr, nullptr);
}

void OnApplyFanSettings(PAGE_ITEM*, void*)
{
    EFI_HANDLE handle = nullptr;
    // The protocol has no interface and serves as a signal: installing it triggers the
    // notifications registered for this GUID. The handle starts as null, so each press makes a new
    // one.
    BootServices->InstallMultipleProtocolInterfaces(&handle, &FAN_OPTIMIZE_REQUEST_GUID, nullptr, nullptr);
    // The presets are built again after the signal, so that the page picks up values changed in
    // response. The graphs are refreshed last, from these new blocks.
    BuildFanPresets();
    MapFanPreviewCurves();
    ShowPageTree(FanPageRoot, nullptr);
    RefreshGraphs();
    if (CFanCurveGraph* graph = Graph())
        SelectFan(graph->GetMode());
}

void LeaveFanPage(PAGE_ITEM*, void*)
{
    // The page below is marked before it is shown again. The fan page's nodes stay allocated until
    // OpenFanPage frees them at the next visit.
    MarkPageForRefresh(CurrentPageRoot);
    ShowPageTree(CurrentPageRoot, CurrentItem);
    PrintDebugMessage("Setup: fan page left\n");
}
