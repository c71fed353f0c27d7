// Which of the engine's passwords are set.
#pragma once

#include <cstdint>

enum PasswordStateBit : uint32_t {
    PasswordUserSet = 0x1,
    PasswordAdministratorSet = 0x2,
};

uint32_t PasswordState();
