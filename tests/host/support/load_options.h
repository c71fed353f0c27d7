// Load options, orders and key options as a test seeds them into the simulated NVRAM.
#pragma once

#include "tests/firmware/images.h"
#include "tests/firmware/nvram.h"
#include "uefi/runtime_services.h"

#include <cstring>
#include <string>
#include <vector>

namespace fixture {

std::vector<uint8_t> LoadOption(uint32_t attributes, std::u16string_view description, ByteSpan path,
                                ByteSpan optionalData = {});

// Boot#### with an image at a path of its own that returns `result`; the option is active.
sim::BootTarget& AddBootOption(uint16_t number, EFI_STATUS result = EFI_NOT_FOUND, uint32_t attributes = 1);
void SeedVariable(std::u16string_view name, const EFI_GUID& vendor, std::vector<uint8_t> data, uint32_t attributes = 7);
void SeedOrder(std::u16string_view name, std::vector<uint16_t> order);
std::vector<uint16_t> StoredOrder(std::u16string_view name = u"BootOrder");
std::vector<uint8_t> OptionPath(uint16_t number);
std::u16string OptionName(std::u16string_view prefix, uint16_t number);

// The Boot#### numbers whose images were started, in order.
std::vector<uint16_t> StartedOptions();

constexpr EFI_GUID BootFlowVendor = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid;

} // namespace fixture
