#include "engine/post/password_state.h"

#include "engine/security/passwords.h"

uint32_t PasswordState()
{
    return GetPasswordState();
}
