/*
 * Simulates a graphics output with a frame buffer in memory. SetMode describes the chosen mode for
 * the driver and replaces the picture; Blt copies pixels between the picture and the caller's
 * buffer, and records the calls that write to the picture. The protocol's structures are globals
 * which the driver reads through pointers, while modes, picture and records are in State().
 * InstallDisplay selects a mode before it installs the protocol, so whoever finds the protocol
 * finds a valid mode too.
 */
#include "tests/firmware/display.h"

#include "common/device_path.h"
#include "common/services.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/memory.h"

namespace sim {
namespace {

using Self = EFI_GRAPHICS_OUTPUT_PROTOCOL*;
using Information = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

struct Display {
    std::vector<Resolution> modes;
    Picture screen;
    std::vector<BltRecord> blts;
    EFI_HANDLE handle = nullptr;
};

Display& State()
{
    return Lasting<Display>();
}

Information CurrentInformation;
EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE Mode{.Info = &CurrentInformation, .SizeOfInfo = sizeof(Information)};

Information Describe(Resolution mode)
{
    // The last field is the length of a scan line in pixels. It equals the width, so rows have no
    // padding, and Blt counts on that when it finds a pixel.
    return {0, mode.width, mode.height, PixelBlueGreenRedReserved8BitPerColor, {}, mode.width};
}

EFI_STATUS QueryMode(Self, uint32_t mode, size_t* size, Information** information)
{
    if (mode >= Mode.MaxMode)
        return EFI_INVALID_PARAMETER;
    *size = sizeof(Information);
    *information = static_cast<Information*>(CopyToPool(BytesOf(Describe(State().modes[mode]))));
    return *information ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS SetMode(Self, uint32_t mode)
{
    if (mode >= Mode.MaxMode)
        return EFI_UNSUPPORTED;
    const auto [width, height] = State().modes[mode];
    Mode.Mode = mode;
    CurrentInformation = Describe({width, height});
    // The new picture is all zeros, even when the same mode is set again. The Blt records stay.
    State().screen = {width, height, std::vector<uint32_t>(size_t{width} * height)};
    return EFI_SUCCESS;
}

EFI_STATUS Blt(Self, EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer, EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t fromX,
               size_t fromY, size_t toX, size_t toY, size_t width, size_t height, size_t delta)
{
    auto& screen = State().screen;
    const bool reads = operation == EfiBltVideoToBltBuffer || operation == EfiBltVideoToVideo;
    const bool writes = operation != EfiBltVideoToBltBuffer;
    const auto onScreen = [&](size_t x, size_t y) {
        // Comparing with what is left beside x and y cannot overflow, as x + width could. On a
        // screen 640 wide, x = 600 leaves 40, so a width of 41 is refused.
        return x < screen.width && y < screen.height && width <= screen.width - x && height <= screen.height - y;
    };
    if (width == 0 || height == 0 || (reads && !onScreen(fromX, fromY)) || (writes && !onScreen(toX, toY)))
        return EFI_INVALID_PARAMETER;

    const size_t rowSize = width * sizeof(*buffer);
    const auto video = [&](size_t x, size_t y) -> void* { return &screen.pixels[y * screen.width + x]; };
    const auto memory = [&](size_t x, size_t y) -> void* {
        return reinterpret_cast<uint8_t*>(buffer + x) + y * (delta ? delta : rowSize);
    };
    // One row of the buffer's first pixel, used for every row of a fill. For the other operations
    // it is empty, which is how the loop knows them.
    const std::vector fill(operation == EfiBltVideoFill ? width : 0,
                           operation == EfiBltVideoFill ? *buffer : EFI_GRAPHICS_OUTPUT_BLT_PIXEL{});
    for (size_t step = 0; step < height; ++step) {
        // A move downwards starts with the last row, or it would overwrite rows it has yet to
        // read: to move rows 0-2 to 1-3, row 2 goes first.
        const size_t row = toY > fromY ? height - 1 - step : step;
        const void* from = !fill.empty() ? fill.data() : reads ? video(fromX, fromY + row) : memory(fromX, fromY + row);
        std::memmove(writes ? video(toX, toY + row) : memory(toX, toY + row), from, rowSize);
    }
    if (writes)
        State().blts.push_back({toX, toY, width, height});
    return EFI_SUCCESS;
}

EFI_GRAPHICS_OUTPUT_PROTOCOL Output{QueryMode, SetMode, Blt, &Mode};

constexpr struct {
    PCI_DEVICE_PATH card{NodeHeader<PCI_DEVICE_PATH>(), 0, 1};
    DevicePath end = EndOfDevicePath;
} Path;

} // namespace

void InstallDisplay()
{
    SetDisplayModes({{1024, 768}, {640, 480}, {800, 600}, {1920, 1080}});
    InstallProtocol(State().handle, DevicePath::Guid, &Path);
    InstallProtocol(State().handle, Output.Guid, &Output);
    // As the console splitter of real firmware: the console's handle draws too, and has no device path.
    InstallProtocol(System().ConsoleOutHandle, Output.Guid, &Output);
}

EFI_GRAPHICS_OUTPUT_PROTOCOL& GraphicsOutput()
{
    return Output;
}

EFI_HANDLE DisplayHandle()
{
    return State().handle;
}

void SetDisplayModes(std::vector<Resolution> modes)
{
    // SetMode checks against this count, so it comes first. With an empty list SetMode refuses,
    // and the former picture stays.
    Mode.MaxMode = static_cast<uint32_t>(modes.size());
    State().modes = std::move(modes);
    SetMode(&Output, 0);
}

const Picture& Screen()
{
    return State().screen;
}

std::vector<BltRecord>& Blts()
{
    return State().blts;
}

} // namespace sim
