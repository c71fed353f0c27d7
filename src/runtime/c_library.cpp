// The rest of the C library that cairo, pixman, FreeType, libpng and zlib call. Declared here without the C headers,
// whose versions of these functions are imports from a DLL.
#include <cstddef>
#include <cstdint>

extern "C" {

size_t strlen(const char* text)
{
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

int strncmp(const char* a, const char* b, size_t count)
{
    for (; count > 0; --count, ++a, ++b) {
        if (*a != *b || *a == 0)
            return static_cast<uint8_t>(*a) - static_cast<uint8_t>(*b);
    }
    return 0;
}

int strcmp(const char* a, const char* b)
{
    return strncmp(a, b, SIZE_MAX);
}

char* strncpy(char* destination, const char* source, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        destination[i] = *source ? *source++ : 0;
    return destination;
}

char* strchr(const char* text, int character)
{
    for (; *text != static_cast<char>(character); ++text) {
        if (*text == 0)
            return nullptr;
    }
    return const_cast<char*>(text);
}

char* strstr(const char* text, const char* wanted)
{
    for (const size_t length = strlen(wanted); strncmp(text, wanted, length) != 0; ++text) {
        if (*text == 0)
            return nullptr;
    }
    return const_cast<char*>(text);
}

// A Shell sort: it needs no memory, and the libraries sort short arrays only.
void qsort(void* elements, size_t count, size_t size, int (*compare)(const void*, const void*))
{
    const auto at = [=](size_t index) { return static_cast<uint8_t*>(elements) + index * size; };
    for (size_t gap = count / 2; gap > 0; gap /= 2) {
        for (size_t next = gap; next < count; ++next) {
            for (size_t i = next; i >= gap && compare(at(i - gap), at(i)) > 0; i -= gap) {
                for (uint8_t *a = at(i - gap), *b = at(i); b != at(i + 1); ++a, ++b) {
                    const uint8_t kept = *a;
                    *a = *b;
                    *b = kept;
                }
            }
        }
    }
}

// cairo picks the cache entry to drop with it.
int rand()
{
    static uint32_t state = 1;
    state = state * 1103515245 + 12345;
    return static_cast<int>(state >> 16 & 0x7FFF);
}

char* getenv(const char*)
{
    return nullptr;
}

int* _errno()
{
    static int number;
    return &number;
}

} // extern "C"
