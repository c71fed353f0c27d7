#include "toolkit/file_port.h"

#include "common/services.h"
#include "common/text.h"
#include "uefi/firmware_volume.h"
#include "uefi/load_file.h"
#include "uefi/loaded_image.h"

#include <cstring>

extern "C" const uint8_t BuiltInFont[];
extern "C" const uint8_t BuiltInFontEnd[];

namespace {

constexpr uint32_t HeadTag = 0x44484653; // "SFHD"
constexpr uint32_t TailTag = 0x4C544653; // "SFTL"
constexpr uint32_t FileSystemFile = 3;
constexpr size_t WorkNameLimit = 512;

struct StorageHandles : PoolObject {
    Vector<EFI_HANDLE> blockIo;
    Vector<EFI_HANDLE> firmwareVolumes;
    Vector<EFI_HANDLE> loadFile;
    Vector<EFI_HANDLE> fileSystems;
    Vector<EFI_FILE_SYSTEM_INFO*> volumeInfo; // per file system, or null
};

// Made on first use; null while the pool cannot give it, and asked for again next time.
StorageHandles* Handles()
{
    static StorageHandles* handles = nullptr;
    if (!handles)
        handles = new StorageHandles;
    return handles;
}

// The information block of a file or a volume, of the size it reports.
void* ReadInfo(EFI_FILE_PROTOCOL* file, const EFI_GUID& type)
{
    size_t size = 0;
    if (file->GetInfo(file, &type, &size, nullptr) != EFI_BUFFER_TOO_SMALL || size == 0)
        return nullptr;
    void* block = AllocZeroedPool(size);
    if (block && EFI_ERROR(file->GetInfo(file, &type, &size, block)))
        FreePoolAndNull(block);
    return block;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i] >= 'A' && text[i] <= 'Z' ? char(text[i] - 'A' + 'a') : text[i];
        if (c != prefix[i])
            return false;
    }
    return true;
}

// "fs" in any case, digits, then ":\" and more.
bool IsStorageName(std::string_view name)
{
    if (!StartsWithIgnoringCase(name, "fs"))
        return false;
    size_t i = 2;
    while (i < name.size() && name[i] >= '0' && name[i] <= '9')
        ++i;
    return i > 2 && name.substr(i).size() > 2 && name[i] == ':' && name[i + 1] == '\\';
}

} // namespace

struct STORAGE_FILE {
    uint32_t kind;
    EFI_HANDLE volume;
    OwnedDevicePath path;
    EFI_FILE_PROTOCOL* file;
    Owned<EFI_FILE_SYSTEM_INFO> volumeInfo;
    Owned<EFI_FILE_INFO> fileInfo;
    EFI_BLOCK_IO_MEDIA media;
    uint64_t deviceSize;
    uint64_t position;
    uint64_t size;
};

namespace {

// The object lies between its two tags, so that a stray pointer is refused rather than used.
constexpr size_t HeadSize = 8;

uint32_t* HeadOf(const STORAGE_FILE* file)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(file) - HeadSize);
}

uint32_t* TailOf(const STORAGE_FILE* file)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uintptr_t>(file) + sizeof(STORAGE_FILE));
}

bool TagsIntact(const STORAGE_FILE* file)
{
    return file && *HeadOf(file) == HeadTag && *TailOf(file) == TailTag;
}

} // namespace

std::span<const BUILT_IN_FILE> BuiltInFiles()
{
    static const BUILT_IN_FILE files[] = {
        {"DroidSans.ttf", BuiltInFont, size_t(BuiltInFontEnd - BuiltInFont)},
    };
    return files;
}

// The handles as they are now; null when there is no room to keep them.
static StorageHandles* RefreshedHandles()
{
    StorageHandles* kept = Handles();
    if (!kept)
        return nullptr;
    StorageHandles& handles = *kept;
    for (EFI_FILE_SYSTEM_INFO* info : handles.volumeInfo)
        FreePoolBuffer(info);
    handles.volumeInfo.Clear();
    handles.blockIo = LocateHandles(EFI_BLOCK_IO_PROTOCOL::Guid);
    handles.firmwareVolumes = LocateHandles(EFI_FIRMWARE_VOLUME2_PROTOCOL::Guid);
    handles.loadFile = LocateHandles(EFI_LOAD_FILE_PROTOCOL::Guid);
    handles.fileSystems = LocateHandles(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid);
    for (EFI_HANDLE handle : handles.fileSystems) {
        EFI_FILE_SYSTEM_INFO* info = nullptr;
        EFI_FILE_PROTOCOL* root = nullptr;
        auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
        if (fileSystem && !EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root))) {
            info = static_cast<EFI_FILE_SYSTEM_INFO*>(ReadInfo(root, EFI_FILE_SYSTEM_INFO::Guid));
            root->Close(root);
        }
        if (!handles.volumeInfo.Append(info))
            FreePoolBuffer(info);
    }
    return kept;
}

void RefreshStorageHandles()
{
    RefreshedHandles();
}

STORAGE_FILE* OpenStorageFile(const char* name, uint16_t mode)
{
    const std::string_view text = ViewOf(name);
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return nullptr;
    StorageHandles* kept = RefreshedHandles();
    if (!kept)
        return nullptr;
    StorageHandles& handles = *kept;
    const std::string_view device = text.substr(0, colon);

    // "fsN" always names volume N; any other device may be a volume label, '_' standing for a space.
    size_t volume = SIZE_MAX;
    if (IsStorageName(text)) {
        size_t index = 0;
        for (size_t i = 2; i < colon && index < SIZE_MAX / 10; ++i)
            index = index * 10 + size_t(device[i] - '0');
        volume = index;
    } else {
        for (size_t i = 0; i < handles.volumeInfo.size() && volume == SIZE_MAX; ++i) {
            const EFI_FILE_SYSTEM_INFO* info = handles.volumeInfo[i];
            if (!info)
                continue;
            const WideView label = ViewOf(info->VolumeLabel);
            const bool same = label.size() == device.size() &&
                              std::equal(device.begin(), device.end(), label.begin(),
                                         [](char a, char16_t b) { return char16_t(a == '_' ? ' ' : a) == b; });
            if (same)
                volume = i;
        }
    }
    if (volume >= handles.fileSystems.size())
        return nullptr;
    EFI_HANDLE handle = handles.fileSystems[volume];

    WideString path;
    for (const char c : text.substr(colon + 1)) {
        if (!path.Append(char16_t(uint8_t(c))))
            return nullptr;
    }
    if (path.IsEmpty() && !path.Append(u'\\'))
        return nullptr;

    auto* block = static_cast<uint8_t*>(AllocZeroedPool(HeadSize + sizeof(STORAGE_FILE) + sizeof(uint32_t)));
    if (!block)
        return nullptr;
    STORAGE_FILE* file = std::construct_at(reinterpret_cast<STORAGE_FILE*>(block + HeadSize));
    *HeadOf(file) = HeadTag;
    *TailOf(file) = TailTag;
    const auto fail = [block, file] {
        if (file->file)
            file->file->Close(file->file);
        std::destroy_at(file);
        FreePoolBuffer(block);
        return nullptr;
    };
    file->kind = FileSystemFile;
    file->volume = handle;
    file->path = BuildFileDevicePath(handle, path);
    if (auto* blockIo = HandleProtocol<EFI_BLOCK_IO_PROTOCOL>(handle); blockIo && blockIo->Media) {
        file->media = *blockIo->Media;
        file->deviceSize = uint64_t(file->media.BlockSize) * (file->media.LastBlock + 1);
    }
    auto* fileSystem = HandleProtocol<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(handle);
    EFI_FILE_PROTOCOL* root = nullptr;
    if (!file->path || !fileSystem || EFI_ERROR(fileSystem->OpenVolume(fileSystem, &root)))
        return fail();
    file->volumeInfo.reset(static_cast<EFI_FILE_SYSTEM_INFO*>(ReadInfo(root, EFI_FILE_SYSTEM_INFO::Guid)));
    const EFI_STATUS opened = root->Open(root, &file->file, path.CStr(), mode, 0);
    root->Close(root);
    if (EFI_ERROR(opened)) {
        file->file = nullptr;
        return fail();
    }
    file->fileInfo.reset(static_cast<EFI_FILE_INFO*>(ReadInfo(file->file, EFI_FILE_INFO::Guid)));
    if (!file->fileInfo)
        return fail();
    file->size = file->fileInfo->FileSize;
    return file;
}

EFI_STATUS ReadStorageFile(STORAGE_FILE* file, void* buffer, size_t* length)
{
    if (!TagsIntact(file) || !length)
        return EFI_INVALID_PARAMETER;
    if (*length > file->size || file->position > file->size - *length)
        return EFI_END_OF_FILE;
    size_t read = *length;
    const EFI_STATUS status = file->file->Read(file->file, &read, buffer);
    if (!EFI_ERROR(status))
        file->position += read;
    *length = read;
    return status;
}

EFI_STATUS SetStorageFilePosition(STORAGE_FILE* file, int64_t offset, uint32_t origin)
{
    if (!TagsIntact(file))
        return EFI_INVALID_PARAMETER;
    uint64_t position = 0;
    switch (origin) {
    case 0:
        position = uint64_t(offset);
        break;
    case 1:
        position = file->position + uint64_t(offset);
        break;
    case 2:
        if (offset != 0)
            return EFI_UNSUPPORTED;
        position = file->size;
        break;
    default:
        return EFI_NOT_FOUND;
    }
    if ((origin == 0 && offset < 0) || (origin == 1 && offset < 0 && uint64_t(-offset) > file->position) ||
        position > file->size)
        return EFI_NOT_FOUND;
    const EFI_STATUS status = file->file->SetPosition(file->file, position);
    if (EFI_ERROR(status))
        return status;
    file->position = position;
    return EFI_SUCCESS;
}

uint64_t GetStorageFileSize(const STORAGE_FILE* file)
{
    return TagsIntact(file) ? file->size : 0;
}

EFI_STATUS CloseStorageFile(STORAGE_FILE* file)
{
    if (!TagsIntact(file))
        return EFI_INVALID_PARAMETER;
    file->file->Close(file->file);
    *HeadOf(file) = *TailOf(file) = 0;
    std::destroy_at(file);
    FreePoolBuffer(HeadOf(file));
    return EFI_SUCCESS;
}

namespace {

PORT_FILE* StorageToPort(STORAGE_FILE* storage, uint16_t mode)
{
    if (!storage)
        return nullptr;
    const uint64_t size = GetStorageFileSize(storage);
    // The graphics layer keeps sizes in 32 bits; a larger file cannot be served whole.
    auto* port = size <= UINT32_MAX ? static_cast<PORT_FILE*>(AllocZeroedPool(sizeof(PORT_FILE))) : nullptr;
    if (!port) {
        CloseStorageFile(storage);
        return nullptr;
    }
    *port = {nullptr, 0, mode, uint32_t(size), PORT_FILE_STORAGE, storage};
    return port;
}

STORAGE_FILE* OpenOnVolume(size_t index, std::string_view path, uint16_t mode)
{
    // The volume number is written in full, so that volume 10 is "fs10:".
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = char('0' + index % 10);
        index /= 10;
    } while (index != 0);
    char work[WorkNameLimit];
    if (count + path.size() + 4 >= sizeof(work))
        return nullptr;
    char* out = work;
    *out++ = 'f', *out++ = 's';
    while (count)
        *out++ = digits[--count];
    *out++ = ':', *out++ = '\\';
    out = std::copy(path.begin(), path.end(), out);
    *out = 0;
    return OpenStorageFile(work, mode);
}

} // namespace

PORT_FILE* OpenPortFile(const char* name, uint16_t mode)
{
    const std::string_view text = ViewOf(name);
    if (StartsWithIgnoringCase(text, "file://")) {
        const std::string_view path = text.substr(7);
        if (path.size() + 5 >= WorkNameLimit)
            return nullptr;
        if (IsStorageName(path)) {
            char work[WorkNameLimit];
            std::memcpy(work, path.data(), path.size());
            work[path.size()] = 0;
            return StorageToPort(OpenStorageFile(work, mode), mode);
        }
        StorageHandles* handles = RefreshedHandles();
        if (!handles)
            return nullptr;
        size_t own = SIZE_MAX;
        if (ImageHandle) {
            if (auto* image = HandleProtocol<EFI_LOADED_IMAGE_PROTOCOL>(ImageHandle)) {
                const Vector<EFI_HANDLE>& volumes = handles->fileSystems;
                for (size_t i = 0; i < volumes.size(); ++i) {
                    if (volumes[i] == image->DeviceHandle)
                        own = i;
                }
            }
            if (own != SIZE_MAX) {
                if (STORAGE_FILE* file = OpenOnVolume(own, path, mode))
                    return StorageToPort(file, mode);
            }
        }
        const size_t count = handles->fileSystems.size();
        for (size_t i = 0; i < count; ++i) {
            if (i == own)
                continue;
            if (STORAGE_FILE* file = OpenOnVolume(i, path, mode))
                return StorageToPort(file, mode);
        }
        return nullptr;
    }
    for (const BUILT_IN_FILE& file : BuiltInFiles()) {
        if (text == file.name && file.size <= UINT32_MAX) {
            auto* port = static_cast<PORT_FILE*>(AllocZeroedPool(sizeof(PORT_FILE)));
            if (port)
                *port = {file.data, 0, mode, uint32_t(file.size), PORT_FILE_MEMORY, nullptr};
            return port;
        }
    }
    return nullptr;
}

PORT_FILE* OpenPortFileForRead(const char* name)
{
    return OpenPortFile(name, PORT_FILE_READ);
}

size_t ReadPortFile(PORT_FILE* file, void* buffer, size_t length)
{
    if (!file || length == 0)
        return 0;
    if (file->kind == PORT_FILE_MEMORY) {
        if (length > file->size || file->position > file->size - length)
            return 0;
        std::memcpy(buffer, file->data + file->position, length);
        file->position += uint32_t(length);
        return length;
    }
    size_t read = length;
    return !EFI_ERROR(ReadStorageFile(file->storage, buffer, &read)) && read == length ? length : 0;
}

EFI_STATUS SeekPortFile(PORT_FILE* file, int32_t offset, uint32_t origin)
{
    if (!file)
        return EFI_INVALID_PARAMETER;
    if (file->kind == PORT_FILE_STORAGE)
        return SetStorageFilePosition(file->storage, offset, origin);
    int64_t position = 0;
    switch (origin) {
    case 0:
        position = offset;
        break;
    case 1:
        position = int64_t(file->position) + offset;
        break;
    case 2:
        position = file->size;
        break;
    default:
        return EFI_INVALID_PARAMETER;
    }
    if (position < 0 || position > int64_t(file->size))
        return EFI_INVALID_PARAMETER;
    file->position = uint32_t(position);
    return EFI_SUCCESS;
}

uint32_t PortFileSize(const PORT_FILE* file)
{
    return file ? file->size : 0;
}

void ClosePortFile(PORT_FILE* file)
{
    if (!file)
        return;
    if (file->kind == PORT_FILE_STORAGE)
        CloseStorageFile(file->storage);
    FreePoolBuffer(file);
}
