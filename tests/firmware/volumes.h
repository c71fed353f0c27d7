// Firmware volumes, and the handle that the dispatcher would give a driver from one.
#pragma once

#include "uefi/firmware_volume.h"

#include <list>
#include <string>
#include <vector>

namespace sim {

struct Section {
    uint8_t type;
    std::vector<uint8_t> data;
};

struct VolumeFile {
    EFI_GUID name;
    uint8_t type;
    std::vector<Section> sections;
};

// A test may change the files at any time.
struct Volume : EFI_FIRMWARE_VOLUME2_PROTOCOL {
    EFI_HANDLE handle = nullptr;
    std::list<VolumeFile> files;
    std::vector<EFI_GUID> reads; // the files asked for through ReadFile and ReadSection, in order

    VolumeFile* Find(const EFI_GUID& name);
};

// Publishes a volume with the files of a packed image, or with none.
Volume& AddVolume(const std::vector<uint8_t>& image = {});

// A loaded image from that file, with the package list of its HII resource unless that is empty.
EFI_HANDLE AddDriverImage(const Volume& volume, const EFI_GUID& file, std::vector<uint8_t> packageList);

} // namespace sim
