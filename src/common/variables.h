// Reading and writing UEFI variables.
#pragma once

#include "common/bytes.h"
#include "common/vector.h"
#include "uefi/runtime_services.h"

#include <optional>

// The usual attribute sets.
constexpr uint32_t VolatileVariable = EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t VolatileRuntimeVariable = VolatileVariable | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr uint32_t StoredVariable = EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS;
constexpr uint32_t StoredRuntimeVariable = StoredVariable | EFI_VARIABLE_RUNTIME_ACCESS;

// Reads into `data`, reusing its block when that is large enough; `data` is empty after a failure. A zero byte
// follows the data, so that an 8-bit text is always terminated.
EFI_STATUS ReadVariableGrowBuffer(const char16_t* name, const EFI_GUID& vendor, Bytes& data,
                                  uint32_t* attributes = nullptr);

// Empty when the variable cannot be read. A caller that writes it back needs to know why, and uses the above.
Bytes ReadVariableToPool(const char16_t* name, const EFI_GUID& vendor, uint32_t* attributes = nullptr);

// True when the variable is there and has exactly the buffer's size.
bool ReadVariableExactly(const char16_t* name, const EFI_GUID& vendor, WritableByteSpan buffer);

// Nothing when the variable is missing or has another size than T.
template <typename T>
std::optional<T> ReadVariable(const char16_t* name, const EFI_GUID& vendor)
{
    T value{};
    return ReadVariableExactly(name, vendor, WritableBytesOf(value)) ? std::optional{value} : std::nullopt;
}

EFI_STATUS WriteVariable(const char16_t* name, const EFI_GUID& vendor, uint32_t attributes, ByteSpan data);
EFI_STATUS DeleteVariable(const char16_t* name, const EFI_GUID& vendor);
