#include "engine/forms/controls/edit_box_control.h"

#include "common/pool.h"
#include "common/services.h"
#include "engine/forms/ifr_fields.h"
#include "engine/hooks.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "uefi/simple_text_output.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char16_t DefaultMask = u'*';

EDIT_BOX_CONTROL& Box(UI_OBJECT* object)
{
    return *static_cast<EDIT_BOX_CONTROL*>(object);
}

// A zero-filled text of `room` characters and its terminator.
char16_t* NewText(size_t room)
{
    return static_cast<char16_t*>(AllocZeroedPool((room + 1) * sizeof(char16_t)));
}

void FreeText(char16_t*& text, size_t room, bool wipe)
{
    if (text && wipe)
        WipeMemory(text, (room + 1) * sizeof(char16_t));
    FreePoolAndNull(text);
}

// Copies at most `room` characters and terminates.
void CopyInto(char16_t* destination, size_t room, WideView text)
{
    const size_t length = std::min(text.size(), room);
    std::copy_n(text.data(), length, destination);
    std::fill(destination + length, destination + room + 1, u'\0');
}

WideView TextOf(const EDIT_BOX_CONTROL& box)
{
    return ViewOf(box.text);
}

EFI_STATUS SetMaskMode(UI_OBJECT* object, uint8_t mode)
{
    EDIT_BOX_CONTROL& box = Box(object);
    box.maskMode = mode;
    if (mode == 1)
        box.maskCharacter = DefaultMask;
    return EFI_SUCCESS;
}

EFI_STATUS SetText(UI_OBJECT* object, const char16_t* text)
{
    EDIT_BOX_CONTROL& box = Box(object);
    const WideView view = ViewOf(text);
    if (!box.text) {
        box.textRoom = static_cast<uint16_t>(std::min<size_t>(view.size(), UINT16_MAX - 1));
        if (!(box.text = NewText(box.textRoom)))
            return EFI_OUT_OF_RESOURCES;
    }
    CopyInto(box.text, box.textRoom, view);
    return EFI_SUCCESS;
}

EFI_STATUS ResizeBox(UI_OBJECT* object, uint16_t width, uint16_t height)
{
    EDIT_BOX_CONTROL& box = Box(object);
    LabelControlMethods.Resize(object, width, height);
    const size_t inside = width > 2 ? width - 2u : 0u;
    FreePoolAndNull(box.blankLine);
    WideString blank = WideString::WithRoomFor(inside);
    if (!blank)
        return EFI_OUT_OF_RESOURCES;
    std::fill_n(blank.Data(), inside, u' ');
    box.blankLine = blank.Release();
    return EFI_SUCCESS;
}

EFI_STATUS LoadBox(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = LabelControlMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    EDIT_BOX_CONTROL& box = Box(object);
    ControlColors colors{};
    colors.colors[13] = &box.foreground;
    colors.colors[14] = &box.background;
    GetControlColors(colors);
    box.container = nullptr;
    box.shadow = 1;
    box.secondShadow = 1;
    const WideString prompt = GetHiiString(box.record.handle, GetPromptToken(box.record.questionOp));
    if (EFI_ERROR(SetLabelTitle(box, prompt.View())))
        return EFI_OUT_OF_RESOURCES;

    box.maximumLength = static_cast<uint16_t>(std::min<uint64_t>(GetQuestionMaximum(box.record.questionOp), 0x7FFF));
    const int32_t widest = TextScreen.columns - 10;
    const auto promptWidth = static_cast<int32_t>(GetTextColumns(prompt));
    int32_t width = std::max<int32_t>(promptWidth, box.maximumLength) + 4;
    int32_t height = box.height;
    if (width > widest) {
        width = std::max(widest, 5);
        // The prompt takes the rows it needs, below the frame's top.
        uint16_t lines = 0;
        WrapText(prompt, static_cast<uint16_t>(width - 4), lines);
        height += lines;
    }
    // The text buffer at the maximum, keeping what was set before.
    char16_t* text = NewText(box.maximumLength);
    if (!text)
        return EFI_OUT_OF_RESOURCES;
    CopyInto(text, box.maximumLength, TextOf(box));
    FreeText(box.text, box.textRoom, box.maskMode == 1);
    box.text = text;
    box.textRoom = box.maximumLength;
    if (!box.savedScreen)
        box.savedScreen = SaveTextScreen().release();
    FreeText(box.savedText, box.textRoom, true);
    if (!(box.savedText = NewText(box.maximumLength)))
        return EFI_OUT_OF_RESOURCES;
    height += box.maximumLength / width + 3;
    return ControlMethods(object).Resize(object, static_cast<uint16_t>(width), static_cast<uint16_t>(height));
}

// The first of the text rows, from the window's top.
int32_t FirstTextRow(const EDIT_BOX_CONTROL& box)
{
    return box.height - box.maximumLength / std::max<int32_t>(box.width, 1) - 2;
}

EFI_STATUS PaintBox(UI_OBJECT* object)
{
    EDIT_BOX_CONTROL& box = Box(object);
    LabelControlMethods.Paint(object);
    const uint8_t attribute = box.Attribute();
    const int32_t first = box.top + std::max(FirstTextRow(box), 1);
    const int32_t last = box.top + box.height - 2;
    const int32_t inside = std::max(box.width - 2, 1);
    const int32_t column = box.left + 1;
    for (int32_t row = first; row <= last && box.blankLine; ++row)
        WriteTextAt(column, row, box.blankLine, attribute);

    const WideView text = TextOf(box);
    uint16_t written = 0;
    int32_t endColumn = column;
    int32_t endRow = first;
    if (box.maskMode == 1) {
        // One mask character for each one typed, row after row.
        const size_t perRow = static_cast<size_t>(inside);
        for (size_t at = 0; at < text.size() && first + written <= last; at += perRow, ++written) {
            const size_t count = std::min(perRow, text.size() - at);
            for (size_t i = 0; i < count; ++i)
                WriteTextAt(column + static_cast<int32_t>(i), first + written, WideView{&box.maskCharacter, 1},
                            attribute);
            endColumn = column + static_cast<int32_t>(count);
            endRow = first + written;
        }
        // A full last row puts the cursor at the start of the next.
        if (!text.empty() && text.size() % perRow == 0) {
            endColumn = column;
            ++endRow;
        }
    } else {
        uint16_t count = 0;
        const WideString lines = WrapText(text, static_cast<uint16_t>(inside), count);
        for (uint16_t i = 0; i < count && first + i <= last; ++i, ++written) {
            const WideView line = TextLine(lines, i);
            WriteTextAt(column, first + i, line, attribute);
            endRow = first + i;
            endColumn = column + static_cast<int32_t>(GetTextColumns(line));
        }
        // An empty or a full last line puts the cursor at the start of the next row.
        if (count > 0 && (endColumn - column >= inside || TextLine(lines, static_cast<uint16_t>(count - 1)).empty())) {
            endColumn = column;
            ++endRow;
        }
    }
    box.linesShown = written;
    box.cursorColumn = static_cast<uint16_t>(std::max(endColumn, 0));
    box.cursorRow = static_cast<uint16_t>(std::clamp(endRow, first, std::max(first, last)));
    MarkRowsDirty(static_cast<uint16_t>(box.top),
                  static_cast<uint16_t>(std::min<int32_t>(box.top + box.height, TextScreen.rows - 1)));
    return EFI_SUCCESS;
}

// The first change keeps the text as it was, for Esc.
void StartEditing(EDIT_BOX_CONTROL& box)
{
    if (box.editing || !box.savedText)
        return;
    CopyInto(box.savedText, box.textRoom, TextOf(box));
    box.editing = 1;
}

bool IsSwallowed(const KEY_CODE_DATA& key)
{
    return key.KeyCode == 0x1F || key.KeyCode == 0x67 || key.KeyCode == 0x55 ||
           (key.Key.ScanCode == 0 && key.Key.UnicodeChar == 0);
}

EFI_STATUS TypeCharacter(EDIT_BOX_CONTROL& box, const KEY_CODE_DATA& key)
{
    const char16_t c = key.Key.UnicodeChar;
    if ((c == 0 || c == u'\r') && IsSwallowed(key))
        return EFI_SUCCESS;
    const bool accepted = (c >= u' ' && c <= u'~') || (box.maskMode != 1 && c != 0);
    const size_t length = TextOf(box).size();
    if (!accepted || length >= box.maximumLength || length >= box.textRoom) {
        RunHook(HOOK_INPUT_REJECTED);
        return EFI_SUCCESS;
    }
    StartEditing(box);
    box.text[length] = c;
    box.text[length + 1] = 0;
    box.methods->Paint(&box);
    return EFI_SUCCESS;
}

bool IsInside(const EDIT_BOX_CONTROL& box, uint32_t column, uint32_t row)
{
    return column >= box.left && column < uint32_t{box.left} + box.width && row >= box.top &&
           row < uint32_t{box.top} + box.height;
}

EFI_STATUS ProcessBoxAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    EDIT_BOX_CONTROL& box = Box(object);
    const ACTION_RECORD& action = actions->current;
    CONTROL_ACTION mapped = CONTROL_ACTION::None;
    if (action.kind == ACTION_POINTER) {
        PointerEventRecord event{};
        std::memcpy(&event, action.payload, sizeof(event));
        mapped = MapClickToAction(event);
        if ((mapped == CONTROL_ACTION::Select || mapped == CONTROL_ACTION::PointerMove) &&
            !IsInside(box, action.pointer.column, action.pointer.row))
            mapped = CONTROL_ACTION::Escape;
    } else if (action.kind == ACTION_KEY) {
        mapped = MapKeyToAction(action.key);
    } else {
        return EFI_UNSUPPORTED;
    }

    switch (mapped) {
    case CONTROL_ACTION::Left:
    case CONTROL_ACTION::Right:
    case CONTROL_ACTION::Up:
    case CONTROL_ACTION::Down:
    case CONTROL_ACTION::NextField:
        object->methods->Paint(object);
        return EFI_SUCCESS;
    case CONTROL_ACTION::Select:
        if (box.notify && box.cookie) {
            auto* change = static_cast<VALUE_CHANGE_CALLBACK_DATA*>(box.cookie);
            change->variableId = box.record.variableId;
            change->offset = GetQuestionVarOffset(box.record);
            change->width = GetQuestionStorageWidth(box.record.questionOp);
            change->value = box.text;
            box.notify(box.container, &box, change);
        }
        box.editing = 0;
        object->methods->Paint(object);
        return EFI_SUCCESS;
    case CONTROL_ACTION::Backspace:
        if (!TextOf(box).empty()) {
            StartEditing(box);
            box.text[TextOf(box).size() - 1] = 0;
            object->methods->Paint(object);
        }
        return EFI_SUCCESS;
    case CONTROL_ACTION::Escape:
        if (box.editing && box.savedText)
            CopyInto(box.text, box.textRoom, ViewOf(box.savedText));
        if (box.notify && box.cookie)
            box.notify(box.container, &box, nullptr);
        box.editing = 0;
        object->methods->Paint(object);
        return EFI_SUCCESS;
    default:
        break;
    }
    if (action.kind == ACTION_KEY)
        return TypeCharacter(box, action.key);
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseBox(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    EDIT_BOX_CONTROL& box = Box(object);
    if (box.savedScreen)
        RestoreTextScreen(Owned<TEXT_SCREEN_BUFFER>{std::exchange(box.savedScreen, nullptr)});
    if (free) {
        // A password leaves no copy behind in memory.
        FreeText(box.text, box.textRoom, box.maskMode == 1);
        FreeText(box.savedText, box.textRoom, box.maskMode == 1);
        FreePoolAndNull(box.blankLine);
    }
    return LabelControlMethods.Release(object, free);
}

EFI_STATUS MeasureNone(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

uint8_t EditAnswer = 0xFF;

void StoreEditAnswer(void*, UI_OBJECT*, void* cookie)
{
    EditAnswer = cookie ? 0 : 1;
}

// The console's cursor after the typed text, in the box's colours.
void ShowCursor(const EDIT_BOX_CONTROL& box)
{
    auto* console = SystemTable->ConOut;
    if (!console)
        return;
    console->SetAttribute(console, box.Attribute());
    console->SetCursorPosition(console, box.cursorColumn, box.cursorRow);
    console->EnableCursor(console, true);
}

bool CursorVisible()
{
    auto* console = SystemTable->ConOut;
    return console && console->Mode && console->Mode->CursorVisible;
}

void SetCursorVisible(bool visible)
{
    if (auto* console = SystemTable->ConOut)
        console->EnableCursor(console, visible);
}

// A copy of the question's op that shows `prompt` in place of its own.
Owned<EFI_IFR_OP_HEADER> PromptedOp(const EFI_IFR_OP_HEADER* op, EFI_STRING_ID prompt)
{
    if (!op)
        return Owned<EFI_IFR_OP_HEADER>{};
    const size_t length = std::max<size_t>(op->Length, sizeof(EFI_IFR_OP_HEADER) + sizeof(EFI_STRING_ID));
    auto* copy = static_cast<EFI_IFR_OP_HEADER*>(AllocZeroedPool(length));
    if (!copy)
        return Owned<EFI_IFR_OP_HEADER>{};
    std::memcpy(copy, op, op->Length);
    if (IsQuestionOp(op->OpCode) && op->OpCode != EFI_IFR_ACTION_OP && op->OpCode != EFI_IFR_RESET_BUTTON_OP)
        std::memcpy(reinterpret_cast<uint8_t*>(copy) + IfrOffset::Prompt, &prompt, sizeof(prompt));
    return Owned<EFI_IFR_OP_HEADER>{copy};
}

EFI_STATUS RunQuestionEditBox(const SETUP_CONTROL_RECORD& control, EFI_STRING_ID prompt, WideString& text,
                              bool password, bool& entered)
{
    entered = false;
    UI_OBJECT* object = nullptr;
    if (EFI_ERROR(ConstructEditBox(&object)))
        return EFI_OUT_OF_RESOURCES;
    Owned<EFI_IFR_OP_HEADER> op = PromptedOp(control.questionOp, prompt);
    SETUP_CONTROL_RECORD record = control;
    record.handle = password ? OwnPackageList() : control.handle;
    record.flags |= ControlLoadable;
    record.questionOp = op.get();
    EFI_STATUS status = op ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
    if (!EFI_ERROR(status))
        status = EditBoxMethods.SetText(object, text.CStr());
    if (!EFI_ERROR(status)) {
        EditBoxMethods.SetMaskMode(object, password ? 1 : 0);
        // The prompt is the program's own for a password, the form set's for a string.
        status = object->methods->LoadRecord(object, &record);
    }
    if (!EFI_ERROR(status)) {
        const bool visible = CursorVisible();
        const uint8_t answer = RunEditBoxLoop(object);
        SetCursorVisible(visible);
        if (answer == 0) {
            WideString typed = WideString::Copy(TextOf(Box(object)));
            if (!typed)
                status = EFI_OUT_OF_RESOURCES;
            else {
                if (password)
                    WipeAndFreeString(text);
                text = std::move(typed);
                entered = true;
            }
        }
    }
    object->methods->Release(object, true);
    return status;
}

} // namespace

EDIT_BOX_METHOD_TABLE EditBoxMethods{
    {{ConstructEditBox, ReleaseBox, LoadBox, PaintBox, ProcessBoxAction, SetObjectNotify},
     SetFocusFlag,
     ControlObjectMethods.MoveTo,
     ResizeBox,
     ControlObjectMethods.SetColors,
     MeasureNone},
    SetMaskMode,
    SetText,
};

EFI_STATUS ConstructEditBox(UI_OBJECT** object)
{
    return ConstructDerived(object, sizeof(EDIT_BOX_CONTROL), ConstructLabel, &EditBoxMethods);
}

uint8_t RunEditBoxLoop(UI_OBJECT* object)
{
    static VALUE_CHANGE_CALLBACK_DATA change{
        CALLBACK_VALUE_CHANGE, sizeof(VALUE_CHANGE_CALLBACK_DATA), 0, 0, 0, nullptr};
    EDIT_BOX_CONTROL& box = Box(object);
    object->methods->SetNotify(object, nullptr, StoreEditAnswer, &change);
    ControlMethods(object).Resize(object, box.width, box.height);
    SharedActionScope actions;
    if (!actions)
        return 1;
    EditAnswer = 0xFF;
    bool moved = true;
    while (EditAnswer == 0xFF) {
        actions.Get()->methods->DiscardAction(actions.Get());
        object->methods->Paint(object);
        FlushScreenBuffer();
        if (moved)
            ShowCursor(box);
        moved = false;
        if (EFI_ERROR(actions.Get()->methods->PollAction(actions.Get()))) {
            if (!HasKeyInput())
                return 1; // no key can ever come
            continue;
        }
        object->methods->ProcessAction(object, actions.Get());
        moved = true;
    }
    return EditAnswer;
}

EFI_STATUS RunPasswordEditBox(const SETUP_CONTROL_RECORD& control, EFI_STRING_ID prompt, WideString& text)
{
    bool entered = false;
    const EFI_STATUS status = RunQuestionEditBox(control, prompt, text, true, entered);
    return entered || EFI_ERROR(status) ? status : EFI_UNSUPPORTED;
}

EFI_STATUS RunStringEditBox(const SETUP_CONTROL_RECORD& control, EFI_STRING_ID prompt, WideString& text, bool* entered)
{
    bool typed = false;
    const EFI_STATUS status = RunQuestionEditBox(control, prompt, text, false, typed);
    if (entered)
        *entered = typed;
    return status;
}
