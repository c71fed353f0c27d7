/*
 * Unpacks a firmware volume image into files and sections that a test can edit, and serves them
 * through the firmware volume protocol. ReadFile packs the sections again on each call, so edits
 * show up at once. Each read is logged in the volume before the lookup. Published volumes and
 * driver images live in lists, because the installed protocols point into the elements and these
 * must not move.
 */
#include "tests/firmware/volumes.h"

#include "common/byte_reader.h"
#include "common/device_path.h"
#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/memory.h"
#include "uefi/hii.h"
#include "uefi/loaded_image.h"

namespace sim {
namespace {

// end must directly follow file: whoever walks the path from FilePath steps from one node into the
// next.
struct DriverImage {
    EFI_LOADED_IMAGE_PROTOCOL loaded;
    MEDIA_FW_VOL_FILEPATH_DEVICE_PATH file;
    DevicePath end;
    std::vector<uint8_t> packageList;
};

// As in DriverImage, path and end form one device path in memory and must stay adjacent.
struct PublishedVolume {
    Volume volume;
    VENDOR_DEVICE_PATH path;
    DevicePath end;
};

constexpr uint32_t SizeMask = 0xFFFFFF;

void Align(ByteReader& reader, size_t alignment)
{
    reader.Seek(AlignUp(reader.Position(), alignment));
}

std::vector<Section> ParseSections(ByteSpan body)
{
    std::vector<Section> sections;
    for (ByteReader reader{body}; !reader.AtEnd(); Align(reader, 4)) {
        // The low 24 bits are the size with this header, the top 8 the type: 0x19000010 is type
        // 0x19 with 12 bytes of data.
        const auto header = reader.Read<uint32_t>();
        const ByteSpan data = reader.ReadBytes((header & SizeMask) - sizeof(header));
        sections.push_back({static_cast<uint8_t>(header >> 24), {data.begin(), data.end()}});
    }
    return sections;
}

std::list<VolumeFile> ParseFiles(ByteSpan image)
{
    constexpr size_t headerLengthOffset = 48;
    constexpr size_t fileHeaderSize = 24;
    std::list<VolumeFile> files;
    ByteReader reader{image};
    // The 16-bit header length at offset 48 says where the first file starts. Files begin at
    // multiples of 8 from the start of the image.
    for (reader.Seek(reader.Seek(headerLengthOffset).Read<uint16_t>()); !reader.AtEnd(); Align(reader, 8)) {
        const auto name = reader.Read<EFI_GUID>();
        const auto type = reader.Skip(2).Read<uint8_t>();
        // The size shares its 32 bits with a state byte, which the mask removes, and counts the
        // 24-byte file header.
        const ByteSpan body = reader.ReadBytes((reader.Skip(1).Read<uint32_t>() & SizeMask) - fileHeaderSize);
        // A file that runs past the image is dropped.
        if (reader.Ok())
            files.push_back({name, type, ParseSections(body)});
    }
    return files;
}

VolumeFile* FindFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name)
{
    // The cast down is valid because AddVolume installs this protocol only as the base of a
    // Volume.
    auto* volume = const_cast<Volume*>(static_cast<const Volume*>(self));
    volume->reads.push_back(*name);
    return volume->Find(*name);
}

EFI_STATUS Deliver(ByteSpan data, void** buffer, size_t* size)
{
    // With no buffer given, the data goes into a pool allocation that the caller has to free.
    if (*buffer)
        return CopyToCaller(data, *buffer, size);
    *size = data.size();
    *buffer = CopyToPool(data);
    return *buffer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS ReadSection(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name, uint8_t type, size_t instance,
                       void** buffer, size_t* size, uint32_t*)
{
    if (const auto* file = FindFile(self, name)) {
        for (const Section& section : file->sections) {
            // instance counts down only on sections of the wanted type, so instance 1 is the
            // second of that type. Sections nested inside another are not searched.
            if (section.type == type && instance-- == 0)
                return Deliver(section.data, buffer, size);
        }
    }
    return EFI_NOT_FOUND;
}

EFI_STATUS ReadFile(const EFI_FIRMWARE_VOLUME2_PROTOCOL* self, const EFI_GUID* name, void** buffer, size_t* size,
                    uint8_t* type, uint32_t*, uint32_t*)
{
    const auto* file = FindFile(self, name);
    if (!file)
        return EFI_NOT_FOUND;
    std::vector<uint8_t> body;
    for (const Section& section : file->sections) {
        const auto header = static_cast<uint32_t>((section.data.size() + sizeof(uint32_t)) | section.type << 24);
        // Padding goes before a section, never after the last: 5 bytes of data make a section of
        // 9, and the next one starts at 12.
        body.resize(AlignUp(body.size(), 4));
        std::ranges::copy(BytesOf(header), std::back_inserter(body));
        std::ranges::copy(section.data, std::back_inserter(body));
    }
    *type = file->type;
    // A null buffer asks for the type and size alone, unlike a pointer to a null buffer, which
    // asks for an allocation.
    if (buffer)
        return Deliver(body, buffer, size);
    *size = body.size();
    return EFI_SUCCESS;
}

} // namespace

VolumeFile* Volume::Find(const EFI_GUID& name)
{
    const auto found = std::ranges::find(files, name, &VolumeFile::name);
    return found == files.end() ? nullptr : &*found;
}

Volume& AddVolume(const std::vector<uint8_t>& image)
{
    auto& all = Lasting<std::list<PublishedVolume>>();
    auto& [volume, path, end] = all.emplace_back();
    // The running count goes into the GUID, so each volume gets a path of its own: 1 for the
    // first, 2 for the second.
    path = {NodeHeader<VENDOR_DEVICE_PATH>(), {static_cast<uint32_t>(all.size())}};
    end = EndOfDevicePath;
    volume.ReadFile = ReadFile;
    volume.ReadSection = ReadSection;
    volume.files = ParseFiles(image);
    // The first install creates the handle and the second adds to it. Both come last, so whoever
    // finds the volume finds it filled.
    InstallProtocol(volume.handle, DevicePath::Guid, &path);
    InstallProtocol(volume.handle, Volume::Guid, &volume);
    return volume;
}

EFI_HANDLE AddDriverImage(const Volume& volume, const EFI_GUID& file, std::vector<uint8_t> packageList)
{
    // The element is created empty first, because FilePath has to point into its final place.
    auto& image = Lasting<std::list<DriverImage>>().emplace_back();
    image = {{.SystemTable = &System(), .DeviceHandle = volume.handle, .FilePath = &image.file.Header},
             {NodeHeader<MEDIA_FW_VOL_FILEPATH_DEVICE_PATH>(), file},
             EndOfDevicePath,
             std::move(packageList)};
    EFI_HANDLE handle = nullptr;
    InstallProtocol(handle, EFI_LOADED_IMAGE_PROTOCOL::Guid, &image.loaded);
    if (!image.packageList.empty())
        InstallProtocol(handle, EFI_HII_PACKAGE_LIST_PROTOCOL_GUID, image.packageList.data());
    return handle;
}

} // namespace sim
