/*
 * Finds a cached variable by name among all ids, resizes its value and returns the bytes.
 */
#include "tests/host/support/cached_variables.h"

#include "engine/variables/variable_cache.h"
#include "tests/host/support/test.h"

namespace fixture {

uint8_t* CachedBytes(std::u16string_view name, size_t size)
{
    for (uint32_t id = 0; id < VariableCount(); ++id) {
        if (ViewOf(FindVariableRecord(id)->name) == name) {
            // The pointer returned below leads into the cache entry, so a later resize of the same
            // value may leave it dangling.
            REQUIRE(VariableCache->Entry(id)->value.Resize(size));
            return VariableCache->Entry(id)->value.data();
        }
    }
    FAIL("no such variable");
    return nullptr;
}

} // namespace fixture
