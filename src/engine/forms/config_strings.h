// Configuration strings: the texts that carry question values through HII config routing and the config access of
// the drivers that own form sets. All builders give null when out of memory.
#pragma once

#include "common/text.h"
#include "engine/setup_records.h"

// The bytes read as a little-endian number, `digits` upper-case hexadecimal digits, most significant first.
WideString EncodeConfigHex(ByteSpan bytes, size_t digits);
// Two lower-case digits per byte, in byte order.
WideString EncodeConfigBuffer(ByteSpan bytes);
// Four lower-case digits per character.
WideString EncodeConfigString(WideView text);
// Up to 8 bytes as a number; longer values as a UCS-2 text of at most those bytes, four upper-case digits each.
WideString EncodeConfigValue(ByteSpan bytes);

// The hexadecimal digits up to the first other character, as a little-endian number of (digits + 1) / 2 bytes.
Bytes DecodeConfigNumber(WideView digits);
// Each group of four digits as one character.
WideString DecodeConfigString(WideView digits);

// "GUID=...&NAME=...&PATH=..." for the variable of the driver.
EFI_STATUS BuildConfigHeader(const EFI_GUID& vendor, const char16_t* name, EFI_HANDLE driver, WideString& header);
// The header of a form set's variable, whose driver is found from the variable's package list.
EFI_STATUS BuildVariableConfigRequest(const SETUP_VARIABLE_RECORD& variable, WideString& request);
// Appends "&OFFSET=%x&WIDTH=%x".
EFI_STATUS AppendOffsetWidth(WideString& request, uint64_t offset, uint64_t width);

// The one name under which a driver's answer for all it holds ("GUID=...&NAME=...&PATH=...&OFFSET=..." blocks, as
// an extract without a request gives) carries buffer storage of the vendor GUID; null when it names none, or more
// than one.
WideString FindStorageName(WideView answer, const EFI_GUID& vendor);

// A response holds its keys in order: GUID, NAME, PATH, and for a buffer OFFSET, WIDTH, VALUE.
EFI_STATUS CheckConfigResponse(WideView response, bool nameValue);

// A value of `width` bytes, zero-extended or cut: numbers up to 8 bytes, a text of four-digit groups above.
EFI_STATUS DecodeConfigStringBuffer(WideView digits, size_t width, Bytes& value);
