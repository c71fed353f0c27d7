/*
 * Feeds three console input protocols from one key queue: simple text input, its extended form and
 * the key-code input. PressKey appends a record, and each protocol's read ends in ReadKeyEx, which
 * takes the oldest one. Tap also runs the started code until the queue is empty. InstallKeyboard
 * must come before InstallKeyCodeInput, which borrows its wait event.
 */
#include "tests/firmware/keyboard.h"

#include "protocols/key_code.h"

#include "common/services.h"
#include "tests/firmware/clock.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/processor.h"

#include <deque>

namespace sim {
namespace {

std::deque<EFI_KEY_DATA>& Queue()
{
    return Lasting<std::deque<EFI_KEY_DATA>>();
}

struct KeyStateReport {
    bool exposed = false;
};

bool& Exposed()
{
    return Lasting<KeyStateReport>().exposed;
}

void Enqueue(EFI_INPUT_KEY key, uint32_t shift)
{
    // The toggle bits are fixed when the key is queued, so ExposeKeyState does not alter keys that
    // already wait.
    const uint8_t toggles = EFI_TOGGLE_STATE_VALID | (Exposed() ? KEY_STATE_CHANGE_ONLY : 0);
    Queue().push_back({key, {EFI_SHIFT_STATE_VALID | shift, toggles}});
}

EFI_STATUS ReadKeyEx(EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL*, EFI_KEY_DATA* key)
{
    if (Queue().empty()) {
        AdvanceTime(1);
        return EFI_NOT_READY;
    }
    *key = Queue().front();
    Queue().pop_front();
    return EFI_SUCCESS;
}

EFI_STATUS ReadKey(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key)
{
    // Zeroed first, because the key is copied out even when the read finds none.
    EFI_KEY_DATA data{};
    const EFI_STATUS status = ReadKeyEx(nullptr, &data);
    *key = data.Key;
    return status;
}

template <typename Protocol>
EFI_STATUS Reset(Protocol*, bool)
{
    Queue().clear();
    return EFI_SUCCESS;
}

// Runs when the wait event is checked or waited on, and signals it only while a key is queued.
void SignalIfKeyWaits(EFI_EVENT event, void*)
{
    if (!Queue().empty())
        BootServices->SignalEvent(event);
}

void AwaitKeyTaken()
{
    constexpr uint64_t timeToAct = 20;
    if (!RunUntil([] { return Queue().empty(); }))
        Fatal("nothing reads the keyboard");
    // The queue is empty as soon as the key is read, before its reader has acted on it; the extra
    // run gives it that time.
    RunFor(timeToAct);
}

EFI_STATUS ReadKeyCode(KEY_CODE_PROTOCOL*, KEY_CODE_DATA* key)
{
    EFI_KEY_DATA data{};
    const EFI_STATUS status = ReadKeyEx(nullptr, &data);
    if (!EFI_ERROR(status))
        *key = {data.Key, data.KeyState, 0, 0};
    return status;
}

EFI_SIMPLE_TEXT_INPUT_PROTOCOL Input{Reset, ReadKey};
KEY_CODE_PROTOCOL KeyCodeInput{.Reset = [](KEY_CODE_PROTOCOL*, bool) { return Queue().clear(), EFI_SUCCESS; },
                               .ReadKey = ReadKeyCode};
EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL InputEx{
    .Reset = Reset, .ReadKeyStrokeEx = ReadKeyEx, .SetState = [](auto*, uint8_t*) { return EFI_SUCCESS; }};

} // namespace

void InstallKeyboard()
{
    BootServices->CreateEvent(EVT_NOTIFY_WAIT, TPL_NOTIFY, SignalIfKeyWaits, nullptr, &Input.WaitForKey);
    InputEx.WaitForKeyEx = Input.WaitForKey;
    System().ConIn = &Input;
    InstallProtocol(System().ConsoleInHandle, Input.Guid, &Input);
    InstallProtocol(System().ConsoleInHandle, InputEx.Guid, &InputEx);
}

void InstallKeyCodeInput()
{
    KeyCodeInput.WaitForKey = Input.WaitForKey;
    InstallProtocol(System().ConsoleInHandle, KeyCodeInput.Guid, &KeyCodeInput);
}

void PressKey(uint16_t scanCode, uint32_t shift)
{
    Enqueue({scanCode, 0}, shift);
}

void PressKey(char16_t character, uint32_t shift)
{
    Enqueue({SCAN_NULL, character}, shift);
}

void ExposeKeyState(bool exposed)
{
    Exposed() = exposed;
}

size_t QueuedKeyCount()
{
    return Queue().size();
}

void Tap(uint16_t scanCode, uint32_t shift)
{
    PressKey(scanCode, shift);
    AwaitKeyTaken();
}

void Tap(char16_t character, uint32_t shift)
{
    PressKey(character, shift);
    AwaitKeyTaken();
}

void Type(std::u16string_view text)
{
    // One key at a time, so that each is handled before the next arrives.
    for (const char16_t character : text)
        Tap(character);
}

} // namespace sim
