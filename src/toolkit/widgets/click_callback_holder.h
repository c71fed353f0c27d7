// A small counted object through which an item reports its activation. The item that made it keeps it, or hands it
// with a reference to a row it builds, so that the row can report to the item that owns it.
#pragma once

#include "common/pool.h"

#include <cstdint>

class CClickCallbackHolder : public PoolObject {
public:
    using Handler = void (*)(void* owner, uint32_t index);

    CClickCallbackHolder(void* owner, Handler handler) : owner{owner}, handler{handler} {}
    CClickCallbackHolder(const CClickCallbackHolder&) = delete;
    CClickCallbackHolder& operator=(const CClickCallbackHolder&) = delete;

    void AddRef() { ++referenceCount; }
    void Release()
    {
        if (--referenceCount == 0)
            delete this;
    }
    void Fire(uint32_t index)
    {
        if (handler)
            handler(owner, index);
    }
    // The owner is going; later fires do nothing.
    void Detach() { handler = nullptr; }

private:
    ~CClickCallbackHolder() = default;

    void* owner;
    Handler handler;
    uint32_t referenceCount = 1;
};
