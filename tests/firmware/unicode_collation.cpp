// Unicode collation for English, as the stock firmware's: case rules of the Latin letters, and '*', '?' and '[...]'
// in patterns.
#include "uefi/unicode_collation.h"
#include "common/services.h"
#include "common/text.h"

namespace sim {
namespace {

using Self = EFI_UNICODE_COLLATION_PROTOCOL*;

// Walks text and pattern together, ignoring case, and must use up both: "a?" matches "AB" but not
// "ABC".
bool Matches(const char16_t* text, const char16_t* pattern)
{
    for (;; ++pattern) {
        switch (*pattern) {
        case 0:
            return *text == 0;
        case u'*':
            // Tries the rest of the pattern at each remaining position, the terminator included,
            // so '*' can also stand for nothing.
            for (const char16_t* rest = text;; ++rest) {
                if (Matches(rest, pattern + 1))
                    return true;
                if (*rest == 0)
                    return false;
            }
        case u'?':
            if (*text++ == 0)
                return false;
            break;
        case u'[': {
            bool found = false;
            ++pattern;
            // In "[a-c]", 'a' is first compared by itself, then '-' compares the range from
            // previous 'a' to 'c'. A '-' at either end of the set is an ordinary character.
            for (char16_t previous = 0; *pattern && *pattern != u']'; previous = *pattern++) {
                if (*pattern == u'-' && previous && pattern[1] && pattern[1] != u']') {
                    found = found || (ToUpper(*text) >= ToUpper(previous) && ToUpper(*text) <= ToUpper(pattern[1]));
                    ++pattern;
                } else {
                    found = found || ToUpper(*pattern) == ToUpper(*text);
                }
            }
            // An unclosed or empty set matches nothing. Otherwise pattern rests on ']', which the
            // outer loop steps over.
            if (!found || *pattern != u']' || *text++ == 0)
                return false;
            break;
        }
        default:
            if (ToUpper(*pattern) != ToUpper(*text++))
                return false;
            break;
        }
    }
}

EFI_UNICODE_COLLATION_PROTOCOL Collation{
    .StriColl = [](Self, char16_t* a, char16_t* b) -> intptr_t {
        // Stops at the first difference or the end of a. If b is shorter, its terminator is the
        // difference: "ab" against "ABC" gives 0 - 67, a negative result.
        for (; *a && ToUpper(*a) == ToUpper(*b); ++a, ++b) {
        }
        return intptr_t{ToUpper(*a)} - intptr_t{ToUpper(*b)};
    },
    .MetaiMatch = [](Self, char16_t* text, char16_t* pattern) { return Matches(text, pattern); },
    .StrLwr = [](Self, char16_t* text) { std::ranges::transform(ViewOf(text), text, ToLower<char16_t>); },
    .StrUpr = [](Self, char16_t* text) { std::ranges::transform(ViewOf(text), text, ToUpper<char16_t>); },
    .SupportedLanguages = const_cast<char*>("en"),
};

} // namespace

void InstallUnicodeCollation()
{
    InstallProtocolOnNewHandle(EFI_UNICODE_COLLATION_PROTOCOL::Guid, &Collation);
}

} // namespace sim
