/*
 * Builds and runs the simple mode, one page of cards with live values, memory and storage lists,
 * tuning mode and boot order. The first OpenSimpleModePage turns the row table into a node tree
 * and styles it; each opening reads the changing state afresh and then shows the tree. From then
 * on timer ticks reach OnSimpleInfoItem, which refreshes one live value at a time, and presses
 * reach the handlers named in the rows. A dragged boot order waits in EditedBootOrder until
 * SaveSimpleBootOrder copies it into the cached variable, as leaving the page does.
 */
#include "frontend/simple_mode/simple_mode_page.h"

#include "common/debug.h"
#include "common/format.h"
#include "common/services.h"
#include "engine/boot/boot_options.h"
#include "engine/forms/hii_access.h"
#include "engine/setup_hotkeys.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "frontend/board_data/board_data.h"
#include "frontend/boot_pages.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/language_popup.h"
#include "frontend/fan/fan_page.h"
#include "frontend/fan/fan_presets.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/tuning_mode.h"
#include "frontend/style_list.h"
#include "frontend/theme.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/desktop.h"
#include "toolkit/display_scale.h"
#include "toolkit/image_cache.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/fan_curve_preview.h"
#include "toolkit/widgets/reorder_panel.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/text_button.h"

#include <algorithm>
#include <cstring>
#include <span>

// Null until BuildSimplePopupPage has run; the FAQ button opens nothing before that.
PAGE_NODE* SimpleFaqPopupRoot = nullptr;
// The order left by a drag that is not yet in the cached BootOrder variable. It is owned pool
// memory, null when there is no such drag, and its size counts bytes, not entries.
uint16_t* EditedBootOrder = nullptr;
size_t EditedBootOrderSize = 0;
// Raw speeds indexed by information number. Only 16 to 21 are filled, by OnSimpleInfoItem, and
// ShowSimpleBusyIcons reads them to pick an icon's look.
uint64_t FanSpeeds[22] = {};

namespace {

using namespace Theme;
using enum LayoutAttr;

constexpr auto None = ItemValueKind::ITEM_VALUE_NONE;
constexpr auto Text = ItemValueKind::ITEM_VALUE_TEXT;

// A lookup ties a row to its entries in the style table and lets Node find it in the tree. Rows
// may share one: the DRAM slots all use LookupDramSlot, so one style serves them, and StackRows
// then spreads them down the card.
enum SimpleLookup : uint32_t {
    LookupRoot = 47104,
    LookupBody = 47105,
    LookupHeader = 47106,
    LookupHeaderLine = 47107,
    LookupBrand = 47108,
    LookupFramePicture = 47109,
    LookupFirstIcon = 47110,
    LookupSecondIcon = 47111,
    LookupTopRight = 47112,
    LookupClockBox = 47113,
    LookupClock = 47114,
    LookupTopPicture1 = 47115,
    LookupTopPicture2 = 47116,
    LookupLanguageRow = 47117,
    LookupLanguage = 47122,
    LookupInfoCard = 47130,
    LookupInfoList = 47131,
    LookupInfoTitle = 47132,
    LookupBoardLine = 47133,
    LookupProcessorLine = 47134,
    LookupSpeedLine = 47135,
    LookupMemoryLine = 47136,
    LookupTemperatureGroup = 47137,
    LookupTemperatureTitle = 47138,
    LookupHistory = 47139,
    LookupTemperatureValue = 47140,
    LookupMonitorGroup = 47141,
    LookupVoltageName = 47143,
    LookupVoltageValue = 47144,
    LookupBoardName = 47145,
    LookupBoardValue = 47146,
    LookupMiddle = 47147,
    LookupDramGroup = 47148,
    LookupDramTitle = 47149,
    LookupDramSlot = 47150,
    LookupProfileGroup = 47161,
    LookupProfileTitle = 47160,
    LookupProfileSelector = 47162,
    LookupProfileStatus = 47163,
    LookupSataGroup = 47164,
    LookupSataList = 47165,
    LookupSataTitle = 47166,
    LookupSataPort = 47167,
    LookupStorageTool = 47168,
    LookupFanCard = 47177,
    LookupFanTitle = 47178,
    LookupFanList = 47179,
    LookupFanEntries = 47180,
    LookupFanEntry = 47181,
    LookupFanIcon = 47182,
    LookupFanName = 47183,
    LookupFanValue = 47184,
    LookupPreviewLabel = 47185,
    LookupPreviewPicture = 47186,
    LookupPreview = 47187,
    LookupFanButton = 47188,
    LookupRight = 47190,
    LookupTuning = 47192,
    LookupTuningTitle = 47193,
    LookupTuningText = 47194,
    LookupTuningPicture = 47195,
    LookupTuningBack = 47199,
    LookupQuiet = 47204,
    LookupPerformance = 47206,
    LookupEnergy = 47208,
    LookupTuningName = 47209,
    LookupTuningLeft = 47210,
    LookupTuningRight = 47211,
    LookupBoot = 47212,
    LookupBootTitle = 47213,
    LookupBootHint = 47214,
    LookupSwitchAll = 47215,
    LookupBootList = 47216,
    LookupBootMenuBox = 47217,
    LookupBootMenuPicture = 47218,
    LookupBootMenu = 47219,
    LookupButtons = 47238,
    LookupButtonGap = 47239,
    LookupDefault = 47240,
    LookupSaveExit = 47241,
    LookupAdvanced = 47242,
    LookupFaq = 47243,
    // The title in the header, as the advanced frame has it.
    LookupTitle = 47249,
    LookupModeName = 47250,
};

// A boot entry's lookup is this plus its device icon.
constexpr uint32_t LookupBootItem = 47228;

// A row names its parent by the parent's own id, so a changed value here has to change in the
// children's rows too, which using the name takes care of. BuildSimpleModePage also tests OwnBrand
// and OwnSataList to leave rows out.
enum SimpleOwnId : uint32_t {
    OwnRoot = 45056,
    OwnBody = 45057,
    OwnBrand = 45060,
    OwnTopRight = 45064,
    OwnClockBox = 45065,
    OwnLanguageRow = 45069,
    OwnInfoCard = 45082,
    OwnInfoList = 45083,
    OwnTemperature = 45089,
    OwnHistory = 45091,
    OwnMonitor = 45093,
    OwnMiddle = 45099,
    OwnDram = 45100,
    OwnSata = 45115,
    OwnSataList = 45116,
    OwnStorageTool = 45131,
    OwnProfile = 45111,
    OwnFanCard = 45133,
    OwnFanList = 45135,
    OwnRight = 45146,
    OwnTuning = 45148,
    OwnBoot = 45168,
    OwnBootMenu = 45173,
    OwnButtons = 45176,
    OwnTitle = 45187,
    OwnModeName = 45188,
};

// Declared ahead because the row table takes their addresses, while their bodies need helpers that
// stand further down.
void OpenFanPageButton(PAGE_ITEM* item, void* value);
void OnLanguageButton(PAGE_ITEM* item, void* value);
void OnStorageToolButton(PAGE_ITEM* item, void* value);
void OnSimpleFaqButton(PAGE_ITEM* item, void* value);
void OnProfileSelect(PAGE_ITEM* item, void* value);
void SelectNextTuningMode(PAGE_ITEM* item, void* value);
void SelectPreviousTuningMode(PAGE_ITEM* item, void* value);
void OnNextTuningModeButton(PAGE_ITEM* item, void* value);
void OnSwitchAllButton(PAGE_ITEM* item, void* value);
void OnSimpleBootListEvent(PAGE_ITEM* item);
void OnBootMenuButton(PAGE_ITEM* item, void* value);
void OnSimpleDefaultButton(PAGE_ITEM* item, void* value);
void OnSimpleSaveExitButton(PAGE_ITEM* item, void* value);
void OnDateTimeButton(PAGE_ITEM* item, void* value);

// A layout row with two things that are put on its node only after the tree is built: the item's
// class and the handler for its events.
struct SimpleRow {
    PAGE_LAYOUT_ROW row;
    ItemClass classCode;
    ItemDataAction callback;
};

using C = ItemClass;
// Short names for the widget column of the table below.
constexpr uint32_t Page = WidgetPageContainer, Picture = WidgetStateImage, Label = WidgetStaticText,
                   Button = WidgetTextButton, Card = WidgetNavigationPanel, List = WidgetVerticalList;

// After the text and its kind, a row gives the widget type, the parent's own id, its own id and
// its lookup. Parents stand above their children. The root has to stay the first row, because
// BuildSimpleModePage sets the action flag of index 0 for the page timer's sake.
constexpr SimpleRow Rows[] = {
    // The root hears the page timer: every tick refreshes one live value.
    {{nullptr, 0, None, Page, 0, OwnRoot, LookupRoot}, C::SimpleInfoItem, nullptr},
    {{nullptr, 0, None, Page, OwnRoot, OwnBody, LookupBody}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnBody, 45058, LookupHeader}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnBody, 45059, LookupHeaderLine}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnBody, OwnBrand, LookupBrand}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnBody, 45061, LookupFramePicture}, C::None, nullptr},
    {{nullptr, 0, None, Page, OwnBody, OwnTopRight, LookupTopRight}, C::None, nullptr},
    {{nullptr, 0, None, Page, OwnTopRight, OwnClockBox, LookupClockBox}, C::None, nullptr},
    {{nullptr, 0, None, WidgetClock, OwnClockBox, 45066, LookupClock}, C::TextWithValue, OnDateTimeButton},
    {{nullptr, 0, None, WidgetAnimatedIcon, OwnBody, 45062, LookupFirstIcon}, C::None, nullptr},
    {{nullptr, 0, None, WidgetAnimatedIcon, OwnBody, 45063, LookupSecondIcon}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnTopRight, 45067, LookupTopPicture1}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnTopRight, 45068, LookupTopPicture2}, C::None, nullptr},
    {{nullptr, 0, None, WidgetHorizontalList, OwnTopRight, OwnLanguageRow, LookupLanguageRow}, C::None, nullptr},
    {{nullptr, Str::LanguageButton, Text, Button, OwnLanguageRow, 45074, LookupLanguage},
     C::HoverReporter,
     OnLanguageButton},
    {{nullptr, 0, None, Page, OwnBody, OwnInfoCard, LookupInfoCard}, C::None, nullptr},
    {{nullptr, 0, None, Card, OwnInfoCard, OwnInfoList, LookupInfoList}, C::None, nullptr},
    {{nullptr, Str::SimpleInformation, Text, Label, OwnInfoList, 45084, LookupInfoTitle}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleBoardLine, Text, Label, OwnInfoList, 45085, LookupBoardLine}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleProcessorLine, Text, Label, OwnInfoList, 45086, LookupProcessorLine}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSpeedLine, Text, Label, OwnInfoList, 45087, LookupSpeedLine}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleMemoryLine, Text, Label, OwnInfoList, 45088, LookupMemoryLine}, C::PlainText, nullptr},
    {{nullptr, 0, None, Card, OwnInfoCard, OwnTemperature, LookupTemperatureGroup}, C::None, nullptr},
    {{nullptr, Str::SimpleCpuTemperature, Text, Label, OwnTemperature, 45090, LookupTemperatureTitle},
     C::PlainText,
     nullptr},
    {{nullptr, 0, None, WidgetFanCurvePreview, OwnTemperature, OwnHistory, LookupHistory}, C::InfoItem, nullptr},
    {{nullptr, Str::SimpleCpuTemperatureValue, Text, Label, OwnHistory, 45092, LookupTemperatureValue},
     C::PlainText,
     nullptr},
    {{nullptr, 0, None, Card, OwnInfoCard, OwnMonitor, LookupMonitorGroup}, C::None, nullptr},
    {{nullptr, Str::SimpleCoreVoltage, Text, Label, OwnMonitor, 45095, LookupVoltageName}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleCoreVoltageValue, Text, Label, OwnMonitor, 45096, LookupVoltageValue}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleBoardTemperature, Text, Label, OwnMonitor, 45097, LookupBoardName}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleBoardTemperatureValue, Text, Label, OwnMonitor, 45098, LookupBoardValue},
     C::PlainText,
     nullptr},
    {{nullptr, 0, None, Page, OwnBody, OwnMiddle, LookupMiddle}, C::None, nullptr},
    {{nullptr, 0, None, Card, OwnMiddle, OwnDram, LookupDramGroup}, C::None, nullptr},
    {{nullptr, Str::SimpleDramStatus, Text, Label, OwnDram, 45101, LookupDramTitle}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot0, Text, Label, OwnDram, 45102, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot1, Text, Label, OwnDram, 45103, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot2, Text, Label, OwnDram, 45104, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot3, Text, Label, OwnDram, 45105, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot4, Text, Label, OwnDram, 45106, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot5, Text, Label, OwnDram, 45107, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot6, Text, Label, OwnDram, 45108, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSlot7, Text, Label, OwnDram, 45109, LookupDramSlot}, C::PlainText, nullptr},
    {{nullptr, 0, None, Card, OwnMiddle, OwnSata, LookupSataGroup}, C::None, nullptr},
    {{nullptr, Str::SimpleSataInformation, Text, Label, OwnSata, 45117, LookupSataTitle}, C::PlainText, nullptr},
    {{nullptr, 0, None, List, OwnSata, OwnSataList, LookupSataList}, C::None, nullptr},
    {{nullptr, Str::SimplePort1, Text, Label, OwnSataList, 45118, LookupSataPort}, C::PlainText, nullptr},
    {{nullptr, Str::SimplePort2, Text, Label, OwnSataList, 45119, LookupSataPort}, C::PlainText, nullptr},
    {{nullptr, Str::SimplePort3, Text, Label, OwnSataList, 45120, LookupSataPort}, C::PlainText, nullptr},
    {{nullptr, Str::SimplePort4, Text, Label, OwnSataList, 45121, LookupSataPort}, C::PlainText, nullptr},
    {{nullptr, Str::SimplePort5, Text, Label, OwnSataList, 45122, LookupSataPort}, C::PlainText, nullptr},
    {{nullptr, 0, None, Card, OwnMiddle, OwnProfile, LookupProfileGroup}, C::None, nullptr},
    {{nullptr, Str::SimpleProfileTitle, Text, Label, OwnProfile, 45112, LookupProfileTitle}, C::PlainText, nullptr},
    {{nullptr, Str::ProfileDisabled, ItemValueKind::ITEM_VALUE_OPTION, WidgetOptionSelector, OwnProfile, 45113,
      LookupProfileSelector},
     C::SimpleOption,
     OnProfileSelect},
    {{nullptr, Str::SimpleProfileStatus, Text, Label, OwnProfile, 45114, LookupProfileStatus}, C::PlainText, nullptr},
    {{nullptr, 0, None, Page, OwnBody, OwnFanCard, LookupFanCard}, C::None, nullptr},
    {{nullptr, Str::SimpleFanProfile, Text, Label, OwnFanCard, 45134, LookupFanTitle}, C::PlainText, nullptr},
    {{nullptr, 0, None, List, OwnFanCard, OwnFanList, LookupFanList}, C::None, nullptr},
    {{nullptr, 0, None, Card, OwnFanList, 45136, LookupFanEntries}, C::None, nullptr},
    {{nullptr, Str::SimplePreviewFan, Text, Label, OwnFanCard, 45141, LookupPreviewLabel}, C::PlainText, nullptr},
    {{nullptr, 0, None, Picture, OwnFanCard, 45142, LookupPreviewPicture}, C::None, nullptr},
    {{nullptr, 0, None, WidgetFanCurvePreview, OwnFanCard, 45143, LookupPreview}, C::None, nullptr},
    {{nullptr, Str::SimpleFanButton, Text, Button, OwnFanCard, 45144, LookupFanButton},
     C::HoverReporter,
     OpenFanPageButton},
    {{nullptr, 0, None, Page, OwnBody, OwnRight, LookupRight}, C::None, nullptr},
    {{nullptr, 0, None, Page, OwnRight, OwnTuning, LookupTuning}, C::None, nullptr},
    {{nullptr, 0, None, WidgetFadeImage, OwnTuning, 45155, LookupTuningBack}, C::TextWithValue, SelectNextTuningMode},
    {{nullptr, 0, None, WidgetFadeImage, OwnTuning, 45151, LookupTuningPicture},
     C::TextWithValue,
     SelectNextTuningMode},
    {{nullptr, Str::SimpleTuningTitle, Text, Label, OwnTuning, 45149, LookupTuningTitle}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleTuningText, Text, Label, OwnTuning, 45150, LookupTuningText}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleQuiet, Text, Label, OwnTuning, 45160, LookupQuiet}, C::PlainText, nullptr},
    {{nullptr, Str::SimplePerformance, Text, Label, OwnTuning, 45162, LookupPerformance}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleEnergySaving, Text, Label, OwnTuning, 45164, LookupEnergy}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleTuningName, Text, Button, OwnTuning, 45165, LookupTuningName},
     C::TextWithValue,
     SelectNextTuningMode},
    {{nullptr, Str::SimpleArrowLeft, Text, Button, OwnTuning, 45166, LookupTuningLeft},
     C::NeverFocusedToo,
     SelectPreviousTuningMode},
    {{nullptr, Str::SimpleArrowRight, Text, Button, OwnTuning, 45167, LookupTuningRight},
     C::NeverFocusedToo,
     OnNextTuningModeButton},
    {{nullptr, 0, None, Page, OwnRight, OwnBoot, LookupBoot}, C::None, nullptr},
    {{nullptr, Str::SimpleBootPriority, Text, Label, OwnBoot, 45169, LookupBootTitle}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleBootHint, Text, Label, OwnBoot, 45170, LookupBootHint}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleSwitchAll, Text, Button, OwnBoot, 45171, LookupSwitchAll},
     C::TextWithValue,
     OnSwitchAllButton},
    {{nullptr, 0, ItemValueKind::ITEM_VALUE_OPTION, WidgetReorderPanel, OwnBoot, 45172, LookupBootList},
     C::BootPriorityPanel,
     nullptr},
    {{nullptr, 0, None, Page, OwnRight, OwnBootMenu, LookupBootMenuBox}, C::None, nullptr},
    {{nullptr, 0, None, Picture, OwnBootMenu, 45174, LookupBootMenuPicture}, C::None, nullptr},
    {{nullptr, Str::SimpleBootMenu, Text, Button, OwnBootMenu, 45175, LookupBootMenu},
     C::TextWithValue,
     OnBootMenuButton},
    {{nullptr, 0, None, Card, OwnBody, OwnButtons, LookupButtons}, C::None, nullptr},
    {{nullptr, Str::SimpleDefault, Text, Button, OwnButtons, 45178, LookupDefault},
     C::TextWithValue,
     OnSimpleDefaultButton},
    {{nullptr, 0, None, Picture, OwnButtons, 45177, LookupButtonGap}, C::None, nullptr},
    {{nullptr, Str::SimpleSaveExit, Text, Button, OwnButtons, 45179, LookupSaveExit},
     C::TextWithValue,
     OnSimpleSaveExitButton},
    {{nullptr, 0, None, Picture, OwnButtons, 45177, LookupButtonGap}, C::None, nullptr},
    {{nullptr, Str::SimpleAdvancedMode, Text, Button, OwnButtons, 45180, LookupAdvanced},
     C::TextWithValue,
     LeaveSimpleModePage},
    {{nullptr, 0, None, Picture, OwnButtons, 45177, LookupButtonGap}, C::None, nullptr},
    {{nullptr, Str::FaqButton, Text, Button, OwnButtons, 45181, LookupFaq}, C::HoverReporter, OnSimpleFaqButton},
    // Our own two rows, behind the others so that no row moves: the setup's name and the mode's beside the mark.
    {{nullptr, Str::FrameTitle, Text, Label, OwnBody, OwnTitle, LookupTitle}, C::PlainText, nullptr},
    {{nullptr, Str::SimpleModeName, Text, Label, OwnBody, OwnModeName, LookupModeName}, C::PlainText, nullptr},
};
constexpr size_t RowCount = sizeof(Rows) / sizeof(Rows[0]);
// A row added or removed must be counted here too, so one lost in editing stops the build.
static_assert(RowCount == 92);

// The grid: a header, three columns of cards, and the button row.
constexpr int32_t HeaderBand = 72;
// The grid follows from these values in design units: the middle column starts at 16 + 328 + 12 =
// 356 and the right one at 356 + 328 + 12 = 696, with whatever width remains. Code that sets a
// widget's place directly must pass such values through ScaleLength first.
constexpr int32_t Gap = 12;
constexpr int32_t Top = HeaderBand + Gap;
constexpr int32_t ColumnWidth = 328;
constexpr int32_t LeftX = 16;
constexpr int32_t MiddleX = LeftX + ColumnWidth + Gap;
constexpr int32_t RightX = MiddleX + ColumnWidth + Gap;
constexpr int32_t RightWidth = DesignWidth - RightX - 16;
constexpr int32_t ButtonRowY = DesignHeight - 52;
constexpr int32_t ColumnHeight = ButtonRowY - Gap - Top;
constexpr int32_t InfoHeight = 300;
// A card's content width, 16 units in from either side: 328 - 32 = 296.
constexpr int32_t Inner = ColumnWidth - 32;
constexpr int32_t RowStep = 22;
// The boot section's two layouts: beside the tuning section, and alone over the whole column.
constexpr int32_t TuningHeight = 228;
// Normally the boot section starts at 230 and is 311 high, so it ends at 541. Alone it starts at 0
// and is 541 high, so it ends at the same place and the boot menu box below need not move. A
// change to one layout has to keep that sum.
constexpr int32_t BootY = 230, BootHeight = 311, BootListHeight = 245;
constexpr int32_t BootAloneHeight = 541, BootAloneListHeight = 473;

// Leaves the lookup's group open, so that further attributes can follow; the user must close it
// with StyleEnd. The card, text and button macros below close theirs, so nothing more can be added
// behind them.
#define SIMPLE_BOX(lookup, x, y, width, height)                                                                        \
    StyleRow(lookup, LAYOUT_ATTR_X, x), StyleRow(lookup, LAYOUT_ATTR_Y, y),                                            \
        StyleRow(lookup, LAYOUT_ATTR_WIDTH, width), StyleRow(lookup, LAYOUT_ATTR_HEIGHT, height)
#define SIMPLE_CARD(lookup, x, y, width, height)                                                                       \
    SIMPLE_BOX(lookup, x, y, width, height), StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Panel),                    \
        StyleRow(lookup, LAYOUT_ATTR_FILL, 1), StyleEnd(lookup)
#define SIMPLE_TEXT(lookup, x, y, width, height, size, colour)                                                         \
    SIMPLE_BOX(lookup, x, y, width, height), StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, size),                            \
        StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, colour), StyleEnd(lookup)
// Focus wins over the pointer: the state that is both hovered and focused repeats the focused
// colours, while hovering alone changes only the background.
#define SIMPLE_BUTTON(lookup, x, y, width, height)                                                                     \
    SIMPLE_BOX(lookup, x, y, width, height), StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, LabelSize),                       \
        StyleRow(lookup, LAYOUT_ATTR_ALIGNMENT, 1u), StyleRow(lookup, LAYOUT_ATTR_AUTO_SIZE, 0u),                      \
        StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),                                                   \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent),                                                   \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_HOVERED, Theme::Text),                                                       \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_HOVERED_FOCUSED, Theme::OnAccent),                                           \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Raised),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_FOCUSED, Accent),                                                      \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_HOVERED, Line),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED, Accent), StyleEnd(lookup)

// Each lookup's entries end with its StyleEnd and the table ends with StyleEnd(0). Positions count
// from the parent's corner, so the temperature value at y -24 lies above the chart that is its
// parent. The fan entries and the storage tool button, which join the tree after it is styled,
// take their looks from this same table.
constexpr STYLE_TABLE_ROW Styles[] = {
    SIMPLE_BOX(LookupRoot, 0, 0, DesignWidth, DesignHeight),
    StyleRow(LookupRoot, LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupRoot, LAYOUT_ATTR_FILL, 1),
    StyleRow(LookupRoot, LAYOUT_ATTR_PAGE_TIMER, 1u),
    StyleEnd(LookupRoot),
    SIMPLE_BOX(LookupBody, 0, 0, DesignWidth, DesignHeight),
    StyleEnd(LookupBody),
    SIMPLE_CARD(LookupHeader, 0, 0, DesignWidth, HeaderBand),
    SIMPLE_CARD(LookupHeaderLine, 0, HeaderBand, DesignWidth, 1),
    // The mark, and the live values' ring and pulse beside it, which run while the page is shown.
    SIMPLE_BOX(LookupBrand, 24, 18, 36, 36),
    StyleRow(LookupBrand, LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),
    StyleRow(LookupBrand, LAYOUT_ATTR_STATE_IMAGE_ID, uint32_t{BrandMarkPicture}),
    StyleEnd(LookupBrand),
    SIMPLE_TEXT(LookupTitle, 68, 16, 130, 40, TitleSize + 2, Theme::Text),
    SIMPLE_TEXT(LookupModeName, 198, 26, 150, 40, TextSize, Dim),
    SIMPLE_BOX(LookupFirstIcon, 348, 24, 24, 24),
    StyleRow(LookupFirstIcon, LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),
    StyleRow(LookupFirstIcon, LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupFirstIcon, LAYOUT_ATTR_FILL, 1),
    StyleEnd(LookupFirstIcon),
    SIMPLE_BOX(LookupSecondIcon, 384, 24, 120, 24),
    StyleRow(LookupSecondIcon, LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),
    StyleRow(LookupSecondIcon, LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupSecondIcon, LAYOUT_ATTR_FILL, 1),
    StyleEnd(LookupSecondIcon),
    SIMPLE_BOX(LookupTopRight, 560, 0, 464, HeaderBand),
    StyleEnd(LookupTopRight),
    SIMPLE_BOX(LookupClockBox, 0, 0, 260, HeaderBand),
    StyleEnd(LookupClockBox),
    SIMPLE_BOX(LookupClock, 16, 16, 240, 40),
    StyleRow(LookupClock, LAYOUT_ATTR_FONT_SIZE, TitleSize),
    StyleRow(LookupClock, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),
    StyleRow(LookupClock, LAYOUT_ATTR_TEXT_FOCUSED, Accent),
    StyleEnd(LookupClock),
    SIMPLE_BOX(LookupLanguageRow, 300, 20, 148, 32),
    StyleEnd(LookupLanguageRow),
    SIMPLE_BUTTON(LookupLanguage, 0, 0, 148, 32),

    SIMPLE_CARD(LookupInfoCard, LeftX, Top, ColumnWidth, InfoHeight),
    SIMPLE_BOX(LookupInfoList, 16, 12, Inner, 140),
    StyleEnd(LookupInfoList),
    SIMPLE_TEXT(LookupInfoTitle, 0, 0, Inner, 24, TextSize, Accent),
    SIMPLE_TEXT(LookupBoardLine, 0, 30, Inner, 20, SmallSize, Theme::Text),
    SIMPLE_TEXT(LookupProcessorLine, 0, 52, Inner, 40, SmallSize, Theme::Text),
    SIMPLE_TEXT(LookupSpeedLine, 0, 94, Inner, 20, SmallSize, Dim),
    SIMPLE_TEXT(LookupMemoryLine, 0, 116, Inner, 20, SmallSize, Dim),
    SIMPLE_BOX(LookupTemperatureGroup, 16, 160, Inner, 76),
    StyleEnd(LookupTemperatureGroup),
    SIMPLE_TEXT(LookupTemperatureTitle, 0, 0, 200, 20, LabelSize, Theme::Text),
    SIMPLE_BOX(LookupHistory, 0, 24, Inner, 52),
    StyleRow(LookupHistory, LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupHistory, LAYOUT_ATTR_FILL, 1),
    StyleEnd(LookupHistory),
    SIMPLE_BOX(LookupTemperatureValue, Inner - 88, -24, 88, 20),
    StyleRow(LookupTemperatureValue, LAYOUT_ATTR_FONT_SIZE, LabelSize),
    StyleRow(LookupTemperatureValue, LAYOUT_ATTR_FOREGROUND_COLOR, Accent),
    StyleRow(LookupTemperatureValue, LAYOUT_ATTR_ALIGNMENT, 2u),
    StyleEnd(LookupTemperatureValue),
    SIMPLE_BOX(LookupMonitorGroup, 16, 244, Inner, 48),
    StyleEnd(LookupMonitorGroup),
    SIMPLE_TEXT(LookupVoltageName, 0, 0, 200, 20, SmallSize, Dim),
    SIMPLE_TEXT(LookupVoltageValue, 196, 0, Inner - 196, 20, SmallSize, Theme::Text),
    SIMPLE_TEXT(LookupBoardName, 0, 24, 200, 20, SmallSize, Dim),
    SIMPLE_TEXT(LookupBoardValue, 196, 24, Inner - 196, 20, SmallSize, Theme::Text),

    SIMPLE_CARD(LookupFanCard, LeftX, Top + InfoHeight + Gap, ColumnWidth, ColumnHeight - InfoHeight - Gap),
    SIMPLE_TEXT(LookupFanTitle, 16, 12, 180, 24, TextSize, Accent),
    SIMPLE_BUTTON(LookupFanButton, ColumnWidth - 16 - 120, 10, 120, 28),
    SIMPLE_BOX(LookupFanList, 16, 44, Inner, 2 * 26),
    StyleEnd(LookupFanList),
    SIMPLE_BOX(LookupFanEntries, 0, 0, Inner, 2 * 26),
    StyleEnd(LookupFanEntries),
    SIMPLE_BOX(LookupFanEntry, 0, 0, Inner, 26),
    StyleEnd(LookupFanEntry),
    SIMPLE_BOX(LookupFanIcon, 0, 3, 20, 20),
    StyleRow(LookupFanIcon, LAYOUT_ATTR_STATE_IMAGE_PACKAGE, CImageCache::FrontEndPackage),
    StyleRow(LookupFanIcon, LAYOUT_ATTR_BACKGROUND_COLOR, Panel),
    StyleRow(LookupFanIcon, LAYOUT_ATTR_FILL, 1),
    StyleEnd(LookupFanIcon),
    SIMPLE_TEXT(LookupFanName, 28, 3, 140, 20, SmallSize, Dim),
    SIMPLE_TEXT(LookupFanValue, 168, 3, Inner - 168, 20, SmallSize, Theme::Text),
    SIMPLE_TEXT(LookupPreviewLabel, 16, 106, 200, 20, SmallSize, Dim),
    SIMPLE_BOX(LookupPreview, 16, 130, 236, 143),
    StyleRow(LookupPreview, LAYOUT_ATTR_BACKGROUND_COLOR, Background),
    StyleRow(LookupPreview, LAYOUT_ATTR_FILL, 1),
    StyleEnd(LookupPreview),

    SIMPLE_CARD(LookupMiddle, MiddleX, Top, ColumnWidth, ColumnHeight),
    SIMPLE_BOX(LookupDramGroup, 16, 12, Inner, 24 + 8 * RowStep),
    StyleEnd(LookupDramGroup),
    SIMPLE_TEXT(LookupDramTitle, 0, 0, Inner, 24, TextSize, Accent),
    SIMPLE_TEXT(LookupDramSlot, 0, 30, Inner, 20, SmallSize, Theme::Text),
    SIMPLE_BOX(LookupSataGroup, 16, 40 + 8 * RowStep, Inner, 24 + 5 * 24),
    StyleEnd(LookupSataGroup),
    SIMPLE_TEXT(LookupSataTitle, 0, 0, Inner, 24, TextSize, Accent),
    SIMPLE_BOX(LookupSataList, 0, 30, Inner, 5 * 24),
    StyleEnd(LookupSataList),
    SIMPLE_TEXT(LookupSataPort, 0, 0, Inner, 24, SmallSize, Theme::Text),
    SIMPLE_BUTTON(LookupStorageTool, Inner - 120, 0, 120, 26),
    SIMPLE_BOX(LookupProfileGroup, 16, 64 + 13 * RowStep + 5 * 24, Inner, 104),
    StyleEnd(LookupProfileGroup),
    SIMPLE_TEXT(LookupProfileTitle, 0, 0, Inner, 24, TextSize, Accent),
    SIMPLE_BOX(LookupProfileSelector, 0, 32, 200, 36),
    StyleRow(LookupProfileSelector, LAYOUT_ATTR_FONT_SIZE, LabelSize),
    StyleRow(LookupProfileSelector, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),
    // The box lies on the page's colour as the advanced mode's do, its focus in its outline; the text's own
    // background stays clear, so that it neither covers the chevron nor ends short of the box.
    StyleRow(LookupProfileSelector, LAYOUT_ATTR_FILL_NORMAL, Background),
    StyleRow(LookupProfileSelector, LAYOUT_ATTR_FILL_NORMAL + 1, Background),
    StyleRow(LookupProfileSelector, LAYOUT_ATTR_FILL_NORMAL + 3, Raised),
    StyleRow(LookupProfileSelector, LAYOUT_ATTR_FILL_NORMAL + 4, Raised),
    StyleEnd(LookupProfileSelector),
    SIMPLE_TEXT(LookupProfileStatus, 0, 78, Inner, 20, SmallSize, Dim),

    SIMPLE_BOX(LookupRight, RightX, Top, RightWidth, ColumnHeight),
    StyleEnd(LookupRight),
    SIMPLE_CARD(LookupTuning, 0, 0, RightWidth, TuningHeight),
    SIMPLE_TEXT(LookupTuningTitle, 16, 12, RightWidth - 32, 24, TextSize, Accent),
    SIMPLE_TEXT(LookupTuningText, 16, 40, RightWidth - 32, 56, SmallSize, Dim),
    SIMPLE_BOX(LookupTuningBack, 16, 100, 280, 48),
    StyleEnd(LookupTuningBack),
    SIMPLE_BOX(LookupTuningPicture, 16, 170, 48, 48),
    StyleEnd(LookupTuningPicture),
    SIMPLE_BOX(LookupEnergy, 6, 146, 100, 20),
    StyleRow(LookupEnergy, LAYOUT_ATTR_FONT_SIZE, SmallSize),
    StyleRow(LookupEnergy, LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupEnergy, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleEnd(LookupEnergy),
    SIMPLE_BOX(LookupQuiet, 106, 146, 100, 20),
    StyleRow(LookupQuiet, LAYOUT_ATTR_FONT_SIZE, SmallSize),
    StyleRow(LookupQuiet, LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupQuiet, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleEnd(LookupQuiet),
    SIMPLE_BOX(LookupPerformance, 206, 146, 100, 20),
    StyleRow(LookupPerformance, LAYOUT_ATTR_FONT_SIZE, SmallSize),
    StyleRow(LookupPerformance, LAYOUT_ATTR_FOREGROUND_COLOR, Dim),
    StyleRow(LookupPerformance, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleEnd(LookupPerformance),
    SIMPLE_BUTTON(LookupTuningName, 112, 176, RightWidth - 168, 36),
    SIMPLE_BUTTON(LookupTuningLeft, 72, 176, 32, 36),
    SIMPLE_BUTTON(LookupTuningRight, RightWidth - 48, 176, 32, 36),
    SIMPLE_CARD(LookupBoot, 0, BootY, RightWidth, BootHeight),
    SIMPLE_TEXT(LookupBootTitle, 16, 12, 160, 24, TextSize, Accent),
    SIMPLE_TEXT(LookupBootHint, 16, 40, RightWidth - 32, 20, SmallSize, Dim),
    SIMPLE_BUTTON(LookupSwitchAll, RightWidth - 16 - 120, 10, 120, 28),
    SIMPLE_BOX(LookupBootList, 16, 64, RightWidth - 32, BootListHeight - 10),
    StyleRow(LookupBootList, LAYOUT_ATTR_PARAMETER_1 + 1, 4u),
    StyleEnd(LookupBootList),
    SIMPLE_CARD(LookupBootMenuBox, 0, BootY + BootHeight + Gap, RightWidth, ColumnHeight - BootY - BootHeight - Gap),
    SIMPLE_BUTTON(LookupBootMenu, 16, 12, RightWidth - 32, 36),

    SIMPLE_BOX(LookupButtons, 16, ButtonRowY, DesignWidth - 32, 40),
    StyleEnd(LookupButtons),
    SIMPLE_BUTTON(LookupDefault, 0, 0, 168, 40),
    SIMPLE_BUTTON(LookupSaveExit, 180, 0, 180, 40),
    SIMPLE_BUTTON(LookupAdvanced, 372, 0, 200, 40),
    SIMPLE_BUTTON(LookupFaq, DesignWidth - 32 - 168, 0, 168, 40),
    StyleEnd(0),
};

// The boot entries, by the device icon's lookup.
constexpr STYLE_TABLE_ROW BootItemStyles[] = {
#define SIMPLE_BOOT_ITEM(lookup)                                                                                       \
    SIMPLE_BOX(lookup, 0, 0, RightWidth - 32, 34), StyleRow(lookup, LAYOUT_ATTR_FONT_SIZE, SmallSize),                 \
        StyleRow(lookup, LAYOUT_ATTR_AUTO_SIZE, 0u), StyleRow(lookup, LAYOUT_ATTR_LABEL_X, 12),                        \
        StyleRow(lookup, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),                                                   \
        StyleRow(lookup, LAYOUT_ATTR_TEXT_FOCUSED, Theme::Text),                                                       \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_COLOR, Raised),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_FOCUSED, Line),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BACKGROUND_HOVERED, Line),                                                        \
        StyleRow(lookup, LAYOUT_ATTR_BORDER_NORMAL + 1, Accent), StyleEnd(lookup)
    SIMPLE_BOOT_ITEM(LookupBootItem + uint32_t{IconFloppy}),
    SIMPLE_BOOT_ITEM(LookupBootItem + uint32_t{IconHardDisk}),
    SIMPLE_BOOT_ITEM(LookupBootItem + uint32_t{IconOptical}),
    SIMPLE_BOOT_ITEM(LookupBootItem + uint32_t{IconUsb}),
    StyleEnd(0),
#undef SIMPLE_BOOT_ITEM
};

// The FAQ popup: a small panel over the FAQ button with the page's hint.
enum FaqLookup : uint32_t {
    LookupFaqRoot = 47244,
    LookupFaqPicture = 47245,
    LookupFaqPanel = 47246,
    LookupFaqClose = 47247,
    LookupFaqText = 47248,
};

// Like SimpleRow but without a handler, as the popup's rows name none.
struct PopupRow {
    PAGE_LAYOUT_ROW row;
    ItemClass classCode;
};

constexpr PopupRow FaqRows[] = {
    {{nullptr, 0, None, WidgetSlidingPageContainer, 0, 45182, LookupFaqRoot}, C::DialogFrame},
    {{nullptr, 0, None, Picture, 45182, 45183, LookupFaqPicture}, C::None},
    {{nullptr, 0, None, Page, 45182, 45184, LookupFaqPanel}, C::None},
    {{nullptr, 0, None, Picture, 45184, 45185, LookupFaqClose}, C::TextWithValue},
    {{nullptr, Str::FaqText, Text, Label, 45184, 45186, LookupFaqText}, C::PlainText},
};

// The popup ends 16 units from the right edge, level with the FAQ button. It starts 64 units above
// the button row and is 56 high, which leaves 8 units between them.
constexpr int32_t FaqWidth = 300;
constexpr STYLE_TABLE_ROW FaqStyles[] = {
    SIMPLE_BOX(LookupFaqRoot, DesignWidth - 16 - FaqWidth, ButtonRowY - 64, FaqWidth, 56),
    StyleEnd(LookupFaqRoot),
    SIMPLE_BOX(LookupFaqPanel, 0, 0, FaqWidth, 56),
    StyleRow(LookupFaqPanel, LAYOUT_ATTR_BACKGROUND_COLOR, Raised),
    StyleRow(LookupFaqPanel, LAYOUT_ATTR_FILL, 1),
    StyleRow(LookupFaqPanel, LAYOUT_ATTR_BORDER, 1),
    StyleRow(LookupFaqPanel, LAYOUT_ATTR_FOREGROUND_COLOR, Accent),
    StyleEnd(LookupFaqPanel),
    SIMPLE_TEXT(LookupFaqText, 12, 8, FaqWidth - 24, 40, SmallSize, Theme::Text),
    StyleEnd(0),
};

// The live values: which information text, which name and which value string.
struct MonitorEntry {
    // The number given to FormatInfoText. For the fans it is also the index into FanSpeeds.
    uint32_t infoId;
    EFI_STRING_ID name;
    EFI_STRING_ID value;
};
// OnSimpleInfoItem walks this table one row a tick. The fans must stay the first two rows, since
// BuildSimpleInfoList takes their names and values by index. The other rows have labels of their
// own in the monitor group.
constexpr MonitorEntry Monitor[] = {
    {16, Str::SimpleProcessorFanName, Str::SimpleProcessorFanValue},
    {17, Str::SimpleChassisFanName, Str::SimpleChassisFanValue},
    {5, Str::SimpleCoreVoltage, Str::SimpleCoreVoltageValue},
    {7, Str::SimpleBoardTemperature, Str::SimpleBoardTemperatureValue},
};

// The length of this array caps the slots that get a text, however many the board reports.
constexpr EFI_STRING_ID SlotTexts[] = {Str::SimpleSlot0, Str::SimpleSlot1};
constexpr EFI_STRING_ID PortTexts[] = {Str::SimplePort1, Str::SimplePort2, Str::SimplePort3, Str::SimplePort4,
                                       Str::SimplePort5};

// What one tuning mode looks like: its name, the pictures for the two fading images and the colour
// of the name.
struct TuningLook {
    EFI_STRING_ID name;
    uint16_t back;
    uint16_t picture;
    uint32_t colour;
};
// Indexed by the mode number, so the order is fixed by the numbering of the modes. ShowTuningMode
// shows a number past the end as the last row.
constexpr TuningLook TuningModes[] = {
    {Str::TuningPowerSaving, 1800, 1796, 0xFF6CE55A},
    {Str::TuningNormal, 1801, 1797, 0xFFFFFFFF},
    {Str::TuningOptimal, 1802, 1798, 0xFFFF0037},
    {Str::TuningCustomized, 1803, 1799, 0xFF1CECFE},
};

// The still picture of a fan whose speed reads 0.
constexpr uint16_t FanAtRest = 1837;
// Each animation is a run of consecutive picture ids. OnSimpleIconFrame adds 0 to 27 to the first
// id, so the two runs cover 2385 to 2412 and 2415 to 2442.
constexpr uint16_t FirstDecoration = 2385;
constexpr uint16_t SecondDecoration = 2415;
constexpr uint32_t DecorationFrames = 28;
constexpr uint32_t DecorationStyle = 5;
constexpr size_t SataRows = 5;
// Two numberings meet here: this one goes to FormatInfoText for the shown text, the next one to
// GetBoardValue for the number that the chart records.
constexpr size_t TemperatureInfoId = 6;
constexpr uint32_t ProcessorTemperatureValue = 4;
constexpr uint16_t SetupSataHiddenByte = 250;
// The boot order's place in the variable cache. BuildSimpleBootItems checks it against
// VariableCount before use.
constexpr uint32_t BootOrderVariableId = 7;

// A range record of the preview widgets: the first word says whether a curve (1) or samples (0) are drawn.
struct RangeRecord {
    uint16_t words[8];
};
constexpr RangeRecord HistoryRange{{0, 0, 0, 100, 0, 0, 0, 0}};
constexpr RangeRecord PreviewRange{{1, 0, 0, 100, 0, 100, 0, 0}};
// The preview's chart.
constexpr uint32_t PreviewWidth = 236;
constexpr uint32_t PreviewHeight = 143;

// Kept for the program's life, as SimpleModeRoot and SimpleFaqPopupRoot are taken from these.
BuiltPage builtPage;
BuiltPage faqPage;
// The preview's style entry holds the address of this block, so it has to outlive the page's
// nodes.
FAN_CURVE_BLOCK previewBlock{};
// The row of Monitor that the next tick refreshes. It is kept when the page is left, so a later
// opening goes on from there.
uint8_t monitorPosition = 0;
// Tells ReplaceBootItems that the panel holds items of an earlier build, which must go before new
// ones are added.
bool bootItemsBuilt = false;
// Which of the boot section's two layouts is in force. Only OnSwitchAllButton changes it, so it
// survives leaving and reopening the page.
bool bootListEnlarged = false;
PAGE_NODE* SimpleRoot()
{
    return SimpleModeRoot;
}

// Gives null until the page is built, so callers that can run early must test the result.
PAGE_NODE* Node(uint32_t lookup)
{
    return SimpleRoot() ? FindPageNode(SimpleRoot(), lookup) : nullptr;
}

// The cast is not checked: the caller must name the class that belongs to the widget type in the
// lookup's row. The result is also null while the node has no widget, that is, before the page was
// first shown.
template <typename Widget>
Widget* WidgetOf(uint32_t lookup)
{
    PAGE_NODE* node = Node(lookup);
    return node ? static_cast<Widget*>(node->widget) : nullptr;
}

// The view need not end in a zero, so a terminated copy is made for the string package. Labels
// show a string by its id; after a change here their nodes still need a Refresh.
void SetText(EFI_STRING_ID id, WideView text)
{
    WideString copy = WideString::Copy(text);
    SetStringInAllLanguages(ProgramHiiHandle, id, copy.CStr());
}

// The marks come before the sync, so that the sync finds them.
void Refresh(PAGE_NODE* node)
{
    if (!node)
        return;
    MarkPageForRefresh(node);
    node->Raise(DirtyValue);
    SyncPageWidgets(node);
}

// Appends a raw style entry of screen pixels, which is not scaled again.
void PlaceY(PAGE_NODE* node, int32_t designY)
{
    const int32_t y = ScaleLength(designY, DisplayScaleY);
    AppendListEntry(node->styleList, static_cast<uint32_t>(LAYOUT_ATTR_Y), sizeof(y), &y);
}

// Rows that share one style are stacked below each other.
void StackRows(PAGE_NODE* parent, uint32_t lookup, int32_t firstY, int32_t step)
{
    // Children with another lookup, such as the card's title, are passed over and take up no step.
    // With a first y of 30 and a step of 22 the slots lie at 30, 52, 74 and so on.
    int32_t y = firstY;
    for (PAGE_NODE* child = FirstChild(parent); child; child = child->next) {
        if (child->lookupId != lookup)
            continue;
        PlaceY(child, y);
        y += step;
    }
}

// Maps a copy, because MapFanCurveBlock changes the block it is given and the preset must keep its
// own values. Without a current fan block, previewBlock keeps what it held.
void MapPreviewBlock()
{
    const FAN_PRESET_BLOCK* current = CurrentFanBlock(0);
    if (!current)
        return;
    FAN_PRESET_BLOCK block = *current;
    // Mapped to the chart as the display scales it, as the fan page maps its own, so that the curve spans the box.
    MapFanCurveBlock(block, {ScaleLength(PreviewWidth, DisplayScaleX), ScaleLength(PreviewHeight, DisplayScaleY)});
    // Copies as many bytes as the preset block has, so FAN_CURVE_BLOCK must be laid out the same
    // and be no smaller. A field added to one type has to be added to the other.
    std::memcpy(&previewBlock, &block, sizeof(block));
}

// Stores the record's address as the style value; sizeof(record) is the size of a pointer here.
// The record must therefore live as long as the node's style list, so a local variable must not be
// passed.
void SetStylePointer(PAGE_NODE* node, uint32_t code, const void* record)
{
    if (node)
        AppendListEntry(node->styleList, code, sizeof(record), &record);
}

// Goes from a value string back to the fan entry that shows it, by the string id of the entry's
// value label. Rows of Monitor without a fan entry, such as the core voltage, give null.
PAGE_NODE* FindEntryOfValue(EFI_STRING_ID value)
{
    for (PAGE_NODE* entry = FirstChild(Node(LookupFanEntries)); entry; entry = entry->next) {
        for (PAGE_NODE* child = FirstChild(entry); child; child = child->next)
            if (child->lookupId == LookupFanValue && child->HasItem() && child->item->Layout() &&
                child->item->Layout()->stringId == value)
                return entry;
    }
    return nullptr;
}

// Makes a node that has no row in the table and sets the fields it needs by hand. The payload is
// freed here only if NewNode fails; otherwise it belongs to the node. A null result leaves nothing
// allocated. The node is not in the tree yet: the caller appends it and has styles applied.
PAGE_NODE* NewSimpleNode(uint32_t widgetType, uint32_t lookup, ItemClass classCode, EFI_STRING_ID text)
{
    auto* payload = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
    if (!payload)
        return nullptr;
    payload->stringId = text;
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, classCode, payload);
    if (!node) {
        FreePoolBuffer(payload);
        return nullptr;
    }
    node->widgetType = widgetType;
    node->valueKind = text ? ItemValueKind::ITEM_VALUE_TEXT : ItemValueKind::ITEM_VALUE_NONE;
    node->lookupId = lookup;
    node->dirty = DirtyValue;
    return node;
}

// The variable must be longer than 250 bytes for byte 250 to exist. A variable that is absent or
// too short counts as not hidden, and so does a value other than 1.
bool SataHidden()
{
    void* buffer = nullptr;
    size_t size = 0;
    constexpr EFI_GUID SetupGuid = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;
    if (EFI_ERROR(FindCachedVariable(u"Setup", SetupGuid, &buffer, &size)) || !buffer || size <= SetupSataHiddenByte)
        return false;
    return static_cast<const uint8_t*>(buffer)[SetupSataHiddenByte] == 1;
}

// Puts both header animations on their first picture and starts or stops them. Only the first icon
// gets the step callback; OnSimpleIconFrame then moves both icons, which keeps them on the same
// frame.
void ShowDecorations(bool run)
{
    for (const auto& [lookup, image] :
         {std::pair{LookupFirstIcon, FirstDecoration}, {LookupSecondIcon, SecondDecoration}}) {
        auto* icon = WidgetOf<CAnimatedIcon>(lookup);
        if (!icon)
            continue;
        icon->SetFixedImage(image);
        if (run) {
            if (lookup == LookupFirstIcon)
                icon->SetStepCallback(OnSimpleIconFrame);
            icon->SetStyle(DecorationStyle);
            icon->SetRotate(false);
        }
        icon->SetRunning(run);
    }
}

// Gives all four visual states the same colour, so that the mode's colour stays when the button is
// focused or under the pointer. The widget takes the new values over in RefreshColors.
void SetTuningColours(CSetupItemWidget* button, uint32_t colour)
{
    if (!button)
        return;
    for (VisualState state :
         {VisualState::Normal, VisualState::Focused, VisualState::Hovered, VisualState::HoveredFocused})
        button->textColours[state] = colour;
    button->RefreshColors();
}

// Null until GiveOptionPayload has given the selector's item its options.
SIMPLE_OPTION_PAYLOAD* ProfileOptions()
{
    PAGE_NODE* selector = Node(LookupProfileSelector);
    return selector && selector->HasItem() ? selector->item->SimpleOptions() : nullptr;
}

// The selector offers the profiles of the kind that the modules report, with the chosen one as its title.
void ShowProfileState(const ProfileState& state)
{
    PAGE_NODE* selector = Node(LookupProfileSelector);
    if (SIMPLE_OPTION_PAYLOAD* options = ProfileOptions()) {
        // The list is not copied: the payload points at the array behind the span, which must stay
        // valid for as long as the selector may read it.
        const std::span<const uint16_t> list = MemoryProfileOptions(MemoryProfileKind());
        options->optionIds = list.data();
        options->count = static_cast<uint16_t>(list.size());
        options->selected = state.selected;
        options->layout.stringId = state.title;
    }
    // Without a profile interface there is no active name to read, so this case shares the text of
    // a disabled profile. Otherwise the name is read with the array's size as its limit.
    if (state.disabled || !MemoryProfiles)
        SetText(Str::SimpleProfileStatus, GetHiiString(OwnPackageList(), Str::ProfileDisabled).View());
    else
        SetText(Str::SimpleProfileStatus, ViewOf(MemoryProfiles->ActiveName, std::size(MemoryProfiles->ActiveName)));
    Refresh(selector);
    Refresh(Node(LookupProfileStatus));
}

void OpenFanPageButton(PAGE_ITEM* item, void* value)
{
    CurrentItem = item;
    OpenFanPage(item, value);
}

// The hint bubble of a button under the pointer: event 0 shows it below the pointer where it fits, 1 puts it away.
char16_t* hintText = nullptr;
// Handed over by address with the pointer, so that one buffer is reused from hint to hint.
size_t hintTextSize = 0;

// `value` points to a 32-bit event, which is copied out bytewise so that its alignment does not
// matter. Without a desktop or a bubble widget the call does nothing.
void ShowHint(const void* value, EFI_STRING_ID text, int32_t designWidth)
{
    CTextBubble* bubble = CDesktop::GetInstance() ? CDesktop::GetInstance()->hintBubble : nullptr;
    CWidget* widget = bubble ? bubble->GetWidget() : nullptr;
    if (!widget)
        return;
    uint32_t event = 0;
    std::memcpy(&event, value, sizeof(event));
    if (event != 0) {
        widget->SendToBack();
        widget->Invalidate();
        return;
    }
    const CApplication* application = CApplication::GetInstance();
    const int32_t width = ScaleLength(designWidth, DisplayScaleX);
    const auto layerWidth = static_cast<int32_t>(CDesktop::GetInstance()->screenWidth);
    const auto layerHeight = static_cast<int32_t>(CDesktop::GetInstance()->screenHeight);
    // The bubble needs its scaled width to the right of the pointer and 57 pixels below it, which
    // is the 32 down to its top plus its unscaled height of 25. If it does not fit or the text
    // cannot be read, its place and text stay as they were.
    if (application->pointerX + width < layerWidth && application->pointerY + 57 < layerHeight &&
        !EFI_ERROR(GetHiiStringGrowing(OwnPackageList(), text, &hintTextSize, &hintText)) && hintText) {
        widget->SetX(application->pointerX);
        widget->SetY(application->pointerY + 32);
        widget->SetWidth(width);
        widget->SetHeight(ScaleLength(25, DisplayScaleY));
        bubble->SetText(hintText);
        widget->SetVisible(true);
    }
    widget->BringToFront();
}

// Serves two kinds of call: a value means that the pointer came or went, and only the hint
// changes; a null value is a press and opens the popup. CurrentItem changes on a press only, so
// moving the pointer across the button leaves it alone.
void OnLanguageButton(PAGE_ITEM* item, void* value)
{
    if (value) {
        ShowHint(value, Str::LanguageHint, 115);
        return;
    }
    CurrentItem = item;
    ShowLanguagePopup();
}

// The board's storage tool, where it has one: its entry is the byte that the board gave when the page was built.
struct STORAGE_TOOL_PAYLOAD {
    // Must stay the first member, so that code which knows only LAYOUT_ITEM_PAYLOAD can read this
    // payload through the same pointer.
    LAYOUT_ITEM_PAYLOAD layout;
    uint8_t entry;
};

void OnStorageToolButton(PAGE_ITEM* item, void* value)
{
    CurrentItem = item;
    if (value) {
        ShowHint(value, Str::StorageToolHint, 150);
        return;
    }
    // The cast relies on AddStorageToolButton having given the item the larger payload, so this
    // handler must not be attached to a row with a plain one.
    const auto* payload = HasItem(item) ? static_cast<const STORAGE_TOOL_PAYLOAD*>(item->payload) : nullptr;
    if (payload && BoardDataProviders.launchStorageTool)
        BoardDataProviders.launchStorageTool(payload->entry);
}

// Made by hand rather than from the row table, since it exists only on boards that report storage
// tool entries. It needs the SATA card in the tree, so it runs after the page is built, and it
// applies the styles to its own node because the page has already been styled by then.
void AddStorageToolButton()
{
    PAGE_NODE* sata = Node(LookupSataGroup);
    if (!sata || BoardDataProviders.storageToolEntries == 0)
        return;
    auto* payload = static_cast<STORAGE_TOOL_PAYLOAD*>(AllocZeroedPool(sizeof(STORAGE_TOOL_PAYLOAD)));
    if (!payload)
        return;
    payload->layout.stringId = Str::SimpleStorageTool;
    payload->layout.value = OnStorageToolButton;
    payload->entry = BoardDataProviders.queryStorageTool ? BoardDataProviders.queryStorageTool() : 0;
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, ItemClass::HoverToggle, payload);
    if (!node) {
        FreePoolBuffer(payload);
        return;
    }
    node->widgetType = WidgetTextButton;
    node->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    node->lookupId = LookupStorageTool;
    node->ownId = OwnStorageTool;
    node->actionFlag = 1;
    node->dirty = DirtyValue;
    AppendChildNode(sata, node);
    ApplyStyleTable(node, Styles);
}

// Hovering and pressing both need the popup's frame, so its widgets are created, bound and synced
// before the frame is asked for. This happens on each call, whichever of the two it is.
void OnSimpleFaqButton(PAGE_ITEM* item, void* value)
{
    CurrentItem = item;
    if (!SimpleFaqPopupRoot)
        return;
    CreatePageWidgets(SimpleFaqPopupRoot);
    BindPageWidgets(SimpleFaqPopupRoot, BindMode::Bind);
    MarkPageForRefresh(SimpleFaqPopupRoot);
    SyncPageWidgets(SimpleFaqPopupRoot);
    CWidget* popup = NodeFrame(SimpleFaqPopupRoot);
    if (value) {
        uint32_t event = 0;
        std::memcpy(&event, value, sizeof(event));
        // The pointer over the button shows the hint; leaving it hides it again.
        if (popup) {
            popup->SetVisible(event == 0);
            event == 0 ? popup->BringToFront() : popup->SendToBack();
            popup->Invalidate();
        }
        return;
    }
    // The popup's tree is shown first and then the current page again, with the button as its
    // item, so the page is the last tree shown. The popup is raised after that, or the page shown
    // behind it could cover it.
    ShowPageTree(SimpleFaqPopupRoot, nullptr);
    ShowPageTree(CurrentPageRoot, CurrentItem);
    if ((popup = NodeFrame(SimpleFaqPopupRoot)) != nullptr) {
        popup->SetVisible(true);
        popup->BringToFront();
    }
}

void OnProfileSelect(PAGE_ITEM* item, void*)
{
    CurrentItem = item;
    // The platform switches at once; nothing of it waits for a save.
    const SIMPLE_OPTION_PAYLOAD* options = HasItem(item) ? item->SimpleOptions() : nullptr;
    if (!options)
        return;
    // The selection has 16 bits and the call takes 8: a number above 0xFF is held at 0xFF, where a
    // plain cast would turn 0x100 into 0. What is shown afterwards is the state that the call
    // returns, not the one that was asked for.
    ShowProfileState(SelectMemoryProfile(static_cast<uint8_t>(std::min<uint16_t>(options->selected, 0xFF))));
    if (CurrentPageRoot) {
        MarkPageForRefresh(CurrentPageRoot);
        SyncPageWidgets(CurrentPageRoot);
    }
}

// Moves to the neighbouring mode that the reported steps allow. PendingTuningMode is set as well,
// because ShowTuningMode would otherwise take the board's own mode instead of the one chosen here.
void Step(PAGE_ITEM* item, bool forward)
{
    CurrentItem = item;
    const TuningSteps steps = ReadTuningSteps();
    CurrentTuningMode =
        forward ? NextTuningMode(steps, CurrentTuningMode) : PreviousTuningMode(steps, CurrentTuningMode);
    PendingTuningMode = CurrentTuningMode;
    ShowTuningMode();
}

// Bound to both pictures and the mode's name; the right arrow has OnNextTuningModeButton, which
// takes the same step.
void SelectNextTuningMode(PAGE_ITEM* item, void*)
{
    Step(item, true);
}

void OnNextTuningModeButton(PAGE_ITEM* item, void*)
{
    Step(item, true);
}

void SelectPreviousTuningMode(PAGE_ITEM* item, void*)
{
    Step(item, false);
}

// Changes the widget directly instead of its style, hence the scaling here. A negative y leaves
// the position alone, whereas 0 is a real position, the top of the column.
void Resize(PAGE_NODE* node, int32_t y, int32_t height)
{
    if (CWidget* frame = node ? NodeFrame(node) : nullptr) {
        if (y >= 0)
            frame->SetY(ScaleLength(y, DisplayScaleY));
        frame->SetHeight(ScaleLength(height, DisplayScaleY));
        frame->Invalidate();
    }
}

// Switches the boot section between its place under the tuning card and the whole column. The
// tuning card is hidden, refuses the pointer and gets height 0, so that it does not take clicks
// meant for the boot section now lying over it. The list's layout is reset last, when the panel
// already has its new height.
void OnSwitchAllButton(PAGE_ITEM* item, void*)
{
    CurrentItem = item;
    bootListEnlarged = !bootListEnlarged;
    PAGE_NODE* tuning = Node(LookupTuning);
    if (CWidget* frame = tuning ? NodeFrame(tuning) : nullptr) {
        frame->SetAcceptsPointer(!bootListEnlarged);
        frame->SetVisible(!bootListEnlarged);
    }
    Resize(tuning, -1, bootListEnlarged ? 0 : TuningHeight);
    Resize(Node(LookupBoot), bootListEnlarged ? 0 : BootY, bootListEnlarged ? BootAloneHeight : BootHeight);
    // The 10 units are taken off as in the style table, so switching back gives 245 - 10 = 235
    // again; enlarged, the list is 463 high.
    Resize(Node(LookupBootList), -1, (bootListEnlarged ? BootAloneListHeight : BootListHeight) - 10);
    if (auto* list = WidgetOf<CReorderPanel>(LookupBootList))
        list->ResetLayout();
}

void OnSimpleBootListEvent(PAGE_ITEM* item)
{
    CurrentItem = item;
    // The drag's order was kept by the boot pages' dispatch; it is the simple mode's from here on.
    if (!EditedPriorityOrder)
        return;
    // Ownership moves here: the previous drag's buffer is freed, the new one is taken over and the
    // source pointer is cleared, so that the same buffer is not freed from two places.
    FreePoolBuffer(EditedBootOrder);
    EditedBootOrder = EditedPriorityOrder;
    EditedBootOrderSize = EditedPrioritySize;
    EditedPriorityOrder = nullptr;
    EditedPrioritySize = 0;
}

void OnBootMenuButton(PAGE_ITEM* item, void*)
{
    CurrentItem = item;
    ShowBootMenu();
}

// Takes the path of the defaults key, with null arguments. While some other page is the shown one,
// a press does no more than set CurrentItem.
void OnSimpleDefaultButton(PAGE_ITEM* item, void*)
{
    CurrentItem = item;
    if (ShownPage == AdvancedFrameRoot || ShownPage == SimpleModeRoot)
        OnLoadOptimizedDefaultsKey(nullptr, nullptr, nullptr);
}

// Calls the save key's handler with null arguments, so that button and key share one path. The
// boot order of a drag is not touched here.
void OnSimpleSaveExitButton(PAGE_ITEM* item, void*)
{
    CurrentItem = item;
    OnSaveKey(nullptr, nullptr, nullptr);
}

void OnDateTimeButton(PAGE_ITEM* item, void*)
{
    CurrentItem = item;
    ShowDateTimePopup();
}

} // namespace

// Attaches the range record and the curve block to the preview's style list. Only the block's
// address is stored, so a later MapPreviewBlock changes the record that the style points to.
void MapFanPreviewCurves()
{
    PAGE_NODE* preview = Node(LookupPreview);
    if (!preview)
        return;
    SetStylePointer(preview, 387, &PreviewRange);
    MapPreviewBlock();
    SetStylePointer(preview, 361, &previewBlock);
}

void ShowFanPreview()
{
    // The preview exists only once the simple mode was shown.
    auto* preview = WidgetOf<CFanCurvePreview>(LookupPreview);
    if (!preview)
        return;
    MapPreviewBlock();
    // The widget has a block of its own, so a freshly mapped curve reaches the chart only through
    // this assignment and the redraw after it.
    preview->block = previewBlock;
    if (preview->GetWidget())
        preview->GetWidget()->Invalidate();
}

namespace {

// The memory profile selector's item carries its options rather than a plain layout payload.
void GiveOptionPayload(PAGE_NODE& node, ItemDataAction callback)
{
    // The new payload is ready before the old one is freed, so a failed allocation leaves the node
    // with its plain payload, which still works as a layout.
    auto* options = static_cast<SIMPLE_OPTION_PAYLOAD*>(AllocZeroedPool(sizeof(SIMPLE_OPTION_PAYLOAD)));
    if (!options || !node.HasItem()) {
        FreePoolBuffer(options);
        return;
    }
    if (const LAYOUT_ITEM_PAYLOAD* layout = node.item->Layout())
        options->layout.stringId = layout->stringId;
    options->layout.value = callback;
    // The string id was taken from the old payload above; after this line nothing may use `layout`
    // again. The node's layoutKind changes together with the payload, so that it matches the
    // structure behind the pointer.
    FreePoolBuffer(node.item->payload);
    node.item->payload = options;
    node.layoutKind = LayoutKind::OptionArray;
    const ProfileState state = ReadProfileState(false);
    const std::span<const uint16_t> list = MemoryProfileOptions(MemoryProfileKind());
    options->optionIds = list.data();
    options->count = static_cast<uint16_t>(list.size());
    options->selected = state.selected;
    // The state's title replaces the row's own string, so the selector opens with the chosen
    // profile.
    options->layout.stringId = state.title;
}

} // namespace

// Builds the tree from the rows and then goes over the nodes to add what the rows' builder was not
// given: classes, handlers, flags and the option payload. If the build fails or yields another
// count, SimpleModeRoot is left as it was, and OpenSimpleModePage checks it. Styling comes before
// StackRows, whose y entries are meant to follow those of the shared style.
void BuildSimpleModePage()
{
    // With the frame's picture switched off, the mark's row stays out of the page.
    PAGE_LAYOUT_ROW rows[RowCount];
    // For each built node, the index of its row in Rows. With the mark's row 4 left out, node 4
    // comes from row 5, node 5 from row 6 and so on; without this map the classes and handlers
    // would land on the wrong nodes.
    size_t sources[RowCount];
    size_t count = 0;
    for (size_t i = 0; i < RowCount; ++i) {
        if (HideFramePicture != 0 && Rows[i].row.ownId == OwnBrand)
            continue;
        sources[count] = i;
        rows[count++] = Rows[i].row;
    }
    builtPage = BuildPageFromRows({rows, count}, ItemClass::None, nullptr);
    if (!builtPage.nodes || builtPage.count != count)
        return;
    const bool sataHidden = SataHidden();
    for (size_t k = 0; k < builtPage.count; ++k) {
        PAGE_NODE& node = builtPage.nodes[k];
        const size_t i = sources[k];
        node.item->classCode = Rows[i].classCode;
        // The boot list reports through `action`, which gets only the item; the other rows use
        // `value`, which also gets a pointer that tells a hover event from a press. A row without
        // a handler gets null here.
        if (auto* payload = node.item->Layout()) {
            if (Rows[i].classCode == ItemClass::BootPriorityPanel)
                payload->action = OnSimpleBootListEvent;
            else
                payload->value = Rows[i].callback;
        }
        // Set for rows with a handler, for the root because of the page timer, for the boot list,
        // whose handler is not in the table, and for the temperature chart, the one row of class
        // InfoItem.
        node.actionFlag = Rows[i].callback || i == 0 || Rows[i].classCode == ItemClass::BootPriorityPanel ||
                          Rows[i].classCode == ItemClass::InfoItem;
        // This replaces the payload that was just filled in, which is why the handler is passed
        // along again.
        if (Rows[i].classCode == ItemClass::SimpleOption)
            GiveOptionPayload(node, Rows[i].callback);
        // With the board's SATA list switched off, the ports stay out while the title stays.
        if (sataHidden && Rows[i].row.parentId == OwnSataList && node.parent)
            RemoveChildNode(node.parent, &node);
    }
    SimpleModeRoot = builtPage.Root();
    ApplyStyleTable(SimpleModeRoot, Styles);
    // Has to follow the styling of the tree, since the button brings its own, and needs the SATA
    // card that the tree provides.
    AddStorageToolButton();
    SetStylePointer(Node(LookupHistory), 387, &HistoryRange);
    MapFanPreviewCurves();
    StackRows(Node(LookupDramGroup), LookupDramSlot, 30, RowStep);
}

void BuildSimplePopupPage()
{
    constexpr size_t Count = sizeof(FaqRows) / sizeof(FaqRows[0]);
    PAGE_LAYOUT_ROW rows[Count];
    for (size_t i = 0; i < Count; ++i)
        rows[i] = FaqRows[i].row;
    faqPage = BuildPageFromRows(rows, ItemClass::None, nullptr);
    if (!faqPage.nodes)
        return;
    // No row is left out of this table, so node and row share an index, unlike in
    // BuildSimpleModePage.
    for (size_t i = 0; i < faqPage.count; ++i)
        faqPage.nodes[i].item->classCode = FaqRows[i].classCode;
    // The popup's root is marked by hand, as its rows have no handlers from which the flag could
    // follow.
    faqPage.nodes[0].actionFlag = 1;
    SimpleFaqPopupRoot = faqPage.Root();
    ApplyStyleTable(SimpleFaqPopupRoot, FaqStyles);
}

void BuildSimpleInfoList()
{
    PAGE_NODE* entries = Node(LookupFanEntries);
    if (!entries)
        return;
    // At most two, however many the board reports: the first two rows of Monitor are the fans, and
    // the card's list has room for two rows of 26 units.
    const size_t count = std::min<size_t>(BoardDataProviders.simpleFanEntries, 2);
    for (size_t i = 0; i < count; ++i) {
        PAGE_NODE* entry = NewSimpleNode(WidgetNavigationPanel, LookupFanEntry, ItemClass::None, 0);
        if (!entry)
            break;
        AppendChildNode(entries, entry);
        // The icon must be the entry's first child, because ShowSimpleBusyIcons takes the first
        // child for the animated icon without looking at its type.
        PAGE_NODE* icon = NewSimpleNode(WidgetAnimatedIcon, LookupFanIcon, ItemClass::NeverFocused, 0);
        PAGE_NODE* name = NewSimpleNode(WidgetStaticText, LookupFanName, ItemClass::PlainText, Monitor[i].name);
        PAGE_NODE* value = NewSimpleNode(WidgetStaticText, LookupFanValue, ItemClass::PlainText, Monitor[i].value);
        for (PAGE_NODE* child : {icon, name, value})
            if (child)
                AppendChildNode(entry, child);
    }
    // These nodes joined after the page was styled, so the table is applied to them here. The
    // entries share one style and would lie on top of each other without the stacking that
    // follows.
    ApplyStyleTable(entries, Styles);
    StackRows(entries, LookupFanEntry, 0, 26);
}

// Runs when the page is first opened. The strings are filled before the tree is built, and the
// tree before the fan entries, since BuildSimpleInfoList looks for their panel in it. If the page
// cannot be built, SimpleModeRoot stays null and the next opening tries again, without gathering
// the board's data a second time.
void SetupSimpleModePage()
{
    // The board's values are gathered once per driver, by whichever page needs them first.
    static bool boardDataGathered = false;
    if (!boardDataGathered) {
        InitBoardData();
        boardDataGathered = true;
    }
    char16_t* text = nullptr;
    uint64_t raw = 0;
    // Sets one string from an information text, with the prefix string before it unless the prefix
    // is 0. `text` is cleared first, so that a failed call cannot leave the pointer of an earlier
    // one. On failure the string keeps what it held.
    const auto setInfo = [&](uint32_t info, EFI_STRING_ID id, EFI_STRING_ID prefix) {
        text = nullptr;
        if (EFI_ERROR(FormatInfoText(info, &text, &raw)) || !text)
            return;
        WideString line;
        if (prefix)
            (void)line.Append(GetHiiString(OwnPackageList(), prefix).View());
        (void)line.Append(ViewOf(text));
        SetText(id, line.View());
        FreePoolAndNull(text);
    };
    setInfo(0, Str::SimpleBoardLine, 0);
    setInfo(1, Str::SimpleProcessorLine, 0);
    setInfo(2, Str::SimpleSpeedLine, Str::SimpleSpeedPrefix);
    setInfo(8, Str::SimpleMemoryLine, Str::SimpleMemoryPrefix);
    // Limited by the board's slot count and by the array, so with four slots reported only 0 and 1
    // are read and the index stays inside SlotTexts.
    for (uint8_t slot = 0; slot < std::min<uint64_t>(BoardDataProviders.memorySlotCount, std::size(SlotTexts));
         ++slot) {
        text = nullptr;
        FormatDimmSlotText(slot, &text);
        if (text)
            SetText(SlotTexts[slot], ViewOf(text));
        FreePoolAndNull(text);
    }
    // The limit of five equals the length of PortTexts, so a change to SataRows must go with a
    // change to that array.
    for (uint8_t port = 0; port < std::min<uint64_t>(BoardDataProviders.storagePortCount, SataRows); ++port) {
        char16_t* portText = nullptr;
        GetInfoRecord(port, &portText);
        if (portText)
            SetText(PortTexts[port], ViewOf(portText));
    }
    SyncOcSettings();
    ReadTuningModeState();
    BuildSimpleModePage();
    BuildSimplePopupPage();
    BuildSimpleInfoList();
}

// Adds a button for each visible option, in the order of the cached variable. It only appends, so
// ReplaceBootItems has to free the items of an earlier build first. When there is no cached order
// the panel stays as it is.
void BuildSimpleBootItems()
{
    PAGE_NODE* panel = Node(LookupBootList);
    if (!panel)
        return;
    if (VariableCount() <= BootOrderVariableId)
        return;
    const Bytes order = CopyCachedVariable(BootOrderVariableId);
    if (order.empty()) {
        PrintDebugMessage("Setup: simple mode finds no cached boot order\n");
        return;
    }
    // The order is a run of 16-bit option numbers. Testing i + 1 keeps an odd last byte from being
    // read as half a number: five bytes give two entries. The bytes are copied out because the
    // buffer promises no alignment.
    for (size_t i = 0; i + 1 < order.size(); i += 2) {
        uint16_t number = 0;
        std::memcpy(&number, order.data() + i, sizeof(number));
        const BOOT_OPTION* option = FindBootOption(number);
        // Entries that name nothing, and hidden options, get no item.
        if (number == 0xFFFF || !option || option->IsHidden())
            continue;
        auto* payload = static_cast<LAYOUT_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LAYOUT_ITEM_PAYLOAD)));
        if (!payload)
            break;
        PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, ItemClass::BootOptionName, payload);
        if (!node) {
            FreePoolBuffer(payload);
            break;
        }
        payload->stringId = 0;
        node->widgetType = WidgetTextButton;
        node->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
        node->actionFlag = 1;
        node->dirty = DirtyValue;
        // The item finds its style by this sum, so a device icon needs its own entries in
        // BootItemStyles before items can use it.
        node->lookupId = LookupBootItem + uint32_t{GetBootDeviceIcon(number)};
        const WideView name = GetBootOptionName(*option);
        // One character more than the name has: the zeroed buffer supplies the terminator, which
        // is not copied. textLength counts bytes with the terminator, so a name of four characters
        // gives 10.
        node->item->text = static_cast<char16_t*>(AllocZeroedPool((name.size() + 1) * sizeof(char16_t)));
        if (node->item->text) {
            std::memcpy(node->item->text, name.data(), name.size() * sizeof(char16_t));
            node->item->textLength = static_cast<uint32_t>((name.size() + 1) * sizeof(char16_t));
        }
        // Carries the option number until the item has a widget; NumberBootItems then makes it the
        // widget's id.
        node->item->pageIndex = number;
        AppendChildNode(panel, node);
    }
    ApplyStyleTable(panel, BootItemStyles);
    // The panel's children have changed, not just a value, hence the rebuild flag.
    panel->Raise(DirtyRebuild);
    size_t shown = 0;
    for (PAGE_NODE* item = FirstChild(panel); item; item = item->next)
        ++shown;
    PrintDebugMessage("Setup: simple mode lists %d of %d boot entries\n", static_cast<uint32_t>(shown),
                      static_cast<uint32_t>(order.size() / 2));
}

namespace {

// A boot entry's name stays on its row: one that is too long, as a firmware-made "UEFI OS on <device path>" is, is cut
// with an ellipsis rather than wrapped out of the row's sight. The cut is in its middle, since two such names of one
// disk differ only in their partition's end.
void ShowOnOneLine(PAGE_NODE* item)
{
    // The type is tested before the cast, as the panel's children are known here only as nodes. An
    // item without a widget is passed over.
    if (item->widgetType == WidgetTextButton && item->widget)
        static_cast<CTextButton*>(item->widget)->CutLongText(true);
}

// The boot items are made again from the cached order, each time the page opens or the order may have changed.
void ReplaceBootItems()
{
    // The items of the last build are freed first, or each opening would list the boot options
    // once more.
    PAGE_NODE* panel = Node(LookupBootList);
    if (bootItemsBuilt && panel) {
        FreeAddedNodes(panel);
        bootItemsBuilt = false;
    }
    BuildSimpleBootItems();
}

// Once the items have widgets: they carry their option numbers, so that the panel keeps hidden entries in their
// places.
void NumberBootItems()
{
    PAGE_NODE* panel = Node(LookupBootList);
    bool any = false;
    for (PAGE_NODE* item = panel ? FirstChild(panel) : nullptr; item; item = item->next) {
        // The frame exists only after the tree was shown, which is why the callers run this after
        // ShowPageTree.
        if (CWidget* frame = NodeFrame(item))
            frame->SetId(item->item->pageIndex);
        ShowOnOneLine(item);
        any = true;
    }
    Refresh(panel);
    // Over an empty list the hint says that there is nothing to drag, rather than leave the card blank.
    PAGE_NODE* hint = Node(LookupBootHint);
    if (hint && hint->HasItem() && hint->item->Layout()) {
        // Only the string id in the label's payload changes, so the hint returns as soon as a
        // later build finds entries.
        hint->item->Layout()->stringId = any ? Str::SimpleBootHint : Str::SimpleNoBootEntries;
        Refresh(hint);
    }
    bootItemsBuilt = true;
}

// What the page shows, read afresh before it is drawn: the boot items from the cached order, the memory profile's
// state (off when `profileReset`, as loaded defaults leave it), the overclocking settings and the tuning mode.
void ReadSimpleModeState(bool profileReset)
{
    ReplaceBootItems();
    ShowStatusItem(profileReset);
    SyncOcSettings();
    ReadTuningModeState();
}

} // namespace

void OpenSimpleModePage()
{
    // The tree is built once and kept for later openings. If the root is still null afterwards,
    // the build failed and the page that is shown stays.
    if (!SimpleModeRoot)
        SetupSimpleModePage();
    if (!SimpleModeRoot)
        return;
    // The state is read before the tree is shown, so new boot items get their widgets along with
    // the rest of the page.
    ReadSimpleModeState(false);
    MarkPageForRefresh(SimpleModeRoot);
    SimpleModeRoot->Raise(DirtyValue);
    ShowPageTree(SimpleModeRoot, nullptr);
    if (CWidget* page = NodeFrame(SimpleModeRoot))
        page->SetVisible(true);
    // What follows works on widgets, which exist only now that the tree has been shown: the items'
    // ids, the fan curve, the fan icons and the tuning pictures. The presets are built before the
    // preview, which maps the current one.
    NumberBootItems();
    BuildFanPresets();
    ShowFanPreview();
    ShowSimpleBusyIcons(true);
    ShowTuningMode();
    CurrentPageRoot = SimpleModeRoot;
    CurrentItem = SimpleModeRoot->item;
    ShowDecorations(true);
    PrintDebugMessage("Setup: simple mode shown\n");
}

// Brings a page that was already built in line with loaded defaults. It does nothing if the simple
// mode was never opened, since the first opening reads the state anyway.
void ReloadSimpleModePage()
{
    if (!SimpleModeRoot)
        return;
    // A drag made before the defaults came would otherwise be written over the order they brought.
    DiscardSimpleBootOrder();
    // A drag can be in either of two places: taken over by this page, which the line above drops,
    // or still with the boot pages, which this one does.
    FreePoolAndNull(EditedPriorityOrder);
    EditedPrioritySize = 0;
    ReadSimpleModeState(true);
    ShowTuningMode();
    SimpleModeRoot->Raise(DirtyValue);
    ShowPageTree(SimpleModeRoot, SimpleModeRoot->item);
    NumberBootItems();
}

// Carries out what the page has held back: the dragged boot order goes into the cached variable
// and the chosen tuning mode to the board. Both happen before the frame is shown again, so that it
// finds the new values. Neither argument is used, which lets OnSimpleModeButton call this with
// nulls.
void LeaveSimpleModePage(PAGE_ITEM*, void*)
{
    ShowSimpleBusyIcons(false);
    SaveSimpleBootOrder();
    SetSystemTuningMode(CurrentTuningMode);
    // The frame comes back with the focus where it was when the simple mode was opened.
    CurrentItem = ModeSwitchItem ? ModeSwitchItem : AdvancedFrameRoot ? AdvancedFrameRoot->item : nullptr;
    ShowPageTree(AdvancedFrameRoot, CurrentItem);
    // The page stays on its layer for the next F7; the frame, which leaves some of its area to what lies beneath,
    // must not show it through.
    if (CWidget* page = NodeFrame(SimpleModeRoot)) {
        page->SetVisible(false);
        if (CWidget* frame = NodeFrame(AdvancedFrameRoot))
            frame->Invalidate();
    }
    // The form lying in the frame was last drawn before the simple mode opened, so it is marked
    // and synced again.
    if (CurrentFormPage) {
        MarkPageForRefresh(CurrentFormPage);
        SyncPageWidgets(CurrentFormPage);
    }
    if (AdvancedFrameRoot)
        AdvancedFrameRoot->Raise(DirtyValue);
    CurrentPageRoot = AdvancedFrameRoot;
    // The header animations were started by OpenSimpleModePage; while the page is hidden their
    // callback would only cost time.
    ShowDecorations(false);
    PrintDebugMessage("Setup: simple mode left\n");
}

// Works as a toggle. The second test is needed because both pointers are null before a page
// exists, and they would compare equal. ModeSwitchItem is stored on the way in only, for
// LeaveSimpleModePage to give the focus back to.
void OnSimpleModeButton(PAGE_ITEM*, void*)
{
    if (ShownPage == SimpleModeRoot && SimpleModeRoot) {
        LeaveSimpleModePage(nullptr, nullptr);
        return;
    }
    ModeSwitchItem = CurrentItem;
    OpenSimpleModePage();
}

// Overwrites the cached order in place, which is possible only when the number of bytes is the
// same. With another size the cached order stays as it is, and the edit is dropped in that case
// too. Without a drag there is nothing to do.
void SaveSimpleBootOrder()
{
    if (!EditedBootOrder)
        return;
    void* buffer = nullptr;
    size_t size = 0;
    if (!EFI_ERROR(FindCachedVariable(u"BootOrder", EFI_GLOBAL_VARIABLE, &buffer, &size)) && buffer &&
        size == EditedBootOrderSize)
        std::memcpy(buffer, EditedBootOrder, size);
    // Copied once: a later save or a discard must not bring this order back.
    DiscardSimpleBootOrder();
}

void DiscardSimpleBootOrder()
{
    FreePoolAndNull(EditedBootOrder);
    EditedBootOrderSize = 0;
}

// Matches each fan entry to its row of Monitor through the value string, and the row's infoId then
// gives the speed. A speed of 1 to 999 runs in style 1, 1000 or more in style 0. A fan at 0 shows
// the picture of a resting fan and does not turn, whatever `run` says.
void ShowSimpleBusyIcons(bool run)
{
    for (PAGE_NODE* entry = FirstChild(Node(LookupFanEntries)); entry; entry = entry->next) {
        const MonitorEntry* monitor = nullptr;
        for (const MonitorEntry& each : Monitor)
            if (FindEntryOfValue(each.value) == entry)
                monitor = &each;
        PAGE_NODE* iconNode = FirstChild(entry);
        auto* icon = iconNode ? static_cast<CAnimatedIcon*>(iconNode->widget) : nullptr;
        // Not all information numbers are fans, so the index is checked against the array before
        // it is used.
        if (!monitor || !icon || monitor->infoId >= std::size(FanSpeeds))
            continue;
        const uint64_t speed = FanSpeeds[monitor->infoId];
        if (speed > 0 && run) {
            icon->SetStillImage(0);
            icon->SetStyle(speed <= 999 ? 1 : 0);
            icon->SetRunning(true);
        } else {
            icon->SetStillImage(speed == 0 ? FanAtRest : 0);
            icon->SetRunning(false);
        }
    }
}

// Runs on the page timer's tick through the root item and reads one row of Monitor a call, which
// spreads the hardware reads over several ticks. After the last row it also updates the fan icons,
// the temperature chart and the temperature text, so these change once in four ticks.
void OnSimpleInfoItem(PAGE_ITEM* item)
{
    // The tree stays alive after the simple mode is left, so a tick that arrives while another
    // page is shown has to be ignored.
    if (!HasItem(item) || item->classCode != ItemClass::SimpleInfoItem || ShownPage != SimpleModeRoot)
        return;
    if (monitorPosition >= std::size(Monitor))
        monitorPosition = 0;
    const MonitorEntry& entry = Monitor[monitorPosition];
    char16_t* text = nullptr;
    uint64_t raw = 0;
    if (!EFI_ERROR(FormatInfoText(entry.infoId, &text, &raw)) && text) {
        SetText(entry.value, ViewOf(text));
        // Only the fans' raw values are kept as speeds. The bounds also keep the index inside
        // FanSpeeds.
        if (entry.infoId >= 16 && entry.infoId <= 21)
            FanSpeeds[entry.infoId] = raw;
    }
    FreePoolAndNull(text);
    Refresh(Node(LookupFanEntries));
    Refresh(Node(LookupTemperatureGroup));
    Refresh(Node(LookupMonitorGroup));
    // The position moves on in both cases. At the last row, 3, the test fails and the work below
    // runs; the position is then 4, which the check at the top turns back into 0 on the next tick.
    if (monitorPosition++ != std::size(Monitor) - 1)
        return;
    ShowSimpleBusyIcons(true);
    uint64_t degrees = 0;
    GetBoardValue(ProcessorTemperatureValue, &degrees);
    if (auto* history = WidgetOf<CFanCurvePreview>(LookupHistory); history && !history->samples.empty()) {
        auto& samples = history->samples;
        // A sliding window: the oldest sample falls out at the front, the others move down by one
        // and the new one goes last, so 40, 41, 43 with a new 45 become 41, 43, 45. The test for
        // an empty list above matters here, because size() - 1 would wrap around.
        std::memmove(samples.data(), samples.data() + 1, (samples.size() - 1) * sizeof(uint16_t));
        // Held at 100 before it is narrowed to 16 bits, so a wild reading neither leaves the scale
        // nor wraps to a small number.
        samples[samples.size() - 1] = static_cast<uint16_t>(std::min<uint64_t>(degrees, 100));
        if (history->GetWidget())
            history->GetWidget()->Invalidate();
    }
    text = nullptr;
    if (!EFI_ERROR(FormatInfoText(TemperatureInfoId, &text, &raw)) && text)
        SetText(Str::SimpleCpuTemperatureValue, ViewOf(text));
    FreePoolAndNull(text);
    Refresh(Node(LookupTemperatureValue));
}

// `steps` keeps counting, and the remainder picks the frame: step 30 gives frame 2, that is
// pictures 2387 and 2417. Both icons are set from the one callback.
void OnSimpleIconFrame(uint64_t steps)
{
    const auto frame = static_cast<uint16_t>(steps % DecorationFrames);
    if (auto* first = WidgetOf<CAnimatedIcon>(LookupFirstIcon))
        first->SetFixedImage(static_cast<uint16_t>(FirstDecoration + frame));
    if (auto* second = WidgetOf<CAnimatedIcon>(LookupSecondIcon))
        second->SetFixedImage(static_cast<uint16_t>(SecondDecoration + frame));
}

// With nothing pending, the board's own mode is shown without a transition. After a choice on this
// page the chosen mode is shown with one, but only if it differs from the mode already shown, so
// that a further call does not start the fade again.
void ShowTuningMode()
{
    PAGE_NODE* name = Node(LookupTuningName);
    auto* back = WidgetOf<CFadeImage>(LookupTuningBack);
    auto* picture = WidgetOf<CFadeImage>(LookupTuningPicture);
    const auto show = [&](uint8_t mode, bool transition) {
        if (mode >= std::size(TuningModes))
            mode = static_cast<uint8_t>(std::size(TuningModes) - 1);
        const TuningLook& look = TuningModes[mode];
        // The name changes through the string id in its payload; the Refresh further down brings
        // it to the widget.
        if (name && name->HasItem() && name->item->Layout())
            name->item->Layout()->stringId = look.name;
        for (const auto& [widget, image] : {std::pair{back, look.back}, {picture, look.picture}}) {
            if (!widget)
                continue;
            widget->SetWipe(true);
            widget->SetImageId(image);
            if (transition)
                widget->StartTransition();
        }
        SetTuningColours(name ? name->widget : nullptr, look.colour);
        // Stored after the limit above was applied, so it is an index into TuningModes.
        ShownTuningMode = mode;
    };
    if (PendingTuningMode == NoTuningMode) {
        // These values stand when the board offers no way to ask: the first of four modes.
        uint8_t mode = 0, count = 4;
        if (BoardDataProviders.getSystemTuningMode)
            BoardDataProviders.getSystemTuningMode(&mode, &count);
        // A mode beyond the reported count becomes the last one, so mode 4 of 3 gives 2. A count
        // of 0 skips the correction, as count - 1 would make no sense there.
        show(count && mode >= count ? static_cast<uint8_t>(count - 1) : mode, false);
    } else if (CurrentTuningMode != ShownTuningMode) {
        show(CurrentTuningMode, true);
    }
    Refresh(name);
    // Set once more after the refresh, so that the mode's colour is the last one the button is
    // given. The index is held at 3, the last row of the table.
    SetTuningColours(name ? name->widget : nullptr, TuningModes[std::min<size_t>(ShownTuningMode, 3)].colour);
    if (Node(LookupTuningBack))
        MarkPageForRefresh(Node(LookupTuningBack));
    if (Node(LookupTuningPicture))
        MarkPageForRefresh(Node(LookupTuningPicture));
}

void ShowStatusItem(bool reset)
{
    ShowProfileState(ReadProfileState(reset));
}
