// The HII font, with the widths of a system font.
#pragma once

#include "uefi/base.h"

namespace sim {

void InstallHiiFont(EFI_HANDLE handle);

bool HasGlyph(char16_t character);
size_t GlyphCells(char16_t character); // 2 for East Asian characters

} // namespace sim
