#include "common/firmware_files.h"

#include "common/services.h"

EFI_STATUS ReadFvSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL& volume, const EFI_GUID& file, uint8_t sectionType,
                         size_t instance, Bytes& data)
{
    void* buffer = nullptr;
    size_t size = 0;
    uint32_t authentication = 0;
    const EFI_STATUS status =
        volume.ReadSection(&volume, &file, sectionType, instance, &buffer, &size, &authentication);
    data = Bytes::Adopt(static_cast<uint8_t*>(buffer), size);
    if (EFI_ERROR(status))
        data.Reset();
    return status;
}

Bytes ReadFvRawSection(const EFI_GUID& file)
{
    Bytes data;
    for (EFI_HANDLE handle : LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid)) {
        const auto* volume = HandleProtocol<EFI_FIRMWARE_VOLUME2_PROTOCOL>(handle);
        if (volume && !EFI_ERROR(ReadFvSection(*volume, file, EFI_SECTION_RAW, 0, data)))
            break;
    }
    return data;
}
