#include "frontend/control_binding.h"

#include "engine/forms/conditions.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/question_values.h"
#include "engine/forms/setup_model.h"
#include "engine/setup_data.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/variables/variable_cache.h"
#include "frontend/board_data/board_data.h"
#include "frontend/boot_pages.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/dialogs/edit_box.h"
#include "frontend/dialogs/progress_box.h"
#include "frontend/network_page_fields.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/widget_events.h"
#include "toolkit/widgets/item_text.h"
#include "toolkit/widgets/numeric_range.h"

#include <algorithm>
#include <cstring>

namespace {

// What a field of the date and time popup takes; the time itself holds the year to 1998..2097 and turns hour 24 and
// minute or second 60 into 0.
std::pair<uint16_t, uint16_t> DateTimeFieldLimits(ItemClass field)
{
    switch (field) {
    case ItemClass::Year:
        return {1970, 2999};
    case ItemClass::Month:
        return {1, 12};
    case ItemClass::Day:
        return {1, 31};
    case ItemClass::Hour:
        return {0, 24};
    case ItemClass::Minute:
    case ItemClass::Second:
        return {0, 60};
    default:
        return {0, 0};
    }
}

} // namespace

namespace {

// The option list of a one-of, the first record that its widget reads.
struct TEXT_LIMITS {
    LayoutKind kind;
    uint16_t minimum;
    uint16_t maximum;
};

constexpr uint32_t BootOrderId = 7;
constexpr uint32_t DriverOrderId = 23;
constexpr uint32_t BootDeleteId = 9;
constexpr uint32_t DriverDeleteId = 25;

char16_t* NewText(WideView text, uint32_t* length)
{
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(AllocZeroedPool(bytes));
    if (!copy)
        return nullptr;
    std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
    *length = static_cast<uint32_t>(bytes);
    return copy;
}

// One of the items' own texts, in the current language.
char16_t* NewItemText(Str::Id id, const char16_t* english, uint32_t* length)
{
    const WideString text = ItemText(id, english);
    return text ? NewText(text.View(), length) : nullptr;
}

char16_t* NewString(EFI_HII_HANDLE handle, EFI_STRING_ID id, uint32_t* length)
{
    if (id == 0 || id == 0xFFFF)
        return nullptr;
    const WideString text = GetHiiString(handle, id);
    return text ? NewText(text.View(), length) : nullptr;
}

char16_t* NewBytes(const void* data, size_t size, uint32_t* length)
{
    auto* copy = static_cast<char16_t*>(AllocZeroedPool(size < 2 ? 2 : size));
    if (!copy)
        return nullptr;
    std::memcpy(copy, data, size);
    *length = static_cast<uint32_t>(size);
    return copy;
}

template <typename Record>
Record* NewRecord()
{
    return static_cast<Record*>(AllocZeroedPool(sizeof(Record)));
}

template <typename Number>
void* NewRange(LayoutKind kind, const IfrOp* op)
{
    auto* range = NewRecord<NUMERIC_RANGE_RECORD<Number>>();
    if (!range)
        return nullptr;
    range->kind = kind;
    range->minimum = static_cast<Number>(GetQuestionMinimum(op));
    range->maximum = static_cast<Number>(GetQuestionMaximum(op));
    range->step = static_cast<Number>(GetQuestionStep(op));
    const uint8_t display = op->OpCode == EFI_IFR_NUMERIC_OP ? (OpField<uint8_t>(op, IfrOffset::Flags) & 0x30) : 0x20;
    range->display = static_cast<NumericFormat>(display == 0x20 ? 0x20 : display == 0 ? 0 : 0x10);
    return range;
}

void* NewTextLimits(uint16_t minimum, uint16_t maximum)
{
    auto* limits = NewRecord<TEXT_LIMITS>();
    if (limits)
        *limits = {LayoutKind::TextLimits, minimum, maximum};
    return limits;
}

void* NewOptionArray(const ItemOptions& options)
{
    auto* array = NewRecord<OPTION_ARRAY>();
    if (!array)
        return nullptr;
    array->kind = LayoutKind::OptionArray;
    const size_t count = options.list.Count();
    if (count != 0) {
        auto* entries = static_cast<OPTION_ENTRY*>(AllocZeroedPool(count * sizeof(OPTION_ENTRY)));
        if (!entries) {
            FreePoolBuffer(array);
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i) {
            entries[i].kind = LayoutKind::OptionEntry;
            entries[i].textKind = ItemValueKind::ITEM_VALUE_TEXT;
            entries[i].text = i < options.texts.size() && options.texts[i] ? options.texts[i].CStr() : nullptr;
        }
        array->entries = entries;
        array->count = static_cast<uint32_t>(count);
    }
    return array;
}

// The options of a simple-mode option item, as texts of the program's strings (or copies of the payload's texts),
// which the item keeps while the widget shows them.
void* NewSimpleOptionArray(PAGE_NODE* node)
{
    if (!node->HasItem() || node->layoutKind != LayoutKind::OptionArray)
        return nullptr;
    PAGE_ITEM* item = node->item;
    const SIMPLE_OPTION_PAYLOAD* payload = item->SimpleOptions();
    if (!payload)
        return nullptr;
    FreeItemOptions(item->options);
    void* block = AllocZeroedPool(sizeof(ItemOptions));
    if (!block)
        return nullptr;
    auto* options = ::new (block) ItemOptions{};
    const size_t count = payload->optionIds || payload->optionTexts ? payload->count : 0;
    if (!options->texts.Resize(count)) {
        FreeItemOptions(options);
        return nullptr;
    }
    for (size_t i = 0; i < count; ++i) {
        if (payload->optionIds)
            options->texts[i] = GetHiiString(OwnPackageList(), payload->optionIds[i]);
        else if (payload->optionTexts[i])
            options->texts[i] = WideString::Copy(ViewOf(payload->optionTexts[i]));
    }
    item->options = options;
    auto* array = NewRecord<OPTION_ARRAY>();
    if (!array)
        return nullptr;
    array->kind = LayoutKind::OptionArray;
    if (count != 0) {
        auto* entries = static_cast<OPTION_ENTRY*>(AllocZeroedPool(count * sizeof(OPTION_ENTRY)));
        if (!entries) {
            FreePoolBuffer(array);
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i)
            entries[i] = {LayoutKind::OptionEntry, 0, ItemValueKind::ITEM_VALUE_TEXT,
                          options->texts[i] ? options->texts[i].CStr() : nullptr};
        array->entries = entries;
        array->count = static_cast<uint32_t>(count);
    }
    return array;
}

constexpr uint32_t BootOrderVariableId = 7;

// The value of a boot-priority panel: the whole cached boot order, so that its items, which leave out the hidden
// options, change places among the entries they name and the others keep theirs. Record and entries are one block,
// which the widget frees as its value.
char16_t* NewBootOrderValue(uint32_t* length)
{
    const Bytes order = CopyCachedVariable(BootOrderVariableId);
    const size_t count = order.size() / sizeof(uint16_t);
    if (count == 0)
        return nullptr;
    const size_t size = sizeof(OPTION_ARRAY) + count * sizeof(uint16_t);
    auto* block = static_cast<uint8_t*>(AllocZeroedPool(size));
    if (!block)
        return nullptr;
    auto* array = reinterpret_cast<OPTION_ARRAY*>(block);
    array->kind = LayoutKind::OptionArray;
    array->count = static_cast<uint32_t>(count);
    array->entries = block + sizeof(OPTION_ARRAY);
    std::memcpy(array->entries, order.data(), count * sizeof(uint16_t));
    *length = static_cast<uint32_t>(size);
    return reinterpret_cast<char16_t*>(block);
}

// The question's value as stored, zero-extended to 64 bits.
uint64_t ReadStoredNumber(const SETUP_CONTROL_RECORD& control, uint16_t width)
{
    uint64_t value = 0;
    GetControlValue(control.variableId, GetQuestionVarOffset(control), width < 8 ? width : 8, &value);
    return value;
}

// The index of a one-of's value in its options; a value that is none of them is replaced by its default, else by
// the smallest option, which the cache then holds.
bool OneOfIndex(PAGE_ITEM* item, uint64_t* index)
{
    const SETUP_CONTROL_RECORD& control = *item->Control();
    // The list that the widget's option array points into stays; it is built anew with the layout data.
    if (!item->options && !BuildOptionList(item))
        return false;
    const OptionList& list = item->options->list;
    const uint16_t width = GetQuestionStorageWidth(control.questionOp);
    const uint64_t mask = width >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * width)) - 1;
    const uint64_t value = ReadStoredNumber(control, width);
    for (size_t i = 0; i < list.Count(); ++i) {
        if ((list.values[i] & mask) == value) {
            *index = i;
            return true;
        }
    }
    if (control.variableId == BootOrderId || control.variableId == DriverOrderId || list.Count() == 0) {
        *index = 0;
        return true;
    }
    auto take = [&](size_t i) {
        // The full storage width, so that a wide question holds the option and not a part of it.
        const uint64_t chosen = list.values[i];
        if (EFI_ERROR(
                SetControlValue(control.variableId, GetQuestionVarOffset(control), width < 8 ? width : 8, &chosen)))
            return false;
        *index = i;
        return true;
    };
    if (control.defaultSize != 0) {
        uint64_t fallback = 0;
        const ByteSpan standard = control.StandardDefault();
        std::memcpy(&fallback, standard.data(), standard.size() < 8 ? standard.size() : 8);
        for (size_t i = 0; i < list.Count(); ++i) {
            if ((list.values[i] & mask) == (fallback & mask) && take(i))
                return true;
        }
    }
    size_t smallest = 0;
    for (size_t i = 1; i < list.Count(); ++i) {
        if (list.values[i] < list.values[smallest])
            smallest = i;
    }
    return take(smallest);
}

char16_t* EngineValueText(PAGE_ITEM* item, uint32_t* length)
{
    SETUP_CONTROL_RECORD& control = *item->Control();
    const IfrOp* op = control.questionOp;
    switch (control.type) {
    case ControlType::Text:
        return op ? NewString(control.handle, OpField<EFI_STRING_ID>(op, IfrOffset::Help + 2), length) : nullptr;
    case ControlType::Date:
    case ControlType::Time: {
        EFI_TIME time{};
        if (EFI_ERROR(GetDateTimeValue(control, time)))
            return nullptr;
        return NewBytes(&time, sizeof(time), length);
    }
    case ControlType::OneOf: {
        const uint8_t state = EvaluateControlCondition(control);
        uint64_t index = 0;
        if (!OneOfIndex(item, &index) || (state != 0 && state != 3))
            return nullptr;
        if (control.variableId == BootDeleteId || control.variableId == DriverDeleteId)
            index = 0;
        return NewBytes(&index, sizeof(index), length);
    }
    case ControlType::CheckBox:
    case ControlType::Switch:
    case ControlType::Numeric:
    case ControlType::String: {
        const uint16_t width = op ? GetQuestionStorageWidth(op) : 0;
        if (width == 0)
            return nullptr;
        auto* bytes = static_cast<char16_t*>(AllocZeroedPool(width + 2u));
        if (!bytes)
            return nullptr;
        if (EFI_ERROR(GetControlValue(control.variableId, GetQuestionVarOffset(control), width, bytes))) {
            FreePoolBuffer(bytes);
            return nullptr;
        }
        *length = width;
        return bytes;
    }
    case ControlType::Password: {
        const uint16_t width = op ? GetQuestionStorageWidth(op) : 0;
        auto* bytes = static_cast<char16_t*>(AllocZeroedPool(width + 2u));
        if (bytes)
            *length = width;
        return bytes;
    }
    default:
        return nullptr;
    }
}

char16_t* EnginePromptText(const SETUP_CONTROL_RECORD& control, uint32_t* length)
{
    const IfrOp* op = control.questionOp;
    if (!op)
        return nullptr;
    // A text is no question: the record holds its prompt.
    const EFI_STRING_ID id = op->OpCode == EFI_IFR_SUBTITLE_OP || control.type == ControlType::Subtitle
                                 ? GetTitleToken(op)
                             : control.type == ControlType::Text ? control.prompt
                                                                 : GetPromptToken(op);
    return NewString(control.handle, id, length);
}

} // namespace

void FreeItemOptions(ItemOptions*& options)
{
    if (!options)
        return;
    options->~ItemOptions();
    FreePoolAndNull(options);
}

ControlMapping MapControl(const SETUP_CONTROL_RECORD& control)
{
    using K = ItemValueKind;
    using L = LayoutKind;
    switch (control.type) {
    case ControlType::Submenu:
    case ControlType::StaticLink:
    case ControlType::Action:
        return {K::ITEM_VALUE_TEXT, L::TextLimits, WidgetStaticText, LookupLink, 1};
    case ControlType::Memo:
        return {K::ITEM_VALUE_TEXT, L::TextLimits, WidgetStaticText, LookupPlainText, 0};
    case ControlType::Text:
        return {K::ITEM_VALUE_TEXT, L::None, WidgetStaticText, LookupTextValue, 0};
    case ControlType::Date:
        return {K::ITEM_VALUE_DATE, L::TextLimits, WidgetDateEditor, LookupDateValue, 0};
    case ControlType::Time:
        return {K::ITEM_VALUE_TIME, L::TextLimits, WidgetTimeEditor, LookupTimeValue, 0};
    case ControlType::OneOf:
        return {K::ITEM_VALUE_OPTION, L::OptionArray, WidgetOptionSelector, LookupOneOfValue, 1};
    case ControlType::CheckBox:
    case ControlType::Switch: // a check box in all but its look
        return {K::ITEM_VALUE_BOOLEAN, L::None, WidgetToggleSwitch, LookupCheckBoxValue, 1};
    case ControlType::Password:
        return {K::ITEM_VALUE_PASSWORD, L::TextLimits, WidgetTextEdit, LookupPasswordValue, 1};
    case ControlType::String:
        return {K::ITEM_VALUE_TEXT, L::TextLimits, WidgetTextEdit, LookupEditValue, 1};
    case ControlType::Numeric: {
        const IfrOp* op = control.questionOp;
        if (!op)
            return {};
        uint8_t base = 0x20; // any op but a numeric one counts as hexadecimal
        if (op->OpCode == EFI_IFR_NUMERIC_OP)
            base = OpField<uint8_t>(op, IfrOffset::Flags) & 0x30;
        const bool isSigned = base == 0x00;
        uint32_t step;
        switch (GetQuestionStorageWidth(op)) {
        case 1:
            step = 0;
            break;
        case 2:
            step = 1;
            break;
        case 4:
            step = 2;
            break;
        case 8:
            step = 3;
            break;
        default:
            return {K::ITEM_VALUE_NONE, L::None, WidgetTextEdit, LookupEditValue, 1};
        }
        const auto kind = static_cast<K>((isSigned ? 110 : 101) + step);
        const auto layout = static_cast<L>((isSigned ? 204 : 208) + step);
        return {kind, layout, WidgetTextEdit, LookupEditValue, 1};
    }
    default:
        return {};
    }
}

void MapControlToNode(PAGE_NODE* node, const SETUP_CONTROL_RECORD& control)
{
    const ControlMapping mapping = MapControl(control);
    node->valueKind = mapping.valueKind;
    node->layoutKind = mapping.layoutKind;
    node->widgetType = mapping.widgetType;
    node->lookupId = mapping.lookupId;
    node->actionFlag = mapping.actionFlag;
    node->dirty = DirtyValue;
}

PAGE_NODE* NewNode(ItemOrigin origin, ItemClass classCode, void* payload)
{
    auto* node = static_cast<PAGE_NODE*>(AllocZeroedPool(sizeof(PAGE_NODE)));
    auto* item = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
    if (!node || !item) {
        FreePoolBuffer(node);
        FreePoolBuffer(item);
        return nullptr;
    }
    item->origin = origin;
    item->classCode = classCode;
    item->payload = payload;
    node->item = item;
    node->dirty = DirtyValue;
    return node;
}

bool BuildControlNodes(PAGE_NODE* parent, SETUP_CONTROL_RECORD* control)
{
    PAGE_NODE* group = NewNode(ItemOrigin::EngineControl, ItemClass::ControlGroup, control);
    if (!group)
        return false;
    group->lookupId = LookupControlGroup;
    group->widgetType = WidgetNavigationPanel;
    group->actionFlag = 1;
    AppendChildNode(parent, group);

    PAGE_NODE* prompt = NewNode(ItemOrigin::EngineControl, ItemClass::ControlPrompt, control);
    if (!prompt)
        return false;
    prompt->valueKind = ItemValueKind::ITEM_VALUE_TEXT;
    prompt->layoutKind = LayoutKind::TextLimits;
    prompt->widgetType = WidgetStaticText;
    const bool isSubtitle = control->questionOp && control->questionOp->OpCode == EFI_IFR_SUBTITLE_OP;
    // A link, and an action as well, is a button over its whole row that Enter and a click run; neither has a value
    // beside it (an action's would cover its button).
    const bool isButton = control->type == ControlType::Submenu || control->type == ControlType::StaticLink ||
                          control->type == ControlType::Action;
    if (isButton) {
        prompt->widgetType = WidgetTextButton;
        prompt->lookupId = LookupLink;
        prompt->actionFlag = 1;
    } else if (isSubtitle) {
        prompt->lookupId = LookupSubtitle;
    } else if (control->type == ControlType::Text) {
        prompt->lookupId = LookupTextPrompt;
    } else if (control->IsCheckBox()) {
        prompt->lookupId = LookupCheckBoxPrompt;
    } else if (control->type == ControlType::OneOf) {
        prompt->lookupId = LookupOneOfPrompt;
    } else {
        prompt->lookupId = LookupPlainText;
    }
    AppendChildNode(group, prompt);
    if (isSubtitle || isButton)
        return true;

    PAGE_NODE* value = NewNode(ItemOrigin::EngineControl, ItemClass::ControlValue, control);
    if (!value)
        return false;
    MapControlToNode(value, *control);
    AppendChildNode(group, value);
    return true;
}

bool BuildOptionList(PAGE_ITEM* item)
{
    FreeItemOptions(item->options);
    const SETUP_CONTROL_RECORD* control = item->Control();
    if (!control)
        return false;
    void* block = AllocZeroedPool(sizeof(ItemOptions));
    if (!block)
        return false;
    auto* options = ::new (block) ItemOptions{};
    if (EFI_ERROR(GetOptionList(*control, options->list)) || !options->texts.Resize(options->list.Count())) {
        FreeItemOptions(options);
        return false;
    }
    for (size_t i = 0; i < options->list.Count(); ++i) {
        if (options->list.ids[i] != 0xFFFF)
            options->texts[i] =
                GetHiiString(options->list.strings ? options->list.strings : control->handle, options->list.ids[i]);
    }
    item->options = options;
    return true;
}

void* FormatNodeValue(PAGE_NODE* node)
{
    if (!node->HasItem())
        return nullptr;
    PAGE_ITEM* item = node->item;
    const SETUP_CONTROL_RECORD* control = item->Control();
    if (control && control->questionOp) {
        const IfrOp* op = control->questionOp;
        if (item->classCode == ItemClass::ControlValue) {
            switch (control->type) {
            case ControlType::OneOf:
                return BuildOptionList(item) ? NewOptionArray(*item->options) : nullptr;
            case ControlType::Numeric:
                switch (node->layoutKind) {
                case LayoutKind::SignedRange8:
                case LayoutKind::UnsignedRange8:
                    return NewRange<uint8_t>(node->layoutKind, op);
                case LayoutKind::SignedRange16:
                case LayoutKind::UnsignedRange16:
                    return NewRange<uint16_t>(node->layoutKind, op);
                case LayoutKind::SignedRange32:
                case LayoutKind::UnsignedRange32:
                    return NewRange<uint32_t>(node->layoutKind, op);
                case LayoutKind::SignedRange64:
                case LayoutKind::UnsignedRange64:
                    return NewRange<uint64_t>(node->layoutKind, op);
                default:
                    return nullptr;
                }
            case ControlType::Password:
            case ControlType::String:
                return NewTextLimits(static_cast<uint16_t>(GetQuestionMinimum(op)),
                                     static_cast<uint16_t>(GetQuestionMaximum(op)));
            default:
                return nullptr;
            }
        }
        if (item->classCode == ItemClass::ControlPrompt && control->type == ControlType::Password)
            return NewTextLimits(static_cast<uint16_t>(GetQuestionMinimum(op)),
                                 static_cast<uint16_t>(GetQuestionMaximum(op)));
        return nullptr;
    }
    if (IsNetworkText(item->classCode) || IsNetworkOctet(item->classCode))
        return NewNetworkFieldLayout(item->classCode);
    // The edit box's field takes as many characters as the caller's buffer.
    if (item->classCode == ItemClass::EditBoxText)
        return NewTextLimits(0, static_cast<uint16_t>(std::min<uint64_t>(EditBoxLength, 0xFFFF)));
    if (void* options = NewSimpleOptionArray(node))
        return options;
    if (void* list = NewDialogListArray(node))
        return list;
    if (void* order = NewBootPageOrderArray(node))
        return order;
    if (node->layoutKind == LayoutKind::NumericField) {
        auto* range = NewRecord<NUMERIC_RANGE_16>();
        if (range) {
            const auto [minimum, maximum] = DateTimeFieldLimits(item->classCode);
            *range = {LayoutKind::NumericField, minimum, maximum, 1, NumericFormat::UnsignedDecimal};
        }
        return range;
    }
    return nullptr;
}

namespace {

// The value in force beside a tuning question, from the board, while the page that shows it is on screen.
char16_t* TuningReadoutText(const TUNING_READOUT_PAYLOAD& readout, uint32_t* length)
{
    if (readout.formId != ShownFormId)
        return nullptr;
    if (!BoardDataProviders.formatTuningValue)
        return NewItemText(Str::ReadoutMissing, u"N/A", length);
    char16_t* text = nullptr;
    BoardDataProviders.formatTuningValue(readout.key, readout.column, &text);
    if (text)
        *length = static_cast<uint32_t>((ViewOf(text).size() + 1) * sizeof(char16_t));
    return text;
}

} // namespace

char16_t* GetNodeTexts(PAGE_ITEM* item, uint32_t* length)
{
    *length = 0;
    if (!HasItem(item))
        return nullptr;
    if (const SETUP_CONTROL_RECORD* control = item->Control()) {
        switch (item->classCode) {
        case ItemClass::ControlPrompt:
        case ItemClass::PromptLike:
            return EnginePromptText(*control, length);
        case ItemClass::ControlHelp:
            return NewString(control->handle, control->questionOp ? GetHelpToken(control->questionOp) : control->help,
                             length);
        case ItemClass::ControlValue:
            return EngineValueText(item, length);
        case ItemClass::TuningReadout:
            return TuningReadoutText(*item->Readout(), length);
        default:
            return nullptr;
        }
    }
    if (item->origin == ItemOrigin::TextOnly) {
        const auto* ids = static_cast<const uint16_t*>(item->payload);
        if (!ids)
            return nullptr;
        return NewString(OwnPackageList(), ids[8] != 0 ? ids[8] : ids[1], length);
    }
    const LAYOUT_ITEM_PAYLOAD* payload = item->Layout();
    if (IsDateTimeField(item->classCode)) {
        // A field of the date and time popup shows its part of the time being edited.
        const uint16_t value = GetDateTimeField(item->classCode);
        return NewBytes(&value, sizeof(value), length);
    }
    switch (item->classCode) {
    case ItemClass::ListItem:
    case ItemClass::CancelList:
        return NewText(u"", length);
    case ItemClass::TextSetup:
        return NewItemText(Str::ItemSetupText, u"Setup", length);
    case ItemClass::TextBoot:
        return NewItemText(Str::ItemBootText, u"Boot ", length);
    case ItemClass::TextBootOrder:
        return NewItemText(Str::ItemBootOrderText, u"Boot Order", length);
    case ItemClass::TextBbsPriorities:
        return NewItemText(Str::ItemBbsPrioritiesText, u"BBS Priorities", length);
    case ItemClass::TextNone:
    case ItemClass::NeverFocused:
        return nullptr;
    case ItemClass::NetworkText1:
    case ItemClass::NetworkText2:
        return NetworkFieldValue(item->classCode, length);
    case ItemClass::EditBoxText:
        return NewText(EditBoxBuffer ? ViewOf(EditBoxBuffer) : WideView{u""}, length);
    case ItemClass::BootPriorityPanel:
        return NewBootOrderValue(length);
    case ItemClass::IndexList: {
        // The entry the list opens on, which its layout data has just asked for.
        const auto* list = static_cast<const LIST_ITEM_PAYLOAD*>(item->payload);
        if (!list || list->count == 0)
            return nullptr;
        const uint16_t selected = list->selected < list->count ? list->selected : 0;
        return NewBytes(&selected, sizeof(selected), length);
    }
    case ItemClass::SimpleOption: {
        const SIMPLE_OPTION_PAYLOAD* options = item->SimpleOptions();
        if (!options)
            return nullptr;
        const uint32_t selected = options->selected;
        return NewBytes(&selected, sizeof(selected), length);
    }
    case ItemClass::ProgressText: {
        // The bar takes the last percentage, of a maximum of 100 that the length carries.
        if (!ProgressValue)
            return nullptr;
        char16_t* value = NewBytes(ProgressValue, sizeof(*ProgressValue), length);
        if (value)
            *length = 100;
        return value;
    }
    default:
        if (IsNetworkOctet(item->classCode))
            return NetworkFieldValue(item->classCode, length);
        // Plain texts, buttons and every other layout item: the string of the row, or the text that its builder
        // made at run time (a tab's form title, a page's path).
        if (payload && payload->stringId == 0 && item->text)
            return NewText(ViewOf(item->text), length);
        return payload ? NewString(OwnPackageList(), payload->stringId, length) : nullptr;
    }
}

WideString GetFormPathText(uint16_t pageIndex)
{
    if (pageIndex == 0)
        return {};
    SETUP_PAGE_RECORD* page = nullptr;
    if (EFI_ERROR(GetPageRecord(pageIndex, &page)) || !page)
        return {};
    const WideString title = GetHiiString(page->handle, page->title);
    WideString path;
    // A page that names itself as its parent would never end.
    if (page->parentPageId > 1 && page->parentPageId != pageIndex)
        path = GetFormPathText(page->parentPageId);
    if (path && !path.Append(u"\\"))
        return {};
    if (!path.Append(title ? title.View() : WideView{}))
        return {};
    return path;
}

uint8_t GetControlGreyState(const PAGE_ITEM* item)
{
    if (!HasItem(item))
        return 0;
    const SETUP_CONTROL_RECORD* control = item->Control();
    switch (item->classCode) {
    case ItemClass::ControlPrompt:
    case ItemClass::ControlHelp:
    case ItemClass::ControlValue:
    case ItemClass::ControlGroup:
    case ItemClass::PromptLike:
    case ItemClass::TuningReadout: // through the control it stands beside
        break;
    default:
        return 0;
    }
    if (!control)
        return 0;
    switch (EvaluateControlCondition(*control)) {
    case 1:
    case 2:
        return 2;
    case 3:
        return 1;
    case 0:
        return (control->flags & ControlReadOnly) ? 1 : 0;
    default:
        return 0;
    }
}

EFI_GUID PageFormSetGuid(const SETUP_PAGE_RECORD& page, bool* found)
{
    const auto& list = SetupData.formSets;
    const bool known = page.formSetIndex < list.size() && list[page.formSetIndex];
    if (found)
        *found = known;
    return known ? list[page.formSetIndex]->guid : EFI_GUID{};
}

SETUP_PAGE_RECORD* FindControlByKey(EFI_FORM_ID formId)
{
    // The root form and the tabs live in the engine's own form set, so it is searched first.
    for (const bool own : {true, false}) {
        for (SETUP_PAGE_RECORD* page : SetupData.pages) {
            if (!page || !page->handle || page->formId != formId)
                continue;
            bool known = false;
            const bool isOwn = PageFormSetGuid(*page, &known) == ENGINE_FORMSET_GUID && known;
            if (isOwn == own)
                return page;
        }
    }
    return nullptr;
}

SETUP_PAGE_RECORD* FindControlByGuidKey(const FORM_KEY& key)
{
    for (SETUP_PAGE_RECORD* page : SetupData.pages) {
        if (!page || page->formId != key.formId)
            continue;
        bool known = false;
        const EFI_GUID guid = PageFormSetGuid(*page, &known);
        if (!known || guid == key.formSet)
            return page;
    }
    return nullptr;
}
