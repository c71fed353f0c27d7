/*
 * Simulates volumes with a file system, each a map from paths to bytes, behind the UEFI file
 * protocols. OpenVolume gives a File for the root, and Open makes further ones from it. A File
 * holds its volume, a folded path and a position but no data: Contents looks the bytes up at each
 * call, and a path without bytes is treated as a folder. Folders are not stored; they follow from
 * the paths of the files in them. NewFile counts a volume's open files up, and Close counts them
 * down and frees the File.
 */
#include "tests/firmware/file_systems.h"

#include "common/device_path.h"
#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "uefi/block_io.h"
#include "uefi/simple_file_system.h"

#include <algorithm>
#include <cstring>
#include <list>

namespace sim {
namespace {

// Derives from the protocol, so that OpenVolume can cast the pointer it is called with back to the
// volume. It must not move once installed, since the handle database and blockIo point into it;
// Volumes() is a list for that reason.
struct Volume : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    FileSystemVolume state;
    // Blocks 0 to 0x3FFF of 512 bytes make 8 MiB, the default volume size.
    EFI_BLOCK_IO_MEDIA media{1, true, true, false, false, false, 512, 0, 0x3FFF};
    EFI_BLOCK_IO_PROTOCOL blockIo{};
    // Packed, because a device path is read as bytes, with each node right behind the one before.
    struct [[gnu::packed]] {
        VENDOR_DEVICE_PATH vendor;
        uint32_t index;
        DevicePath end;
    } path{};
    // Kept here because the handle database gets a pointer to these bytes.
    std::vector<uint8_t> ownPath;
};

struct File : EFI_FILE_PROTOCOL {
    Volume* volume;
    std::u16string name; // empty for the root
    uint64_t position = 0;
};

std::list<Volume>& Volumes()
{
    return Lasting<std::list<Volume>>();
}

// Gives the form in which paths are compared: A to Z in lower case and no backslash in front, so
// u"\\EFI\\Boot.efi" becomes u"efi\\boot.efi". Letters beyond ASCII keep their case.
std::u16string Folded(std::u16string_view text)
{
    std::u16string folded{text};
    for (char16_t& c : folded)
        c = c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
    while (!folded.empty() && folded.front() == u'\\')
        folded.erase(folded.begin());
    return folded;
}

// Null for a folder, and for a file deleted since it was opened. The map's keys keep the case the
// test gave them, so each is folded and compared instead of looked up.
std::vector<uint8_t>* Contents(const File& file)
{
    for (auto& [name, data] : file.volume->state.files) {
        if (Folded(name) == file.name)
            return &data;
    }
    return nullptr;
}

uint64_t UsedBytes(const FileSystemVolume& volume)
{
    uint64_t used = 0;
    for (const auto& [name, data] : volume.files)
        used += data.size();
    return used;
}

EFI_STATUS Write(EFI_FILE_PROTOCOL* self, size_t* size, const void* buffer)
{
    auto* file = static_cast<File*>(self);
    std::vector<uint8_t>* data = Contents(*file);
    if (!file->volume->state.writable)
        return EFI_WRITE_PROTECTED;
    if (!data)
        return EFI_UNSUPPORTED;
    const uint64_t end = file->position + *size;
    // The size this file may reach beside the others. In a volume of 100 with 70 used, 10 of them
    // by this file, room is 40; a write of 20 at position 30 would end at 50, so 10 bytes fit and
    // the volume is reported full.
    const uint64_t room = file->volume->state.volumeSize - (UsedBytes(file->volume->state) - data->size());
    const size_t fits = end <= room ? *size : room > file->position ? size_t(room - file->position) : 0;
    // The file grows but is not cut: a write in its middle keeps what follows. A gap before the
    // position is filled with zeros.
    if (data->size() < file->position + fits)
        data->resize(file->position + fits);
    if (fits)
        std::memcpy(data->data() + file->position, buffer, fits);
    file->position += fits;
    *size = fits;
    return end <= room ? EFI_SUCCESS : EFI_VOLUME_FULL;
}

EFI_STATUS Close(EFI_FILE_PROTOCOL* self)
{
    auto* file = static_cast<File*>(self);
    --file->volume->state.openFiles;
    delete file;
    return EFI_SUCCESS;
}

EFI_STATUS Open(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened, const char16_t* name, uint64_t mode, uint64_t);

EFI_STATUS ReadEntry(File& folder, size_t* size, void* buffer);

EFI_STATUS Read(EFI_FILE_PROTOCOL* self, size_t* size, void* buffer)
{
    auto* file = static_cast<File*>(self);
    const std::vector<uint8_t>* data = Contents(*file);
    // Without bytes it is taken for a folder, and a read gives its next entry.
    if (!data)
        return ReadEntry(*file, size, buffer);
    // At the end of the file a read succeeds with a count of 0. With 10 bytes, reads of 5 from
    // position 8 give 2 and then 0.
    const size_t count = file->position >= data->size() ? 0 : std::min(*size, size_t(data->size() - file->position));
    std::memcpy(buffer, data->data() + file->position, count);
    file->position += count;
    *size = count;
    return EFI_SUCCESS;
}

EFI_STATUS SetPosition(EFI_FILE_PROTOCOL* self, uint64_t position)
{
    auto* file = static_cast<File*>(self);
    const std::vector<uint8_t>* data = Contents(*file);
    // The highest value stands for the end of a file. A folder takes the number as it is, as an
    // index into its entries, so 0 starts the listing again.
    file->position = position == UINT64_MAX && data ? data->size() : position;
    return EFI_SUCCESS;
}

EFI_STATUS GetPosition(EFI_FILE_PROTOCOL* self, uint64_t* position)
{
    *position = static_cast<File*>(self)->position;
    return EFI_SUCCESS;
}

// The text follows the record's fixed fields, which may end before the record's padded size.
template <typename Info>
EFI_STATUS GiveInfo(size_t* size, void* buffer, std::u16string_view text, Info info, size_t textOffset)
{
    // If the fixed fields end at byte 36 of a record padded to 40, a text of 3 characters needs 36
    // + 8 = 44 bytes, and an empty one the full 40 instead of 38.
    const size_t needed = std::max(sizeof(Info), textOffset + (text.size() + 1) * sizeof(char16_t));
    // A caller may ask with a size of 0, learn the size it needs, and call again.
    if (*size < needed || !buffer) {
        *size = needed;
        return EFI_BUFFER_TOO_SMALL;
    }
    info.Size = needed;
    std::memcpy(buffer, &info, textOffset);
    auto* name = reinterpret_cast<char16_t*>(static_cast<uint8_t*>(buffer) + textOffset);
    std::copy(text.begin(), text.end(), name);
    name[text.size()] = 0;
    *size = needed;
    return EFI_SUCCESS;
}

EFI_STATUS GetInfo(EFI_FILE_PROTOCOL* self, const EFI_GUID* type, size_t* size, void* buffer)
{
    auto* file = static_cast<File*>(self);
    if (*type == EFI_FILE_SYSTEM_INFO::Guid)
        return GiveInfo(size, buffer, file->volume->state.label,
                        EFI_FILE_SYSTEM_INFO{0,
                                             !file->volume->state.writable,
                                             file->volume->state.volumeSize,
                                             file->volume->state.volumeSize - UsedBytes(file->volume->state),
                                             512,
                                             {}},
                        offsetof(EFI_FILE_SYSTEM_INFO, VolumeLabel));
    if (*type == EFI_FILE_INFO::Guid) {
        const std::vector<uint8_t>* data = Contents(*file);
        EFI_FILE_INFO info{};
        info.FileSize = info.PhysicalSize = data ? data->size() : 0;
        info.Attribute = data ? EFI_FILE_ARCHIVE : EFI_FILE_DIRECTORY;
        return GiveInfo(size, buffer, file->name, info, offsetof(EFI_FILE_INFO, FileName));
    }
    return EFI_UNSUPPORTED;
}

// A folder's entries, as FAT gives them: "." and ".." first in a subfolder, then files and folders by name.
std::vector<std::pair<std::u16string, bool>> Entries(const File& folder)
{
    std::vector<std::pair<std::u16string, bool>> entries;
    // The backslash keeps folder "pic" from matching "pictures\\a.png".
    const std::u16string prefix = folder.name.empty() ? u"" : folder.name + u"\\";
    if (!folder.name.empty())
        entries = {{u".", true}, {u"..", true}};
    for (const auto& [name, data] : folder.volume->state.files) {
        const std::u16string path = Folded(name);
        if (!path.starts_with(prefix))
            continue;
        // Folding takes characters from the front alone, so counting from the end finds the same
        // place in the unfolded name. For folder "pictures" and the name "\\Pictures\\Sub\\a.png",
        // the folded path has 18 characters and the prefix 9, so the last 9 remain: "Sub\\a.png".
        const std::u16string rest = name.substr(name.size() - (path.size() - prefix.size()));
        const size_t slash = rest.find(u'\\');
        // What stands before the first backslash is the entry, and the backslash makes it a
        // folder: "Sub" here. Several files in one subfolder lead to the same entry, which is
        // added once.
        std::pair<std::u16string, bool> entry{rest.substr(0, slash), slash != std::u16string::npos};
        if (std::find(entries.begin(), entries.end(), entry) == entries.end())
            entries.push_back(entry);
    }
    return entries;
}

// Gives one entry for each call, and a size of 0 after the last. The list is made anew each time,
// so files added or deleted between two calls can shift the position.
EFI_STATUS ReadEntry(File& folder, size_t* size, void* buffer)
{
    const auto entries = Entries(folder);
    if (folder.position >= entries.size()) {
        *size = 0;
        return EFI_SUCCESS;
    }
    const auto& [name, isFolder] = entries[folder.position];
    EFI_FILE_INFO info{};
    info.Attribute = isFolder ? EFI_FILE_DIRECTORY : EFI_FILE_ARCHIVE;
    if (!isFolder) {
        File probe{};
        probe.volume = folder.volume;
        // Entries keep the case of the name, while Contents expects a folded path from the root.
        probe.name = (folder.name.empty() ? u"" : folder.name + u"\\") + Folded(name);
        info.FileSize = info.PhysicalSize = Contents(probe) ? Contents(probe)->size() : 0;
        for (const auto& [path, time] : folder.volume->state.times)
            if (Folded(path) == probe.name)
                info.ModificationTime = time;
    }
    const EFI_STATUS status = GiveInfo(size, buffer, name, info, offsetof(EFI_FILE_INFO, FileName));
    // A buffer that was too small does not move the position, so the second try gets the same
    // entry.
    if (!EFI_ERROR(status))
        ++folder.position;
    return status;
}

// The caller owns the File until Close or Delete frees it.
File* NewFile(Volume* volume, std::u16string name)
{
    auto* file = new File{};
    file->Revision = 0x00010000;
    file->Open = Open;
    file->Close = Close;
    file->Delete = [](EFI_FILE_PROTOCOL* self) {
        auto* file = static_cast<File*>(self);
        // Decided before Close, which frees the file. Folders and files on a read-only volume
        // stay, but the File is closed in either case.
        const bool removable = file->volume->state.writable && Contents(*file);
        if (removable)
            std::erase_if(file->volume->state.files,
                          [&](const auto& each) { return Folded(each.first) == file->name; });
        Close(self);
        return removable ? EFI_SUCCESS : EFI_WARN_DELETE_FAILURE;
    };
    file->Read = Read;
    file->Write = Write;
    file->GetPosition = GetPosition;
    file->SetPosition = SetPosition;
    file->GetInfo = GetInfo;
    file->SetInfo = [](EFI_FILE_PROTOCOL*, const EFI_GUID*, size_t, const void*) { return EFI_WRITE_PROTECTED; };
    file->Flush = [](EFI_FILE_PROTOCOL*) { return EFI_SUCCESS; };
    file->volume = volume;
    file->name = std::move(name);
    ++volume->state.openFiles;
    return file;
}

EFI_STATUS Open(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened, const char16_t* name, uint64_t mode, uint64_t)
{
    auto* from = static_cast<File*>(self);
    if (!name || !opened)
        return EFI_INVALID_PARAMETER;
    if ((mode & EFI_FILE_MODE_WRITE) && !from->volume->state.writable)
        return EFI_WRITE_PROTECTED;
    std::u16string path = Folded(name);
    // A backslash in front means a path from the root. The test needs the name as given, since
    // Folded has removed that backslash from path.
    if (!from->name.empty() && name[0] != u'\\')
        path = from->name + u"\\" + path;
    // A folder may be named with its closing backslash, as "fs0:\\OC\\" names it.
    while (!path.empty() && path.back() == u'\\')
        path.pop_back();
    // Made without NewFile, so that it does not count as an open file.
    File probe{};
    probe.volume = from->volume;
    probe.name = path;
    const bool folder = std::any_of(from->volume->state.files.begin(), from->volume->state.files.end(),
                                    [&](const auto& each) { return Folded(each.first).starts_with(path + u"\\"); });
    // The root opens even when the volume has no files.
    if (!path.empty() && !Contents(probe) && !folder) {
        if (!(mode & EFI_FILE_MODE_CREATE))
            return EFI_NOT_FOUND;
        // Naming the path in the map creates an empty file there.
        from->volume->state.files[path];
    }
    *opened = NewFile(from->volume, path);
    return EFI_SUCCESS;
}

} // namespace

FileSystemVolume& AddFileSystem(std::u16string label, bool withBlockIo, std::vector<uint8_t> devicePath)
{
    Volume& volume = Volumes().emplace_back();
    volume.Revision = 0x00010000;
    volume.OpenVolume = [](EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root) {
        // Read at each call, so a test can take the medium out after the volume was added.
        if (!static_cast<Volume*>(self)->state.mediaPresent)
            return EFI_NO_MEDIA;
        *root = NewFile(static_cast<Volume*>(self), u"");
        return EFI_SUCCESS;
    };
    volume.state.label = std::move(label);
    volume.state.withBlockIo = withBlockIo;
    volume.path.vendor = {NodeHeader<VENDOR_DEVICE_PATH>(), "A4B5C6D7-0000-4F11-9E22-3344556677AA"_guid};
    // The index belongs to the vendor node, so the node's length covers it and a reader steps over
    // it to the end node. It also makes the paths of two volumes differ.
    volume.path.vendor.Header.Length = sizeof(VENDOR_DEVICE_PATH) + sizeof(uint32_t);
    volume.path.index = uint32_t(Volumes().size());
    volume.path.end = EndOfDevicePath;
    volume.blockIo.Revision = 0x00010000;
    volume.blockIo.Media = &volume.media;
    volume.ownPath = std::move(devicePath);
    if (volume.ownPath.empty())
        InstallProtocol(volume.state.handle, DevicePath::Guid, &volume.path);
    else
        InstallProtocol(volume.state.handle, DevicePath::Guid, volume.ownPath.data());
    // Installing can notify a driver that waits for file systems, so the device path is on the
    // handle by then.
    InstallProtocol(volume.state.handle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, &volume);
    if (withBlockIo)
        InstallProtocol(volume.state.handle, EFI_BLOCK_IO_PROTOCOL::Guid, &volume.blockIo);
    return volume.state;
}

// Each node starts with type, subtype and a length of two bytes, low byte first. The lengths 6, 6
// and 4 must add up to the 16 bytes given.
std::vector<uint8_t> UsbStickPath()
{
    // clang-format off
    return {
        HARDWARE_DEVICE_PATH, HW_PCI_DP, 6, 0, 0, 0x14,             // function 0 of device 0x14
        MESSAGING_DEVICE_PATH, MSG_USB_DP, 6, 0, 1, 0,              // port 1, interface 0
        END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, 4, 0,
    };
    // clang-format on
}

} // namespace sim
