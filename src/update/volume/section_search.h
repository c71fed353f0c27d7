// The search of a firmware image in memory for a section of a given type: in one named file of its firmware volumes
// (inner volumes included), or in a bare run of sections. Compressed and encoded sections are opened on the way; the
// section found points into the caller's buffer or into one that the search allocated and never frees.
#pragma once

#include "uefi/base.h"

// The file that carries an image's own update driver.
constexpr EFI_GUID UpdateDriverFileGuid = "97AF1D95-203C-42DE-8D6B-D13EB7E5A55A"_guid;

// With a file name, that file's sections are searched; without one, the buffer is a run of sections.
EFI_STATUS FindFfsSection(const void* buffer, uint64_t length, const EFI_GUID* file, uint8_t sectionType,
                          const void** section, uint32_t* sectionSize);
// The header of the named file in the buffer's volumes.
EFI_STATUS FindFfsFileInVolumes(const void* buffer, uint64_t length, const EFI_GUID& file, const void** header);
// Opens a compression section and searches what it holds.
EFI_STATUS DecompressSection(const void* section, uint32_t sectionSize, uint8_t sectionType, const void** found,
                             uint32_t* foundSize);
