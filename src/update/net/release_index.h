// The server's release index: per release a version, a release date and a path, in tagged lines. Entry 0 sums the
// index up: the highest version, with the name and folder of the first release that carries it.
#pragma once

#include "protocols/network_client.h"

#include <string_view>

// Entry 0's version while the index names none.
constexpr uint64_t IndexBaseVersion = 315;

// A new array of IndexEntryCapacity entries, of which `count` are complete; null when out of memory.
IDX_DATA* AnalyzeIdx(std::string_view text, uint8_t& count);

void FreeIndexEntries(IDX_DATA* entries);
