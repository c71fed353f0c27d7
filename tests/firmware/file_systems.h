// Volumes with a file system, as a USB stick or the EFI system partition gives them: a label and files by path,
// which a test fills. Names are compared without regard to letter case, as FAT does.
#pragma once

#include "uefi/base.h"
#include "uefi/runtime_services.h"

#include <map>
#include <string>
#include <vector>

namespace sim {

struct FileSystemVolume {
    EFI_HANDLE handle = nullptr;
    std::u16string label;
    std::map<std::u16string, std::vector<uint8_t>> files; // path from the root, such as u"pictures\\a.png"
    // A file's modification time, by the same path; a file without one reads as all zeros.
    std::map<std::u16string, EFI_TIME> times;
    bool withBlockIo = true;
    size_t openFiles = 0;
    // A writable volume takes new files and writes until its files fill the volume size; a full one writes what
    // fits and says so, as FAT does.
    bool writable = false;
    uint64_t volumeSize = 8 << 20;
    // Without its medium the volume's root does not open.
    bool mediaPresent = true;
};

// The volume joins the handle database in the order of the calls. Without a device path of its own it has a vendor
// node of the simulation.
FileSystemVolume& AddFileSystem(std::u16string label, bool withBlockIo = true, std::vector<uint8_t> devicePath = {});

// The device path of a stick in the first port of the board's USB controller (PCI device 0x14).
std::vector<uint8_t> UsbStickPath();

} // namespace sim
