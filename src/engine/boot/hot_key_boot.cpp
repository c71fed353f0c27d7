#include "engine/boot/hot_key_boot.h"

#include "common/byte_reader.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/variable_names.h"
#include "engine/post/key_actions.h"

Vector<HOTKEY_BOOT_ENTRY> HotKeyBootTable;

namespace {

// The UEFI key option's key data.
enum KeyData : uint32_t {
    KeyShift = 0x100,
    KeyControl = 0x200,
    KeyAlt = 0x400,
    KeyLogo = 0x800,
    KeyMenu = 0x1000,
    KeySysReq = 0x2000,
};

uint32_t ShiftStateOf(uint32_t keyData)
{
    constexpr struct {
        uint32_t key;
        uint32_t state;
    } Modifiers[] = {
        {KeyShift, EFI_RIGHT_SHIFT_PRESSED | EFI_LEFT_SHIFT_PRESSED},
        {KeyControl, EFI_RIGHT_CONTROL_PRESSED | EFI_LEFT_CONTROL_PRESSED},
        {KeyAlt, EFI_RIGHT_ALT_PRESSED | EFI_LEFT_ALT_PRESSED},
        {KeyLogo, EFI_RIGHT_LOGO_PRESSED | EFI_LEFT_LOGO_PRESSED},
        {KeyMenu, EFI_MENU_KEY_PRESSED},
        {KeySysReq, EFI_SYS_REQ_PRESSED},
    };
    uint32_t state = EFI_SHIFT_STATE_VALID;
    for (const auto& modifier : Modifiers) {
        if (keyData & modifier.key)
            state |= modifier.state;
    }
    return state;
}

uint32_t BootOptionCrc(uint16_t number)
{
    const WideString name = OptionVariableName(u"Boot", number);
    const Bytes option = name ? ReadVariableToPool(name.CStr(), EFI_GLOBAL_VARIABLE) : Bytes{};
    uint32_t crc = 0;
    if (option.empty() || EFI_ERROR(BootServices->CalculateCrc32(option.data(), option.size(), &crc)))
        return 0;
    return crc;
}

} // namespace

void ClearHotKeyBootOptions()
{
    HotKeyBootTable.Clear();
}

void AddHotKeyBootOption(const char16_t* name)
{
    if (HotKeyBootTable.size() % 10 == 0 && !HotKeyBootTable.Reserve(HotKeyBootTable.size() + 10))
        return;
    const Bytes variable = ReadVariableToPool(name, EFI_GLOBAL_VARIABLE);
    ByteReader reader{variable};
    const auto keyData = reader.Read<uint32_t>();
    const auto crc = reader.Read<uint32_t>();
    const auto bootOption = reader.Read<uint16_t>();
    HOTKEY_BOOT_ENTRY row{0, 0, ShiftStateOf(keyData), 0, bootOption, crc};
    for (uint32_t key = 0; key < keyData >> 30; ++key) {
        row.scanCode |= reader.Read<uint16_t>();
        row.character |= reader.Read<char16_t>();
    }
    // A variable shorter than its keys is no key option.
    if (!reader.Ok() || crc == 0 || BootOptionCrc(bootOption) != crc)
        return;
    (void)HotKeyBootTable.Append(row);
}

void ScanHotKeyBootOptions()
{
    uint32_t attributes = VolatileRuntimeVariable;
    Bytes support;
    uint32_t value = 0;
    if (!EFI_ERROR(ReadVariableGrowBuffer(u"BootOptionSupport", EFI_GLOBAL_VARIABLE, support, &attributes)))
        CopyBytes(WritableBytesOf(value), support);
    else
        attributes = VolatileRuntimeVariable;
    value |= 1;
    WriteVariable(u"BootOptionSupport", EFI_GLOBAL_VARIABLE, attributes, BytesOf(value));

    ClearHotKeyBootOptions();
    WalkVariableNames([](const char16_t* name, const EFI_GUID& vendor) {
        if (vendor == EFI_GLOBAL_VARIABLE && NumberedOptionName(name, u"Key"))
            AddHotKeyBootOption(name);
    });
}

const HOTKEY_BOOT_ENTRY* FindHotKeyBootOption(const KEY_CODE_DATA& key)
{
    for (const HOTKEY_BOOT_ENTRY& row : HotKeyBootTable) {
        if (row.scanCode == key.Key.ScanCode && row.character == key.Key.UnicodeChar &&
            MatchShiftState(key.KeyState.KeyShiftState, row.shiftState))
            return &row;
    }
    return nullptr;
}
