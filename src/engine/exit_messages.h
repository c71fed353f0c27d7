// The title and message of a question that an exit action asks before it acts, as a text record of the message box.
#pragma once

#include "uefi/hii.h"

struct EXIT_CONFIRM_MESSAGE {
    uint16_t reserved0;
    EFI_STRING_ID title;
    uint32_t reserved4;
    uint64_t packages; // all ones: the program's own package list
    EFI_STRING_ID message;
    uint16_t reserved18;
    uint32_t reserved20;
};
static_assert(sizeof(EXIT_CONFIRM_MESSAGE) == 24);
