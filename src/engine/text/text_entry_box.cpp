#include "engine/text/text_entry_box.h"

#include "common/event.h"
#include "common/services.h"
#include "common/vector.h"
#include "engine/forms/controls/edit_box_control.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "uefi/simple_text_output.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t FocusedBracket = 0x0F;

// The ops that the dialog's frame and fields load: a title, and a string question of a label and a maximum.
struct [[gnu::packed]] TITLE_OP {
    uint8_t opCode;
    uint8_t length;
    EFI_STRING_ID prompt;
    EFI_STRING_ID help;
    uint8_t flags;
};

struct [[gnu::packed]] FIELD_OP {
    uint8_t opCode;
    uint8_t length;
    EFI_STRING_ID prompt;
    EFI_STRING_ID help;
    EFI_QUESTION_ID question;
    uint16_t varStore;
    uint16_t varOffset;
    uint8_t questionFlags;
    uint8_t minimum;
    uint8_t maximum;
    uint8_t flags;
};
static_assert(sizeof(FIELD_OP) == 16 && offsetof(FIELD_OP, maximum) == 14);

struct Field {
    EDIT_BOX_CONTROL* box = nullptr;
    FIELD_OP op{};
    int32_t column = 0;
    int32_t row = 0;
};

struct Dialog {
    LABEL_CONTROL* frame = nullptr;
    Vector<Field> fields;
    EFI_HII_HANDLE handle = nullptr;
    const TEXT_ENTRY_ITEM* items = nullptr;
    TEXT_ENTRY_FILTER filter = nullptr;
};

WideView TextOf(const Field& field)
{
    return ViewOf(field.box->text);
}

EFI_STATUS PaintTextEntryField(UI_OBJECT* object)
{
    auto& box = *static_cast<EDIT_BOX_CONTROL*>(object);
    const int32_t column = box.left;
    const int32_t row = box.top;
    const uint8_t brackets = box.focus ? FocusedBracket : box.Attribute();
    if (box.title) {
        const auto width = static_cast<int32_t>(GetTextColumns(box.title));
        WriteTextAt(column - 2 - width, row, box.title, box.Attribute());
    }
    WriteTextAt(column, row, u"[", brackets);
    WriteTextAt(column + 1 + box.maximumLength, row, u"]", brackets);
    // The inside of the field that has the focus stands out in the field's foreground.
    const uint8_t inside = box.focus ? box.foreground : box.Attribute();
    for (int32_t i = 0; i < box.maximumLength; ++i)
        WriteTextAt(column + 1 + i, row, u" ", inside);
    const WideView text = ViewOf(box.text);
    if (box.maskMode == 1) {
        for (size_t i = 0; i < text.size() && i < box.maximumLength; ++i)
            WriteTextAt(column + 1 + static_cast<int32_t>(i), row, WideView{&box.maskCharacter, 1}, inside);
    } else {
        uint16_t lines = 0;
        const WideString wrapped = WrapText(text, std::max<uint16_t>(box.maximumLength, 1), lines);
        if (lines > 0)
            WriteTextAt(column + 1, row, TextLine(wrapped, 0), inside);
    }
    MarkRowsDirty(0, static_cast<uint16_t>(std::min(24, TextScreen.rows - 1)));
    return EFI_SUCCESS;
}

bool PassesFilter(const Dialog& dialog, size_t index, char16_t c)
{
    const bool digit = c >= u'0' && c <= u'9';
    const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    switch (dialog.items[index].filter) {
    case TEXT_ENTRY_ITEM::Digits:
        return digit;
    case TEXT_ENTRY_ITEM::Letters:
        return letter;
    case TEXT_ENTRY_ITEM::LettersAndDigits:
        return digit || letter;
    case TEXT_ENTRY_ITEM::CallerFilter:
        return !dialog.filter || dialog.filter(index, c, dialog.fields[index].box->text);
    default:
        return true;
    }
}

void PlaceCursor(const Field& field)
{
    auto* console = SystemTable->ConOut;
    if (!console)
        return;
    const size_t length = TextOf(field).size();
    console->SetCursorPosition(console, static_cast<size_t>(field.column + 1) + length, static_cast<size_t>(field.row));
    console->EnableCursor(console, length <= field.box->maximumLength);
}

// 0 when Enter left the last field, 1 for Esc.
EFI_STATUS RunTextEntryLoop(Dialog& dialog, uint8_t& answer)
{
    answer = 0xFF;
    ScopedActionObject own;
    if (!own)
        return EFI_OUT_OF_RESOURCES;
    ACTION_OBJECT* actions = own.Get();
    LABEL_CONTROL& frame = *dialog.frame;
    const size_t count = dialog.fields.size();
    size_t selected = 0;
    frame.methods->Paint(&frame);
    for (size_t i = 0; i < count; ++i)
        dialog.fields[i].box->focus = i == selected ? 1 : 0;
    PlaceCursor(dialog.fields[selected]);
    while (answer == 0xFF) {
        actions->methods->DiscardAction(actions);
        frame.methods->Paint(&frame);
        for (const Field& field : dialog.fields)
            field.box->methods->Paint(field.box);
        MarkRowsDirty(static_cast<uint16_t>(std::max(frame.top - 2, 0)),
                      static_cast<uint16_t>(std::min(frame.top + frame.height, TextScreen.rows - 1)));
        FlushScreenBuffer();
        if (EFI_ERROR(actions->methods->PollAction(actions))) {
            if (!HasKeyInput())
                return EFI_NOT_READY;
            continue;
        }
        if (actions->current.kind != ACTION_KEY)
            continue;
        const KEY_CODE_DATA key = actions->current.key;
        const CONTROL_ACTION action = MapKeyToAction(key);
        switch (action) {
        case CONTROL_ACTION::Up:
            selected = selected > 0 ? selected - 1 : 0;
            break;
        case CONTROL_ACTION::Down:
        case CONTROL_ACTION::NextField:
            selected = std::min(selected + 1, count - 1);
            break;
        case CONTROL_ACTION::Escape:
            answer = 1;
            break;
        case CONTROL_ACTION::Home:
            selected = 0;
            break;
        case CONTROL_ACTION::End:
            selected = count - 1;
            break;
        default:
            break;
        }
        for (size_t i = 0; i < count; ++i)
            dialog.fields[i].box->focus = i == selected ? 1 : 0;
        const Field& field = dialog.fields[selected];
        // Every printable character meets the field's filter; Enter and the editing keys never do.
        const char16_t c = key.Key.UnicodeChar;
        const bool printable = c >= u' ' && c != 0x7F && action != CONTROL_ACTION::Select &&
                               action != CONTROL_ACTION::Backspace && action != CONTROL_ACTION::NextField &&
                               action != CONTROL_ACTION::PreviousField;
        if (answer == 0xFF && printable && !PassesFilter(dialog, selected, c))
            continue;
        field.box->methods->ProcessAction(field.box, actions);
        PlaceCursor(field);
        if (action == CONTROL_ACTION::Select) {
            if (selected + 1 == count)
                answer = 0;
            else
                ++selected;
            for (size_t i = 0; i < count; ++i)
                dialog.fields[i].box->focus = i == selected ? 1 : 0;
            PlaceCursor(dialog.fields[selected]);
        }
    }
    return EFI_SUCCESS;
}

EFI_STATUS BuildFields(Dialog& dialog, uint16_t count, int32_t& widestLabel, int32_t& widestField)
{
    if (!dialog.fields.Resize(count))
        return EFI_OUT_OF_RESOURCES;
    for (uint16_t i = 0; i < count; ++i) {
        const TEXT_ENTRY_ITEM& item = dialog.items[i];
        if (!item.text || item.maximumLength == 0)
            return EFI_INVALID_PARAMETER;
        Field& field = dialog.fields[i];
        UI_OBJECT* box = nullptr;
        if (EFI_ERROR(ConstructEditBox(&box)))
            return EFI_OUT_OF_RESOURCES;
        field.box = static_cast<EDIT_BOX_CONTROL*>(box);
        field.op = {EFI_IFR_STRING_OP, sizeof(FIELD_OP), item.label, 0, 0, 0, 0, 0, 0, item.maximumLength, 0};
        SETUP_CONTROL_RECORD record{};
        record.handle = dialog.handle;
        record.flags = ControlLoadable;
        record.type = ControlType::String;
        record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(&field.op);
        if (EFI_ERROR(EditBoxMethods.SetText(box, item.text)))
            return EFI_OUT_OF_RESOURCES;
        EditBoxMethods.SetMaskMode(box, item.masked ? 1 : 0);
        if (const EFI_STATUS status = box->methods->LoadRecord(box, &record); EFI_ERROR(status))
            return status;
        box->methods->SetNotify(box, nullptr, nullptr, nullptr);
        widestLabel = std::max(widestLabel, static_cast<int32_t>(GetTextColumns(ViewOf(field.box->title))));
        widestField = std::max<int32_t>(widestField, item.maximumLength);
    }
    return EFI_SUCCESS;
}

void ReleaseDialog(Dialog& dialog)
{
    // The fields first: each puts back the screen it found, which the frame then covers no more.
    for (size_t i = dialog.fields.size(); i-- > 0;) {
        if (dialog.fields[i].box)
            dialog.fields[i].box->methods->Release(dialog.fields[i].box, true);
    }
    if (dialog.frame)
        dialog.frame->methods->Release(dialog.frame, true);
}

EFI_STATUS RunDialog(Dialog& dialog, EFI_STRING_ID title, uint16_t count)
{
    static TITLE_OP titleOp;
    titleOp = {EFI_IFR_SUBTITLE_OP, sizeof(TITLE_OP), title, 0, 0};
    UI_OBJECT* frame = nullptr;
    if (EFI_ERROR(ConstructLabel(&frame)))
        return EFI_OUT_OF_RESOURCES;
    dialog.frame = static_cast<LABEL_CONTROL*>(frame);
    SETUP_CONTROL_RECORD record{};
    record.handle = dialog.handle;
    record.flags = ControlLoadable;
    record.type = ControlType::String;
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(&titleOp);
    if (const EFI_STATUS status = frame->methods->LoadRecord(frame, &record); EFI_ERROR(status))
        return status;
    ControlColors colors{};
    colors.colors[13] = &dialog.frame->foreground;
    colors.colors[14] = &dialog.frame->background;
    GetControlColors(colors);
    dialog.frame->shadow = 1;
    if (title != 0xFFFF && EFI_ERROR(SetLabelTitle(*dialog.frame, GetHiiString(dialog.handle, title).View())))
        return EFI_OUT_OF_RESOURCES;

    int32_t widestLabel = 0;
    int32_t widestField = 0;
    if (const EFI_STATUS status = BuildFields(dialog, count, widestLabel, widestField); EFI_ERROR(status))
        return status;
    int32_t width = widestLabel + widestField + 12;
    const int32_t height = count + 2;
    int32_t fieldsAt = widestLabel + 6;
    const auto titleWidth = static_cast<int32_t>(GetTextColumns(ViewOf(dialog.frame->title)));
    if (titleWidth > width) {
        width = titleWidth + 8;
        fieldsAt = widestLabel + (width - widestField - widestLabel - 2) / 2;
    }
    if (!dialog.frame->title || width > TextScreen.columns - 2 || height > TextScreen.rows - 2)
        return EFI_UNSUPPORTED;
    ControlMethods(frame).Resize(frame, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
    PlaceLabel(*dialog.frame);
    for (uint16_t i = 0; i < count; ++i) {
        Field& field = dialog.fields[i];
        field.column = dialog.frame->left + fieldsAt;
        field.row = dialog.frame->top + 1 + i;
        UI_OBJECT* box = field.box;
        ControlMethods(box).MoveTo(box, static_cast<uint16_t>(field.column), static_cast<uint16_t>(field.row));
        ControlMethods(box).Resize(box, static_cast<uint16_t>(field.box->maximumLength + 2), 1);
        ControlMethods(box).SetColors(box, dialog.frame->foreground, dialog.frame->background);
    }

    auto* console = SystemTable->ConOut;
    const bool visible = console && console->Mode && console->Mode->CursorVisible;
    if (console) {
        console->EnableCursor(console, true);
        console->SetAttribute(console, dialog.frame->Attribute());
    }
    // The fields draw as bracketed entries while the dialog runs.
    const auto paint = std::exchange(EditBoxMethods.Paint, PaintTextEntryField);
    uint8_t answer = 0xFF;
    const EFI_STATUS status = RunTextEntryLoop(dialog, answer);
    EditBoxMethods.Paint = paint;
    if (console)
        console->EnableCursor(console, visible);
    if (EFI_ERROR(status))
        return status;
    if (answer == 1)
        return EFI_ABORTED;
    for (uint16_t i = 0; i < count; ++i) {
        char16_t* out = dialog.items[i].text;
        if (!out)
            return EFI_INVALID_PARAMETER;
        const WideView text = TextOf(dialog.fields[i]).substr(0, dialog.items[i].maximumLength);
        std::copy(text.begin(), text.end(), out);
        out[text.size()] = 0;
    }
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS RunTextEntryBox(EFI_HII_HANDLE handle, EFI_STRING_ID title, TEXT_ENTRY_ITEM* items, uint16_t count,
                           TEXT_ENTRY_FILTER filter)
{
    if (!handle)
        return EFI_UNSUPPORTED;
    if (!items || count == 0)
        return EFI_INVALID_PARAMETER;
    // The dialog's timer and key events must be able to fire, whatever level the caller is at.
    const EFI_TPL caller = ForceApplicationTpl();
    Dialog dialog;
    dialog.handle = handle;
    dialog.items = items;
    dialog.filter = filter;
    const EFI_STATUS status = RunDialog(dialog, title, count);
    ReleaseDialog(dialog);
    if (caller > TPL_APPLICATION)
        BootServices->RaiseTPL(caller);
    return status;
}
