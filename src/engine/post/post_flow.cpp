#include "engine/post/post_flow.h"

#include "common/debug.h"
#include "common/hardware.h"
#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/firmware_version.h"
#include "engine/boot/legacy_groups.h"
#include "engine/boot/setup_variables.h"
#include "engine/hooks.h"
#include "engine/post/boot_flow.h"
#include "engine/post/password_state.h"
#include "engine/post/post_display.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_manager.h"
#include "engine/post/post_state.h"
#include "engine/post/program_strings.h"
#include "engine/setup_entry.h"
#include "engine/startup.h"
#include "engine/variables/variable_cache.h"
#include "protocols/board_services.h"
#include "uefi/legacy_bios.h"

namespace {

constexpr EFI_GUID BootFlowVendor = "EF152FB4-7B2F-427D-BDB4-7E0A05826E64"_guid;
constexpr EFI_GUID EnterNimbUpdateVendor = "96569704-FCF8-4D11-9972-95C0E1FF65B7"_guid;
constexpr EFI_GUID CmosFailVendor = "C89DC9C7-5105-472C-A743-B1621E142B41"_guid;
constexpr EFI_GUID SetupVendor = "EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"_guid;

constexpr EFI_GUID SignalBeforePostCheck = "FEF8E123-4A35-404C-9495-DCCE763711EF"_guid;
constexpr EFI_GUID SignalBeforePostWait = "1CBFC9B6-7F1E-4E9E-801F-FBCE4D92A76D"_guid;
constexpr EFI_GUID SignalAfterPostWait = "CAD40D6E-C871-4398-910D-2D74EE94711A"_guid;
constexpr EFI_GUID SignalAfterFirstBoot = "C48D651C-9D0E-4CE7-AD39-EDD1AB836B30"_guid;
constexpr EFI_GUID SignalAfterSetup = "03CCB061-CDA8-4C45-9609-ECDBCFD9E239"_guid;

constexpr uint16_t WaitForEver = 0xFFFF;
constexpr uint16_t LongestWait = 0xFFFE; // 6553.4 s
constexpr uint16_t DefaultTimeoutSeconds = 10;
constexpr size_t EnginePasswordsSize = 81;
constexpr size_t SetupVariableSize = 455;
constexpr uint16_t KeyboardStatusPort = 0x64;
constexpr uint16_t PostCodePort = 0x80;
constexpr EFI_STATUS BoardAsksForSetup = 0x88000001;

uint8_t NoWait;

void RunPostKeyCheck()
{
    RunHook(HOOK_CHECK_POST_KEY, ReadPostHotKeys);
}

void PostTimeoutNotify(EFI_EVENT, void* context)
{
    if (context)
        *static_cast<uint8_t*>(context) = 1;
}

// In tenths of a second.
uint16_t ReadBootTimeout()
{
    Bytes value;
    uint16_t seconds = DefaultTimeoutSeconds;
    if (ReadSetupVariable(VariableBootTimeout, value) && value.size() >= sizeof(seconds))
        CopyBytes(WritableBytesOf(seconds), value);
    else if (!SetupVariableHolds(VariableBootTimeout, sizeof(seconds)))
        WriteSetupVariable(VariableBootTimeout, BytesOf(seconds)); // a stored one that could not be read is kept
    if (seconds == WaitForEver)
        return WaitForEver;
    return seconds >= LongestWait / 10 ? LongestWait : static_cast<uint16_t>(seconds * 10);
}

// A keyboard controller with a key waiting gets a second for the keys of a single boot.
void CheckSingleBootKeys()
{
    if (SetupEntryRequested || ReadBootFlowVariable() != BootFlowSingleBoot)
        return;
    if ((hardware::ReadPort8(KeyboardStatusPort) & 1) == 0)
        return;
    Event keyTimer;
    keyTimer.CreateTimer(TimerPeriodic, 100, [](EFI_EVENT, void*) { RunPostKeyCheck(); });
    hardware::WritePort8(PostCodePort, hardware::ReadPort8(KeyboardStatusPort));
    BootServices->Stall(1'000'000);
    RunPostKeyCheck();
}

// False when the flow must end at once.
bool TakeEarlyRequest()
{
    if (BootFlowValue == 0 && !SetupEntryRequested)
        return true;
    const uint32_t stored = ReadBootFlowVariable();
    if (stored == BootFlowSingleBoot) {
        if (BootFlowValue != BootFlowSingleBoot || !SetupEntryRequested)
            return false;
        BootFlowValue = 0;
    } else if (stored != 0) {
        BootFlowValue = 0;
    } else {
        WriteBootFlowVariable(BootFlowValue);
    }
    return true;
}

void RunBoardPostCheck()
{
    auto* check = LocateProtocol<BOARD_POST_CHECK_PROTOCOL>();
    if (!check)
        return;
    uint8_t setup[SetupVariableSize] = {};
    if (ReadBootFlowVariable() == BootFlowSingleBoot) {
        if (ReadVariableExactly(u"Setup", SetupVendor, setup) && setup[4] != 0 && setup[5] != 2)
            check->Check();
        check->enterSetupFlag = 0;
    } else {
        check->Check();
    }
    const auto* gate = LocateProtocol<BOARD_POST_GATE_PROTOCOL>();
    if (!gate || EFI_ERROR(gate->Allow(check)))
        return;
    if (check->enterSetupFlag != 1 && check->forceCheckFlag != 1 && !(setup[366] == 1 && setup[365] == 11))
        return;
    ClearGraphicsScreen();
    ClearBootLogoStatus();
    uint8_t answer = 0;
    if (check->Ask(&answer) == BoardAsksForSetup || answer == 1) {
        SetupEntryRequested = 1;
        BootFlowValue = 0;
        WriteBootFlowVariable(BootFlowValue);
    }
    uint8_t cmosFail[2] = {};
    if (ReadVariableExactly(u"CMOSfailflag", CmosFailVendor, cmosFail) && cmosFail[1] == 1) {
        cmosFail[1] = 0;
        WriteVariable(u"CMOSfailflag", CmosFailVendor, StoredRuntimeVariable, cmosFail);
    }
}

bool UserPasswordSet()
{
    return PasswordState() & PasswordUserSet;
}

// Leaves the key for the hot-key reader.
void WaitForKey()
{
    auto* input = SystemTable->ConIn;
    size_t index = 0;
    if (input)
        BootServices->WaitForEvent(1, &input->WaitForKey, &index);
}

void WaitForAnyKey()
{
    WaitForKey();
    EFI_INPUT_KEY key{};
    if (auto* input = SystemTable->ConIn)
        input->ReadKeyStroke(input, &key);
}

// Steps the flow takes after a setup run or a boot sequence.
enum class Next { EnterSetup, SetupIfRequested, End };

class PostFlow {
public:
    EFI_STATUS Run();

private:
    bool Prepare();
    void WaitForKeys();
    EFI_STATUS SetupAndBoot(bool choice);
    bool RunSetupIfChosen(bool choice);
    Next Boot();
    Next BootOrder(size_t count);
    Next NoOptionToBoot(size_t count);
    bool BootableEntry(const BOOT_OPTION* option) const;

    EFI_STATUS result = EFI_UNSUPPORTED;
    uint16_t timeout = 0;
    bool signalledFirstBoot = false;
    bool setupUnavailable = false;
};

// Steps 2 to 15; false when the flow ends early.
bool PostFlow::Prepare()
{
    uint8_t update = 0;
    ReadVariableExactly(u"EnterNimbUpdate", EnterNimbUpdateVendor, WritableBytesOf(update));
    if (update == 1)
        BootFlowValue = BootFlowUpdateUtility;
    RunHook(HOOK_POST_FLOW_START);
    if (!IsPostConsoleReady())
        SetUpPostConsole();
    ClosePostKeyTimer();
    CheckSingleBootKeys();
    ForceApplicationTpl();

    BuildBootOptionList();
    FillVersionStrings();
    POST_STATUS = PostPhase::PostDone;
    timeout = ReadBootTimeout();
    if (timeout == 0)
        NoWait = 1;
    RunPostKeyCheck();
    if (!TakeEarlyRequest())
        return false;

    SignalProtocolGuid(SignalBeforePostCheck);
    RunBoardPostCheck();
    result = DispatchBootFlow();
    if (result == EFI_UNSUPPORTED) {
        timeout = WaitForEver;
        StayInSetup = 1;
    } else if (result == EFI_NOT_STARTED) {
        NoWait = 1;
    }
    if (BootFlowValue != BootFlowSingleBoot)
        BootFlowValue = 0;
    else if (SystemAccessLevel == AccessLevel::None && UserPasswordSet())
        return false;
    return true;
}

// Steps 16 to 19: the boot timeout, with the hot keys read all along.
void PostFlow::WaitForKeys()
{
    Event timer;
    if (timeout != WaitForEver)
        timer.CreateTimer(TimerRelative, uint64_t{timeout} * 100, PostTimeoutNotify, &NoWait);
    SignalProtocolGuid(SignalBeforePostWait);
    while (!NoWait) {
        if (!SetupEntryRequested && BootFlowValue == 0) {
            RunPostKeyCheck();
            RunHook(HOOK_POST_WAIT_ROUND);
        } else {
            NoWait = 1;
        }
    }
    SignalProtocolGuid(SignalAfterPostWait);
    timer.Close();
    if (!StayInSetup && BootFlowValue != 0) {
        WriteBootFlowVariable(BootFlowValue);
        DispatchBootFlow();
    }
}

EFI_STATUS PostFlow::Run()
{
    NoWait = 0;
    if (++PostFlowDepth > 1)
        return SetupAndBoot(true);
    if (!Prepare()) {
        ResetBootFlow();
        return EFI_UNSUPPORTED;
    }
    PrintDebugMessage("Setup: waiting %d tenths of a second for POST keys\n", timeout);
    WaitForKeys();
    return SetupAndBoot(SetupEntryRequested);
}

// Step 20. True when setup ran.
bool PostFlow::RunSetupIfChosen(bool choice)
{
    if (SystemAccessLevel == AccessLevel::User)
        choice = false;
    SetupEntryRequested = choice;
    if (!choice)
        return false;
    PostTextEnabled = 0;
    SetupRunning = 1;
    if (POST_STATUS != PostPhase::BootMenuRequested)
        POST_STATUS = PostPhase::InSetup;
    if (auto* input = SystemTable->ConIn)
        input->Reset(input, false);
    PrintDebugMessage("Setup: entering setup with POST status %d\n", static_cast<uint64_t>(POST_STATUS));
    result = EnterGraphicalSetup();
    setupUnavailable = result == EFI_NOT_FOUND;
    SignalProtocolGuid(SignalAfterSetup);
    SetupRunning = 0;
    PostTextEnabled = 1;
    return true;
}

EFI_STATUS PostFlow::SetupAndBoot(bool choice)
{
    for (;;) {
        const bool ranSetup = RunSetupIfChosen(choice);
        if (PostFlowDepth != 1) {
            --PostFlowDepth;
            return ranSetup || SystemAccessLevel != AccessLevel::User ? result : EFI_UNSUPPORTED;
        }
        // Setup that cannot be shown, or that a user may not enter, is not asked for again.
        if (StayInSetup && ranSetup && !setupUnavailable) {
            choice = true;
            continue;
        }
        const Next next = Boot();
        if (next == Next::End)
            return result;
        if (setupUnavailable) {
            // Nothing booted and setup cannot help: try again once the user has pressed a key.
            WaitForAnyKey();
        }
        choice = next == Next::EnterSetup || SetupEntryRequested;
    }
}

bool PostFlow::BootableEntry(const BOOT_OPTION* option) const
{
    if (!option || !option->IsActive())
        return false;
    if (!option->IsLegacy())
        return true;
    Bytes order;
    if (!ReadSetupVariable(VariableLegacyDevOrder, order))
        return false;
    const auto group = ReadLegacyGroup(order, option->groupOffset);
    return group && !group->entries.empty() && (group->entries[0] & 0xFF00) == 0;
}

// Steps 27 and 28.
Next PostFlow::BootOrder(size_t count)
{
    if (!SetupEntryRequested && SetupTimer) {
        SetupTimer.SetTimer(TimerCancel, 0);
        SetupTimer.Close();
    }
    for (size_t at = 0; at < count;) {
        const Vector<uint16_t> order = CachedOrder(VariableBootOrder);
        if (at >= order.size())
            break;
        const bool last = at + 1 == count;
        if (!BootableEntry(FindBootOption(order[at]))) {
            ++at;
            continue;
        }
        result = LaunchBootOption(order[at], std::span{order}.subspan(at, count - at));
        if (!std::exchange(signalledFirstBoot, true)) {
            SignalProtocolGuid(SignalAfterFirstBoot);
            if (BootFlowValue == BootFlowSingleBoot) {
                ResetBootFlow();
                return Next::End;
            }
        }
        ++at;
        if (!last)
            continue;
        result = RunBootFlowFallback();
        if (result != EFI_NOT_STARTED)
            break;
        RunPostKeyCheck();
        if (SetupEntryRequested)
            return Next::EnterSetup;
        at = 0;
    }
    if (SystemAccessLevel != AccessLevel::User)
        return Next::EnterSetup;
    if (auto* bios = LegacyBiosInterface())
        bios->LegacyBoot(bios, nullptr, 0, nullptr);
    return Next::SetupIfRequested;
}

// Step 29.
Next PostFlow::NoOptionToBoot(size_t count)
{
    while (result == EFI_NOT_STARTED) {
        const WideString text = GetProgramString(Str::NoBootOption);
        if (auto* console = SystemTable->ConOut; console && text)
            console->OutputString(console, text.CStr());
        WaitForKey();
        RunPostKeyCheck();
        if (SetupEntryRequested)
            return Next::EnterSetup;
        result = RunBootFlowFallback();
        BootFlowValue = 0;
    }
    return BootOrder(count);
}

// Steps 23 to 29.
Next PostFlow::Boot()
{
    Bytes passwords;
    if (ReadSetupVariable(VariableEnginePasswords, passwords) && passwords.size() < EnginePasswordsSize)
        result = TearDownSetupEngine(ExtendPasswordVariable());
    WipeMemory(passwords.data(), passwords.size());
    POST_STATUS = PostPhase::Booting;
    RunHook(HOOK_BOOT_MENU_DEFAULT);

    uint16_t bootNext = 0;
    if (ReadVariableExactly(u"BootNext", EFI_GLOBAL_VARIABLE, WritableBytesOf(bootNext))) {
        DeleteVariable(u"BootNext", EFI_GLOBAL_VARIABLE);
        const EFI_STATUS status = LaunchBootOption(bootNext);
        if (BootFlowValue == BootFlowSingleBoot) {
            result = status;
            ResetBootFlow();
            return Next::End;
        }
    }

    const Vector<uint16_t> order = CachedOrder(VariableBootOrder);
    size_t count = 0;
    while (count < order.size() && FindBootOption(order[count]) && FindBootOption(order[count])->IsActive())
        ++count;
    if (count == 0) {
        result = RunBootFlowFallback();
        if (result == EFI_NOT_STARTED)
            return NoOptionToBoot(count);
    }
    return BootOrder(count);
}

} // namespace

uint32_t ReadBootFlowVariable()
{
    return ReadVariable<uint32_t>(u"BootFlow", BootFlowVendor).value_or(0);
}

void WriteBootFlowVariable(uint32_t value)
{
    WriteVariable(u"BootFlow", BootFlowVendor, VolatileVariable, BytesOf(value));
}

void ResetBootFlow()
{
    BootFlowValue = 0;
    --PostFlowDepth;
    WriteBootFlowVariable(0);
}

EFI_STATUS RunPostFlow()
{
    PostFlow flow;
    return flow.Run();
}

void DriverStartDefault()
{
    ResetPostMessageWindow();
    HandleOsIndications();
}

EFI_STATUS HandleOsIndications()
{
    constexpr uint64_t BootToFirmwareUi = 1;
    const uint64_t supported = BootToFirmwareUi;
    if (const EFI_STATUS status =
            WriteVariable(u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE, VolatileRuntimeVariable, BytesOf(supported));
        EFI_ERROR(status))
        return status;
    uint64_t indications = 0;
    uint32_t attributes = 0;
    Bytes stored;
    if (EFI_ERROR(ReadVariableGrowBuffer(u"OsIndications", EFI_GLOBAL_VARIABLE, stored, &attributes)) ||
        stored.size() != sizeof(indications))
        return WriteVariable(u"OsIndications", EFI_GLOBAL_VARIABLE, StoredRuntimeVariable, BytesOf(indications));
    CopyBytes(WritableBytesOf(indications), stored);
    if ((indications & BootToFirmwareUi) == 0)
        return EFI_SUCCESS;
    WriteBootFlowVariable(BootFlowFirmwareUi);
    indications &= ~BootToFirmwareUi;
    return WriteVariable(u"OsIndications", EFI_GLOBAL_VARIABLE, attributes, BytesOf(indications));
}
