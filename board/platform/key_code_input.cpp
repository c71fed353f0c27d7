#include "board/platform/key_code_input.h"

#include "common/debug.h"
#include "common/services.h"
#include "protocols/key_code.h"

namespace board {
namespace {

EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL* Input;
// The one key typed by a driver and not yet read; a newer one takes its place, as the setup reads one key a pass.
EFI_INPUT_KEY Queued{};
bool HasQueued = false;

constexpr uint32_t ShiftKeys = EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED;

EFI_STATUS Reset(KEY_CODE_PROTOCOL*, bool extendedVerification)
{
    return Input->Reset(Input, extendedVerification);
}

// A printable character already carries its shift key: '+' is '+', not Shift and '='.
EFI_STATUS ReadKey(KEY_CODE_PROTOCOL*, KEY_CODE_DATA* key)
{
    if (!key)
        return EFI_INVALID_PARAMETER;
    if (HasQueued) {
        HasQueued = false;
        *key = {};
        key->Key = Queued;
        return EFI_SUCCESS;
    }
    EFI_KEY_DATA data{};
    const EFI_STATUS status = Input->ReadKeyStrokeEx(Input, &data);
    if (EFI_ERROR(status))
        return status;
    *key = {data.Key, data.KeyState, 0, 0};
    if (data.Key.UnicodeChar >= u' ')
        key->KeyState.KeyShiftState &= ~ShiftKeys;
    return EFI_SUCCESS;
}

KEY_CODE_PROTOCOL KeyCode{Reset, ReadKey, nullptr};

} // namespace

void QueueKey(EFI_INPUT_KEY key)
{
    Queued = key;
    HasQueued = true;
}

void InstallKeyCodeInput()
{
    EFI_HANDLE console = SystemTable->ConsoleInHandle;
    Input = console ? HandleProtocol<EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL>(console) : nullptr;
    if (!Input) {
        PrintDebugMessage("Board: no key-code input: the console has no extended input\n");
        return;
    }
    if (HandleProtocol<KEY_CODE_PROTOCOL>(console))
        return;
    KeyCode.WaitForKey = Input->WaitForKeyEx;
    if (!EFI_ERROR(InstallProtocol(console, KEY_CODE_PROTOCOL::Guid, &KeyCode)))
        PrintDebugMessage("Board: key-code input installed\n");
}

} // namespace board
