// boot_target.efi: the stand-in operating system of the demonstration disk that ./run attaches, one on each of its
// partitions. It says where it was started from and by which option, waits for a key and returns, so that the boot
// manager goes on to the next option.
#include "common/debug.h"
#include "common/device_path.h"
#include "common/format.h"
#include "common/services.h"
#include "common/variables.h"
#include "runtime/entry.h"
#include "uefi/loaded_image.h"

namespace {

// The number of the partition the image was loaded from, or 0 for a whole disk or another device.
uint32_t PartitionOf(EFI_HANDLE image)
{
    const auto* loaded = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(image);
    const auto* path = loaded ? HandleProtocol<DevicePath>(loaded->DeviceHandle) : nullptr;
    const auto* partition =
        NodeAs<HARDDRIVE_DEVICE_PATH>(path ? FindNode(path, MEDIA_DEVICE_PATH, MEDIA_HARDDRIVE_DP) : nullptr);
    return partition ? partition->PartitionNumber : 0;
}

void WaitForKey(EFI_SIMPLE_TEXT_INPUT_PROTOCOL& input)
{
    EFI_INPUT_KEY key{};
    while (input.ReadKeyStroke(&input, &key) == EFI_SUCCESS) {
    }
    size_t index = 0;
    BootServices->WaitForEvent(1, &input.WaitForKey, &index);
    input.ReadKeyStroke(&input, &key);
}

} // namespace

EFI_STATUS ImageMain(EFI_HANDLE image, EFI_SYSTEM_TABLE* system)
{
    const uint32_t partition = PartitionOf(image);
    const uint16_t option = ReadVariable<uint16_t>(u"BootCurrent", EFI_GLOBAL_VARIABLE).value_or(0xFFFF);
    PrintDebugMessage("Boot target: started by Boot%04X from partition %u\n", option, partition);
    if (auto* output = system->ConOut) {
        output->SetAttribute(output, EFI_TEXT_ATTR(EFI_LIGHTGRAY, EFI_BLACK));
        output->ClearScreen(output);
        const WideString text = FormatText(u"Velk boot target on partition %u, started by Boot%04X.\r\n\r\n"
                                           u"Press any key to return to the boot manager.\r\n",
                                           partition, option);
        if (text)
            output->OutputString(output, text.CStr());
    }
    if (system->ConIn)
        WaitForKey(*system->ConIn);
    PrintDebugMessage("Boot target: returning\n");
    return EFI_SUCCESS;
}
