#include "engine/security/setup_status.h"

#include "common/services.h"
#include "common/variables.h"
#include "engine/boot/boot_menu.h"
#include "engine/hooks.h"
#include "engine/post/post_display.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_state.h"
#include "engine/security/drive_passwords.h"
#include "engine/security/password_prompt.h"
#include "protocols/board_security_state.h"
#include "protocols/setup_status.h"

const BOARD_SECURITY_STATE_PROTOCOL* BoardSecurityState;

namespace {

constexpr EFI_GUID CheckUserPasswordVendor = "EF08280A-BC68-491B-AB3B-592562DAE583"_guid;
constexpr EFI_GUID BootMenuMarkVendor = "B540A530-6978-4DA7-91CB-7207D764D262"_guid;
constexpr uint32_t BootMenuMark = 0x55AA55AA;

EFI_STATUS GetPostKeyState(uint8_t* setupRequested, uint32_t* bootFlow)
{
    if (!setupRequested || !bootFlow)
        return EFI_INVALID_PARAMETER;
    RunHook(HOOK_CHECK_POST_KEY, ReadPostHotKeys);
    *setupRequested = SetupEntryRequested;
    *bootFlow = BootFlowValue;
    return SetupEntryRequested == 0 && BootFlowValue == 0 ? EFI_NOT_READY : EFI_SUCCESS;
}

EFI_STATUS ClosePostKeyTimerMember()
{
    ClosePostKeyTimer();
    return EFI_SUCCESS;
}

SETUP_STATUS_PROTOCOL SetupStatus{GetPostKeyState, ClosePostKeyTimerMember, FreezeHddSecurity};
EFI_HANDLE SetupStatusHandle;

} // namespace

void InstallSetupStatusProtocol()
{
    if (!SetupStatusHandle)
        InstallProtocol(SetupStatusHandle, SETUP_STATUS_PROTOCOL::Guid, &SetupStatus);
    BoardSecurityState = LocateProtocol<const BOARD_SECURITY_STATE_PROTOCOL>();
}

void UninstallSetupStatusProtocol()
{
    if (SetupStatusHandle &&
        !EFI_ERROR(UninstallProtocol(SetupStatusHandle, SETUP_STATUS_PROTOCOL::Guid, &SetupStatus)))
        SetupStatusHandle = nullptr;
    BoardSecurityState = nullptr;
}

// The board may waive the POST prompt; "CheckUserPSW" asks for it whatever the board says.
bool CheckUserPasswordAtPost()
{
    uint8_t check = 0;
    ReadVariableExactly(u"CheckUserPSW", CheckUserPasswordVendor, WritableBytesOf(check));
    if (!BoardSecurityState || BoardSecurityState->skipPromptState == 0 || BoardSecurityState->forcePrompt == 1 ||
        check != 0)
        return PromptPostPassword();
    return false;
}

void BootSelectedEntryAndMark()
{
    WriteVariable(u"BbsPopupCalled", BootMenuMarkVendor, VolatileVariable, BytesOf(BootMenuMark));
    BootSelectedEntry();
}

void DeleteLastBoot()
{
    DeleteVariable(u"LastBoot", BootMenuMarkVendor);
}

bool CheckPostPassword()
{
    const auto chain = FindHookChain(HOOK_CHECK_POST_PASSWORD);
    if (!chain)
        return PromptPostPassword();
    bool result = false;
    for (const auto handler : *chain)
        result = handler() || result;
    return result;
}
