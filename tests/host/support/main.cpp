#define DOCTEST_CONFIG_IMPLEMENT
#include "tests/host/support/test.h"

#include "tests/firmware/firmware.h"
#include "tests/firmware/hardware.h"

#include <codecvt>
#include <iostream>
#include <locale>

extern "C" [[gnu::weak]] void __lsan_do_leak_check();

std::string ToUtf8(WideView text)
{
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return std::wstring_convert<std::codecvt_utf8<char16_t>, char16_t>{"?"}.to_bytes(text.begin(), text.end());
}

int main(int count, char** arguments)
{
    sim::InstallFirmware();
    const int result = doctest::Context{count, arguments}.run();
    if (result != 0)
        std::cout << "The board's log:\n" << sim::TheHardware().log;
    std::cout.flush();
    if (__lsan_do_leak_check)
        __lsan_do_leak_check();

    // Firmware is switched off, not shut down: the driver's globals are never destroyed, and its code may be paused.
    std::_Exit(result);
}
