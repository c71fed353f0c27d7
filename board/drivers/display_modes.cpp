/*
 * Makes a display's mode list begin with the 1024 x 768 mode, without changing the firmware's own
 * numbering. An arrival event passes new graphics outputs to PutPreferredModeFirst, which records
 * the new order in a Display entry and replaces the output's QueryMode and SetMode. The
 * replacements find that entry by the protocol pointer and translate the caller's place in the
 * list into the firmware's mode number.
 */
#include "board/drivers/display_modes.h"

#include "board/platform/wrapped_service.h"
#include "common/debug.h"
#include "common/services.h"

#include <array>

namespace board {
namespace {

constexpr uint32_t PreferredWidth = 1024;
constexpr uint32_t PreferredHeight = 768;
constexpr size_t MaxDisplays = 4;
constexpr size_t MaxModes = 64;

using QueryModeFunction = EFI_STATUS(EFI_GRAPHICS_OUTPUT_PROTOCOL*, uint32_t, size_t*,
                                     EFI_GRAPHICS_OUTPUT_MODE_INFORMATION**);
using SetModeFunction = EFI_STATUS(EFI_GRAPHICS_OUTPUT_PROTOCOL*, uint32_t);

// For each wrapped display: which of the firmware's modes stands at each place of the list it now shows.
struct Display {
    EFI_GRAPHICS_OUTPUT_PROTOCOL* output;
    QueryModeFunction* queryMode;
    SetModeFunction* setMode;
    uint32_t count;
    std::array<uint32_t, MaxModes> order;
};

std::array<Display, MaxDisplays> Displays{};
EFI_EVENT Arrival = nullptr;
void* Registration = nullptr;

// An entry with a null output is free, so Find(nullptr) yields a free entry, or null when all are
// taken.
Display* Find(EFI_GRAPHICS_OUTPUT_PROTOCOL* output)
{
    for (Display& display : Displays) {
        if (display.output == output)
            return &display;
    }
    return nullptr;
}

EFI_STATUS QueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode, size_t* size,
                     EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** information)
{
    const Display* display = Find(self);
    if (!display)
        return EFI_UNSUPPORTED;
    // A number beyond the list goes through unchanged, so the firmware itself answers for it.
    return display->queryMode(self, mode < display->count ? display->order[mode] : mode, size, information);
}

EFI_STATUS SetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode)
{
    const Display* display = Find(self);
    if (!display)
        return EFI_UNSUPPORTED;
    const EFI_STATUS status = display->setMode(self, mode < display->count ? display->order[mode] : mode);
    if (!EFI_ERROR(status) && mode < display->count)
        self->Mode->Mode = mode; // the caller sees the place in the list it asked for
    return status;
}

void OnDisplayArrival(EFI_EVENT, void*)
{
    // One signal can stand for several new outputs. Each call with the registration yields the
    // next handle not yet seen, until an error ends the loop.
    for (;;) {
        EFI_HANDLE handle = nullptr;
        size_t size = sizeof(handle);
        if (EFI_ERROR(BootServices->LocateHandle(ByRegisterNotify, nullptr, Registration, &size, &handle)))
            return;
        if (auto* output = HandleProtocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(handle);
            output && PutPreferredModeFirst(*output))
            PrintDebugMessage("Board: display modes begin with 1024 x 768\n");
    }
}

} // namespace

bool PutPreferredModeFirst(EFI_GRAPHICS_OUTPUT_PROTOCOL& output)
{
    // Refuses an output that is already wrapped, since wrapping it twice would translate its modes
    // twice, and a list too long for the order array.
    if (Find(&output) || !output.Mode || output.Mode->MaxMode == 0 || output.Mode->MaxMode > MaxModes)
        return false;
    Display* display = Find(nullptr);
    if (!display)
        return false;
    const uint32_t count = output.Mode->MaxMode;
    // The count is no valid mode number, so it stands for "not found".
    uint32_t preferred = count;
    for (uint32_t mode = 0; mode < count && preferred == count; ++mode) {
        size_t size = 0;
        EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* information = nullptr;
        if (EFI_ERROR(output.QueryMode(&output, mode, &size, &information)) || !information)
            continue;
        if (information->HorizontalResolution == PreferredWidth && information->VerticalResolution == PreferredHeight)
            preferred = mode;
        FreePoolBuffer(information);
    }
    if (preferred == count)
        return false;
    display->output = &output;
    display->count = count;
    display->order[0] = preferred;
    // The other modes keep their relative order: with four modes and mode 2 preferred, the list
    // becomes 2, 0, 1, 3.
    for (uint32_t mode = 0, place = 1; mode < count; ++mode) {
        if (mode != preferred)
            display->order[place++] = mode;
    }
    display->queryMode = WrapService(output.QueryMode, QueryMode);
    display->setMode = WrapService(output.SetMode, SetMode);
    // Both services must be replaced or neither, or a place learned from one would mean a
    // different mode to the other.
    if (output.QueryMode != QueryMode || output.SetMode != SetMode) {
        // The services could not be wrapped: the list stays as the firmware has it.
        output.QueryMode = display->queryMode;
        output.SetMode = display->setMode;
        *display = {};
        return false;
    }
    // The current mode must be given as a place as well: with the order 2, 0, 1, 3, firmware mode
    // 1 becomes place 2.
    const uint32_t current = output.Mode->Mode;
    for (uint32_t place = 0; place < count; ++place) {
        if (display->order[place] == current)
            output.Mode->Mode = place;
    }
    return true;
}

void WatchDisplayModes()
{
    if (!EFI_ERROR(BootServices->CreateEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, OnDisplayArrival, nullptr, &Arrival)))
        BootServices->RegisterProtocolNotify(&EFI_GRAPHICS_OUTPUT_PROTOCOL::Guid, Arrival, &Registration);
    // Signalled once by hand, so that outputs installed before the registration are handled too.
    if (Arrival)
        BootServices->SignalEvent(Arrival);
}

} // namespace board
