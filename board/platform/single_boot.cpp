#include "board/platform/single_boot.h"

#include "board/board.h"
#include "common/byte_reader.h"
#include "common/device_path.h"
#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "protocols/board_services.h"
#include "uefi/loaded_image.h"

namespace board {
namespace {

EFI_STATUS LaunchCurrentOption()
{
    const auto current = ReadVariable<uint16_t>(u"BootCurrent", EFI_GLOBAL_VARIABLE);
    if (!current)
        return EFI_NOT_FOUND;
    const WideString name = FormatText(u"Boot%04X", *current);
    const Bytes option = name ? ReadVariableToPool(name.CStr(), EFI_GLOBAL_VARIABLE) : Bytes{};
    ByteReader reader{option};
    reader.Skip(4);
    const auto pathLength = reader.Read<uint16_t>();
    while (reader.Ok() && reader.Read<uint16_t>() != 0) {
    }
    const DevicePath* path = ParseDevicePath(reader.ReadBytes(pathLength));
    if (!reader.Ok() || !path)
        return EFI_NOT_FOUND;
    const ByteSpan data = reader.Rest();
    EFI_HANDLE image = nullptr;
    if (const EFI_STATUS status = BootServices->LoadImage(true, BoardImage, path, nullptr, 0, &image);
        EFI_ERROR(status))
        return status;
    if (auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image)) {
        loaded->LoadOptions = const_cast<uint8_t*>(data.data());
        loaded->LoadOptionsSize = static_cast<uint32_t>(data.size());
    }
    return BootServices->StartImage(image, nullptr, nullptr);
}

BOOT_FLOW_LAUNCH_PROTOCOL Launch{LaunchCurrentOption};

} // namespace

void InstallSingleBootLaunch()
{
    InstallProtocolOnNewHandle(BOOT_FLOW_LAUNCH_PROTOCOL::Guid, &Launch);
}

} // namespace board
