// Boot####, Driver#### and the options that a board or an operating system writes can hold anything: an option is
// taken only whole, with every node of its path inside the variable, and its names and sizes are then safe to use.
#include "common/device_path.h"
#include "engine/boot/boot_options.h"
#include "tests/fuzz/fuzz.h"

void FuzzOneInput(ByteSpan input)
{
    const std::optional<BOOT_OPTION> option = ParseLoadOption(1, input);
    if (!option)
        return;
    if (!option->description || option->devicePath.size() + option->optionalData.size() > input.size())
        __builtin_trap();
    // Every node ends inside the path, and naming the option reads nothing past it.
    size_t walked = 0;
    for (const DevicePath& node : DevicePathNodes{option->Path()})
        walked += node.Length;
    if (walked > option->devicePath.size())
        __builtin_trap();
    (void)option->IsLegacy();
    (void)DescribeDevicePath(option->Path());
}
