// Where the loop reads the pointer: an object of the front end over the platform's pointer service.
#pragma once

#include "protocols/pointer_service.h"

struct POINTER_STATE {
    int32_t x;
    int32_t y;
    uint8_t primary;
    uint8_t secondary;
    uint8_t third;
    uint8_t stepUp;   // a wheel step, taken as the Up key
    uint8_t stepDown; // taken as the Down key
};

class CPointerSource {
public:
    // Success with the record filled; EFI_NOT_READY when nothing changed; an error without a pointer.
    virtual EFI_STATUS HandlePointerState(POINTER_STATE* state) = 0;

    POINTER_SERVICE_PROTOCOL* service = nullptr;

protected:
    ~CPointerSource() = default;
};
