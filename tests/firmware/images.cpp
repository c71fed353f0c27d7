/*
 * Answers the boot services that load, start and unload images from a list of targets that tests
 * register, and puts simulated disks on handles. A target is matched by the exact bytes of its
 * device path or, when it has none, by its exact content. LoadImage puts a record for the target
 * on a handle, and StartImage runs the target's function and then drops the record. The shared
 * State keeps its records in std::list because installed interfaces and returned references point
 * straight into the elements.
 */
#include "tests/firmware/images.h"

#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "uefi/block_io.h"
#include "uefi/simple_file_system.h"

#include <cstring>
#include <list>

namespace sim {
namespace {

// One load of a target; loading the same target again gives another record with its own handle.
// The address of `loaded` is the installed interface, so a record must not move.
struct LoadedImage {
    EFI_LOADED_IMAGE_PROTOCOL loaded{};
    BootTarget* target = nullptr;
    EFI_HANDLE handle = nullptr;
};

struct State {
    std::list<BootTarget> targets;
    std::list<LoadedImage> images;
    std::vector<std::vector<uint8_t>> started;
    std::list<Disk> disks;
    std::list<EFI_BLOCK_IO_MEDIA> media;
    std::list<EFI_BLOCK_IO_PROTOCOL> blocks;
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL fileSystem{};
};

State& TheState()
{
    return Lasting<State>();
}

// Null for a handle that was never loaded or is already unloaded.
LoadedImage* FindImage(EFI_HANDLE handle)
{
    for (LoadedImage& image : TheState().images) {
        if (image.handle == handle)
            return &image;
    }
    return nullptr;
}

// The interface leaves the handle before the record that holds it is destroyed. `image` dangles
// after this call.
void Unload(LoadedImage& image)
{
    UninstallProtocol(image.handle, EFI_LOADED_IMAGE_PROTOCOL::Guid, &image.loaded);
    TheState().images.remove_if([&](const LoadedImage& each) { return &each == &image; });
}

// An image handed over in memory is known by its bytes; bytes that are no image of the machine's do not load.
BootTarget* FindMemoryImage(const void* source, size_t size)
{
    for (BootTarget& target : TheState().targets)
        if (target.path.empty() && target.bytes.size() == size && std::memcmp(target.bytes.data(), source, size) == 0)
            return &target;
    return nullptr;
}

// A path wins over a source when both are given. An unknown path gives EFI_NOT_FOUND, and a known
// target can still refuse with its loadStatus, which is read at each load.
EFI_STATUS LoadImage(bool, EFI_HANDLE parent, const DevicePath* path, const void* source, size_t size,
                     EFI_HANDLE* handle)
{
    if (!handle || (!path && !source))
        return EFI_INVALID_PARAMETER;
    // Checked ahead of the common lookup so that unknown bytes get EFI_LOAD_ERROR; a null target
    // below then means an unknown path.
    if (!path && !FindMemoryImage(source, size))
        return EFI_LOAD_ERROR;
    BootTarget* target = path ? FindBootTarget(DevicePathBytes(path)) : FindMemoryImage(source, size);
    if (!target)
        return EFI_NOT_FOUND;
    if (EFI_ERROR(target->loadStatus))
        return target->loadStatus;
    LoadedImage& image = TheState().images.emplace_back();
    image.target = target;
    image.loaded = {.ParentHandle = parent,
                    .SystemTable = &System(),
                    .FilePath = reinterpret_cast<const DevicePath*>(target->path.data())};
    InstallProtocol(image.handle, EFI_LOADED_IMAGE_PROTOCOL::Guid, &image.loaded);
    *handle = image.handle;
    return EFI_SUCCESS;
}

EFI_STATUS StartImage(EFI_HANDLE handle, size_t*, char16_t**)
{
    LoadedImage* image = FindImage(handle);
    if (!image)
        return EFI_INVALID_PARAMETER;
    BootTarget& target = *image->target;
    // Counted and recorded before the function runs, so the function already sees its own start.
    // An image from memory adds an empty path.
    ++target.starts;
    TheState().started.push_back(target.path);
    const EFI_STATUS status = target.run ? target.run(image->loaded) : EFI_SUCCESS;
    // An application is unloaded when it returns.
    Unload(*image);
    return status;
}

EFI_STATUS UnloadImage(EFI_HANDLE handle)
{
    LoadedImage* image = FindImage(handle);
    if (!image)
        return EFI_INVALID_PARAMETER;
    Unload(*image);
    return EFI_SUCCESS;
}

// Disks have no content, so a read gives zeros. With 512-byte blocks a size of 1024 passes and 700
// is refused.
EFI_STATUS ReadBlocks(EFI_BLOCK_IO_PROTOCOL* blocks, uint32_t, EFI_LBA lba, size_t size, void* buffer)
{
    if (lba > blocks->Media->LastBlock || size % blocks->Media->BlockSize != 0)
        return EFI_INVALID_PARAMETER;
    std::memset(buffer, 0, size);
    return EFI_SUCCESS;
}

} // namespace

void InstallImageServices()
{
    BootServices->LoadImage = LoadImage;
    BootServices->StartImage = StartImage;
    BootServices->UnloadImage = UnloadImage;
}

// The path stays empty, which is the mark that FindMemoryImage looks for.
BootTarget& AddMemoryImage(ByteSpan bytes, std::function<EFI_STATUS(EFI_LOADED_IMAGE_PROTOCOL&)> run)
{
    BootTarget& target = TheState().targets.emplace_back();
    target.bytes.assign(bytes.begin(), bytes.end());
    target.run = std::move(run);
    return target;
}

BootTarget& AddBootTarget(ByteSpan path, std::function<EFI_STATUS(EFI_LOADED_IMAGE_PROTOCOL&)> run)
{
    BootTarget& target = TheState().targets.emplace_back();
    target.path.assign(path.begin(), path.end());
    target.run = std::move(run);
    return target;
}

// The first target registered for a path wins, so a second one with the same path is not reached.
BootTarget* FindBootTarget(ByteSpan path)
{
    for (BootTarget& target : TheState().targets) {
        if (std::ranges::equal(target.path, path))
            return &target;
    }
    return nullptr;
}

std::vector<std::vector<uint8_t>>& StartedImages()
{
    return TheState().started;
}

std::vector<uint8_t> MakePath(std::initializer_list<ByteSpan> nodes)
{
    std::vector<uint8_t> path;
    for (const ByteSpan node : nodes)
        path.insert(path.end(), node.begin(), node.end());
    const ByteSpan end = BytesOf(EndOfDevicePath);
    path.insert(path.end(), end.begin(), end.end());
    return path;
}

std::vector<uint8_t> FileNode(std::u16string_view name)
{
    // The length counts the header and a terminator: "a.efi" gives 4 + (5 + 1) * 2 = 16 bytes. The
    // zero-filled vector supplies the terminator.
    const size_t length = sizeof(DevicePath) + (name.size() + 1) * sizeof(char16_t);
    std::vector<uint8_t> node(length);
    const DevicePath header{MEDIA_DEVICE_PATH, MEDIA_FILEPATH_DP, static_cast<uint16_t>(length)};
    std::memcpy(node.data(), &header, sizeof(header));
    std::memcpy(node.data() + sizeof(header), name.data(), name.size() * sizeof(char16_t));
    return node;
}

// `path` must finish with its end node, which is cut off here; MakePath adds a new one after the
// file.
std::vector<uint8_t> JoinFile(ByteSpan path, std::u16string_view name)
{
    const std::vector<uint8_t> file = FileNode(name);
    return MakePath({path.first(path.size() - sizeof(DevicePath)), file});
}

Disk& AddDisk(ByteSpan path, bool partition, bool fileSystem, uint64_t megabytes)
{
    State& state = TheState();
    constexpr uint32_t blockSize = 512;
    // A megabyte is 2048 blocks of 512 bytes, so 64 MB ends at block 131071.
    auto& media = state.media.emplace_back(EFI_BLOCK_IO_MEDIA{.MediaId = 1,
                                                              .RemovableMedia = false,
                                                              .MediaPresent = true,
                                                              .LogicalPartition = partition,
                                                              .BlockSize = blockSize,
                                                              .LastBlock = megabytes * 2048 - 1});
    auto& blocks =
        state.blocks.emplace_back(EFI_BLOCK_IO_PROTOCOL{.Revision = 1, .Media = &media, .ReadBlocks = ReadBlocks});
    // The disk is stored first because its own path bytes become the device-path interface;
    // changing `path` later would leave that interface dangling.
    Disk& disk = state.disks.emplace_back(Disk{nullptr, {path.begin(), path.end()}});
    InstallProtocol(disk.handle, DevicePath::Guid, disk.path.data());
    InstallProtocol(disk.handle, EFI_BLOCK_IO_PROTOCOL::Guid, &blocks);
    if (fileSystem) {
        // Its files are boot targets only: reading it as a volume is left to the file-system disks.
        state.fileSystem.OpenVolume = [](EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*, EFI_FILE_PROTOCOL**) -> EFI_STATUS {
            return EFI_UNSUPPORTED;
        };
        InstallProtocol(disk.handle, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, &state.fileSystem);
    }
    return disk;
}

} // namespace sim
