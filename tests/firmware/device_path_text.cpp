// The text form of device paths.
#include "common/device_path.h"
#include "common/services.h"
#include "uefi/device_path_to_text.h"

namespace sim {
namespace {

char16_t* Describe(const EFI_DEVICE_PATH_PROTOCOL* path, bool, bool)
{
    return DescribeDevicePath(path).Release();
}

EFI_DEVICE_PATH_TO_TEXT_PROTOCOL PathToText{Describe, Describe};

} // namespace

void InstallDevicePathToText()
{
    InstallProtocolOnNewHandle(EFI_DEVICE_PATH_TO_TEXT_PROTOCOL::Guid, &PathToText);
}

} // namespace sim
