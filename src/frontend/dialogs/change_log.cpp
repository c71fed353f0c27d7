/*
 * Compares the settings of the running session with a copy of the variable cache taken at entry
 * and shows the differences as lines in a popup, from which the user can save and leave setup.
 * TakeEntryValues must have run first, for without its copy there is nothing to compare with. A
 * popup opens with an empty list; the list's request for entries then collects the lines and also
 * builds the pending log, which a successful save writes to the variable BiosEventLog. A second
 * popup reads that variable back and splits it into lines. A failed save moves the entry copy
 * along where the save itself altered the cache.
 */
#include "frontend/dialogs/change_log.h"

#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_options.h"
#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/option_list.h"
#include "engine/forms/setup_model.h"
#include "engine/forms/variable_commit.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/variables/variable_cache.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/message_box.h"
#include "frontend/style_groups.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/widgets/theme.h"
#include "uefi/runtime_services.h"

#include <algorithm>
#include <cstring>

// Null until TakeEntryValues succeeds, and null again after it fails; the collecting code then
// gives no lines at all.
Owned<VARIABLE_CACHE> EntryValues;
// An owned array of owned texts with exactly ChangeLineCount slots. It is filled only while a list
// is being made: ListSessionChanges copies the lines out and frees them.
char16_t** ChangeLines = nullptr;
size_t ChangeLineCount = 0;
// Texts laid end to end, each closed by a zero: the time line first, then the change lines. The
// size counts characters with their zeros, not bytes, so a writer has to double it.
char16_t* PendingChangeLog = nullptr;
size_t PendingChangeLogSize = 0;
// The two roots point into the built pages below, which own the nodes; a root is null when its
// last build failed.
PAGE_NODE* ChangeLogPopupRoot = nullptr;
PAGE_NODE* StoredLogPopupRoot = nullptr;

namespace {

constexpr EFI_GUID BoardFormSet = "B04535E3-3004-4946-9EB7-149428983053"_guid;
constexpr EFI_FORM_ID ExcludedForms[] = {0x2762, 0x2715, 0x2761, 0x2736, 0x2729,
                                         0x2726, 0x2727, 0x2728, 0x2812, 0x2822};
// A page with this flag is taken only if its form id is DynamicPageForm; pages without the flag
// are not held to that id.
constexpr uint32_t DynamicPageFlag = 0x20;
constexpr EFI_FORM_ID DynamicPageForm = 0x7000;
// Both limits leave out the closing zero, so the buffers are declared one character larger.
constexpr size_t LineCharacters = 99;
constexpr size_t TimeCharacters = 49;

// Each page outlives its popup and is freed only when the same popup is built again.
BuiltPage changePage;
BuiltPage storedPage;

void OnSessionList(PAGE_ITEM* item, void* data)
{
    ListSessionChanges(item, data);
}

void OnStoredList(PAGE_ITEM* item, void* data)
{
    ListStoredLog(item, data);
}

// The last three columns are the parent's id, the node's own id and its style group. Ten rows take
// the own ids 40960 to 40969, so the style groups start at 40970. Build looks for the list under
// 40967 and ShowChangeLogPopup for the save button under 40968, so these ids must not move alone.
constexpr PAGE_LAYOUT_ROW ChangeRows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2010, 0, 40960, 40970},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, 40960, 40961, 40971},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, 40960, 40962, 40972},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2004, 40960, 40963, 40973},
    {nullptr, 43, ItemValueKind::ITEM_VALUE_TEXT, 1001, 40963, 40964, 40974},
    {nullptr, 45, ItemValueKind::ITEM_VALUE_TEXT, 1001, 40963, 40966, 40976},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1018, 40963, 40965, 40975},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_OPTION, 1004, 40963, 40967, 40977},
    {[](PAGE_ITEM*) { SaveAndExitFromLog(); }, 56, ItemValueKind::ITEM_VALUE_TEXT, 1002, 40960, 40968, 40978},
    {[](PAGE_ITEM*) { RedisplayCurrentPage(); }, 57, ItemValueKind::ITEM_VALUE_TEXT, 1002, 40960, 40969, 40979},
};

// With one button less, the style groups start at 40969 here, one lower than in ChangeRows. The
// list keeps the id 40967, since Build serves both tables, but 40968 is now the button that only
// goes back to the page.
constexpr PAGE_LAYOUT_ROW StoredRows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2010, 0, 40960, 40969},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, 40960, 40961, 40970},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, 40960, 40962, 40971},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2004, 40960, 40963, 40972},
    {nullptr, 505, ItemValueKind::ITEM_VALUE_TEXT, 1001, 40963, 40964, 40973},
    {nullptr, 506, ItemValueKind::ITEM_VALUE_TEXT, 1001, 40963, 40966, 40975},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1018, 40963, 40965, 40974},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_OPTION, 1004, 40963, 40967, 40976},
    {[](PAGE_ITEM*) { RedisplayCurrentPage(); }, 57, ItemValueKind::ITEM_VALUE_TEXT, 1002, 40960, 40968, 40977},
};

using enum LayoutAttr;

// Both popups: a panel of 640 x 440 in the middle of the design, the list under the title and question, the
// buttons ending where the list ends.
#define LOG_STYLES(FRAME, PANEL, BAR, GROUP, TITLE, SEPARATOR, TEXT, LIST)                                             \
    StyleRow(FRAME, LAYOUT_ATTR_X, 0), StyleRow(FRAME, LAYOUT_ATTR_Y, 0), StyleRow(FRAME, LAYOUT_ATTR_WIDTH, 1024),    \
        StyleRow(FRAME, LAYOUT_ATTR_HEIGHT, 768), StyleRow(FRAME, LAYOUT_ATTR_BACKGROUND_COLOR, 0xA0000000u),          \
        StyleRow(FRAME, LAYOUT_ATTR_FILL, 1), StyleEnd(FRAME), StyleRow(PANEL, LAYOUT_ATTR_X, 192),                    \
        StyleRow(PANEL, LAYOUT_ATTR_Y, 164), StyleRow(PANEL, LAYOUT_ATTR_WIDTH, 640),                                  \
        StyleRow(PANEL, LAYOUT_ATTR_HEIGHT, 440), StyleRow(PANEL, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),         \
        StyleRow(PANEL, LAYOUT_ATTR_FILL, 1), StyleRow(PANEL, LAYOUT_ATTR_BORDER, 1),                                  \
        StyleRow(PANEL, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line), StyleEnd(PANEL),                                   \
        StyleRow(BAR, LAYOUT_ATTR_X, 192), StyleRow(BAR, LAYOUT_ATTR_Y, 164), StyleRow(BAR, LAYOUT_ATTR_WIDTH, 640),   \
        StyleRow(BAR, LAYOUT_ATTR_HEIGHT, 44), StyleRow(BAR, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),             \
        StyleRow(BAR, LAYOUT_ATTR_FILL, 1), StyleEnd(BAR), StyleRow(GROUP, LAYOUT_ATTR_X, 192),                        \
        StyleRow(GROUP, LAYOUT_ATTR_Y, 164), StyleRow(GROUP, LAYOUT_ATTR_WIDTH, 640),                                  \
        StyleRow(GROUP, LAYOUT_ATTR_HEIGHT, 380), StyleEnd(GROUP), StyleRow(TITLE, LAYOUT_ATTR_X, 24),                 \
        StyleRow(TITLE, LAYOUT_ATTR_Y, 0), StyleRow(TITLE, LAYOUT_ATTR_WIDTH, 592),                                    \
        StyleRow(TITLE, LAYOUT_ATTR_HEIGHT, 44), STYLE_TITLE(TITLE), StyleEnd(TITLE),                                  \
        StyleRow(TEXT, LAYOUT_ATTR_X, 24), StyleRow(TEXT, LAYOUT_ATTR_Y, 52), StyleRow(TEXT, LAYOUT_ATTR_WIDTH, 592),  \
        StyleRow(TEXT, LAYOUT_ATTR_HEIGHT, 28), StyleRow(TEXT, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),              \
        StyleRow(TEXT, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize), StyleEnd(TEXT),                                        \
        StyleRow(SEPARATOR, LAYOUT_ATTR_X, 24), StyleRow(SEPARATOR, LAYOUT_ATTR_Y, 84),                                \
        StyleRow(SEPARATOR, LAYOUT_ATTR_WIDTH, 592), StyleRow(SEPARATOR, LAYOUT_ATTR_HEIGHT, 1),                       \
        StyleRow(SEPARATOR, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Line), StyleRow(SEPARATOR, LAYOUT_ATTR_FILL, 1),      \
        StyleEnd(SEPARATOR), StyleRow(LIST, LAYOUT_ATTR_X, 24), StyleRow(LIST, LAYOUT_ATTR_Y, 96),                     \
        StyleRow(LIST, LAYOUT_ATTR_WIDTH, 592), StyleRow(LIST, LAYOUT_ATTR_HEIGHT, 272),                               \
        StyleRow(LIST, LAYOUT_ATTR_FONT_SIZE, Theme::LabelSize), StyleEnd(LIST)

// The groups must follow the order of the macro's parameters, where the separator comes before the
// text. The right button ends at 720 + 88 = 808, which is the list's right edge, 192 + 24 + 592;
// the left one ends at 712 and leaves a gap of 8.
constexpr STYLE_TABLE_ROW ChangeStyles[] = {
    LOG_STYLES(40970, 40971, 40972, 40973, 40974, 40975, 40976, 40977),
    STYLE_BOX(40978, 624, 552, 88, 36),
    StyleRow(40978, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(40978),
    StyleEnd(40978),
    STYLE_BOX(40979, 720, 552, 88, 36),
    StyleRow(40979, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(40979),
    StyleEnd(40979),
    StyleEnd(0),
};

constexpr STYLE_TABLE_ROW StoredStyles[] = {
    LOG_STYLES(40969, 40970, 40971, 40972, 40973, 40974, 40975, 40976),
    STYLE_BOX(40977, 720, 552, 88, 36),
    StyleRow(40977, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(40977),
    StyleEnd(40977),
    StyleEnd(0),
};
#undef LOG_STYLES

// Makes a popup from its rows, then turns the node 40967 into a list that gets its texts from the
// callback. Null means that no page is left, neither the new one nor the one before.
PAGE_NODE* Build(BuiltPage& page, std::span<const PAGE_LAYOUT_ROW> rows, const STYLE_TABLE_ROW* styles,
                 ItemDataAction listCallback)
{
    // The old page is released as a dialog while its nodes still exist; freeing comes second
    // because the root belongs to the page.
    ReleaseDialogPage(page.Root());
    FreeBuiltPage(page);
    page = BuildPageFromRows(rows, ItemClass::TextButton, nullptr);
    PAGE_NODE* root = page.Root();
    if (!root)
        return nullptr;
    root->item->classCode = ItemClass::DialogFrame;
    root->actionFlag = 1;
    // The rows are built with one item class for all, so images, panel and separator lose it here.
    // The texts and buttons keep it, and the list gets its own class below.
    for (size_t i = 0; i < page.count; ++i) {
        PAGE_NODE& node = page.nodes[i];
        node.layoutKind = LayoutKind::OptionArray;
        if (node.widgetType == 1005 || node.widgetType == 2004 || node.widgetType == 1018)
            node.item->classCode = ItemClass::None;
    }
    PAGE_NODE* list = FindNodeByOwnId(root, 40967);
    auto* payload = static_cast<LIST_ITEM_PAYLOAD*>(AllocZeroedPool(sizeof(LIST_ITEM_PAYLOAD)));
    // Either one may be missing: the payload has no owner yet and is freed by hand, and the
    // half-made page goes with it.
    if (!list || !payload) {
        FreePoolBuffer(payload);
        FreeBuiltPage(page);
        return nullptr;
    }
    // The payload starts zeroed, so apart from this callback the list has no texts and no count
    // until the first request fills it.
    payload->layout.second = listCallback;
    FreePoolBuffer(list->item->payload);
    list->item->payload = payload;
    list->item->classCode = ItemClass::ListItem;
    list->actionFlag = 1;
    ApplyStyleTable(root, styles);
    return root;
}

// The payload is an untyped pointer, so the class is checked before the cast; any other item gives
// null and the callers do nothing.
LIST_ITEM_PAYLOAD* ListOf(PAGE_ITEM* item)
{
    if (!HasItem(item) || item->classCode != ItemClass::ListItem || !item->payload)
        return nullptr;
    return static_cast<LIST_ITEM_PAYLOAD*>(item->payload);
}

// The request points to a 32-bit number, and only -1 asks for the entries. Any other number, such
// as 0 or 3, leaves the list as it is.
bool IsRequestForEntries(void* request)
{
    if (!request)
        return false;
    int32_t value = 0;
    std::memcpy(&value, request, sizeof(value));
    return value == -1;
}

// Gives the list these texts, which it then owns.
void SetEntries(LIST_ITEM_PAYLOAD& list, Vector<WideString>& texts)
{
    FreeListEntries(list);
    // The list counts in 16 bits. Of 70000 texts the first 65535 would be taken, and the rest stay
    // in the vector and go with it.
    const size_t count = texts.size() < 0xFFFF ? texts.size() : 0xFFFF;
    // An empty list still gets one slot, so that a null array means lack of memory and nothing
    // else.
    list.texts = static_cast<char16_t**>(AllocZeroedPool((count ? count : 1) * sizeof(char16_t*)));
    if (!list.texts)
        return;
    // Release hands each text over to the list; the vector must not be read for them afterwards.
    for (size_t i = 0; i < count; ++i)
        list.texts[i] = texts[i].Release();
    list.count = static_cast<uint16_t>(count);
    list.selected = 0;
}

void FreeChangeLines()
{
    for (size_t i = 0; ChangeLines && i < ChangeLineCount; ++i)
        FreePoolBuffer(ChangeLines[i]);
    FreePoolAndNull(ChangeLines);
    ChangeLineCount = 0;
}

// Takes over the line and grows the array by one slot. Without memory the old array stays whole
// and the line is freed with the parameter.
bool AppendChangeLine(WideString line)
{
    auto* grown = static_cast<char16_t**>(AllocZeroedPool((ChangeLineCount + 1) * sizeof(char16_t*)));
    if (!grown)
        return false;
    if (ChangeLines)
        std::memcpy(grown, ChangeLines, ChangeLineCount * sizeof(char16_t*));
    // Only the old array goes; the texts it pointed to live on in the grown one.
    FreePoolBuffer(ChangeLines);
    ChangeLines = grown;
    ChangeLines[ChangeLineCount++] = line.Release();
    return true;
}

// Decides whether a page's settings count for the log: it needs a handle and a form id, must
// belong to one of the two form sets named here and must not be among the excluded forms.
bool PageTaken(const SETUP_PAGE_RECORD& page)
{
    if (!page.handle || page.formId == 0)
        return false;
    if ((page.flags & DynamicPageFlag) && page.formId != DynamicPageForm)
        return false;
    // The index is checked before the form set is read through it in the next step.
    if (page.formSetIndex >= SetupData.formSets.size() || !SetupData.formSets[page.formSetIndex])
        return false;
    const EFI_GUID& guid = SetupData.formSets[page.formSetIndex]->guid;
    if (guid != ENGINE_FORMSET_GUID && guid != BoardFormSet)
        return false;
    return std::find(std::begin(ExcludedForms), std::end(ExcludedForms), page.formId) == std::end(ExcludedForms);
}

// The option text of the index; the check box's come from the program's own package.
WideString OptionText(const SETUP_CONTROL_RECORD& control, const OptionList& options, size_t index)
{
    if (index >= options.Count())
        return {};
    const EFI_HII_HANDLE package = control.IsCheckBox() ? OwnPackageList() : control.handle;
    return StripColorCodes(GetHiiString(package, options.ids[index]));
}

// The first option with this value wins, and a value that no option has falls back to index 0. The
// list must not be empty, which ValueTexts checks beforehand.
size_t IndexOf(const OptionList& options, uint64_t value)
{
    for (size_t i = 0; i < options.Count(); ++i)
        if (options.values[i] == value)
            return i;
    return 0;
}

// Copies the low bytes into a zeroed number, so the bytes 34 12 with width 2 give 0x1234. Widths
// above 8 are cut to the first eight bytes.
uint64_t Widen(const uint8_t* bytes, uint16_t width)
{
    uint64_t value = 0;
    std::memcpy(&value, bytes, std::min<size_t>(width, sizeof(value)));
    return value;
}

// The old and the new text of a control, or nothing when it has no line to give.
bool ValueTexts(const SETUP_CONTROL_RECORD& control, WideString& before, WideString& after)
{
    // A question without storage has width 0 and gives no line, which also keeps that width away
    // from FormatNumberText.
    const uint16_t width = GetQuestionStorageWidth(control.questionOp);
    const uint32_t id = control.variableId;
    const uint16_t offset = GetQuestionVarOffset(control);
    if (width == 0 || !EntryValues || id >= EntryValues->Count())
        return false;
    // A string of 40 bytes gets 42, room for one character more. Other values get at least the 8
    // bytes of the number that Widen fills.
    const size_t room = control.type == ControlType::String ? width / 2 * 2 + 2 : std::max<size_t>(width, 8);
    Bytes now;
    Bytes then;
    if (!now.Resize(room) || !then.Resize(room))
        return false;
    // Both sides are read with the same variable, offset and width, one from the session and one
    // from the entry copy. If either read fails there is no line.
    if (EFI_ERROR(GetControlValue(id, offset, width, now.data())) ||
        EFI_ERROR(AccessCachedBytes(CacheAccess::Read, EntryValues.get(), id, offset, width, then.data())))
        return false;
    switch (control.type) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Switch: {
        OptionList options;
        // One option list serves both texts, so the old value too is named by the options as they
        // are now.
        if (EFI_ERROR(GetOptionList(control, options)) || options.Count() == 0)
            return false;
        after = OptionText(control, options, IndexOf(options, Widen(now.data(), width)));
        before = OptionText(control, options, IndexOf(options, Widen(then.data(), width)));
        return after && before;
    }
    case ControlType::Numeric: {
        const bool numeric = control.questionOp && control.questionOp->OpCode == EFI_IFR_NUMERIC_OP;
        // These two flag bits are the display format of an IFR numeric: 0x00 is signed decimal,
        // 0x10 unsigned decimal and 0x20 hexadecimal. Flags of 0x11 give 0x10, hence base 10
        // without a sign. A control whose opcode is not a numeric is shown in hexadecimal.
        const uint8_t display = numeric ? OpField<uint8_t>(control.questionOp, IfrOffset::Flags) & 0x30 : 0x20;
        const uint8_t base = display == 0x20 ? 16 : 10;
        const bool isSigned = numeric && display == 0x00;
        after = FormatNumberText(base, Widen(now.data(), width), width, isSigned);
        before = FormatNumberText(base, Widen(then.data(), width), width, isSigned);
        return after && before;
    }
    case ControlType::String:
        after = WideString::Copy(ViewOf(reinterpret_cast<const char16_t*>(now.data()), room / 2));
        before = WideString::Copy(ViewOf(reinterpret_cast<const char16_t*>(then.data()), room / 2));
        // Strings are compared as shown, so two values that differ only in their color codes come
        // out equal and give no line.
        after = StripColorCodes(after);
        before = StripColorCodes(before);
        return after && before;
    default:
        return false;
    }
}

// The types let through here must match the cases of ValueTexts; a type added only here would
// still give no line, because the default there refuses it.
bool Considered(const SETUP_CONTROL_RECORD& control)
{
    // A switch is a check box in all but its look.
    switch (control.type) {
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Switch:
    case ControlType::Numeric:
    case ControlType::String:
        break;
    default:
        return false;
    }
    return IsListedSetting(control);
}

WideString TimeLine()
{
    // Starts zeroed, so without the time service the line reads [0000/00/00 00:00:00] and the log
    // still gets its first line.
    EFI_TIME now{};
    if (RuntimeServices && RuntimeServices->GetTime)
        RuntimeServices->GetTime(&now, nullptr);
    char16_t text[TimeCharacters + 1] = {};
    FormatWideString(std::span{text}, u"[%04d/%02d/%02d %02d:%02d:%02d]", now.Year, now.Month, now.Day, now.Hour,
                     now.Minute, now.Second);
    return WideString::Copy(ViewOf(text));
}

void ClearPendingLog()
{
    FreePoolAndNull(PendingChangeLog);
    PendingChangeLogSize = 0;
}

} // namespace

// Cuts the blanks at both ends so that the prompt sits close to the brackets of its line. A text
// of 9 characters with two blanks at each end shrinks to 7, then to 5, and the copy holds only
// those.
WideString ControlPromptText(const SETUP_CONTROL_RECORD& control)
{
    WideString text = GetHiiString(control.handle, GetPromptToken(control.questionOp));
    if (!text)
        return {};
    size_t length = text.Length();
    while (length > 0 && text.Data()[length - 1] == u' ')
        text.Data()[--length] = 0;
    TrimLeadingBlanks(text.Data(), length);
    return WideString::Copy(ViewOf(text.Data()));
}

// Must run once the variable cache is loaded and before the user changes anything, since what it
// copies counts as unchanged.
EFI_STATUS TakeEntryValues()
{
    // The old copy goes first: after a failure there is no baseline, rather than an outdated one.
    // The new one is put in place only when each value has been copied.
    EntryValues.reset();
    if (!VariableCache)
        return EFI_NOT_READY;
    auto copy = VARIABLE_CACHE::Make(VariableCache->Count());
    if (!copy)
        return EFI_OUT_OF_RESOURCES;
    for (size_t i = 0; i < VariableCache->Count(); ++i)
        if (!copy->entries[i].value.Assign(VariableCache->entries[i].value))
            return EFI_OUT_OF_RESOURCES;
    EntryValues = std::move(copy);
    return EFI_SUCCESS;
}

// Saves the cache and, if that fails, keeps the entry copy in step with what the save did to the
// cache. Otherwise bytes altered by the save would be listed as the user's changes.
EFI_STATUS SaveSessionValues()
{
    Owned<VARIABLE_CACHE> before;
    // This must be taken before the save, which may alter the cache. If memory runs out, the save
    // still goes ahead and only the adjustment below is dropped.
    if (VariableCache && EntryValues) {
        before = VARIABLE_CACHE::Make(VariableCache->Count());
        for (size_t i = 0; before && i < VariableCache->Count(); ++i)
            if (!before->entries[i].value.Assign(VariableCache->entries[i].value))
                before.reset();
    }
    const EFI_STATUS status = SaveAllVariables();
    // After a successful save, or without a copy from before it, the entry values stay as they
    // are.
    if (!EFI_ERROR(status) || !before || !VariableCache || !EntryValues)
        return status;
    const size_t count = std::min({before->Count(), VariableCache->Count(), EntryValues->Count()});
    for (uint32_t id = 0; id < count; ++id) {
        // The orders are written from their lists, not by the log's lines.
        if (id == BootOrderVariable || id == DriverOrderVariable || id == LegacyDevOrderVariable)
            continue;
        const Bytes& was = before->entries[id].value;
        const Bytes& now = VariableCache->entries[id].value;
        Bytes& base = EntryValues->entries[id].value;
        // Bytes are matched by position, which means nothing once the sizes differ.
        if (was.size() != now.size() || base.size() != now.size())
            continue;
        // Say a byte was 1 at entry and 2 before the save. If the save leaves 3 in the cache, the
        // entry copy becomes 3 and no change is listed; if it leaves 2, the change from 1 to 2
        // stays listed.
        for (size_t at = 0; at < now.size(); ++at)
            if (now[at] != was[at])
                base[at] = now[at];
    }
    return status;
}

// Base 16 gives hexadecimal and any other base decimal; the sign counts only for decimal. With
// width 1, the value 0xFF reads ff, 255 or, signed, -1. The width must be at least 1.
WideString FormatNumberText(uint8_t base, uint64_t value, uint16_t width, bool isSigned)
{
    const unsigned bits = width >= 8 ? 64 : width * 8u;
    // Drops what lies above the width. Eight bytes are left out because shifting a 64-bit number
    // by 64 is undefined.
    if (bits < 64)
        value &= (uint64_t{1} << bits) - 1;
    // The longest results, the largest unsigned and the smallest signed 64-bit number, have 20
    // characters each, plus the closing zero.
    char16_t text[21] = {};
    if (base == 16) {
        FormatWideString(std::span{text}, u"%lx", value);
    } else if (isSigned) {
        int64_t number = static_cast<int64_t>(value);
        // If the top bit of the width is set, the bits above it are filled with ones: 0xFE with
        // width 1 becomes -2.
        if (bits < 64 && (value >> (bits - 1)) & 1)
            number = static_cast<int64_t>(value | ~((uint64_t{1} << bits) - 1));
        FormatWideString(std::span{text}, u"%ld", number);
    } else {
        FormatWideString(std::span{text}, u"%lu", value);
    }
    return WideString::Copy(ViewOf(text));
}

// Works in place and returns the new length. The buffer needs room for a zero at text[length],
// which is written there when no blank leads.
size_t TrimLeadingBlanks(char16_t* text, size_t length)
{
    if (!text)
        return 0;
    size_t blanks = 0;
    while (blanks < length && text[blanks] == u' ')
        ++blanks;
    // The two ranges may overlap, hence memmove: with two blanks before two letters, the letters
    // move to the front and 2 is returned.
    std::memmove(text, text + blanks, (length - blanks) * sizeof(char16_t));
    text[length - blanks] = 0;
    return length - blanks;
}

// Compares whole lines, so a question that sits on two pages with the same prompt and texts is
// listed once.
bool IsChangeListed(const char16_t* line)
{
    for (size_t i = 0; line && ChangeLines && i < ChangeLineCount; ++i)
        if (ViewOf(ChangeLines[i]) == ViewOf(line))
            return true;
    return false;
}

namespace {

// The name of a boot option as the boot pages show it, or its variable's name when it has none.
WideString BootOptionText(uint16_t number)
{
    if (const BOOT_OPTION* option = FindBootOption(number)) {
        const WideView name = GetBootOptionName(*option);
        if (!name.empty())
            return WideString::Copy(name);
    }
    char16_t text[16] = {};
    FormatWideString(std::span{text}, u"Boot%04X", uint32_t{number});
    return WideString::Copy(ViewOf(text));
}

// The boot order is no question of a page: each place that holds another option than at entry gets a line, as the
// boot page's own rows name the places. An order that changed its length is the same list no more and gives none.
void CollectBootOrderChanges()
{
    constexpr uint32_t id = BootOrderVariable;
    if (!EntryValues || id >= EntryValues->Count() || !VariableCache || id >= VariableCache->Count())
        return;
    const Bytes& then = EntryValues->entries[id].value;
    const Bytes& now = VariableCache->entries[id].value;
    // The order is an array of 16-bit option numbers, so an odd size cannot be one.
    if (then.size() != now.size() || then.size() % 2 != 0)
        return;
    const WideString place = GetHiiString(OwnPackageList(), Str::ChangeLogBootPlace);
    // Going from 1, 2, 3 to 2, 1, 3 gives two lines, for the first and the second place; the third
    // is unchanged.
    for (size_t i = 0; place && i < now.size() / 2; ++i) {
        uint16_t before = 0;
        uint16_t after = 0;
        std::memcpy(&before, then.data() + 2 * i, 2);
        std::memcpy(&after, now.data() + 2 * i, 2);
        if (before == after)
            continue;
        char16_t prompt[LineCharacters + 1] = {};
        // The string from the package is itself the format and takes one number, the place counted
        // from 1. A translation must keep that placeholder.
        FormatWideString(std::span{prompt}, place.CStr(), static_cast<uint32_t>(i + 1));
        char16_t line[LineCharacters + 1] = {};
        FormatWideString(std::span{line}, u"%s [%s]->[%s]", prompt, BootOptionText(before), BootOptionText(after));
        if (!IsChangeListed(line))
            AppendChangeLine(WideString::Copy(ViewOf(line)));
    }
}

} // namespace

// Appends to ChangeLines without emptying it, so the caller frees the old lines first, as
// ListSessionChanges does. Then it builds the pending log anew from the lines.
EFI_STATUS CollectSettingChanges()
{
    for (const SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (!page || !PageTaken(*page))
            continue;
        ForEachPageControl(*page, [](const SETUP_CONTROL_RECORD& control) {
            if (!Considered(control))
                return true;
            WideString before;
            WideString after;
            const WideString prompt = ControlPromptText(control);
            // The shown texts decide, not the bytes: two values that read alike give no line.
            if (!prompt || !ValueTexts(control, before, after) || before.View() == after.View())
                return true;
            char16_t line[LineCharacters + 1] = {};
            FormatWideString(std::span{line}, u"%s [%s]->[%s]", prompt, before, after);
            if (!IsChangeListed(line))
                AppendChangeLine(WideString::Copy(ViewOf(line)));
            return true;
        });
    }
    CollectBootOrderChanges();
    // Each collection stands for the session as it is now: changes undone or discarded leave no line behind.
    ClearPendingLog();
    // Without changes no log is pending, so a save leaves the stored log of an earlier session in
    // place.
    if (ChangeLineCount == 0)
        return EFI_SUCCESS;
    Vector<char16_t> log;
    const auto add = [&](WideView text) { return log.AppendRange(text) && log.Append(u'\0'); };
    bool complete = add(TimeLine());
    for (size_t i = 0; complete && i < ChangeLineCount; ++i)
        complete = add(ViewOf(ChangeLines[i]));
    // A log cut short by lack of memory is dropped, but the lines stay for the list to show.
    if (!complete)
        return EFI_OUT_OF_RESOURCES;
    // The size is read before Release gives up the buffer. A time line of 21 characters and one
    // line of 10 make 22 + 11 = 33 characters, or 66 bytes when written.
    PendingChangeLogSize = log.size();
    PendingChangeLog = log.Release();
    return EFI_SUCCESS;
}

// The reverse of the layout that CollectSettingChanges builds: the five characters a, b, 0, c, 0
// give "ab" and "c". A last text without its zero still counts, and an odd byte at the end is
// ignored. If memory runs out, the texts split so far are returned.
Vector<WideString> SplitStoredLog(const uint8_t* data, size_t size)
{
    Vector<WideString> strings;
    const size_t characters = data ? size / 2 : 0;
    for (size_t start = 0; start < characters;) {
        size_t end = start;
        char16_t c = 0;
        // The bytes may lie at an odd address, so each character is copied out instead of being
        // read through a cast pointer.
        while (end < characters && (std::memcpy(&c, data + 2 * end, 2), c != 0))
            ++end;
        WideString text = WideString::WithRoomFor(end - start);
        if (!text)
            break;
        std::memcpy(text.Data(), data + 2 * start, (end - start) * 2);
        if (!strings.Append(std::move(text)))
            break;
        start = end + 1;
    }
    return strings;
}

int ListSessionChanges(PAGE_ITEM* item, void* request)
{
    LIST_ITEM_PAYLOAD* list = ListOf(item);
    if (!list || !IsRequestForEntries(request))
        return 0;
    FreeChangeLines();
    // What the simple mode holds of its own (its tuning mode and the dragged boot order) is a change like any other.
    if (ExitPages.saveSimpleModeState)
        ExitPages.saveSimpleModeState();
    // The status is not needed here: if only the pending log failed, the collected lines are still
    // shown.
    CollectSettingChanges();
    Vector<WideString> entries;
    if (ChangeLineCount == 0) {
        if (!entries.Append(GetHiiString(OwnPackageList(), Str::NoChangesMade)))
            return 0;
    }
    for (size_t i = 0; i < ChangeLineCount; ++i)
        if (!entries.Append(WideString::Copy(ViewOf(ChangeLines[i]))))
            break;
    // The entries hold copies, so the lines can go. The pending log stays behind for
    // SaveAndExitFromLog, which therefore relies on the list having been filled.
    FreeChangeLines();
    SetEntries(*list, entries);
    return 0;
}

int ListStoredLog(PAGE_ITEM* item, void* request)
{
    LIST_ITEM_PAYLOAD* list = ListOf(item);
    if (!list || !IsRequestForEntries(request))
        return 0;
    const Bytes stored = ReadVariableToPool(u"BiosEventLog", BiosEventLogGuid);
    Vector<WideString> entries = SplitStoredLog(stored.data(), stored.size());
    // A missing or empty variable gives the same text as a session without changes.
    if (entries.empty() && !entries.Append(GetHiiString(OwnPackageList(), Str::NoChangesMade)))
        return 0;
    SetEntries(*list, entries);
    return 0;
}

// Saves the front end's own values, then the settings, then the log, and quits only if all of that
// succeeded.
int SaveAndExitFromLog()
{
    // A save that a no-submit check refuses writes nothing, the log and the front end's own values included; one
    // that fails keeps the session and the log for the next try. Either way setup stays open and says so.
    if (CheckNoSubmitIf()) {
        ReportUnsavedChanges(EFI_ACCESS_DENIED);
        return 0;
    }
    if (ExitPages.saveSimpleModeState)
        ExitPages.saveSimpleModeState();
    // The favourites and the start page's order are kept like settings: a save that loses them is no save.
    const EFI_STATUS favorites = ExitPages.saveFavorites ? ExitPages.saveFavorites() : EFI_SUCCESS;
    const EFI_STATUS order = ExitPages.saveStartPageOrder ? ExitPages.saveStartPageOrder() : EFI_SUCCESS;
    // All three saves are tried even if an earlier one fails. One error is reported: that of the
    // settings first, then the start page's order, then the favourites.
    if (const EFI_STATUS status = SaveSessionValues(); EFI_ERROR(status) || EFI_ERROR(order) || EFI_ERROR(favorites)) {
        ReportUnsavedChanges(EFI_ERROR(status) ? status : EFI_ERROR(order) ? order : favorites);
        return 0;
    }
    if (PendingChangeLog && PendingChangeLogSize) {
        // The values are stored; a log that could not be is told of, and kept for the next try.
        if (const EFI_STATUS status =
                WriteVariable(u"BiosEventLog", BiosEventLogGuid, StoredRuntimeVariable,
                              ByteSpan{reinterpret_cast<const uint8_t*>(PendingChangeLog), PendingChangeLogSize * 2});
            EFI_ERROR(status)) {
            ReportUnsavedChanges(status);
            return 0;
        }
        // Once written, the log is dropped so that a later save cannot write it again.
        ClearPendingLog();
    }
    if (CApplication* application = CApplication::GetInstance())
        application->quit = true;
    ResetRequired = true;
    return 0;
}

void BuildChangeLogPopup()
{
    ChangeLogPopupRoot = Build(changePage, ChangeRows, ChangeStyles, OnSessionList);
}

void BuildStoredLogPopup()
{
    StoredLogPopupRoot = Build(storedPage, StoredRows, StoredStyles, OnStoredList);
}

// Builds the popup anew at each call, so the list asks for its entries again and shows the session
// as it is now.
int ShowChangeLogPopup()
{
    BuildChangeLogPopup();
    if (!ChangeLogPopupRoot)
        return 0;
    // Enter right after F10 confirms.
    PAGE_NODE* ok = FindNodeByOwnId(ChangeLogPopupRoot, 40968);
    ShowDialogPage(ChangeLogPopupRoot, ok ? ok->item : nullptr);
    return 0;
}

int ShowStoredLogPopup()
{
    BuildStoredLogPopup();
    if (StoredLogPopupRoot)
        ShowDialogPage(StoredLogPopupRoot);
    return 0;
}
