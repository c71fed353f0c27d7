// What the loop tells about the pointer: positions are screen pixels, flags are 0. Listeners that want only the
// motion leave the rest empty.
#pragma once

#include <cstdint>

class CPointerListener {
public:
    virtual void OnPointerMove(int32_t, int32_t, uint32_t) {}
    virtual void OnPrimaryPress(int32_t, int32_t, uint32_t) {}
    virtual void OnPrimaryRelease(int32_t, int32_t, uint32_t) {}
    virtual void OnSecondaryPress(int32_t, int32_t, uint32_t) {}
    virtual void OnSecondaryRelease(int32_t, int32_t, uint32_t) {}
    virtual void OnThirdButton(int32_t, int32_t, uint32_t) {}
    virtual void ClearHover() {}

protected:
    ~CPointerListener() = default;
};
