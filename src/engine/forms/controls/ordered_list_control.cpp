#include "engine/forms/controls/ordered_list_control.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/forms/conditions.h"
#include "engine/forms/controls/question_control.h"
#include "engine/forms/controls/scroll_list_control.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/ifr_ops.h"
#include "engine/forms/option_list.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "engine/variables/variable_cache.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t GrayedOut = 0x08;
constexpr size_t MaxContainersOffset = 13;
constexpr size_t LargestElement = 8;

ORDERED_LIST_CONTROL& Ordered(UI_OBJECT* object)
{
    return *static_cast<ORDERED_LIST_CONTROL*>(object);
}

uint32_t ElementSize(const ORDERED_LIST_CONTROL& control)
{
    const auto type = GetOptionValueType(control.record);
    return type ? std::clamp<uint32_t>(type->size, 1, LargestElement) : 1;
}

uint32_t Containers(const ORDERED_LIST_CONTROL& control)
{
    return OpField<uint8_t>(control.record.questionOp, MaxContainersOffset);
}

// The items that take part: never more than the value has containers for.
uint16_t ItemCount(const ORDERED_LIST_CONTROL& control)
{
    return static_cast<uint16_t>(std::min<uint32_t>(control.optionCount, Containers(control)));
}

uint64_t ElementAt(const Bytes& stored, uint32_t index, uint32_t size)
{
    uint64_t value = 0;
    if ((index + 1) * size <= stored.size())
        std::memcpy(&value, stored.data() + index * size, size);
    return value;
}

uint64_t Masked(uint64_t value, uint32_t size)
{
    return size >= 8 ? value : value & ((uint64_t{1} << (8 * size)) - 1);
}

bool Interactive(const ORDERED_LIST_CONTROL& control)
{
    return control.interactive != 0;
}

EFI_STATUS LoadOrderedList(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = OneOfControlMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    ORDERED_LIST_CONTROL& control = Ordered(object);
    control.record.help = GetHelpToken(control.record.questionOp);
    return EFI_SUCCESS;
}

EFI_STATUS PaintOrderedList(UI_OBJECT* object)
{
    ORDERED_LIST_CONTROL& control = Ordered(object);
    if (control.popup)
        return control.popup->methods->Paint(control.popup);
    const uint8_t condition = EvaluateControlCondition(control.record);
    if (condition != ControlActive && condition != ControlGrayedOut)
        return EFI_UNSUPPORTED;
    const bool grayed = condition == ControlGrayedOut;
    const bool focused = control.focus != 0;
    if (EFI_ERROR(RebuildOneOfOptions(control)))
        return EFI_OUT_OF_RESOURCES;
    SortOrderedListItems(control);
    const uint8_t prompt = static_cast<uint8_t>((grayed    ? GrayedOut
                                                 : focused ? control.promptFocused
                                                           : control.promptUnfocused) |
                                                control.background);
    PaintPrompt(control, ControlString(control, control.prompt).View(), prompt);
    const uint8_t value =
        focused && !grayed ? static_cast<uint8_t>(control.valueForeground | control.valueBackground)
                           : static_cast<uint8_t>((grayed ? GrayedOut : control.valueUnfocused) | control.background);
    const int32_t room = control.width - control.valueColumn;
    for (uint16_t i = 0; i < ItemCount(control); ++i) {
        const WideString text = GetHiiString(control.optionStrings, control.options[i].text);
        const WideString shown = FitText(text.View(), room - 2, room - 5);
        WriteTextAt(control.left + control.valueColumn, control.top + i, FormatText(u"[%s]", shown), value);
    }
    MarkControlRows(control);
    return grayed ? static_cast<EFI_STATUS>(ControlGrayedOut) : EFI_SUCCESS;
}

void OrderedListPopupClosed(void* container, UI_OBJECT*, void* data)
{
    auto* control = static_cast<ORDERED_LIST_CONTROL*>(container);
    if (!control)
        return;
    control->popupFinished = 1;
    if (data)
        control->selection = *static_cast<const uint16_t*>(data);
}

// The list shows the items' texts in their present order.
EFI_STATUS GiveListItems(ORDERED_LIST_CONTROL& control, SCROLL_LIST_CONTROL& list)
{
    const uint16_t count = ItemCount(control);
    auto* ids = static_cast<EFI_STRING_ID*>(AllocZeroedPool(std::max<size_t>(count, 1) * sizeof(EFI_STRING_ID)));
    if (!ids)
        return EFI_OUT_OF_RESOURCES;
    for (uint16_t i = 0; i < count; ++i)
        ids[i] = control.options[i].text;
    FreePoolBuffer(list.optionIds);
    list.optionIds = ids;
    list.count = count;
    list.strings = control.optionStrings;
    return EFI_SUCCESS;
}

EFI_STATUS OpenList(ORDERED_LIST_CONTROL& control)
{
    UI_OBJECT* popup = nullptr;
    if (EFI_ERROR(ConstructScrollList(&popup)))
        return EFI_SUCCESS;
    auto& list = *static_cast<SCROLL_LIST_CONTROL*>(popup);
    if (EFI_ERROR(popup->methods->LoadRecord(popup, &control.record)) || EFI_ERROR(GiveListItems(control, list))) {
        popup->methods->Release(popup, true);
        return EFI_SUCCESS;
    }
    int32_t widest = 0;
    for (uint16_t i = 0; i < list.count; ++i)
        widest = std::max(widest, static_cast<int32_t>(GetTextColumns(GetHiiString(list.strings, list.optionIds[i]))));
    list.width = static_cast<uint16_t>(std::min(widest + 5, std::max(TextScreen.columns - 6, 4)));
    if (control.selection >= list.count)
        control.selection = 0;
    list.selected = control.selection;
    popup->methods->SetNotify(popup, &control, OrderedListPopupClosed, nullptr);
    control.editing = 1;
    control.popup = popup;
    popup->methods->Paint(popup);
    return EFI_SUCCESS;
}

// A drag on the selected item moves it up or down by rows of the pointer.
bool Dragging;

CONTROL_ACTION DragAction(ORDERED_LIST_CONTROL& control, const ACTION_RECORD& action)
{
    auto& list = *static_cast<SCROLL_LIST_CONTROL*>(control.popup);
    const auto& event = *reinterpret_cast<const PointerEventRecord*>(&action.pointer);
    const LABEL_PLACEMENT place = PlaceLabel(list);
    const auto row = static_cast<int32_t>(action.pointer.row);
    const auto column = static_cast<int32_t>(action.pointer.column);
    const bool inside = row >= place.top - 1 && row <= place.top + place.height - 1 && column >= place.left &&
                        column <= place.left + place.width - 1;
    if (!inside)
        return CONTROL_ACTION::None;
    if (MapClickToAction(event) != CONTROL_ACTION::PointerDown) {
        Dragging = false;
        return CONTROL_ACTION::None;
    }
    const int32_t itemRow = place.top + 1 + list.selected - list.firstShown;
    if (!Dragging) {
        Dragging = row == itemRow;
        return CONTROL_ACTION::None;
    }
    return row > itemRow ? CONTROL_ACTION::Decrease : row < itemRow ? CONTROL_ACTION::Increase : CONTROL_ACTION::None;
}

EFI_STATUS EditOrderedList(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    ORDERED_LIST_CONTROL& control = Ordered(object);
    const ACTION_RECORD action = actions->current;
    if (action.kind == ACTION_TIMER)
        return control.popup ? EFI_UNSUPPORTED : RefreshOnTimer(control, control.refreshCountdown);
    if ((action.kind != ACTION_KEY && action.kind != ACTION_POINTER) || IsReadOnly(control) || !control.focus)
        return EFI_UNSUPPORTED;
    if (!control.popup) {
        if (ControlActionOf(control, action) != CONTROL_ACTION::Select)
            return EFI_UNSUPPORTED;
        return OpenList(control);
    }
    CONTROL_ACTION mapped = CONTROL_ACTION::None;
    EFI_STATUS status = EFI_SUCCESS;
    if (action.kind == ACTION_POINTER) {
        mapped = DragAction(control, action);
    } else {
        mapped = MapKeyToAction(action.key);
        status = control.popup->methods->ProcessAction(control.popup, actions);
        if (!control.popupFinished)
            control.selection = static_cast<SCROLL_LIST_CONTROL*>(control.popup)->selected;
    }
    if (control.popupFinished) {
        // Escape closes the list too, and the order as it stands is taken.
        control.popup->methods->Release(control.popup, true);
        control.popup = nullptr;
        control.popupFinished = 0;
        control.editing = 0;
        Dragging = false;
        ApplyOrderedList(control);
        return status;
    }
    if (mapped == CONTROL_ACTION::Increase || mapped == CONTROL_ACTION::Decrease) {
        MoveOrderedListItem(control, mapped == CONTROL_ACTION::Increase);
        return EFI_SUCCESS;
    }
    return status;
}

EFI_STATUS MeasureOrderedList(UI_OBJECT* object, UI_OBJECT*, uint16_t* rows)
{
    ORDERED_LIST_CONTROL& control = Ordered(object);
    RebuildOneOfOptions(control);
    const uint16_t prompt = WrappedLines(ControlString(control, control.prompt).View(), PromptColumns());
    if (rows)
        *rows = std::max<uint16_t>(std::max<uint16_t>(prompt, ItemCount(control)), 1);
    return EFI_SUCCESS;
}

} // namespace

CONTROL_METHOD_TABLE OrderedListControlMethods{
    {ConstructOrderedList, OneOfControlMethods.Release, LoadOrderedList, PaintOrderedList, EditOrderedList,
     SetObjectNotify},
    SetFocusStateIfActive,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureOrderedList,
};

EFI_STATUS ConstructOrderedList(UI_OBJECT** object)
{
    const bool made = object && !*object;
    if (made && !(*object = static_cast<UI_OBJECT*>(AllocZeroedPool(sizeof(ORDERED_LIST_CONTROL)))))
        return EFI_OUT_OF_RESOURCES;
    const EFI_STATUS status = OneOfControlMethods.Construct(object);
    if (!EFI_ERROR(status))
        (*object)->methods = &OrderedListControlMethods;
    return status;
}

void SortOrderedListItems(ORDERED_LIST_CONTROL& control)
{
    const uint32_t size = ElementSize(control);
    const uint16_t count = ItemCount(control);
    if (count == 0)
        return;
    Bytes stored;
    if (!stored.Resize(size_t{Containers(control)} * size))
        return;
    GetControlValue(control.record.variableId, GetQuestionVarOffset(control.record),
                    static_cast<uint32_t>(stored.size()), stored.data());
    for (uint16_t position = 0; position + 1 < count; ++position) {
        const uint64_t wanted = ElementAt(stored, position, size);
        for (uint16_t i = position; i < control.optionCount; ++i) {
            if (Masked(control.options[i].value, size) == wanted) {
                std::swap(control.options[position], control.options[i]);
                break;
            }
        }
    }
}

EFI_STATUS MoveOrderedListItem(ORDERED_LIST_CONTROL& control, bool up)
{
    const uint16_t count = ItemCount(control);
    const uint16_t at = control.selection;
    if (at >= count || (up && at == 0) || (!up && at + 1 >= count))
        return EFI_NOT_FOUND;
    const uint16_t neighbour = up ? at - 1 : at + 1;
    std::swap(control.options[at], control.options[neighbour]);
    control.selection = neighbour;
    if (control.popup) {
        auto& list = *static_cast<SCROLL_LIST_CONTROL*>(control.popup);
        GiveListItems(control, list);
        list.selected = neighbour;
        control.popup->methods->Paint(control.popup);
    }
    return EFI_SUCCESS;
}

void ApplyOrderedList(ORDERED_LIST_CONTROL& control)
{
    const uint16_t count = ItemCount(control);
    const uint32_t variable = control.record.variableId;
    const bool order = variable == BootOrderVariable || variable == LegacyDevOrderVariable;
    const uint32_t size = order ? sizeof(uint16_t) : ElementSize(control);
    const uint32_t width = order ? size * count : Containers(control) * size;
    Bytes value;
    if (!value.Resize(std::max<uint32_t>(width, 1)))
        return;
    for (uint16_t i = 0; i < count; ++i) {
        const uint64_t element = control.options[i].value;
        std::memcpy(value.data() + i * size, &element, size);
    }
    ReportControlValue(control, value.data(), width, Interactive(control), control.question);
}
