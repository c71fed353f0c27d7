// The ACPI table protocol, and the tables that were installed through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

void InstallAcpiTables();

// By key.
std::map<size_t, std::vector<uint8_t>>& AcpiTables();

// Makes the next n installs fail.
void FailAcpiInstalls(size_t count);

} // namespace sim
