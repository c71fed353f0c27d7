#include "engine/text/text_boxes.h"

#include "common/services.h"
#include "engine/exit_messages.h"
#include "engine/forms/controls/popup_string_control.h"
#include "engine/forms/hii_access.h"
#include "engine/post/console_setup.h"
#include "engine/post/key_actions.h"
#include "engine/startup.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "generated/string_ids.h"
#include "protocols/key_code.h"

#include <algorithm>

namespace {

constexpr uint64_t SecondsInTimerUnits = 10'000'000;

// The text records of the boxes; their ids stay, so each box overwrites its own two strings in every language.
EXIT_CONFIRM_MESSAGE MessageBoxText{0, 0, 0, UINT64_MAX, 0, 0, 0};
EXIT_CONFIRM_MESSAGE ButtonBoxText{0, 0, 0, UINT64_MAX, 0, 0, 0};
EXIT_CONFIRM_MESSAGE InfoBoxText{0, 0, 0, UINT64_MAX, 0, 0, 0};

struct InfoBoxState {
    UI_OBJECT* box = nullptr;
    Event timer;
};
InfoBoxState InfoBox;

EFI_HII_HANDLE OwnPackages()
{
    return reinterpret_cast<EFI_HII_HANDLE>(~uintptr_t{0});
}

void SetBoxTexts(EXIT_CONFIRM_MESSAGE& record, const char16_t* title, const char16_t* message)
{
    record.title = SetStringInAllLanguages(ProgramHiiHandle, record.title, title ? title : u" ");
    record.message = SetStringInAllLanguages(ProgramHiiHandle, record.message, message ? message : u"");
}

// The record a box control loads: loadable, for the program's own strings, over a box text record.
SETUP_CONTROL_RECORD BoxRecord(EXIT_CONFIRM_MESSAGE& text)
{
    SETUP_CONTROL_RECORD record{};
    record.handle = OwnPackages();
    record.flags = ControlLoadable;
    record.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(&text);
    return record;
}

// The answer of the box that runs; the control's callback writes it.
uint8_t RunningAnswer = NoAnswer;

void TakeAnswer(void*, UI_OBJECT*, void* cookie)
{
    const auto* choice = static_cast<const BUTTON_CHOICE_CALLBACK_DATA*>(cookie);
    if (choice && choice->kind == CALLBACK_BUTTON_CHOICE)
        RunningAnswer = choice->button;
}

// Paints, polls and hands each action to the box until it answers or `stop` says so.
// No key can answer a box without the key-code input, so such a box gives up at once instead of waiting for ever.
bool CanAnswer()
{
    return HasKeyInput();
}

template <typename Stop>
void WaitForBoxAnswer(UI_OBJECT* box, ACTION_OBJECT* actions, Stop stop)
{
    while (RunningAnswer == NoAnswer && CanAnswer()) {
        actions->methods->DiscardAction(actions);
        box->methods->Paint(box);
        if (EFI_ERROR(actions->methods->PollAction(actions)))
            continue;
        box->methods->ProcessAction(box, actions);
        FlushScreenBuffer();
        if (stop(actions->current))
            return;
    }
}

uint8_t RunMessageBoxWith(EXIT_CONFIRM_MESSAGE& text, uint8_t boxType, ACTION_OBJECT* actions)
{
    UI_OBJECT* box = nullptr;
    if (EFI_ERROR(ConstructPopupString(&box)))
        return NoAnswer;
    // The type chooses the buttons only: the box keeps the plain colours.
    static_cast<POPUP_STRING_CONTROL*>(box)->shadow = 1;
    const SETUP_CONTROL_RECORD record = BoxRecord(text);
    uint8_t answer = NoAnswer;
    if (!EFI_ERROR(box->methods->LoadRecord(box, &record))) {
        PopupStringMethods.SetButtonMode(box, boxType);
        RunningAnswer = NoAnswer;
        box->methods->SetNotify(box, nullptr, TakeAnswer, nullptr);
        WaitForBoxAnswer(box, actions, [](const ACTION_RECORD&) { return false; });
        answer = RunningAnswer;
    }
    box->methods->Release(box, true);
    return answer;
}

BOX_KEY BoxKeyOf(const KEY_CODE_DATA& key)
{
    return {key.Key.ScanCode, key.Key.UnicodeChar, key.KeyState.KeyShiftState};
}

void CloseInfoBox(EFI_EVENT, void*)
{
    if (InfoBox.box) {
        InfoBox.box->methods->Release(InfoBox.box, true);
        InfoBox.box = nullptr;
    }
    InfoBox.timer.Close();
}

} // namespace

uint8_t RunMessageBox(EXIT_CONFIRM_MESSAGE& text, uint8_t buttonMode)
{
    // Made here when no caller has one running.
    SharedActionScope actions;
    return actions ? RunMessageBoxWith(text, buttonMode, actions.Get()) : NoAnswer;
}

void FillArea(int32_t column, int32_t row, int32_t width, int32_t height, uint8_t attribute)
{
    TEXT_SCREEN_BUFFER* screen = TextScreen.drawn.get();
    if (!screen || column < 0 || row < 0)
        return;
    // Never the last row or column of the screen.
    const int32_t bottom = std::min(row + height, TextScreen.rows - 1);
    width = std::min(width, TextScreen.columns - column - 1);
    if (width <= 0)
        return;
    for (int32_t y = row; y < bottom; ++y) {
        const int64_t start = TextScreen.CellOf(column, y);
        if (column > 0 && start - 1 < int64_t{TextScreenCells} && TextScreen.shown &&
            IsWideChar(TextScreen.shown->Characters[start - 1]))
            screen->Characters[start - 1] = u' '; // its right half would lie under the box
        for (int64_t cell = start; cell < start + width && cell < int64_t{TextScreenCells}; ++cell) {
            screen->Characters[cell] = u' ';
            screen->Attributes[cell] = attribute;
        }
    }
}

void DrawBoxLine(int32_t column, int32_t row, int32_t width, char16_t first, char16_t last)
{
    if (width < 2)
        return;
    WriteTextAt(column, row, WideView{&first, 1}, 0);
    for (int32_t x = column + 1; x < column + width - 1; ++x)
        WriteTextAt(x, row, u"\u2500", 0);
    WriteTextAt(column + width - 1, row, WideView{&last, 1}, 0);
}

void DrawBoxFrame(int32_t column, int32_t row, int32_t width, int32_t height)
{
    if (height <= 0 || width < 2)
        return;
    DrawBoxLine(column, row, width, u'\u250C', u'\u2510');
    for (int32_t y = row + 1; y < row + height - 1; ++y) {
        WriteTextAt(column, y, u"\u2502", 0);
        WriteTextAt(column + width - 1, y, u"\u2502", 0);
    }
    if (height > 1)
        DrawBoxLine(column, row + height - 1, width, u'\u2514', u'\u2518');
}

void DrawWindow(int32_t column, int32_t row, int32_t width, int32_t height, uint8_t attribute, bool border, bool shadow)
{
    if (shadow)
        FillArea(column + 2, row + 1, width, height, 0);
    FillArea(column, row, width, height, attribute);
    if (border && width != 0)
        DrawBoxFrame(column, row, width, height);
}

EFI_STATUS ShowEngineMessageBox(const char16_t* title, const char16_t* message, uint32_t boxType, uint8_t* answer)
{
    SetBoxTexts(MessageBoxText, title, message);
    SharedActionScope actions;
    if (!actions)
        return EFI_OUT_OF_RESOURCES;
    const uint8_t result = RunMessageBoxWith(MessageBoxText, static_cast<uint8_t>(boxType), actions.Get());
    if (answer)
        *answer = result;
    return EFI_SUCCESS;
}

EFI_STATUS RunButtonBox(const char16_t* title, const char16_t* message, const char16_t* help, uint8_t flags,
                        uint8_t boxType, const void* buttons, uint16_t buttonsLength, const BOX_KEY* keys,
                        uint16_t keyCount, uint8_t* answer, BOX_KEY* matchedKey)
{
    if (!SystemTable->ConIn)
        return EFI_NOT_READY;
    const uint8_t mode = boxType & 0x0F;
    if (!title || !message || (mode == BoxButtonList && !buttons) || (buttonsLength && !buttons) || (keyCount && !keys))
        return EFI_INVALID_PARAMETER;
    if (mode == BoxButtonList && buttonsLength > 4)
        return EFI_UNSUPPORTED;

    SetBoxTexts(ButtonBoxText, title, message);
    SharedActionScope actions;
    if (!actions)
        return EFI_OUT_OF_RESOURCES;
    UI_OBJECT* box = nullptr;
    if (EFI_ERROR(ConstructPopupString(&box))) {
        if (answer)
            *answer = NoAnswer;
        return EFI_OUT_OF_RESOURCES;
    }
    auto& popup = *static_cast<POPUP_STRING_CONTROL*>(box);
    popup.boxType = flags; // the colours; the box type chooses the buttons
    popup.shadow = 1;
    const SETUP_CONTROL_RECORD record = BoxRecord(ButtonBoxText);
    EFI_STATUS status = box->methods->LoadRecord(box, &record);
    if (!EFI_ERROR(status))
        status = SetPopupFooter(popup, ViewOf(help));
    if (!EFI_ERROR(status))
        status = SetPopupButtons(popup, static_cast<const EFI_STRING_ID*>(buttons), buttonsLength);
    if (!EFI_ERROR(status)) {
        PopupStringMethods.SetButtonMode(box, boxType);
        RunningAnswer = NoAnswer;
        box->methods->SetNotify(box, nullptr, TakeAnswer, nullptr);
        WaitForBoxAnswer(box, actions.Get(), [&](const ACTION_RECORD& action) {
            if (action.kind != ACTION_KEY)
                return false;
            if (keyCount == 0)
                return mode == BoxNoButtons; // a box without buttons ends on any key
            for (uint16_t i = 0; i < keyCount; ++i) {
                if (keys[i].scanCode == action.key.Key.ScanCode && keys[i].character == action.key.Key.UnicodeChar &&
                    MatchShiftState(action.key.KeyState.KeyShiftState, keys[i].shiftState)) {
                    if (matchedKey)
                        *matchedKey = BoxKeyOf(action.key);
                    return true;
                }
            }
            return false;
        });
        if (answer && RunningAnswer != NoAnswer)
            *answer = RunningAnswer;
    }
    box->methods->Release(box, true);
    return status;
}

EFI_STATUS RunProgressBox(uint8_t operation, const char16_t* title, const char16_t* message, const char16_t* help,
                          uint8_t percentage, void** handle, BOX_KEY* key)
{
    static EXIT_CONFIRM_MESSAGE progressText{0, Str::ProgressTitle, 0, UINT64_MAX, Str::ProgressMessage, 0, 0};
    switch (operation) {
    case ProgressOpen: {
        if (!handle)
            return EFI_INVALID_PARAMETER;
        UI_OBJECT* box = nullptr;
        if (EFI_ERROR(ConstructPopupString(&box)))
            return EFI_UNSUPPORTED;
        SetStringInAllLanguages(ProgramHiiHandle, Str::ProgressTitle, title ? title : u" ");
        SetStringInAllLanguages(ProgramHiiHandle, Str::ProgressMessage, message ? message : u" ");
        auto& popup = *static_cast<POPUP_STRING_CONTROL*>(box);
        popup.shadow = 1;
        const SETUP_CONTROL_RECORD record = BoxRecord(progressText);
        EFI_STATUS status = box->methods->LoadRecord(box, &record);
        if (!EFI_ERROR(status))
            status = SetPopupFooter(popup, ViewOf(help));
        if (EFI_ERROR(status)) {
            box->methods->Release(box, true);
            return status;
        }
        popup.percentage = 0;
        PopupStringMethods.SetButtonMode(box, BoxProgress);
        box->methods->Paint(box);
        *handle = box;
        return EFI_SUCCESS;
    }
    case ProgressUpdate: {
        auto* box = handle ? static_cast<UI_OBJECT*>(*handle) : nullptr;
        if (!box)
            return EFI_UNSUPPORTED;
        auto& popup = *static_cast<POPUP_STRING_CONTROL*>(box);
        popup.percentage = percentage;
        if (message) {
            // One text of its own for the messages of a box, written again by each update.
            if (popup.ownedData[1] == nullptr)
                popup.ownedData[1] = AllocZeroedPool(sizeof(EFI_STRING_ID));
            auto* id = static_cast<EFI_STRING_ID*>(popup.ownedData[1]);
            if (id) {
                *id = *id == 0 ? AddStringInAllLanguages(ProgramHiiHandle, message)
                               : SetStringInAllLanguages(ProgramHiiHandle, *id, message);
                if (*id != NoString)
                    SetPopupMessage(popup, *id);
                else
                    *id = 0;
            }
        }
        box->methods->Paint(box);
        ScopedActionObject actions;
        if (actions && !EFI_ERROR(actions.Get()->methods->PollAction(actions.Get())) &&
            actions.Get()->current.kind == ACTION_KEY && key)
            *key = BoxKeyOf(actions.Get()->current.key);
        return EFI_SUCCESS;
    }
    case ProgressClose: {
        auto* box = handle ? static_cast<UI_OBJECT*>(*handle) : nullptr;
        if (!box)
            return EFI_UNSUPPORTED;
        box->methods->Release(box, true);
        *handle = nullptr;
        return EFI_SUCCESS;
    }
    default:
        return EFI_SUCCESS;
    }
}

EFI_STATUS ShowInfoBox(const char16_t* title, const char16_t* message, uint64_t seconds, void** handle)
{
    SetBoxTexts(InfoBoxText, title, message);
    // A new box takes the place of the one before, and of its timer.
    CloseInfoBox(nullptr, nullptr);
    if (EFI_ERROR(ConstructPopupString(&InfoBox.box)))
        return EFI_OUT_OF_RESOURCES;
    auto& popup = *static_cast<POPUP_STRING_CONTROL*>(InfoBox.box);
    popup.shadow = 1;
    const SETUP_CONTROL_RECORD record = BoxRecord(InfoBoxText);
    if (const EFI_STATUS status = InfoBox.box->methods->LoadRecord(InfoBox.box, &record); EFI_ERROR(status)) {
        CloseInfoBox(nullptr, nullptr);
        return status;
    }
    PopupStringMethods.SetButtonMode(InfoBox.box, BoxNoButtons);
    InfoBox.box->methods->Paint(InfoBox.box);
    if (seconds > 0)
        CreateTimer(InfoBox.timer, CloseInfoBox, nullptr, TimerRelative, seconds * SecondsInTimerUnits, TPL_CALLBACK);
    if (handle)
        *handle = InfoBox.timer.Get();
    return EFI_SUCCESS;
}
