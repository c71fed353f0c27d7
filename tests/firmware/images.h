// Loading and starting images from device paths. What an image does is a function that the test gives; an image
// that is not there, or that the platform refuses, fails to load as it would on real firmware.
#pragma once

#include "common/device_path.h"
#include "uefi/loaded_image.h"

#include <functional>
#include <string>
#include <vector>

namespace sim {

struct BootTarget {
    std::vector<uint8_t> path;  // the whole device path, end node included; empty for an image given in memory
    std::vector<uint8_t> bytes; // an image given in memory: what LoadImage is handed
    EFI_STATUS loadStatus = EFI_SUCCESS;
    std::function<EFI_STATUS(EFI_LOADED_IMAGE_PROTOCOL&)> run;
    size_t starts = 0;
};

void InstallImageServices();

// Returns EFI_SUCCESS unless `run` is given.
BootTarget& AddBootTarget(ByteSpan path, std::function<EFI_STATUS(EFI_LOADED_IMAGE_PROTOCOL&)> run = {});
BootTarget* FindBootTarget(ByteSpan path);
// An image that a driver hands to LoadImage from memory; loadStatus stands for the platform's verification.
BootTarget& AddMemoryImage(ByteSpan bytes, std::function<EFI_STATUS(EFI_LOADED_IMAGE_PROTOCOL&)> run = {});

// The paths given to StartImage, in order.
std::vector<std::vector<uint8_t>>& StartedImages();

// A device path built from nodes, each a node's bytes with its header; the end node is added.
std::vector<uint8_t> MakePath(std::initializer_list<ByteSpan> nodes);
std::vector<uint8_t> FileNode(std::u16string_view name);
std::vector<uint8_t> JoinFile(ByteSpan path, std::u16string_view name);

template <typename Node>
ByteSpan NodeBytes(const Node& node)
{
    return BytesOf(node);
}

// A disk or partition with Block I/O and, when it has a file system, the Simple File System protocol.
struct Disk {
    EFI_HANDLE handle;
    std::vector<uint8_t> path;
};
Disk& AddDisk(ByteSpan path, bool partition, bool fileSystem, uint64_t megabytes = 64);

} // namespace sim
