#include "frontend/boot_pages.h"

#include "common/debug.h"
#include "common/variables.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_menu.h"
#include "engine/boot/boot_options.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_state.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "engine/variables/variable_cache.h"
#include "frontend/backdrop_page.h"
#include "frontend/boot_lock.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/dialogs/popup_list.h"
#include "frontend/graphical_setup.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"
#include "frontend/style_list.h"
#include "frontend/theme.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/widgets/setup_item_widget.h"

#include <algorithm>
#include <cstring>

PAGE_NODE* StartPageRoot;
PAGE_NODE* BootPriorityRoot;
PAGE_NODE* BbsMenuRoot;
PAGE_NODE* BootMenuRoot;
uint16_t* StartPageOrder;
uint16_t StartButtonCount;
uint16_t* EditedPriorityOrder;
size_t EditedPrioritySize;

namespace {

constexpr EFI_GUID StartOrderGuid = "4DB88A62-6721-47A0-9082-280B00323594"_guid;
constexpr char16_t StartOrderName[] = u"FPLayoutOrder";
constexpr uint32_t StartOrderAttributes = 7;
constexpr EFI_GUID ShellFile = "C57AD6B7-0515-40A8-9D21-551652854E37"_guid;
constexpr uint32_t BootOrderVariableId = 7;
constexpr uint32_t PointerModeAbsolute = 3;

using K = ItemValueKind;

// Own ids and lookups of the start page.
enum : uint32_t {
    StartRootId = 40,
    StartPanelId = 42,
    StartFirstLookup = 256,
};

void Nothing(PAGE_ITEM*) {}

// The start page, in table order; the five buttons under the panel are the rows 5 to 9.
constexpr PAGE_LAYOUT_ROW StartRows[] = {
    {nullptr, 0, K::ITEM_VALUE_NONE, 2001, 0, StartRootId, 256},
    {nullptr, 0, K::ITEM_VALUE_NONE, 1005, StartRootId, 41, 257},
    {Nothing, 0, K::ITEM_VALUE_NONE, 2007, StartRootId, StartPanelId, 258},
    {nullptr, 164, K::ITEM_VALUE_TEXT, 1001, StartRootId, 43, 259},
    {nullptr, 165, K::ITEM_VALUE_TEXT, 1001, StartRootId, 44, 260},
    {SwitchToAdvancedMode, 0, K::ITEM_VALUE_TEXT, 1002, StartPanelId, 45, 261},
    {QuitEventLoop, 0, K::ITEM_VALUE_TEXT, 1002, StartPanelId, 46, 262},
    {RunShellFromFirmware, 0, K::ITEM_VALUE_TEXT, 1002, StartPanelId, 47, 263},
    {ShowBootPriorityPage, 0, K::ITEM_VALUE_TEXT, 1002, StartPanelId, 48, 264},
    {ShowBbsMenuPage, 0, K::ITEM_VALUE_TEXT, 1002, StartPanelId, 49, 265},
};
constexpr size_t StartRowCount = std::size(StartRows);

struct ClassOfRow {
    uint32_t ownId;
    ItemClass classCode;
    EFI_STRING_ID label; // the text of a button that the table leaves without one
};
constexpr ClassOfRow StartClasses[] = {
    {40, ItemClass::StartPage, 0},
    {41, ItemClass::None, 0},
    {42, ItemClass::StartButtonRow, 0},
    {43, ItemClass::TextButton, 0},
    {44, ItemClass::TextButton, 0},
    {45, ItemClass::StartAdvanced, Str::StartAdvancedMode},
    {46, ItemClass::StartExit, Str::StartExit},
    {47, ItemClass::StartShell, Str::StartShell},
    {48, ItemClass::StartBootPriority, Str::StartBootPriority},
    {49, ItemClass::StartBbsMenu, Str::StartBbsMenu},
};

constexpr PAGE_LAYOUT_ROW PriorityRows[] = {
    {Nothing, 0, K::ITEM_VALUE_NONE, 2001, 0, 50, 65536},
    {nullptr, 0, K::ITEM_VALUE_NONE, 1005, 50, 51, 65537},
    {OnBootPriorityButton, Str::SaveOrderButton, K::ITEM_VALUE_TEXT, 1002, 50, 52, 65538},
    {nullptr, 172, K::ITEM_VALUE_TEXT, 1001, 50, 53, 65539},
    {nullptr, 0, K::ITEM_VALUE_NONE, 2002, 50, 54, 65540},
    {nullptr, 173, K::ITEM_VALUE_TEXT, 1001, 54, 55, 65541},
    {Nothing, 0, K::ITEM_VALUE_NONE, 2007, 50, 56, 65542},
};
constexpr ClassOfRow PriorityClasses[] = {
    {50, ItemClass::BootPriorityPage, 0},   {51, ItemClass::None, 0},
    {52, ItemClass::BootPriorityButton, 0}, {53, ItemClass::TextButton, 0},
    {54, ItemClass::BootPriorityList, 0},   {55, ItemClass::TextButton, 0},
    {56, ItemClass::BootPriorityPanel, 0},
};

constexpr PAGE_LAYOUT_ROW BbsRows[] = {
    {Nothing, 0, K::ITEM_VALUE_NONE, 2001, 0, 57, 16},
    {nullptr, 0, K::ITEM_VALUE_NONE, 1005, 57, 58, 17},
    {OnBbsMenuButton, Str::SaveOrderButton, K::ITEM_VALUE_TEXT, 1002, 57, 59, 18},
    {nullptr, 174, K::ITEM_VALUE_TEXT, 1001, 57, 60, 19},
    {nullptr, 0, K::ITEM_VALUE_OPTION, 2002, 57, 61, 22},
};
constexpr ClassOfRow BbsClasses[] = {
    {57, ItemClass::BbsMenuPage, 0}, {58, ItemClass::None, 0},        {59, ItemClass::BbsMenuButton, 0},
    {60, ItemClass::TextButton, 0},  {61, ItemClass::BbsMenuList, 0},
};

constexpr uint32_t BootMenuListId = 40967;
constexpr PAGE_LAYOUT_ROW BootMenuRows[] = {
    {Nothing, 0, K::ITEM_VALUE_NONE, 2010, 0, 40960, 40969},
    {nullptr, 0, K::ITEM_VALUE_NONE, 1005, 40960, 40961, 40970},
    {nullptr, 0, K::ITEM_VALUE_NONE, 1005, 40960, 40962, 40971},
    {nullptr, 0, K::ITEM_VALUE_NONE, 2004, 40960, 40963, 40972},
    {nullptr, 502, K::ITEM_VALUE_TEXT, 1001, 40963, 40964, 40973},
    {nullptr, 0, K::ITEM_VALUE_NONE, 1018, 40963, 40965, 40974},
    {Nothing, 0, K::ITEM_VALUE_OPTION, 1004, 40963, BootMenuListId, 40976},
    {OnBackToPreviousPage, 57, K::ITEM_VALUE_TEXT, 1002, 40960, 40968, 40977},
};
constexpr ClassOfRow BootMenuClasses[] = {
    {40960, ItemClass::DialogFrame, 0}, {40961, ItemClass::None, 0},       {40962, ItemClass::None, 0},
    {40963, ItemClass::None, 0},        {40964, ItemClass::TextButton, 0}, {40965, ItemClass::None, 0},
    {40967, ItemClass::ListItem, 0},    {40968, ItemClass::TextButton, 0},
};

// The lookups of the boot priority items, by device icon.
constexpr uint32_t PriorityItemLookup(BootDeviceIcon icon)
{
    switch (icon) {
    case IconFloppy:
        return 65547;
    case IconOptical:
        return 65546;
    case IconUsb:
        return 65544;
    default:
        return 65543;
    }
}
constexpr uint32_t BbsEntryLookup = 23;

using enum LayoutAttr;

#define PAGE_BACKGROUND(id)                                                                                            \
    StyleRow(id, LAYOUT_ATTR_X, 0), StyleRow(id, LAYOUT_ATTR_Y, 0), StyleRow(id, LAYOUT_ATTR_WIDTH, 1024),             \
        StyleRow(id, LAYOUT_ATTR_HEIGHT, 768), StyleRow(id, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Background),          \
        StyleRow(id, LAYOUT_ATTR_FILL, 1), StyleEnd(id)
#define TEXT_AT(id, x, y, w, h, color, size)                                                                           \
    StyleRow(id, LAYOUT_ATTR_X, x), StyleRow(id, LAYOUT_ATTR_Y, y), StyleRow(id, LAYOUT_ATTR_WIDTH, w),                \
        StyleRow(id, LAYOUT_ATTR_HEIGHT, h), StyleRow(id, LAYOUT_ATTR_FOREGROUND_COLOR, color),                        \
        StyleRow(id, LAYOUT_ATTR_FONT_SIZE, size), StyleEnd(id)
#define BOX_AT(id, x, y, w, h)                                                                                         \
    StyleRow(id, LAYOUT_ATTR_X, x), StyleRow(id, LAYOUT_ATTR_Y, y), StyleRow(id, LAYOUT_ATTR_WIDTH, w),                \
        StyleRow(id, LAYOUT_ATTR_HEIGHT, h), StyleEnd(id)
#define PANEL_AT(id, x, y, w, h)                                                                                       \
    StyleRow(id, LAYOUT_ATTR_X, x), StyleRow(id, LAYOUT_ATTR_Y, y), StyleRow(id, LAYOUT_ATTR_WIDTH, w),                \
        StyleRow(id, LAYOUT_ATTR_HEIGHT, h), StyleRow(id, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),                 \
        StyleRow(id, LAYOUT_ATTR_FILL, 1), StyleRow(id, LAYOUT_ATTR_BORDER, 1),                                        \
        StyleRow(id, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line), StyleEnd(id)
#define BUTTON_AT(id, x, y, w, h, size)                                                                                \
    StyleRow(id, LAYOUT_ATTR_X, x), StyleRow(id, LAYOUT_ATTR_Y, y), StyleRow(id, LAYOUT_ATTR_WIDTH, w),                \
        StyleRow(id, LAYOUT_ATTR_HEIGHT, h), StyleRow(id, LAYOUT_ATTR_FONT_SIZE, size),                                \
        StyleRow(id, LAYOUT_ATTR_ALIGNMENT, 1u), StyleRow(id, LAYOUT_ATTR_AUTO_SIZE, 0u),                              \
        StyleRow(id, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),                                                       \
        StyleRow(id, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),                                                     \
        StyleRow(id, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),                                                   \
        StyleRow(id, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),                                                     \
        StyleRow(id, LAYOUT_ATTR_TEXT_FOCUSED, Theme::OnAccent), StyleEnd(id)

// The picture of a button above its text, in its focused or plain colour; the rows go before the button's own.
#define ICON_ROWS(id, layout, size, picture, focused)                                                                  \
    StyleRow(id, LAYOUT_ATTR_ICON_LAYOUT, layout), StyleRow(id, LAYOUT_ATTR_ICON_SIZE, size),                          \
        StyleRow(id, LAYOUT_ATTR_ICON_PACKAGE, SetupImagePackageGuid),                                                 \
        StyleRow(id, LAYOUT_ATTR_ICON_ID, uint32_t{picture}),                                                          \
        StyleRow(id, LAYOUT_ATTR_ICON_ID + 1, uint32_t{focused}),                                                      \
        StyleRow(id, LAYOUT_ATTR_ICON_ID + 2, uint32_t{picture}),                                                      \
        StyleRow(id, LAYOUT_ATTR_ICON_ID + 3, uint32_t{focused})
#define START_BUTTON(id, n)                                                                                            \
    StyleRow(id, LAYOUT_ATTR_TEXT_WIDTH, 160),                                                                         \
        ICON_ROWS(id, 3u, 96, Theme::StartButtonPicture + (n), Theme::StartButtonFocusedPicture + (n)),                \
        BUTTON_AT(id, 0, 0, 160, 160, Theme::TextSize)
#define DEVICE_ROW(id, n)                                                                                              \
    ICON_ROWS(id, 1u, 24, Theme::DeviceIconPicture + (n), Theme::DeviceIconFocusedPicture + (n)),                      \
        BUTTON_AT(id, 0, 0, 880, 40, Theme::TextSize)

// Five large buttons in one row across the middle, the title and the notice above them.
constexpr STYLE_TABLE_ROW StartStyles[] = {
    PAGE_BACKGROUND(256),
    BOX_AT(257, 0, 0, 1024, 4),
    // The buttons lie in a row, 20 apart.
    StyleRow(258, LAYOUT_ATTR_X, 72),
    StyleRow(258, LAYOUT_ATTR_Y, 304),
    StyleRow(258, LAYOUT_ATTR_WIDTH, 880),
    StyleRow(258, LAYOUT_ATTR_HEIGHT, 176),
    StyleRow(258, LAYOUT_ATTR_PARAMETER_1, 1u),
    StyleRow(258, LAYOUT_ATTR_PARAMETER_1 + 7, 20u),
    StyleEnd(258),
    TEXT_AT(259, 72, 232, 880, 32, Theme::Dim, Theme::LabelSize),
    TEXT_AT(260, 72, 176, 880, 40, Theme::Text, Theme::TitleSize),
    START_BUTTON(261, 0),
    START_BUTTON(262, 1),
    START_BUTTON(263, 2),
    START_BUTTON(264, 3),
    START_BUTTON(265, 4),
    StyleEnd(0),
};

// The title, the order as a column of rows with a device icon each, and the button that saves it.
constexpr STYLE_TABLE_ROW PriorityStyles[] = {
    PAGE_BACKGROUND(65536),
    BOX_AT(65537, 0, 0, 1024, 4),
    BUTTON_AT(65538, 832, 688, 120, 40, Theme::TextSize),
    TEXT_AT(65539, 72, 56, 880, 40, Theme::Text, Theme::TitleSize),
    BOX_AT(65540, 72, 112, 880, 40),
    TEXT_AT(65541, 0, 0, 880, 40, Theme::Dim, Theme::LabelSize),
    BOX_AT(65542, 72, 160, 880, 504),
    DEVICE_ROW(65543, 1),
    DEVICE_ROW(65544, 3),
    DEVICE_ROW(65546, 2),
    DEVICE_ROW(65547, 0),
    StyleEnd(0),
};

constexpr STYLE_TABLE_ROW BbsStyles[] = {
    PAGE_BACKGROUND(16),
    BOX_AT(17, 0, 0, 1024, 4),
    BUTTON_AT(18, 832, 688, 120, 40, Theme::TextSize),
    TEXT_AT(19, 72, 56, 880, 40, Theme::Text, Theme::TitleSize),
    BOX_AT(22, 72, 112, 880, 552),
    BUTTON_AT(BbsEntryLookup, 0, 0, 880, 40, Theme::TextSize),
    StyleEnd(0),
};

// A centred panel over the dimmed page: the title on its bar, the list, and Cancel under the panel.
constexpr STYLE_TABLE_ROW BootMenuStyles[] = {
    StyleRow(40969, LAYOUT_ATTR_X, 0),
    StyleRow(40969, LAYOUT_ATTR_Y, 0),
    StyleRow(40969, LAYOUT_ATTR_WIDTH, 1024),
    StyleRow(40969, LAYOUT_ATTR_HEIGHT, 768),
    StyleRow(40969, LAYOUT_ATTR_BACKGROUND_COLOR, 0xA0000000u),
    StyleRow(40969, LAYOUT_ATTR_FILL, 1),
    StyleEnd(40969),
    PANEL_AT(40970, 302, 194, 420, 380),
    BOX_AT(40971, 302, 194, 420, 0),
    BOX_AT(40972, 302, 194, 420, 320),
    StyleRow(40973, LAYOUT_ATTR_VERTICAL_ALIGNMENT, 1u),
    TEXT_AT(40973, 24, 0, 372, 44, Theme::Text, Theme::TitleSize),
    StyleRow(40974, LAYOUT_ATTR_X, 0),
    StyleRow(40974, LAYOUT_ATTR_Y, 44),
    StyleRow(40974, LAYOUT_ATTR_WIDTH, 420),
    StyleRow(40974, LAYOUT_ATTR_HEIGHT, 1),
    StyleRow(40974, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Line),
    StyleRow(40974, LAYOUT_ATTR_FILL, 1),
    StyleEnd(40974),
    StyleRow(40976, LAYOUT_ATTR_X, 16),
    StyleRow(40976, LAYOUT_ATTR_Y, 56),
    StyleRow(40976, LAYOUT_ATTR_WIDTH, 388),
    StyleRow(40976, LAYOUT_ATTR_HEIGHT, 256),
    StyleRow(40976, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(40976),
    BUTTON_AT(40977, 618, 522, 88, 36, Theme::TextSize),
    StyleEnd(0),
};

#undef PAGE_BACKGROUND
#undef TEXT_AT
#undef BOX_AT
#undef PANEL_AT
#undef BUTTON_AT
#undef ICON_ROWS
#undef START_BUTTON
#undef DEVICE_ROW

BuiltPage StartPage;
BuiltPage PriorityPage;
BuiltPage BbsPage;
BuiltPage BootMenuPage;

// The payload of a BBS entry: the common part, whose string id is the entry's name, then the entry's index.
struct BBS_ENTRY_PAYLOAD {
    LAYOUT_ITEM_PAYLOAD layout;
    uint32_t entry;
};

// The payload of a boot priority item: the option number first.
struct PRIORITY_ITEM_PAYLOAD {
    LAYOUT_ITEM_PAYLOAD layout;
    uint64_t optionNumber;
};

// The Boot Menu popup's rows leave these entries out; the list is sized by the entry count.
Vector<uint16_t> BootMenuLeftOut;

void SetClasses(BuiltPage& page, std::span<const ClassOfRow> classes)
{
    for (size_t i = 0; i < page.count; ++i) {
        PAGE_NODE& node = page.nodes[i];
        for (const ClassOfRow& row : classes) {
            if (row.ownId != node.ownId)
                continue;
            node.item->classCode = row.classCode;
            if (row.label != 0 && node.item->Layout())
                node.item->Layout()->stringId = row.label;
        }
    }
}

PAGE_NODE* FindByClass(BuiltPage& page, ItemClass classCode)
{
    for (size_t i = 0; i < page.count; ++i) {
        if (page.nodes[i].HasItem() && page.nodes[i].item->classCode == classCode)
            return &page.nodes[i];
    }
    return nullptr;
}

// An order kept in NVRAM counts only when it names every button once.
bool IsButtonPermutation(std::span<const uint16_t> order)
{
    if (order.size() != StartButtonCount)
        return false;
    uint32_t seen = 0;
    for (const uint16_t row : order) {
        if (row >= StartRowCount || StartRows[row].parentId != StartPanelId || (seen & (1u << row)))
            return false;
        seen |= 1u << row;
    }
    return true;
}

// A node with its own item, for the entries that the builders append.
PAGE_NODE* NewEntryNode(PAGE_NODE* parent, ItemClass classCode, void* payload, uint32_t lookupId)
{
    auto* node = static_cast<PAGE_NODE*>(AllocZeroedPool(sizeof(PAGE_NODE)));
    auto* item = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
    if (!node || !item) {
        FreePoolBuffer(node);
        FreePoolBuffer(item);
        return nullptr;
    }
    item->origin = ItemOrigin::LayoutRow;
    item->classCode = classCode;
    item->payload = payload;
    node->item = item;
    node->valueKind = K::ITEM_VALUE_TEXT;
    node->widgetType = 1002;
    node->actionFlag = 1;
    node->dirty = DirtyValue;
    node->lookupId = lookupId;
    AppendChildNode(parent, node);
    return node;
}

// The entries appended under a node of a built page are freed one by one.
void FreeAppendedEntries(PAGE_NODE* parent)
{
    if (!parent)
        return;
    while (PAGE_NODE* child = FirstChild(parent)) {
        RemoveChildNode(parent, child);
        FreeStyleList(child->styleList);
        FreeNodeItem(child->item);
        FreePoolBuffer(child);
    }
}

void SetItemText(PAGE_ITEM* item, WideView text)
{
    FreePoolAndNull(item->text);
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    item->text = static_cast<char16_t*>(AllocZeroedPool(bytes));
    if (!item->text)
        return;
    std::memcpy(item->text, text.data(), text.size() * sizeof(char16_t));
    item->textLength = static_cast<uint32_t>(bytes);
}

// The screen around a launch: the image may change the mode and draws on its own.
struct SavedScreen {
    Owned<EFI_GRAPHICS_OUTPUT_BLT_PIXEL> pixels;
    uint32_t width = 0;
    uint32_t height = 0;

    void Save() { pixels = SaveGraphicsScreen(width, height); }
    void Restore()
    {
        if (!pixels)
            return;
        uint32_t w = width, h = height;
        SetNearestGraphicsMode(w, h);
        RestoreGraphicsScreen(pixels.get(), width, height);
        pixels.reset();
    }
};

void WithdrawPointer()
{
    if (CApplication::GetInstance()->pointerSource && PointerService) {
        PointerService->Hide(PointerService);
        PointerService->Stop(PointerService);
    }
}

void BringPointerBack()
{
    if (CApplication::GetInstance()->pointerSource && PointerService) {
        PointerService->SetMode(PointerService, PointerModeAbsolute);
        PointerService->Show(PointerService);
    }
}

bool IsLeftOut(size_t entry)
{
    return IsBootEntryDisabled(entry, false) || (HideHiddenBootOptions && !GetBootEntryName(entry));
}

void ConfirmBeforeSaving(uint32_t code)
{
    if (!MessageBoxPage)
        return;
    FillMessageBoxPage({Str::SaveAndExitTitle, Str::SaveAndExitQuestion}, code);
    ShowPageTree(MessageBoxPage, nullptr);
}

} // namespace

BootDeviceIcon BootDeviceIconOfPath(ByteSpan devicePath)
{
    constexpr uint8_t BbsType = 5;
    constexpr uint8_t BbsSubtype = 1;
    constexpr uint8_t MediaType = 4;
    constexpr uint8_t CdRomSubtype = 2;
    const DevicePath* node = ParseDevicePath(devicePath);
    if (!node || IsEndNode(node))
        return IconHardDisk;
    if ((node->Type & 0x7F) == BbsType && node->SubType == BbsSubtype && node->Length >= 6) {
        uint16_t deviceType = 0;
        std::memcpy(&deviceType, reinterpret_cast<const uint8_t*>(node) + 4, sizeof(deviceType));
        switch (deviceType) {
        case 1:
            return IconFloppy;
        case 3:
            return IconOptical;
        case 5:
            return IconUsb;
        default:
            return IconHardDisk;
        }
    }
    if (node->Type == MediaType && node->SubType == CdRomSubtype)
        return IconOptical;
    return IconHardDisk;
}

BootDeviceIcon GetBootDeviceIcon(uint16_t optionNumber)
{
    // A number that the list does not hold is shown as a disk, as most options are.
    const BOOT_OPTION* option = FindBootOption(optionNumber);
    return option ? BootDeviceIconOfPath(option->devicePath) : IconHardDisk;
}

void BuildBootPages()
{
    for (auto build : {BuildStartPage, BuildBootPriorityPage, BuildBbsMenuPage}) {
        build();
    }
    for (PAGE_NODE* root : {StartPageRoot, BootPriorityRoot, BbsMenuRoot}) {
        if (!root)
            continue;
        CreatePageWidgets(root);
        BindPageWidgets(root, BindMode::Bind);
    }
}

void BuildStartPage()
{
    // A page of an earlier run is still on the page layer: freeing it takes its widgets off.
    FreeBuiltPage(StartPage);
    StartPageRoot = nullptr;
    StartButtonCount = static_cast<uint16_t>(
        std::ranges::count_if(StartRows, [](const PAGE_LAYOUT_ROW& row) { return row.parentId == StartPanelId; }));
    if (!StartPageOrder) {
        StartPageOrder = static_cast<uint16_t*>(AllocZeroedPool(StartButtonCount * sizeof(uint16_t)));
        if (!StartPageOrder)
            return;
        const Bytes stored = ReadVariableToPool(StartOrderName, StartOrderGuid);
        std::span<const uint16_t> kept{reinterpret_cast<const uint16_t*>(stored.data()), stored.size() / 2};
        if (stored.size() % 2 == 0 && IsButtonPermutation(kept)) {
            std::ranges::copy(kept, StartPageOrder);
        } else {
            // Anything else is the table's order, which the next save writes back.
            size_t n = 0;
            for (size_t row = 0; row < StartRowCount; ++row) {
                if (StartRows[row].parentId == StartPanelId)
                    StartPageOrder[n++] = static_cast<uint16_t>(row);
            }
        }
    }
    // The buttons are linked in the order, each in the place of the next button row of the table.
    PAGE_LAYOUT_ROW rows[StartRowCount];
    size_t taken = 0;
    for (size_t i = 0; i < StartRowCount; ++i) {
        rows[i] = StartRows[i];
        if (StartRows[i].parentId == StartPanelId && taken < StartButtonCount)
            rows[i] = StartRows[StartPageOrder[taken++]];
    }
    StartPage = BuildPageFromRows(rows, ItemClass::TextButton, nullptr);
    if (!StartPage.nodes)
        return;
    SetClasses(StartPage, StartClasses);
    StartPage.Root()->layoutKind = LayoutKind::None;
    if (PAGE_NODE* panel = FindByClass(StartPage, ItemClass::StartButtonRow)) {
        // Its value is the order, whose entries the panel gives its buttons as ids in turn.
        panel->layoutKind = LayoutKind::OptionArray;
    }
    ApplyStyleTable(StartPage.Root(), StartStyles);
    StartPageRoot = StartPage.Root();
}

EFI_STATUS SaveStartPageOrder()
{
    if (!StartPageOrder)
        return EFI_SUCCESS;
    const EFI_STATUS status =
        WriteVariable(StartOrderName, StartOrderGuid, StartOrderAttributes,
                      {reinterpret_cast<const uint8_t*>(StartPageOrder), StartButtonCount * sizeof(uint16_t)});
    if (EFI_ERROR(status))
        return status;
    FreePoolAndNull(StartPageOrder);
    StartButtonCount = 0;
    return EFI_SUCCESS;
}

void BuildBootPriorityPage()
{
    // The widgets leave before the entries added to the page, to which they report, are freed.
    DetachPageWidgets(BootPriorityRoot);
    FreeAppendedEntries(FindByClass(PriorityPage, ItemClass::BootPriorityPanel));
    FreeBuiltPage(PriorityPage);
    BootPriorityRoot = nullptr;
    PriorityPage = BuildPageFromRows(PriorityRows, ItemClass::TextButton, PriorityStyles);
    if (!PriorityPage.nodes)
        return;
    SetClasses(PriorityPage, PriorityClasses);
    if (PAGE_NODE* panel = FindByClass(PriorityPage, ItemClass::BootPriorityPanel))
        panel->layoutKind = LayoutKind::OptionArray;
    AddBootPriorityItems();
    ApplyStyleTable(PriorityPage.Root(), PriorityStyles);
    BootPriorityRoot = PriorityPage.Root();
}

EFI_STATUS AddBootPriorityItems()
{
    PAGE_NODE* panel = FindByClass(PriorityPage, ItemClass::BootPriorityPanel);
    if (!panel)
        return EFI_NOT_FOUND;
    FreeAppendedEntries(panel);
    const Bytes order = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE);
    if (order.empty())
        return EFI_NOT_FOUND;
    for (size_t i = 0; i + 1 < order.size(); i += 2) {
        uint16_t number = 0;
        std::memcpy(&number, order.data() + i, sizeof(number));
        auto* payload = static_cast<PRIORITY_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(PRIORITY_ITEM_PAYLOAD)));
        if (!payload)
            return EFI_OUT_OF_RESOURCES;
        payload->optionNumber = number;
        PAGE_NODE* node =
            NewEntryNode(panel, ItemClass::BootOptionName, payload, PriorityItemLookup(GetBootDeviceIcon(number)));
        if (!node) {
            FreePoolBuffer(payload);
            return EFI_OUT_OF_RESOURCES;
        }
        // The item shows the option's name, and its widget carries the option number that the panel reorders.
        const BOOT_OPTION* option = FindBootOption(number);
        const WideString fallback = FormatText(u"Boot%04X", number);
        SetItemText(node->item, option ? GetBootOptionName(*option) : fallback.View());
    }
    return EFI_SUCCESS;
}

void BuildBbsMenuPage()
{
    // The widgets leave before the entries added to the page, to which they report, are freed.
    DetachPageWidgets(BbsMenuRoot);
    FreeAppendedEntries(FindByClass(BbsPage, ItemClass::BbsMenuList));
    FreeBuiltPage(BbsPage);
    BbsMenuRoot = nullptr;
    BbsPage = BuildPageFromRows(BbsRows, ItemClass::TextButton, nullptr);
    if (!BbsPage.nodes)
        return;
    SetClasses(BbsPage, BbsClasses);
    PAGE_NODE* list = FindByClass(BbsPage, ItemClass::BbsMenuList);
    const uint16_t count = CountBootEntries();
    for (uint16_t n = 0; list && n < count; ++n) {
        // A hidden option has no name to show, and is no entry of the menu.
        const char16_t* name = GetBootEntryName(n);
        if (!name)
            continue;
        auto* payload = static_cast<BBS_ENTRY_PAYLOAD*>(AllocZeroedPool(sizeof(BBS_ENTRY_PAYLOAD)));
        if (!payload)
            break;
        payload->layout.stringId = SharedStringInAllLanguages(OwnPackageList(), ViewOf(name));
        payload->entry = n;
        PAGE_NODE* node = NewEntryNode(list, ItemClass::BbsEntry, payload, BbsEntryLookup);
        if (!node) {
            FreePoolBuffer(payload);
            break;
        }
    }
    ApplyStyleTable(BbsPage.Root(), BbsStyles);
    BbsMenuRoot = BbsPage.Root();
}

void BuildBootMenuPopup()
{
    BootMenuPage = BuildPageFromRows(BootMenuRows, ItemClass::TextButton, nullptr);
    if (!BootMenuPage.nodes)
        return;
    SetClasses(BootMenuPage, BootMenuClasses);
    for (size_t i = 0; i < BootMenuPage.count; ++i)
        BootMenuPage.nodes[i].layoutKind = LayoutKind::OptionArray;
    PAGE_NODE* list = FindByClass(BootMenuPage, ItemClass::ListItem);
    auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
    if (!list || !payload) {
        FreePoolBuffer(payload);
        FreeBuiltPage(BootMenuPage);
        return;
    }
    payload->layout.second = ListBootMenuOptions;
    FreePoolBuffer(list->item->payload);
    list->item->payload = payload;
    list->actionFlag = 1;
    ApplyStyleTable(BootMenuPage.Root(), BootMenuStyles);
    BootMenuRoot = BootMenuPage.Root();
}

void SwitchToAdvancedMode(PAGE_ITEM*)
{
    EnterAdvancedMode();
}

void QuitEventLoop(PAGE_ITEM*)
{
    CApplication::GetInstance()->quit = true;
}

void RunShellFromFirmware(PAGE_ITEM*)
{
    SavedScreen screen;
    screen.Save();
    if (EFI_ERROR(LaunchFirmwareVolumeFile(ShellFile)))
        LaunchFileOnDevices(u"shell.efi");
    screen.Restore();
    ShowPageTree(CurrentPageRoot, CurrentItem);
}

void ShowBootPriorityPage(PAGE_ITEM*)
{
    ShowPageTree(BootPriorityRoot, nullptr);
}

void ShowBbsMenuPage(PAGE_ITEM*)
{
    ShowPageTree(BbsMenuRoot, nullptr);
}

void OnBootPriorityButton(PAGE_ITEM*)
{
    ConfirmBeforeSaving(ConfirmBootPriorityCode);
}

void OnBbsMenuButton(PAGE_ITEM*)
{
    ConfirmBeforeSaving(ConfirmBbsMenuCode);
}

void OnBootMenuKey()
{
    const Bytes control = ReadVariableToPool(u"SIBoardItemControl", BoardItemControlGuid);
    if (control.size() < 2 || control[1] == 0 || !SimpleModeRoot || ShownPage != SimpleModeRoot)
        return;
    ShowBootMenu();
}

void ShowBootMenu()
{
    if (CountBootEntries() == 0) {
        const WideString title = GetHiiString(OwnPackageList(), Str::BootMenuTitle);
        const WideString text = GetHiiString(OwnPackageList(), Str::NoBootableDevice);
        uint8_t answer = 0;
        ShowMessageBoxByTexts(title.CStr(), text.CStr(), MessageBoxOk, &answer);
        return;
    }
    if (BootMenuRoot) {
        // The widgets leave before the list's entries, to which they report, are freed.
        DetachPageWidgets(BootMenuRoot);
        if (PAGE_NODE* list = FindByClass(BootMenuPage, ItemClass::ListItem))
            FreeListEntries(*static_cast<LIST_ITEM_PAYLOAD*>(list->item->payload));
        FreeBuiltPage(BootMenuPage);
        BootMenuRoot = nullptr;
    }
    BuildBootMenuPopup();
    if (BootMenuRoot)
        ShowPageTree(BootMenuRoot, nullptr);
}

size_t BootMenuRowToEntry(size_t row, std::span<const uint16_t> leftOut)
{
    // Each entry left out at or before the place reached so far moves the row one entry on.
    size_t entry = row;
    for (const uint16_t skipped : leftOut) {
        if (entry >= skipped)
            ++entry;
    }
    return entry;
}

void ListBootMenuOptions(PAGE_ITEM* item, void* data)
{
    auto* list = HasItem(item) ? static_cast<LIST_ITEM_PAYLOAD*>(item->payload) : nullptr;
    if (!list || !data)
        return;
    int32_t request = 0;
    std::memcpy(&request, data, sizeof(request));
    const uint16_t count = CountBootEntries();
    if (request == -1) {
        FreeListEntries(*list);
        BootMenuLeftOut.Clear();
        list->texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
        if (!list->texts || !BootMenuLeftOut.Reserve(count))
            return;
        uint16_t rows = 0;
        for (uint16_t n = 0; n < count; ++n) {
            if (IsLeftOut(n) || !GetBootEntryName(n)) {
                (void)BootMenuLeftOut.Append(n);
                continue;
            }
            list->texts[rows++] = WideString::Copy(ViewOf(GetBootEntryName(n))).Release();
        }
        list->count = rows;
        list->selected = 0;
        return;
    }
    if (request < 0 || static_cast<uint32_t>(request) >= list->count)
        return;
    const size_t entry = BootMenuRowToEntry(static_cast<size_t>(request), BootMenuLeftOut);
    // While the POST flow holds the boot lock nothing boots from setup.
    if (entry >= count || BootLockedInSetup())
        return;
    SavedScreen screen;
    screen.Save();
    WithdrawPointer();
    LaunchBootEntry(entry);
    BringPointerBack();
    screen.Restore();
    ShowPageTree(CurrentPageRoot, CurrentItem);
}

void OnBackToPreviousPage(PAGE_ITEM*)
{
    ShowPageTree(CurrentPageRoot, nullptr);
}

EFI_STATUS ShowBootOverridePopup()
{
    const size_t count = BootNowList.size();
    Vector<POPUP_LIST_ITEM> items;
    if (!items.Resize(count + 1))
        return EFI_OUT_OF_RESOURCES;
    for (size_t i = 0; i < count; ++i) {
        const size_t entry = BootNowList[i].index;
        const char16_t* name = GetBootEntryName(entry);
        items[i] = {};
        // The popup list moves the entries that it does not offer behind the others.
        items[i].text = IsBootEntryDisabled(entry, false) || (HideHiddenBootOptions && !name)
                            ? 1
                            : SharedStringInAllLanguages(OwnPackageList(), ViewOf(name));
    }
    items[count] = {};
    items[count].text = Str::EnterSetup;
    BootMenuChoice = 0;
    ShowPageTree(&BackdropPage, nullptr);
    PrintDebugMessage("Setup: boot menu of %d entries\n", count);
    uint16_t choice = 0;
    const EFI_STATUS status =
        ShowPopupList(ProgramHiiHandle, Str::SelectBootDevice, Str::BootMenuHelp, items.data(), items.size(), &choice);
    if (EFI_ERROR(status) || choice > count)
        return status;
    if (choice == count)
        SetupEntryRequested = 1;
    else
        BootMenuChoice = static_cast<uint16_t>(BootNowList[choice].index);
    PrintDebugMessage("Setup: boot menu choice %d\n", choice);
    return status;
}

void* NewBootPageOrderArray(const PAGE_NODE* node)
{
    if (!node || !node->HasItem() || node->item->origin != ItemOrigin::LayoutRow)
        return nullptr;
    Bytes order;
    if (node->item->classCode == ItemClass::StartButtonRow) {
        if (!StartPageOrder ||
            !order.AppendRange({reinterpret_cast<const uint8_t*>(StartPageOrder), StartButtonCount * sizeof(uint16_t)}))
            return nullptr;
    } else if (node->item->classCode == ItemClass::BootPriorityPanel) {
        order = CopyCachedVariable(BootOrderVariableId);
    } else {
        return nullptr;
    }
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    if (!array)
        return nullptr;
    array->kind = LayoutKind::OptionArray;
    const size_t count = order.size() / sizeof(uint16_t);
    if (count != 0) {
        array->entries = AllocCopiedPool(order.data(), count * sizeof(uint16_t));
        array->count = array->entries ? static_cast<uint32_t>(count) : 0;
    }
    return array;
}

namespace {

void RunBbsEntry(PAGE_ITEM* item)
{
    const auto* payload = static_cast<const BBS_ENTRY_PAYLOAD*>(item->payload);
    // While the POST flow holds the boot lock nothing boots from setup.
    if (!payload || BootLockedInSetup())
        return;
    SavedScreen screen;
    screen.Save();
    BootMenuChoice = static_cast<uint16_t>(payload->entry);
    LaunchBootEntry(BootMenuChoice);
    screen.Restore();
    ShowPageTree(CurrentPageRoot, CurrentItem);
}

} // namespace

void RunWithScreenKept(void (*launch)(void* context), void* context)
{
    SavedScreen screen;
    screen.Save();
    WithdrawPointer();
    launch(context);
    BringPointerBack();
    screen.Restore();
}

bool RunBootPageItem(PAGE_ITEM* item, const void* data)
{
    if (!HasItem(item) || item->origin != ItemOrigin::LayoutRow)
        return false;
    if (item->classCode == ItemClass::BbsEntry) {
        RunBbsEntry(item);
        return true;
    }
    if (item->classCode != ItemClass::StartButtonRow && item->classCode != ItemClass::BootPriorityPanel)
        return false;
    if (!data)
        return true;
    const void* order = data;
    if (item->classCode == ItemClass::StartButtonRow) {
        if (StartPageOrder)
            std::memcpy(StartPageOrder, order, StartButtonCount * sizeof(uint16_t));
    } else if (item->classCode == ItemClass::BootPriorityPanel) {
        const Bytes cached = CopyCachedVariable(BootOrderVariableId);
        if (cached.empty())
            return true;
        if (!EditedPriorityOrder) {
            EditedPriorityOrder = static_cast<uint16_t*>(AllocZeroedPool(cached.size()));
            EditedPrioritySize = EditedPriorityOrder ? cached.size() : 0;
        }
        if (EditedPriorityOrder)
            std::memcpy(EditedPriorityOrder, order, std::min(EditedPrioritySize, cached.size()));
    }
    if (item->Layout() && item->Layout()->action)
        item->Layout()->action(item);
    return true;
}
