#include "engine/text/display_width.h"

bool IsWideChar(char16_t character)
{
    return GetTextColumns(WideView{&character, 1}) == 2;
}
