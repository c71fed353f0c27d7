#include "tests/firmware/machine.h"

#include "board/board.h"
#include "engine/startup.h"
#include "tests/firmware/firmware.h"
#include "tests/firmware/processor.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

namespace sim {

std::vector<uint8_t> ReadHostFile(const std::string& path)
{
    // The test programs lie in the build folder.
    const auto whole = std::filesystem::read_symlink("/proc/self/exe").parent_path() / path;
    std::vector<uint8_t> bytes(std::filesystem::file_size(whole));
    std::ifstream{whole, std::ios::binary}.read(reinterpret_cast<char*>(bytes.data()), std::ssize(bytes));
    return bytes;
}

Volume& BoardVolume()
{
    static Volume& volume = AddVolume(ReadHostFile("board.fv"));
    return volume;
}

void StartBoard()
{
    static bool started = false;
    if (std::exchange(started, true))
        return;
    board::StartPlatform(AddDriverImage(BoardVolume(), {}, {}));
    board::StartDrivers();
}

EFI_STATUS StartDriver()
{
    StartBoard();
    static const EFI_STATUS status = InitializeSetupEngine(
        AddDriverImage(BoardVolume(), SetupDriverFile, ReadHostFile("generated/strings.hpk")), &System());
    return status;
}

void PowerOn()
{
    // As the firmware's dispatcher does, a driver that fails to start is told of and the boot goes on without it.
    if (EFI_ERROR(StartDriver()))
        std::fprintf(stderr, "Simulated firmware: the setup driver did not start\n");
    Start(board::RunBootManager);
}

} // namespace sim
