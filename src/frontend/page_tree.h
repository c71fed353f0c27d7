// Page trees: every screen of the graphical setup is a tree of nodes, one per widget, each with an item that says
// where its content comes from (an engine control or a row of a page's layout table) and how its events are
// handled. The builders make the trees, the widget factory turns nodes into widgets, the event handler dispatches on
// the item's class.
#pragma once

#include "common/pool.h"
#include "engine/setup_records.h"
#include "toolkit/widgets/item_value.h"

#include <span>

struct LAYOUT_ATTRIBUTE;
class CSetupItemWidget;
class CWidget;
struct ItemOptions;

enum class ItemOrigin : uint32_t {
    EngineControl = 4096,
    LayoutRow = 4097,
    TextOnly = 4098,
};

// What an item is, which decides its texts and what its events do.
enum class ItemClass : uint32_t {
    None = 0,
    ControlPrompt = 0x10000,
    ControlHelp = 0x10001,
    ControlValue = 0x10002,
    FormLink = 0x10004,
    TuningReadout = 0x10005,
    TabBar = 0x1000F,
    PageFrame = 0x10010,
    ItemList = 0x10011,
    ControlGroup = 0x10012,
    PlainText = 0x10013,
    FormPageItem = 0x10014,
    TextWithValue = 0x10015,
    FrameItem = 0x10016,
    NeverFocused = 0x10017,
    FormPath = 0x10018,
    InfoItem = 0x10019,
    SimpleInfoItem = 0x1001A,
    DialogClose = 0x1001B,
    DialogCloseKeys = 0x1001C,
    ListItem = 0x1001E,
    EditBoxText = 0x1001F,
    Year = 0x10020,
    Month = 0x10021,
    Day = 0x10022,
    Hour = 0x10023,
    Minute = 0x10024,
    Second = 0x10025,
    NeverFocusedToo = 0x10026,
    FocusReporter = 0x10027,
    HoverReporter = 0x10028,
    CancelList = 0x10029,
    IndexList = 0x1002A,
    TextButton = 0x10030,
    StartButtonRow = 0x10031,
    StartAdvanced = 0x10032,
    StartExit = 0x10033,
    StartShell = 0x10034,
    StartBootPriority = 0x10035,
    StartBbsMenu = 0x10036,
    StartPage = 0x10037,
    FanItem = 0x10038,
    NetworkText1 = 0x10039,
    NetworkText2 = 0x1003A,
    FirstOctet = 0x1003B,
    LastOctet = 0x1004A,
    EscValue1 = 0x1004C,
    EscValue2 = 0x1004D,
    BootPriorityPage = 0x10050,
    BootPriorityButton = 0x10051,
    BootPriorityList = 0x10052,
    BootPriorityPanel = 0x10053,
    BootOptionName = 0x10054,
    BbsMenuButton = 0x10070,
    BbsMenuPage = 0x10071,
    BbsMenuList = 0x10072,
    BbsEntry = 0x10073,
    TextSetup = 0x10080,
    TextBoot = 0x10081,
    TextBootOrder = 0x10082,
    TextBbsPriorities = 0x10083,
    TextNone = 0x10084,
    DialogFrame = 0x10100,
    ProgressFrame = 0x10120,
    ProgressText = 0x10121,
    PasswordPage = 0x10140,
    PasswordShared = 0x10141,
    PopupListItem = 0x10160,
    PromptLike = 0x40001,
    ControlLink = 0x41001,
    SimpleOption = 0x41002,
    Toggle = 0x41003,
    HoverToggle = 0x41004,
    EscKeys1 = 0x41006,
    EscKeys2 = 0x41007,
    EscKeys3 = 0x41008,
};

// Dirty levels; a raise never lowers a higher one.
enum DirtyState : uint8_t {
    DirtyNone = 0,
    DirtyEnabled = 1,
    DirtyText = 2,
    DirtyValue = 4,
    DirtyRebuild = 8,
};

// The own id of the popup list's list node, whose item lives outside the tree.
constexpr uint32_t PopupListOwnId = 21;

struct PAGE_ITEM;
using ItemAction = void (*)(PAGE_ITEM* item);
using ItemDataAction = void (*)(PAGE_ITEM* item, void* data);

// The payload of most layout items; builders that need only the first two fields allocate those.
struct LAYOUT_ITEM_PAYLOAD {
    EFI_STRING_ID stringId;
    ItemAction action;
    ItemDataAction second;
    ItemDataAction value;
};

// The payload of an option item of the simple mode: a layout payload whose string id is the title (the chosen
// option's text) and whose value callback runs after a choice, then the options by string id (or by text where no
// ids are given) and the chosen one.
struct SIMPLE_OPTION_PAYLOAD {
    LAYOUT_ITEM_PAYLOAD layout;
    const uint16_t* optionIds;
    const char16_t* titleText;
    const char16_t* const* optionTexts;
    uint16_t count;
    uint16_t selected;
};

// The payload of a tuning readout: the board finds the readout by the prompt of the control that it stands beside.
struct TUNING_READOUT_PAYLOAD {
    EFI_STRING_ID key;
    EFI_FORM_ID formId; // the form whose page shows it: its text is read only while that form is shown
    uint8_t column;     // 0 and 1 the memory channels, 255 a voltage
    SETUP_CONTROL_RECORD* control;
};

// The payload of a switch item: the value that it shows, which a flip replaces before the callback hears of it.
struct TOGGLE_ITEM_PAYLOAD {
    uint16_t value;
    ItemDataAction callback;
};

struct PAGE_ITEM {
    ItemOrigin origin;
    ItemClass classCode;
    ItemOptions* options; // one-of values: the choices as last built
    void* payload;        // the engine's control record, or the builder's record
    uint8_t greyState;    // 0 normal, 1 greyed, 2 hidden: what the widget was last told
    char16_t* text;       // the last text the item gave, and its length in bytes
    uint32_t textLength;
    uint8_t refreshCountdown;
    uint8_t refreshReload;
    ItemDataAction focusCallback;
    uint16_t pageIndex;
    EFI_FORM_ID formId;
    // Control groups: the number and type of the control they were made for, read when the model's records move
    // and the old ones can no longer be.
    uint16_t controlNumber;
    ControlType controlType;

    SETUP_CONTROL_RECORD* Control() const
    {
        if (origin != ItemOrigin::EngineControl)
            return nullptr;
        if (classCode == ItemClass::TuningReadout)
            return payload ? static_cast<TUNING_READOUT_PAYLOAD*>(payload)->control : nullptr;
        return static_cast<SETUP_CONTROL_RECORD*>(payload);
    }
    TUNING_READOUT_PAYLOAD* Readout() const
    {
        return origin == ItemOrigin::EngineControl && classCode == ItemClass::TuningReadout
                   ? static_cast<TUNING_READOUT_PAYLOAD*>(payload)
                   : nullptr;
    }
    LAYOUT_ITEM_PAYLOAD* Layout() const
    {
        return origin == ItemOrigin::LayoutRow ? static_cast<LAYOUT_ITEM_PAYLOAD*>(payload) : nullptr;
    }
    SIMPLE_OPTION_PAYLOAD* SimpleOptions() const
    {
        return origin == ItemOrigin::LayoutRow && classCode == ItemClass::SimpleOption
                   ? static_cast<SIMPLE_OPTION_PAYLOAD*>(payload)
                   : nullptr;
    }
};

// The mark of a node that has no item.
inline PAGE_ITEM* const NoItem = reinterpret_cast<PAGE_ITEM*>(~uintptr_t{0});

inline bool HasItem(const PAGE_ITEM* item)
{
    return item && item != NoItem;
}

struct PAGE_NODE {
    PAGE_ITEM* item;
    ItemValueKind valueKind;
    LayoutKind layoutKind;
    uint32_t widgetType;
    CSetupItemWidget* widget; // the factory's item; null for type 1007, whose plain widget is `plain`
    CWidget* plain;
    LAYOUT_ATTRIBUTE* styleList;
    uint8_t dirty;
    uint8_t actionFlag;
    uint32_t lookupId;
    uint32_t ownId;
    PAGE_NODE* parent;
    PAGE_NODE* child;
    PAGE_NODE* next;
    PAGE_NODE* previous;

    bool HasItem() const { return ::HasItem(item); }
    void Raise(uint8_t state)
    {
        if (dirty < state)
            dirty = state;
    }
};

// A row of a page's static layout table, in display order.
struct PAGE_LAYOUT_ROW {
    ItemAction action;
    uint32_t stringId;
    ItemValueKind valueKind;
    uint32_t widgetType;
    uint32_t parentId; // 0: a child of the page root
    uint32_t ownId;    // 0: an empty row, which builders skip
    uint32_t lookupId;
};

void AppendChildNode(PAGE_NODE* parent, PAGE_NODE* node);
void RemoveChildNode(PAGE_NODE* parent, PAGE_NODE* node);
PAGE_NODE* FindPageNode(PAGE_NODE* root, uint32_t lookupId);
PAGE_NODE* FindNodeByItem(const PAGE_ITEM* item, PAGE_NODE* root);
PAGE_NODE* FindFirstItemList(PAGE_NODE* node);

// Frees an item with its texts, options and payload (not an engine control's record), and clears the pointer.
void FreeNodeItem(PAGE_ITEM*& item);
// Frees the children of a node that were each allocated on their own, outside a built page's block, with their items
// and style lists, and their children in turn.
void FreeAddedNodes(PAGE_NODE* parent);
// Frees the items, payloads and style lists of a tree whose nodes are one block of its builder; never an engine
// record, never a shared item.
void FreePageTree(PAGE_NODE* root);
// Frees a tree of nodes allocated one by one, nodes included.
void FreeItemTree(PAGE_NODE* root);

// Drops the rows with these own ids from a table in place; the count becomes the leading rows plus one empty row.
EFI_STATUS RemoveLayoutRows(PAGE_LAYOUT_ROW* rows, size_t* count, std::span<const uint32_t> ownIds);

struct STYLE_TABLE_ROW;

// A page built from a layout table: one block of nodes, the first row's node is the root.
struct BuiltPage {
    PAGE_NODE* nodes = nullptr;
    size_t count = 0;

    PAGE_NODE* Root() const { return nodes; }
};

// Builds the tree of a table: an item with a payload per row, linked by parent ids, styled by the table. The rows
// with own id 0 make no node. Null nodes when memory runs out; nothing is left allocated then.
BuiltPage BuildPageFromRows(std::span<const PAGE_LAYOUT_ROW> rows, ItemClass classCode, const STYLE_TABLE_ROW* styles);
// Takes the page's widgets off their layer first, if it has any.
void FreeBuiltPage(BuiltPage& page);

// The parent's child link may point at any of its children; this is the first of them.
PAGE_NODE* FirstChild(const PAGE_NODE* node);

// Every descendant of the node (not the node itself), parents before children.
template <typename Visit>
void ForEachNode(PAGE_NODE* node, Visit visit)
{
    for (PAGE_NODE* child = FirstChild(node); child;) {
        PAGE_NODE* next = child->next;
        visit(child);
        ForEachNode(child, visit);
        child = next;
    }
}
