// The HII database and its strings.
#pragma once

#include "uefi/hii.h"

#include <list>
#include <map>
#include <string>
#include <vector>

namespace sim {

struct StringPackage {
    std::string language;
    std::map<EFI_STRING_ID, std::u16string> texts;
};

// Its address is its handle. String packages are kept apart, and are left out of an export.
struct PackageList {
    EFI_GUID guid;
    EFI_HANDLE driver;
    std::list<std::vector<uint8_t>> packages;
    std::vector<StringPackage> strings;
    EFI_STRING_ID lastStringId = 0;
    bool removed = false;
};

void InstallHiiDatabase();

std::vector<PackageList*> PackageLists();

// Null for a handle that is not, or no longer, in the database.
PackageList* FindPackageList(EFI_HII_HANDLE handle);

// For the database.
void InstallHiiStrings(EFI_HANDLE handle);
void InstallHiiFont(EFI_HANDLE handle);
void InstallHiiConfigRouting(EFI_HANDLE handle);
void AddStringPackage(PackageList& list, const std::vector<uint8_t>& package);

} // namespace sim
