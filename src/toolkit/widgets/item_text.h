// The items' own texts, from the program's string package in the current language. Before the package is there
// (at the very start, or in a bare test) the English text stands in.
#pragma once

#include "common/text.h"
#include "generated/string_ids.h"

WideString ItemText(Str::Id id, const char16_t* english);
