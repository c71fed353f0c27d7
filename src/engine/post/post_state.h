// The state of the POST and boot flow: the engine's phase and the flags that hot keys, boot-flow requests and other
// drivers leave for the flow. Timer notifies only set these, each with a single store, so no lock guards them.
#pragma once

#include "common/event.h"

#include <cstdint>

enum class PostPhase : uint64_t {
    Loaded = 0,
    DrawingLogo = 1,
    QuietBootLogo = 2,
    PostDone = 3,
    InSetup = 4,
    GraphicalSetup = 5,
    BootMenuRequested = 6,
    Booting = 7,
};

enum class AccessLevel : uint32_t { None = 0, User = 1, Administrator = 2 };

// Boot-flow requests, as they stand in the "BootFlow" variable.
enum BootFlow : uint32_t {
    BootFlowNone = 0,
    BootFlowFirmwareUpdatePage = 1,
    BootFlowPage40 = 2,
    BootFlowFirmwareUi = 4,
    BootFlowNoOption = 5,
    BootFlowBootMenu = 6,
    BootFlowSingleBoot = 7,
    BootFlowPage79 = 9,
    BootFlowHotKeyBoot = 0xA,
    BootFlowBoardPicture = 0xB,
    BootFlowReserved1005 = 0x1005,
    BootFlowUpdateUtility = 0xA001,
    BootFlowUpdateUtility2 = 0xA002,
};

extern PostPhase POST_STATUS;
extern uint64_t PostFlowDepth;
extern uint32_t BootFlowValue;
extern uint8_t SetupEntryRequested;
extern uint8_t StayInSetup;
extern uint8_t SetupRunning;
extern uint8_t PostTextEnabled;
extern AccessLevel SystemAccessLevel;
extern uint32_t SetupStartPage;
extern uint64_t HotKeyBootOption; // all ones: none
extern Event SetupTimer;          // the graphical setup's own timer; cancelled before a boot

constexpr uint64_t NoHotKeyBootOption = UINT64_MAX;

// Sets the logo phase, which never hides a boot in progress.
void EnterLogoPhase();
