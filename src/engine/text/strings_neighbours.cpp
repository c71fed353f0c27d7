#include "engine/text/strings_neighbours.h"

#include "engine/text/strings.h"

// Texts are written by the forms layer; without it no run-time text can be added.
EFI_STRING_ID SetTextForLanguage(EFI_HII_HANDLE, EFI_STRING_ID, const char16_t*, const char16_t*)
{
    return NoString;
}
