#include "engine/boot/special_actions.h"

// Before the forms layer, whose access-level variable hides the enumeration of the same name.
#include "engine/post/post_state.h"

#include "common/services.h"
#include "engine/boot/boot_launch.h"
#include "engine/boot/boot_options.h"
#include "engine/boot/exit_actions.h"
#include "engine/boot/legacy_groups.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/conditions.h"
#include "engine/forms/front_end_calls.h"
#include "engine/post/post_display.h"
#include "engine/post/program_strings.h"
#include "engine/security/driver_health.h"
#include "engine/text/text_screen.h"
#include "engine/variables/variable_cache.h"

SpecialActionNeighbours SpecialActions;

namespace {

enum SpecialFlag : uint8_t {
    ActsByKind = 0x01,
    BootsFirmwareFile = 0x02,
    BootsFilePath = 0x04,
};

constexpr uint32_t OkBox = 1;
constexpr uint8_t BootScreenAttribute = 0x0F;

// Leaves the console blank for what is booted.
void ClearConsoleForBoot()
{
    auto* console = SystemTable ? SystemTable->ConOut : nullptr;
    if (!console)
        return;
    console->EnableCursor(console, false);
    console->SetAttribute(console, BootScreenAttribute);
    console->ClearScreen(console);
    ShownTextScreenIsBlank(BootScreenAttribute);
}

void RestoreLayout()
{
    if (SpecialActions.RestoreScreenLayout)
        SpecialActions.RestoreScreenLayout();
}

// Changes not yet saved are saved, with a reset, before anything boots.
bool SaveBeforeBoot()
{
    const bool saved = SaveAndReset();
    if (SpecialActions.RequestExit)
        SpecialActions.RequestExit(saved);
    return saved;
}

bool ActByKind(const SETUP_CONTROL_RECORD& control, const SPECIAL_CONTROL_RECORD& special, uint16_t entry)
{
    switch (special.kind) {
    case SpecialKind::BootOrderEntry:
        if (ResetRequired) {
            SaveBeforeBoot();
        } else if (!StayInSetup) {
            if (SpecialActions.MarkBootAttempted)
                SpecialActions.MarkBootAttempted();
            ClearConsoleForBoot();
            LaunchBootEntry(entry);
            RestoreLayout();
        }
        return true;
    case SpecialKind::ExitAction:
        if (entry < 0xFF && FrontEnd.RunExitAction)
            FrontEnd.RunExitAction(static_cast<uint8_t>(entry));
        return true;
    case SpecialKind::FormSetCallback:
        SendChangedCallback(control.handle, entry, reinterpret_cast<uintptr_t>(&special));
        return false;
    case SpecialKind::LegacyGroup: {
        SelectLegacyGroup(entry);
        const uint16_t count = CurrentLegacyGroup ? CurrentLegacyGroup->deviceCount : 0;
        SetControlValue(LegacyGroupDeviceCountVariable, 0, sizeof(count), &count);
        return false;
    }
    case SpecialKind::DriveSecurity: {
        Bytes drives = CopyCachedVariable(DriveSecurityVariable);
        if (!drives.empty() && SpecialActions.FillDriveSecurityStatus &&
            !EFI_ERROR(SpecialActions.FillDriveSecurityStatus(entry, drives)))
            SetControlValue(DriveSecurityVariable, 0, static_cast<uint32_t>(drives.size()), drives.data());
        return false;
    }
    case SpecialKind::HealthDriver:
        RefreshDriverHealthList(static_cast<uint16_t>(entry));
        return false;
    case SpecialKind::HealthController:
        RunDriverHealthAction(control, entry);
        return false;
    default:
        return false;
    }
}

// Each path of the record's text in turn, split at vertical bars, until one boots.
EFI_STATUS LaunchPaths(const SPECIAL_CONTROL_RECORD& special)
{
    const WideView text{special.filePaths, std::find(std::begin(special.filePaths), std::end(special.filePaths), 0)};
    EFI_STATUS status = EFI_NOT_FOUND;
    for (size_t start = 0; start <= text.size();) {
        const size_t bar = std::min(text.find(u'|', start), text.size());
        const WideView path = text.substr(start, bar - start);
        if (!path.empty()) {
            status = LaunchFileOnDevices(path);
            if (!EFI_ERROR(status))
                return status;
        }
        start = bar + 1;
    }
    return status;
}

} // namespace

bool RunSpecialControlAction(const SETUP_CONTROL_RECORD& control)
{
    Owned<TEXT_SCREEN_BUFFER> saved = SaveTextScreen();
    SPECIAL_CONTROL_RECORD* special = nullptr;
    const uint16_t entry = GetConditionTestValue(control, &special);
    if (!special || entry == NotSpecialControl)
        return false;
    if (special->flags & ActsByKind)
        return ActByKind(control, *special, entry);

    bool result = false;
    bool cleared = false;
    bool tried = false;
    bool booted = false;
    for (const SpecialFlag flag : {BootsFirmwareFile, BootsFilePath}) {
        if (!(special->flags & flag))
            continue;
        if (ResetRequired) {
            SaveBeforeBoot();
            result = true;
        } else if (!StayInSetup) {
            if (SpecialActions.MarkBootAttempted)
                SpecialActions.MarkBootAttempted();
            if (!cleared) {
                ClearConsoleForBoot();
                cleared = true;
            }
            tried = true;
            const EFI_STATUS status =
                flag == BootsFirmwareFile ? LaunchFirmwareVolumeFile(special->guid) : LaunchPaths(*special);
            booted = !EFI_ERROR(status);
            result = booted;
        }
        // A record that boots a firmware file does not also boot its paths.
        break;
    }
    if (cleared)
        RestoreLayout();
    if (tried && !booted) {
        RestoreTextScreen(std::move(saved));
        const EXIT_CONFIRM_MESSAGE& row = ConfirmMessage(ConfirmRow::SecureBootShell);
        const WideString title = GetProgramString(row.title);
        const WideString message = GetProgramString(row.message);
        uint8_t answer = 0;
        ShowEngineMessageBox(title.CStr(), message.CStr(), OkBox, &answer);
    }
    return result;
}
