// Files for the graphics layer: "file://" names are looked up on the file-system volumes, the driver's own volume
// first; the built-in font is served from memory. A storage name is "fsN:" and a path, N being the volume's index
// among the file systems, or a volume label and a path.
#pragma once

#include "common/device_path.h"
#include "uefi/block_io.h"
#include "uefi/simple_file_system.h"

#include <span>

enum PortFileMode : uint16_t { PORT_FILE_READ = 1, PORT_FILE_WRITE = 2, PORT_FILE_READ_WRITE = 3 };
enum PortFileKind : uint32_t { PORT_FILE_MEMORY = 0, PORT_FILE_STORAGE = 1 };

struct STORAGE_FILE;

struct PORT_FILE {
    const uint8_t* data; // memory file
    uint32_t position;   // memory file
    uint16_t mode;
    uint32_t size;
    uint32_t kind;
    STORAGE_FILE* storage; // storage file
};

struct BUILT_IN_FILE {
    const char* name;
    const uint8_t* data;
    size_t size;
};

// The files served from the driver image; the name is compared exactly.
std::span<const BUILT_IN_FILE> BuiltInFiles();

PORT_FILE* OpenPortFile(const char* name, uint16_t mode);
PORT_FILE* OpenPortFileForRead(const char* name);
// The length when all of it was read; 0 otherwise, and then nothing was read.
size_t ReadPortFile(PORT_FILE* file, void* buffer, size_t length);
EFI_STATUS SeekPortFile(PORT_FILE* file, int32_t offset, uint32_t origin);
uint32_t PortFileSize(const PORT_FILE* file);
void ClosePortFile(PORT_FILE* file);

STORAGE_FILE* OpenStorageFile(const char* name, uint16_t mode);
EFI_STATUS ReadStorageFile(STORAGE_FILE* file, void* buffer, size_t* length);
EFI_STATUS SetStorageFilePosition(STORAGE_FILE* file, int64_t offset, uint32_t origin);
uint64_t GetStorageFileSize(const STORAGE_FILE* file);
EFI_STATUS CloseStorageFile(STORAGE_FILE* file);
void RefreshStorageHandles();
