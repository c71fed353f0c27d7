// Reads a whole variable store kept as an image in memory: the platform's defaults images are such stores, each held
// in one NVRAM variable. The reader walks the store's records, checks each of them, follows a variable's chain of
// updates to its newest data and answers lookups by name and vendor. It never writes to the image, and never reads
// outside it.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

#include <optional>

// The reader's descriptor of one image. Offsets count from the image's start.
struct NVAR_STORE {
    ByteSpan image;
    size_t guidTable = 0;   // GUID entry 0; entry i lies 16 x i below it
    size_t recordsEnd = 0;  // no record reaches past this
    size_t firstRecord = 0; // the first variable of the store, or recordsEnd when it holds none
};

// Fills the descriptor for an image whose records start `start` bytes in.
void OpenNvarStore(NVAR_STORE& store, ByteSpan image, size_t start = 0);

// The offset of the first record of the variable, or nothing. `nameSize` receives the stored size of the name in
// bytes, terminator included.
std::optional<size_t> FindNvarVariable(const char16_t* name, const EFI_GUID& vendor, size_t* nameSize,
                                       const NVAR_STORE& store);

// As GetVariable: EFI_BUFFER_TOO_SMALL with the size needed when the buffer is too small.
EFI_STATUS GetNvarVariable(const char16_t* name, const EFI_GUID* vendor, uint32_t* attributes, size_t* size,
                           void* buffer, const NVAR_STORE& store);

// The newest data of the variable whose first record lies at `record`.
ByteSpan GetNvarRecordData(const NVAR_STORE& store, size_t record);

bool IsValidNvarRecord(const NVAR_STORE& store, size_t record);
