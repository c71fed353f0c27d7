// The road from the engine into the graphical setup and back: the display, the pointer, the image package and the
// fonts are set up, the session runs the toolkit's loop until a page ends it, and the platform resets when a
// changed value asks for it.
#pragma once

#include "toolkit/pointer_source.h"
#include "uefi/graphics_output.h"
#include "uefi/system_table.h"

extern uint32_t ScreenWidth;
extern uint32_t ScreenHeight;

// The pointer service of this run; null when there is none.
extern POINTER_SERVICE_PROTOCOL* PointerService;

// Set by an exit that saved: the platform resets when the session ends.
extern bool ResetAtExit;

// Whatever a front-end page set up in the engine for this run; the session tears it down at the end.
extern bool AdvancedModeReady;

EFI_STATUS RunGraphicalSetup(EFI_HANDLE image, EFI_SYSTEM_TABLE* system);
void RunGraphicalSession();
void ReleaseGraphicalSetup();
// Sets the first mode that is 1024 wide, whatever its height.
void SetGopMode1024(EFI_GRAPHICS_OUTPUT_PROTOCOL* graphics);
// Sets the scale factors from the screen size: exactly 1 at 1024 x 768.
void SetDisplayScale(uint32_t width, uint32_t height);

// The toolkit's pointer source over the platform's pointer service.
class CPointerServiceSource final : public CPointerSource {
public:
    explicit CPointerServiceSource(POINTER_SERVICE_PROTOCOL* pointer);
    EFI_STATUS HandlePointerState(POINTER_STATE* state) override;

private:
    uint32_t lastButtons = 0;
    uint32_t lastX = 0;
    uint32_t lastY = 0;
};

void RunPostBootMenu();
