// What the graphics libraries take from the C library beyond the rest of the runtime: a few functions of
// mathematics and text, and stdio, which they link for their diagnostics. Firmware has no streams, so nothing is
// ever opened and what is written to one goes nowhere.
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

extern "C" {

// Computed here: the import library's `hypot` is only a jump to `_hypot`, so calling it would loop for ever.
double _hypot(double x, double y)
{
    x = std::fabs(x);
    y = std::fabs(y);
    if (x == HUGE_VAL || y == HUGE_VAL)
        return HUGE_VAL;
    if (x != x || y != y)
        return x + y;
    const double larger = x > y ? x : y;
    const double smaller = x > y ? y : x;
    if (larger == 0)
        return 0;
    // Scaled by the larger side, so that no square overflows or underflows.
    const double ratio = smaller / larger;
    return larger * std::sqrt(1 + ratio * ratio);
}

double tan(double x)
{
    double s = 0, c = 0;
    sincos(x, &s, &c);
    return s / c;
}

double acos(double x)
{
    return atan2(sqrt((1 - x) * (1 + x)), x);
}

double frexp(double value, int* exponent)
{
    *exponent = 0;
    if (value == 0 || value != value || value - value != 0) // zero, not a number, infinite
        return value;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(bits));
    int biased = int(bits >> 52 & 0x7FF);
    if (biased == 0) { // subnormal: scale into the normal range first
        value *= 0x1p64;
        std::memcpy(&bits, &value, sizeof(bits));
        biased = int(bits >> 52 & 0x7FF) - 64;
    }
    *exponent = biased - 1022;
    bits = (bits & ~(uint64_t{0x7FF} << 52)) | uint64_t{1022} << 52;
    std::memcpy(&value, &bits, sizeof(bits));
    return value;
}

char* strcpy(char* destination, const char* source)
{
    std::memcpy(destination, source, std::strlen(source) + 1);
    return destination;
}

char* _strdup(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    return copy ? static_cast<char*>(std::memcpy(copy, text, size)) : nullptr;
}

long strtol(const char* text, char** end, int base)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
        p += 2, base = 16;
    else if (base == 0)
        base = *p == '0' ? 8 : 10;
    unsigned long value = 0;
    const char* digits = p;
    for (;; ++p) {
        const int digit = *p >= '0' && *p <= '9'   ? *p - '0'
                          : *p >= 'a' && *p <= 'z' ? *p - 'a' + 10
                          : *p >= 'A' && *p <= 'Z' ? *p - 'A' + 10
                                                   : 99;
        if (digit >= base)
            break;
        value = value * unsigned(base) + unsigned(digit);
    }
    if (end)
        *end = const_cast<char*>(p == digits ? text : p);
    return negative ? -long(value) : long(value);
}

lconv* localeconv()
{
    static char point[] = ".";
    static char empty[] = "";
    static lconv conventions{.decimal_point = point, .thousands_sep = empty, .grouping = empty};
    return &conventions;
}

struct _iobuf;
using FILE = _iobuf;

// The three standard streams exist as addresses only.
FILE* __acrt_iob_func(unsigned index)
{
    static char streams[3];
    return reinterpret_cast<FILE*>(&streams[index < 3 ? index : 2]);
}

FILE* fopen(const char*, const char*)
{
    return nullptr;
}

int fclose(FILE*)
{
    return -1;
}

size_t fread(void*, size_t, size_t, FILE*)
{
    return 0;
}

size_t fwrite(const void*, size_t, size_t, FILE*)
{
    return 0;
}

int fputc(int character, FILE*)
{
    return character;
}

int fputs(const char*, FILE*)
{
    return 0;
}

int fflush(FILE*)
{
    return 0;
}

// The headers define these inline over other functions, so they get their symbols by name.
int DiscardFormatted(FILE*, const char*, ...) asm("fprintf");
int DiscardFormattedList(FILE*, const char*, va_list) asm("vfprintf");
int DiscardPrinted(const char*, ...) asm("printf");

int DiscardFormatted(FILE*, const char*, ...)
{
    return 0;
}

int DiscardFormattedList(FILE*, const char*, va_list)
{
    return 0;
}

int DiscardPrinted(const char*, ...)
{
    return 0;
}

// A mathematics function outside its domain gives its result quietly.
void __mingw_raise_matherr(int, const char*, double, double, double) {}

// The one thread needs no locks; the extras of mingw ask for them by import.
namespace {
void NoLock(void*) {}
void NoSleep(unsigned long) {}
} // namespace
void (*__imp_InitializeCriticalSection)(void*) = NoLock;
void (*__imp_DeleteCriticalSection)(void*) = NoLock;
void (*__imp_EnterCriticalSection)(void*) = NoLock;
void (*__imp_LeaveCriticalSection)(void*) = NoLock;
void (*__imp_Sleep)(unsigned long) = NoSleep;

} // extern "C"
