// The builder tables of the setup model, shared by the parser and the package notifications.
#pragma once

#include "engine/forms/setup_model.h"

#include <optional>

// A record and what follows it, as bytes; appended at an 8-byte aligned offset. Nothing on failure.
std::optional<uint32_t> AppendControlRecord(ByteSpan record);
SETUP_CONTROL_RECORD& ModelControlAt(uint32_t offset);

// Adds a page record with its control offsets at the end of the page list; nothing on failure.
std::optional<uint16_t> AppendPageRecord(const SETUP_PAGE_RECORD& page, std::span<const uint32_t> offsets);
// Adds a control offset to the root page.
bool AppendToRootPage(uint32_t offset);

std::optional<uint32_t> AddVariableRecord(const SETUP_VARIABLE_RECORD& record);
std::optional<uint16_t> FindOrAddFormSetListRecord(const EFI_GUID& guid, uint16_t formSetClass, uint16_t subclass);

// Links on the root page; the eighth one gets a blank line more before it.
extern size_t RootLinkCount;
bool AppendRootLink(uint32_t linkOffset);

SETUP_PAGE_RECORD* ModelPage(size_t index);
