#include "engine/security/password_prompt.h"

#include "common/debug.h"
#include "common/pool.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/hooks.h"
#include "engine/post/console_setup.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_state.h"
#include "engine/security/passwords.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "generated/string_ids.h"
#include "protocols/key_code.h"
#include "protocols/setup_shared_data.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr EFI_GUID SystemAccessVendor = "E770BB69-BCB4-4D04-9E97-23FF9456FEAC"_guid;
constexpr EFI_GUID PromptStartGroup = "073E7E01-2611-4E85-B896-A3B6767CBA00"_guid;
constexpr EFI_GUID AdministratorLoginGroup = "541D5A75-95EE-43C7-9E5D-2394DC486249"_guid;
constexpr EFI_GUID UserLoginGroup = "AB1404CA-4801-4208-98BF-30D521DAD4D3"_guid;
constexpr EFI_GUID LoginFailedGroup = "D69240C0-DD40-4F2D-9863-4848DA6E615F"_guid;
constexpr EFI_GUID PromptEndGroup = "B9B038B0-E2B6-4AAB-9435-4165ECFED032"_guid;

constexpr uint32_t ProgressCode = 0x00000001;
constexpr uint32_t MajorErrorCode = 0x80000002;
constexpr uint32_t PromptStartedCode = 0x03051006;
constexpr uint32_t LoginFailedCode = 0x03051001;

constexpr uint8_t BoxAttribute = 0x1F;
constexpr uint8_t FieldAttribute = 0x71;
constexpr uint16_t ScanEscape = 0x17;

// The other driver's password services, when it takes over the engine's boxes.
using SharedPrompt = uint32_t (*)(uint32_t kind, uint32_t* tries, size_t reserved);
using SharedBox = void (*)(EFI_STRING_ID title, uint32_t width, uint32_t* column, uint32_t* row);
using SharedEntry = EFI_STATUS (*)(char16_t* buffer, uint32_t characters, uint32_t column, uint32_t row);
using SharedMessage = void (*)(uint32_t width, EFI_STRING_ID message, uint32_t column, uint32_t row, bool wait);

const SETUP_SHARED_DATA_PROTOCOL* SharedData()
{
    return LocateProtocol<const SETUP_SHARED_DATA_PROTOCOL>();
}

void ResetConsoleInput()
{
    if (auto* input = SystemTable->ConIn)
        input->Reset(input, false);
}

// One key without waiting; false when none is there.
bool PollKey(EFI_INPUT_KEY& key)
{
    KEY_CODE_DATA data{};
    if (SystemTable->ConsoleInHandle) {
        if (auto* keys = HandleProtocol<KEY_CODE_PROTOCOL>(SystemTable->ConsoleInHandle)) {
            if (EFI_ERROR(keys->ReadKey(keys, &data)))
                return false;
            // A record of a shift or toggle change alone carries no key; one that carries a key counts, whatever
            // its state says.
            if ((data.KeyState.KeyToggleState & KEY_STATE_CHANGE_ONLY) && data.Key.ScanCode == 0 &&
                data.Key.UnicodeChar == 0)
                return false;
            key = data.Key;
            return true;
        }
    }
    auto* input = SystemTable->ConIn;
    return input && !EFI_ERROR(input->ReadKeyStroke(input, &key));
}

EFI_INPUT_KEY WaitForKey()
{
    EFI_INPUT_KEY key{};
    while (!PollKey(key)) {
        // The prompts also run in notifications, above the level at which the firmware lets anyone wait.
        size_t index = 0;
        auto* input = SystemTable->ConIn;
        if (!input || EFI_ERROR(BootServices->WaitForEvent(1, &input->WaitForKey, &index)))
            BootServices->Stall(1000);
    }
    return key;
}

// Only a reset leaves this.
[[noreturn]] void LockMachine()
{
    for (;;)
        WaitForKey();
}

void FillCells(uint32_t column, uint32_t row, uint32_t width, uint8_t attribute, char16_t fill = u' ')
{
    for (uint32_t i = 0; i < width; i++) {
        const char16_t cell[2] = {fill, 0};
        WriteTextAt(static_cast<int32_t>(column + i), static_cast<int32_t>(row), cell, attribute);
    }
}

void ShowCursorAt(uint32_t column, uint32_t row)
{
    if (auto* output = SystemTable->ConOut) {
        output->SetCursorPosition(output, column, row);
        output->EnableCursor(output, true);
    }
}

void DrawField(const char16_t* buffer, uint32_t characters, uint32_t column, uint32_t row)
{
    const uint32_t typed = static_cast<uint32_t>(std::find(buffer, buffer + characters, u'\0') - buffer);
    FillCells(column, row, typed, FieldAttribute, u'*');
    FillCells(column + typed, row, characters - typed, FieldAttribute);
    MarkRowsDirty(static_cast<uint16_t>(row), static_cast<uint16_t>(row));
    FlushScreenBuffer();
    ShowCursorAt(column + std::min(typed, characters - 1), row);
}

bool Matches(const char16_t (&field)[PasswordCharacters], const char16_t* upper, const char16_t* encoded)
{
    return std::memcmp(field, upper, PasswordFieldBytes) == 0 ||
           (encoded && std::memcmp(field, encoded, PasswordFieldBytes) == 0);
}

// 2 for the administrator's password, 1 for the user's, 0 for neither. Every copy of the typed text is wiped.
uint32_t MatchPassword(char16_t (&typed)[PasswordCharacters + 1])
{
    const PasswordVariableCopy copy = ReadPasswordVariable();
    const ENGINE_PASSWORD_VARIABLE* fields = copy.Fields();
    if (!fields)
        return 0;
    char16_t encoded[PasswordCharacters + 1] = {};
    std::memcpy(encoded, typed, PasswordFieldBytes);
    RunHookWithArgs(HOOK_ENCODE_PASSWORD, EncodePasswordDefault, static_cast<void*>(encoded), PasswordFieldBytes);
    UpperCaseChars(typed, PasswordCharacters);
    uint32_t match = 0;
    if (Matches(fields->administrator, typed, encoded))
        match = 2;
    else if (Matches(fields->user, typed, encoded))
        match = 1;
    WipeMemory(encoded, sizeof(encoded));
    return match;
}

uint32_t FieldWidth()
{
    const WideString invalid = GetHiiString(OwnPackageList(), Str::InvalidPassword);
    const uint32_t width = invalid ? GetTextColumns(invalid.View()) : 0;
    return std::max<uint32_t>(width, PasswordCharacters);
}

// The prompt of either kind, through the other driver when it has one.
uint32_t RunPrompt(uint32_t kind)
{
    uint32_t tries = 3;
    const auto* shared = SharedData();
    if (shared && shared->PasswordPrompt) {
        const uint32_t level = reinterpret_cast<SharedPrompt>(shared->PasswordPrompt)(kind, &tries, 0);
        SystemAccessLevel = static_cast<AccessLevel>(level);
        return level;
    }
    return PromptSetupPassword(kind, &tries);
}

} // namespace

void SetSystemAccess(uint32_t level)
{
    SystemAccessLevel = static_cast<AccessLevel>(level);
    if (level == 0)
        return;
    const uint8_t access = level == 1 ? 1 : 0;
    WriteVariable(u"SystemAccess", SystemAccessVendor, VolatileVariable, BytesOf(access));
}

bool PromptPostPassword()
{
    if (SystemAccessLevel != AccessLevel::None || !(GetPasswordState() & 1))
        return false;
    if (RunPrompt(0) == 0)
        LockMachine();
    return true;
}

void PromptSetupPasswordAtEntry()
{
    if (SystemAccessLevel != AccessLevel::None)
        return;
    if (!(GetPasswordState() & 2)) {
        SetSystemAccess(2);
        return;
    }
    if (RunPrompt(1) == 0)
        LockMachine();
}

uint32_t PromptSetupPassword(uint32_t, uint32_t* tries)
{
    SignalProtocolGuid(PromptStartGroup);
    ReportStatusCodeValue(ProgressCode, PromptStartedCode);
    RunHookWithArgs(HOOK_CHECK_POST_KEY, ReadPostHotKeys);
    ResetConsoleInput();
    Owned<TEXT_SCREEN_BUFFER> saved = SaveTextScreen();
    uint32_t column = 0;
    uint32_t row = 0;
    DrawPasswordBox(Str::EnterPassword, FieldWidth(), &column, &row);
    const uint32_t state = GetPasswordState();
    uint32_t level = 0;
    char16_t typed[PasswordCharacters + 1] = {};
    while (tries && *tries != 0) {
        if (ReadPasswordText(typed, PasswordCharacters, column, row) == EFI_ABORTED)
            continue;
        level = MatchPassword(typed) & state;
        WipeMemory(typed, sizeof(typed));
        if (level != 0)
            break;
        ShowPasswordMessage(PasswordCharacters, Str::InvalidPassword, column, row, *tries != 1);
        --*tries;
    }
    WipeMemory(typed, sizeof(typed));
    if (level == 0) {
        SignalProtocolGuid(LoginFailedGroup);
        ReportStatusCodeValue(MajorErrorCode, LoginFailedCode);
        ShowPasswordMessage(PasswordCharacters, Str::InvalidPassword, column, row, false);
    } else {
        InitTextScreenBuffer();
        MarkAllRowsDirty();
        FlushScreenBuffer();
        if (!(state & 2))
            level = 2;
        SetSystemAccess(level);
        SignalProtocolGuid(level == 2 ? AdministratorLoginGroup : UserLoginGroup);
    }
    SignalProtocolGuid(PromptEndGroup);
    if (saved)
        RestoreTextScreen(std::move(saved));
    return level;
}

void DrawPasswordBox(EFI_STRING_ID title, uint32_t fieldWidth, uint32_t* column, uint32_t* row)
{
    const auto* shared = SharedData();
    if (shared && shared->PasswordBox) {
        reinterpret_cast<SharedBox>(shared->PasswordBox)(title, fieldWidth, column, row);
        return;
    }
    const WideString text = GetHiiString(OwnPackageList(), title);
    DrawPasswordBoxWithTitle(text ? text.CStr() : u"", fieldWidth, column, row);
}

void DrawPasswordBoxWithTitle(const char16_t* title, uint32_t fieldWidth, uint32_t* column, uint32_t* row)
{
    if (PostConsole.consoleControl)
        SetConsoleScreenMode(EfiConsoleControlScreenText);
    uint32_t columns = 80;
    uint32_t rows = 24;
    if (auto* output = SystemTable->ConOut) {
        size_t modeColumns = 0;
        size_t modeRows = 0;
        if (!EFI_ERROR(output->QueryMode(output, static_cast<size_t>(output->Mode->Mode), &modeColumns, &modeRows))) {
            if (modeColumns != TextScreen.columns || modeRows != TextScreen.rows)
                RestoreTextMode();
            columns = TextScreen.columns;
            rows = TextScreen.rows;
        }
    }
    // The cleared screen no longer shows what the console last wrote, so every row is written again; otherwise a box
    // drawn where the same box stood before keeps holes wherever its cells did not change.
    ClearGraphicsScreen();
    ForgetShownTextScreen();
    MarkAllRowsDirty();
    FlushScreenBuffer();

    const WideView titleView{title};
    uint32_t width = std::max<uint32_t>(fieldWidth + 4, GetTextColumns(titleView) + 6);
    uint32_t lines = 1;
    if (width >= columns - 2) {
        lines = (width + columns - 3) / (columns - 2);
        width = columns - 2;
    }
    const uint32_t top = (rows - 5) / 2;
    const uint32_t left = (columns - width - 2) / 2;
    const uint32_t height = lines + 4;
    for (uint32_t y = 0; y < height; y++)
        FillCells(left, top + y, width, BoxAttribute);
    FillCells(left + 1, top, width - 2, BoxAttribute, u'\x2500');
    FillCells(left + 1, top + height - 1, width - 2, BoxAttribute, u'\x2500');
    for (uint32_t y = 1; y + 1 < height; y++) {
        FillCells(left, top + y, 1, BoxAttribute, u'\x2502');
        FillCells(left + width - 1, top + y, 1, BoxAttribute, u'\x2502');
    }
    FillCells(left, top, 1, BoxAttribute, u'\x250C');
    FillCells(left + width - 1, top, 1, BoxAttribute, u'\x2510');
    FillCells(left, top + height - 1, 1, BoxAttribute, u'\x2514');
    FillCells(left + width - 1, top + height - 1, 1, BoxAttribute, u'\x2518');
    PrintWrappedText(static_cast<int32_t>(left + 2), static_cast<int32_t>(top), static_cast<int32_t>(width - 3),
                     static_cast<uint16_t>(lines), titleView, BoxAttribute);
    *column = (columns - width) / 2 + 1;
    *row = top + lines + 1;
    MarkRowsDirty(static_cast<uint16_t>(top), static_cast<uint16_t>(top + height - 1));
    FlushScreenBuffer();
}

EFI_STATUS ReadPasswordText(char16_t* buffer, uint32_t characters, uint32_t column, uint32_t row)
{
    const auto* shared = SharedData();
    if (shared && shared->PasswordEntry)
        return reinterpret_cast<SharedEntry>(shared->PasswordEntry)(buffer, characters, column, row);
    std::memset(buffer, 0, (characters + 1) * sizeof(char16_t));
    uint32_t typed = 0;
    DrawField(buffer, characters, column, row);
    for (;;) {
        const EFI_INPUT_KEY key = WaitForKey();
        if (key.ScanCode == ScanEscape && key.UnicodeChar == 0) {
            ResetConsoleInput();
            WipeMemory(buffer, (characters + 1) * sizeof(char16_t));
            return EFI_ABORTED;
        }
        if (key.ScanCode == 0 && key.UnicodeChar == 0) {
            RunHook(HOOK_INPUT_REJECTED);
        } else if (key.UnicodeChar == u'\b') {
            if (typed > 0)
                buffer[--typed] = 0;
        } else if (key.UnicodeChar == u'\r') {
            ResetConsoleInput();
            return EFI_SUCCESS;
        } else if (key.UnicodeChar >= 0x20 && key.UnicodeChar <= 0x7E && typed < characters) {
            buffer[typed++] = key.UnicodeChar;
        }
        DrawField(buffer, characters, column, row);
    }
}

void ShowPasswordMessage(uint32_t width, EFI_STRING_ID message, uint32_t column, uint32_t row, bool wait)
{
    const auto* shared = SharedData();
    if (shared && shared->PasswordMessage) {
        reinterpret_cast<SharedMessage>(shared->PasswordMessage)(width, message, column, row, wait);
        return;
    }
    FillCells(column, row, width, BoxAttribute);
    if (const WideString text = GetHiiString(OwnPackageList(), message))
        WriteTextAt(static_cast<int32_t>(column), static_cast<int32_t>(row), text.View(), BoxAttribute);
    MarkRowsDirty(static_cast<uint16_t>(row), static_cast<uint16_t>(row));
    FlushScreenBuffer();
    if (!wait)
        return;
    while (WaitForKey().UnicodeChar != u'\r') {
    }
    FillCells(column, row, width, BoxAttribute);
    MarkRowsDirty(static_cast<uint16_t>(row), static_cast<uint16_t>(row));
    FlushScreenBuffer();
}
