// The hash tables of the caches: uthash over pool memory, where a table that cannot grow leaves the entry out
// instead of ending the program. After an add, HashAddFailed() says whether the entry went in.
#pragma once

#include "common/pool.h"

inline bool HashOutOfMemory = false;

#define uthash_malloc(size) AllocPoolBuffer(size)
#define uthash_free(block, size) FreePoolBuffer(block)
#define HASH_NONFATAL_OOM 1
#define uthash_nonfatal_oom(element) (HashOutOfMemory = true)

#include <uthash.h>

inline bool HashAddFailed()
{
    const bool failed = HashOutOfMemory;
    HashOutOfMemory = false;
    return failed;
}
