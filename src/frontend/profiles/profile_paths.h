// The texts and paths of the profile page: the lines of its file list, the folder path as the user walks it, and
// the names that the user may give a new file.
#pragma once

#include "common/text.h"
#include "uefi/runtime_services.h"

// "fsN:\" and the folder names, each ending in a backslash; the terminator included.
constexpr size_t ProfilePathCharacters = 350;

// "03/05/2024 09:07     " and the size right-aligned in ten places, or "<DIR>", then the name.
WideString ProfileListLine(const EFI_TIME& time, bool isFolder, uint64_t size, const char16_t* name);
// fs0:\A\B\ becomes fs0:\A\; a volume's root stays as it is. False for a path that is not of the page's form.
bool LeaveProfileFolder(char16_t* path);
// Appends the folder and a backslash; false, with the path as it was, when the result would not fit.
bool EnterProfileFolder(char16_t* path, const char16_t* folder);
// A name typed for a new file names a file in the listed folder only: no separators, wildcards or reserved marks,
// and not "." or "..".
bool IsPlainFileName(const char16_t* name);
