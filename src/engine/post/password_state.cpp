#include "engine/post/password_state.h"

#include "engine/boot/setup_variables.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr size_t PasswordSize = 40;

bool IsSet(ByteSpan password)
{
    return std::ranges::any_of(password, [](uint8_t byte) { return byte != 0; });
}

} // namespace

// The engine password variable holds the user's encoded password, then the administrator's.
uint32_t PasswordState()
{
    Bytes passwords;
    if (!ReadSetupVariable(VariableEnginePasswords, passwords) || passwords.size() < 2 * PasswordSize)
        return 0;
    const ByteSpan all = passwords;
    uint32_t state = 0;
    if (IsSet(all.first(PasswordSize)))
        state |= PasswordUserSet;
    if (IsSet(all.subspan(PasswordSize, PasswordSize)))
        state |= PasswordAdministratorSet;
    return state;
}
