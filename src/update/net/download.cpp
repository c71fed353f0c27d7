#include "update/net/download.h"

#include "common/debug.h"
#include "common/device_path.h"
#include "common/services.h"
#include "uefi/simple_file_system.h"
#include "update/net/http_client.h"
#include "update/net/net_client.h"
#include "update/net/release_index.h"
#include "update/net/zip_archive.h"

char16_t DownloadFileName[ZipEntryNameCapacity] = u"\\Download.zip";

namespace {

struct NodeKind {
    uint8_t type;
    uint8_t subType;
};

// A stick at a USB port of a root bridge's controller; what lies behind the port does not matter.
constexpr NodeKind UsbVolumeStart[] = {
    {ACPI_DEVICE_PATH, ACPI_DP}, {HARDWARE_DEVICE_PATH, HW_PCI_DP}, {MESSAGING_DEVICE_PATH, MSG_USB_DP}};

bool IsUsbVolume(const DevicePath* path)
{
    for (const NodeKind& kind : UsbVolumeStart) {
        if (IsEndNode(path) || path->Type != kind.type || path->SubType != kind.subType)
            return false;
        path = NextNode(path);
    }
    return true;
}

void WidenInto(char16_t* destination, size_t capacity, std::string_view text)
{
    const size_t length = std::min(text.size(), capacity - 1);
    for (size_t i = 0; i < length; ++i)
        destination[i] = static_cast<uint8_t>(text[i]);
    destination[length] = 0;
}

void ReleaseDownload(HTTP_DATA& session)
{
    FreePoolAndNull(session.Body);
    session.zipRomSize = 0;
}

// A file of that name, empty, in the volume's root.
EFI_STATUS WriteFile(EFI_FILE_PROTOCOL* root, WideView name, ByteSpan data)
{
    const WideString path = WideString::Copy(name);
    if (!path)
        return EFI_OUT_OF_RESOURCES;
    EFI_FILE_PROTOCOL* file = nullptr;
    if (!EFI_ERROR(root->Open(root, &file, path.CStr(), EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0)))
        file->Delete(file);
    EFI_STATUS status =
        root->Open(root, &file, path.CStr(), EFI_FILE_MODE_CREATE | EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE, 0);
    if (EFI_ERROR(status))
        return status;
    size_t size = data.size();
    status = file->Write(file, &size, data.data());
    if (!EFI_ERROR(status) && size != data.size())
        status = EFI_VOLUME_FULL;
    const EFI_STATUS closed = file->Close(file);
    return EFI_ERROR(status) ? status : closed;
}

} // namespace

EFI_STATUS HTTP_GET_Idx(VELK_HTTP_PROTOCOL*, HTTP_DATA* session, const char* host, const char* path)
{
    if (!session || !host || !path)
        return EFI_INVALID_PARAMETER;
    uint8_t* body = nullptr;
    size_t size = 0;
    const EFI_STATUS status = HTTP_Fetch(*session, host, path, body, size);
    if (EFI_ERROR(status))
        return status;
    uint8_t count = 0;
    IDX_DATA* entries = AnalyzeIdx({reinterpret_cast<const char*>(body), size}, count);
    FreePoolBuffer(body);
    if (!entries)
        return EFI_OUT_OF_RESOURCES;
    FreeIndexEntries(session->IdexDataptr);
    session->IdexDataptr = entries;
    session->EntryCount = count;
    return status;
}

EFI_STATUS Unzip_ROM(HTTP_DATA& session, char16_t* fileName, size_t fileNameCapacity)
{
    ZipEntry entry;
    const EFI_STATUS status = UnpackFirstZipEntry({session.Body, session.zipRomSize}, entry);
    if (EFI_ERROR(status))
        return status;
    FreePoolBuffer(session.Image);
    session.RomSize = entry.data.size();
    session.Image = entry.data.Release();
    WidenInto(session.outFileName, ZipEntryNameCapacity, entry.name);
    if (fileName && fileNameCapacity != 0)
        WidenInto(fileName, fileNameCapacity, entry.name);
    return EFI_SUCCESS;
}

WideView UsbFileName(WideView entryName)
{
    const size_t separator = entryName.find_last_of(u"\\/");
    const WideView name = separator == WideView::npos ? entryName : entryName.substr(separator + 1);
    if (name.empty() || name == u"." || name == u".." || std::ranges::any_of(name, [](char16_t c) { return c < 0x20; }))
        return {};
    return name;
}

EFI_STATUS CopyFileToUSB(const HTTP_DATA& session, bool unzipped, WideView fileName)
{
    const WideView name = UsbFileName(fileName);
    if (name.empty())
        return EFI_INVALID_PARAMETER;
    const ByteSpan data =
        unzipped ? ByteSpan{session.Image, session.RomSize} : ByteSpan{session.Body, session.zipRomSize};
    const Vector<EFI_HANDLE> volumes = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
    if (volumes.empty())
        return EFI_NOT_FOUND;
    EFI_STATUS status = EFI_NOT_FOUND;
    for (EFI_HANDLE handle : volumes) {
        auto* volume = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
        if (!volume || !IsUsbVolume(HandleProtocol<DevicePath>(handle)))
            continue;
        EFI_FILE_PROTOCOL* root = nullptr;
        status = volume->OpenVolume(volume, &root);
        if (EFI_ERROR(status))
            continue;
        status = WriteFile(root, name, data);
        root->Close(root);
        PrintDebugMessage("Download: copied to a USB volume: %r\n", status);
    }
    return status;
}

EFI_STATUS Download_File(VELK_DOWNLOAD_PROTOCOL* protocol, const char* host, const char* path, bool unzip,
                         bool copyToUsb, void** image, size_t* imageSize)
{
    if (!protocol || !path || !host)
        return EFI_INVALID_PARAMETER;
    if (!protocol->HttpSession)
        return EFI_NOT_READY;
    HTTP_DATA& session = *protocol->HttpSession;
    ReleaseDownload(session);
    EFI_STATUS status = HTTP_Fetch(session, host, path, session.Body, session.zipRomSize);
    if (EFI_ERROR(status))
        return status;
    if (unzip) {
        status = Unzip_ROM(session, protocol->FileName, protocol->FileName ? ZipEntryNameCapacity : 0);
        if (image)
            *image = session.Image;
        if (imageSize)
            *imageSize = session.RomSize;
        if (EFI_ERROR(status))
            return status;
    }
    if (copyToUsb)
        CopyFileToUSB(session, unzip, ViewOf(protocol->FileName ? protocol->FileName : DownloadFileName));
    return status;
}

EFI_STATUS Download_GetProgress(VELK_DOWNLOAD_PROTOCOL*, uint64_t* total, uint64_t* received)
{
    if (total)
        *total = TransferProgress.expected;
    if (received)
        *received = TransferProgress.received;
    return EFI_SUCCESS;
}
