#include "board/platform/boot_options.h"

#include "common/byte_reader.h"
#include "common/debug.h"
#include "common/device_path.h"
#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "uefi/simple_file_system.h"

namespace board {
namespace {

constexpr uint32_t OptionActive = 0x1;
constexpr uint32_t OptionHidden = 0x8;
constexpr char16_t LoaderFile[] = u"\\EFI\\BOOT\\BOOTX64.EFI";

Vector<uint16_t> ReadBootOrder()
{
    const Bytes bytes = ReadVariableToPool(u"BootOrder", EFI_GLOBAL_VARIABLE);
    Vector<uint16_t> order;
    ByteReader reader{bytes};
    while (reader.Remaining() >= 2) {
        if (!order.Append(reader.Read<uint16_t>()))
            return {};
    }
    return order;
}

void WriteBootOrder(const Vector<uint16_t>& order)
{
    WriteVariable(u"BootOrder", EFI_GLOBAL_VARIABLE, StoredRuntimeVariable, BytesOfRange(order));
}

WideString OptionName(uint16_t number)
{
    return FormatText(u"Boot%04X", number);
}

Bytes ReadOption(uint16_t number)
{
    const WideString name = OptionName(number);
    return name ? ReadVariableToPool(name.CStr(), EFI_GLOBAL_VARIABLE) : Bytes{};
}

// The key options that name one of the removed boot options go with them.
void RemoveKeyOptionsFor(const Vector<uint16_t>& removed)
{
    for (uint16_t number = 0; number < 0x10; ++number) {
        const WideString name = FormatText(u"Key%04X", number);
        const Bytes key = name ? ReadVariableToPool(name.CStr(), EFI_GLOBAL_VARIABLE) : Bytes{};
        ByteReader reader{key};
        reader.Skip(8);
        if (reader.Remaining() >= 2 && removed.Contains(reader.Read<uint16_t>()))
            DeleteVariable(name.CStr(), EFI_GLOBAL_VARIABLE);
    }
}

// A hidden option whose file lies in a firmware volume: the firmware's own application.
bool IsFirmwareMenuOption(ByteSpan option)
{
    ByteReader reader{option};
    const auto attributes = reader.Read<uint32_t>();
    const auto length = reader.Read<uint16_t>();
    while (reader.Ok() && reader.Read<uint16_t>() != 0) {
    }
    if (!reader.Ok() || !(attributes & OptionHidden) || reader.Remaining() < length)
        return false;
    const DevicePath* path = ParseDevicePath(option.subspan(option.size() - reader.Remaining(), length));
    return path && FindNode(path, MEDIA_DEVICE_PATH, MEDIA_PIWG_FW_FILE_DP) != nullptr;
}

// The numbers of every Boot#### variable, listed in the order or not.
Vector<uint16_t> StoredOptionNumbers()
{
    Vector<uint16_t> numbers;
    char16_t name[256] = {};
    EFI_GUID vendor{};
    for (;;) {
        size_t size = sizeof(name);
        if (EFI_ERROR(RuntimeServices->GetNextVariableName(&size, name, &vendor)))
            return numbers;
        const WideView view = ViewOf(name, std::size(name));
        if (vendor != EFI_GLOBAL_VARIABLE || view.size() != 8 || view.substr(0, 4) != u"Boot")
            continue;
        uint16_t number = 0;
        for (const char16_t c : view.substr(4))
            number = static_cast<uint16_t>(number << 4 | (HexDigitValue(c) & 0xF));
        // Only the name that the number gives back, four upper-case digits, is an option's.
        if (OptionName(number) == view && !numbers.Contains(number) && !numbers.Append(number))
            return numbers;
    }
}

// The stock firmware lists its own menu as a hidden boot option, which the setup driver would boot; it makes it anew
// at every start, in the order or not, and the setup puts every option it finds into the order. Other hidden options
// are the operating systems' and stay.
void RemoveFirmwareMenuOptions(Vector<uint16_t>& order)
{
    Vector<uint16_t> removed;
    for (const uint16_t number : StoredOptionNumbers()) {
        const Bytes option = ReadOption(number);
        if (IsFirmwareMenuOption(option) && removed.Append(number)) {
            DeleteVariable(OptionName(number).CStr(), EFI_GLOBAL_VARIABLE);
            PrintDebugMessage("Board: removed the firmware's own Boot%04X\n", number);
        }
    }
    if (removed.empty())
        return;
    order.RemoveIf([&](uint16_t number) { return removed.Contains(number); });
    RemoveKeyOptionsFor(removed);
}

bool HoldsLoader(EFI_HANDLE volume)
{
    auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(volume);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!fileSystem || !fileSystem->OpenVolume || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)))
        return false;
    EFI_FILE_PROTOCOL* file = nullptr;
    const bool found = !EFI_ERROR(root->Open(root, &file, LoaderFile, EFI_FILE_MODE_READ, 0));
    if (found)
        file->Close(file);
    root->Close(root);
    return found;
}

// The load options that already exist for a path; their file-path lists are compared whole.
bool HasOptionFor(const Vector<uint16_t>& order, ByteSpan path)
{
    for (const uint16_t number : order) {
        const Bytes option = ReadOption(number);
        ByteReader reader{option};
        reader.Skip(4);
        const auto length = reader.Read<uint16_t>();
        while (reader.Ok() && reader.Read<uint16_t>() != 0) {
        }
        const ByteSpan stored = reader.ReadBytes(length);
        if (reader.Ok() && std::ranges::equal(stored, path))
            return true;
    }
    return false;
}

uint16_t FreeOptionNumber()
{
    for (uint16_t number = 0;; ++number) {
        if (ReadOption(number).empty())
            return number;
    }
}

bool WriteLoaderOption(uint16_t number, WideView description, ByteSpan path)
{
    Bytes option;
    const uint32_t attributes = OptionActive;
    const auto length = static_cast<uint16_t>(path.size());
    const bool built = option.AppendRange(BytesOf(attributes)) && option.AppendRange(BytesOf(length)) &&
                       option.AppendRange(BytesOfRange(description)) && option.AppendRange(BytesOf(char16_t{})) &&
                       option.AppendRange(path);
    return built &&
           !EFI_ERROR(WriteVariable(OptionName(number).CStr(), EFI_GLOBAL_VARIABLE, StoredRuntimeVariable, option));
}

void AddLoaderOptions(Vector<uint16_t>& order)
{
    for (const EFI_HANDLE volume : LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid)) {
        if (!HoldsLoader(volume))
            continue;
        const OwnedDevicePath path = BuildFileDevicePath(volume, LoaderFile);
        const ByteSpan bytes = DevicePathBytes(path.get());
        if (!path || HasOptionFor(order, bytes))
            continue;
        const uint16_t number = FreeOptionNumber();
        const WideString description =
            FormatText(u"UEFI OS on %s", DescribeDevicePath(HandleProtocol<DevicePath>(volume)));
        if (description && WriteLoaderOption(number, description, bytes) && order.Append(number))
            PrintDebugMessage("Board: Boot%04X boots %s\n", number, description);
    }
}

} // namespace

void PrepareBootOptions()
{
    Vector<uint16_t> order = ReadBootOrder();
    RemoveFirmwareMenuOptions(order);
    AddLoaderOptions(order);
    WriteBootOrder(order);
}

} // namespace board
