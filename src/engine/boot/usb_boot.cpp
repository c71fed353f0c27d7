#include "engine/boot/usb_boot.h"

#include "common/services.h"
#include "engine/boot/boot_launch.h"
#include "uefi/simple_file_system.h"
#include "uefi/usb_io.h"

namespace {

bool SerialMatches(EFI_USB_IO_PROTOCOL& usb, const EFI_USB_DEVICE_DESCRIPTOR& device, const DevicePath& node)
{
    const ByteSpan serialBytes = NodeData(node).subspan(sizeof(USB_WWID_DEVICE_PATH) - sizeof(DevicePath));
    const WideString wanted = ReadWideString(serialBytes);
    if (device.StrSerialNumber == 0)
        return wanted.IsEmpty();
    uint16_t* languages = nullptr;
    uint16_t size = 0;
    if (EFI_ERROR(usb.UsbGetSupportedLanguages(&usb, &languages, &size)) || size < sizeof(uint16_t))
        return false;
    char16_t* serial = nullptr;
    if (EFI_ERROR(usb.UsbGetStringDescriptor(&usb, languages[0], device.StrSerialNumber, &serial)))
        return false;
    const bool same = wanted == ViewOf(serial);
    FreePoolBuffer(serial);
    return same;
}

bool DeviceMatches(EFI_USB_IO_PROTOCOL& usb, const DevicePath* path)
{
    EFI_USB_DEVICE_DESCRIPTOR device{};
    if (EFI_ERROR(usb.UsbGetDeviceDescriptor(&usb, &device)))
        return false;
    if (const auto* wwid = NodeAs<USB_WWID_DEVICE_PATH>(path))
        return wwid->VendorId == device.IdVendor && wwid->ProductId == device.IdProduct &&
               SerialMatches(usb, device, *path);
    const auto* node = NodeAs<USB_CLASS_DEVICE_PATH>(path);
    const auto either = [](auto wanted, auto actual, auto any) { return wanted == any || wanted == actual; };
    return node && either(node->VendorId, device.IdVendor, 0xFFFF) &&
           either(node->ProductId, device.IdProduct, 0xFFFF) && either(node->DeviceClass, device.DeviceClass, 0xFF) &&
           either(node->DeviceSubClass, device.DeviceSubClass, 0xFF) &&
           either(node->DeviceProtocol, device.DeviceProtocol, 0xFF);
}

bool StartsWith(const DevicePath* path, ByteSpan prefix)
{
    const ByteSpan whole = DevicePathBytes(path);
    return whole.size() >= prefix.size() && std::ranges::equal(whole.first(prefix.size()), prefix);
}

// Whether the removable-media file loads from the file system.
bool LoadsBootFile(EFI_HANDLE fileSystem)
{
    const OwnedDevicePath file = BuildFileDevicePath(fileSystem, RemovableMediaBootFile);
    EFI_HANDLE image = nullptr;
    if (!file || EFI_ERROR(BootServices->LoadImage(true, ImageHandle, file.get(), nullptr, 0, &image)))
        return false;
    BootServices->UnloadImage(image);
    return true;
}

} // namespace

EFI_HANDLE FindUsbBootHandle(const DevicePath* path)
{
    if (!NodeAs<USB_CLASS_DEVICE_PATH>(path) && !NodeAs<USB_WWID_DEVICE_PATH>(path))
        return nullptr;
    const Vector<EFI_HANDLE> fileSystems = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
    for (const EFI_HANDLE handle : LocateHandles(EFI_USB_IO_PROTOCOL::Guid)) {
        auto* usb = HandleProtocol<EFI_USB_IO_PROTOCOL>(handle);
        const auto* devicePath = HandleProtocol<DevicePath>(handle);
        if (!usb || !devicePath || !DeviceMatches(*usb, path))
            continue;
        // The file systems on the device itself or on its partitions.
        const ByteSpan device =
            DevicePathBytes(devicePath).first(DevicePathBytes(devicePath).size() - sizeof(DevicePath));
        for (const EFI_HANDLE fileSystem : fileSystems) {
            if (StartsWith(HandleProtocol<DevicePath>(fileSystem), device) && LoadsBootFile(fileSystem))
                return fileSystem;
        }
    }
    return nullptr;
}
