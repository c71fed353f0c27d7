// The handlers of each hook, in calling order. A board adds its own here, and never edits the engine's functions.
#include "engine/boot/boot_menu.h"
#include "engine/forms/controls/graphical_overrides.h"
#include "engine/hooks.h"
#include "engine/hooks/board_hooks.h"
#include "engine/hooks/boot_hooks.h"
#include "engine/hooks/drive_names.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_logo_screen.h"
#include "engine/security/drive_passwords.h"
#include "engine/security/password_prompt.h"
#include "engine/security/passwords.h"
#include "engine/security/setup_status.h"
#include "engine/setup_entry.h"
#include "engine/setup_services.h"
#include "engine/variables/defaults.h"

namespace {

constexpr HookRow Rows[] = {
    Chain<DrawPostLogoScreen, ResetOnPendingRequest, DrawLogoForLargeScreen, SignalConsoleInReady,
          DrawLargeScreenPicture>(HOOK_DRAW_POST_SCREEN),
    Chain<CheckUserPasswordAtPost, StartDrivePasswordUnlock>(HOOK_CHECK_POST_PASSWORD),
    Chain<PromptSetupPasswordAtEntry, AddPortToBootOptionNames, NotifySetupEntryProtocol>(HOOK_ENTER_SETUP),
    Chain<>(HOOK_BOOT_MENU_DEFAULT),
    Chain<DriverStartDefault, InstallSetupStatusProtocol>(HOOK_DRIVER_START),
    Chain<ApplyStoredFanSettings>(HOOK_POST_FLOW_START),
    Chain<MapKeyToActionDefault>(HOOK_MAP_KEY_TO_ACTION),
    Chain<ReadPostHotKeys, NotifyPostKeyProtocol>(HOOK_CHECK_POST_KEY),
    Chain<SelectEdidPreferredMode, ClearMemoryBeforeLegacyBoot>(HOOK_BEFORE_LEGACY_BOOT),
    Chain<DeleteLastBoot, LegacyBootCurrentOption>(HOOK_AFTER_LEGACY_BOOT),
    Chain<CancelBootTimer, SelectEdidPreferredMode, PrepareAcpiBeforeBoot, NotifyBeforeBoot, LaunchOsLoader>(
        HOOK_BEFORE_EFI_BOOT),
    Chain<NotifyAfterBoot>(HOOK_AFTER_EFI_BOOT),
    Chain<CountSetupSaves>(HOOK_CHANGES_SAVED),
    Chain<ApplySecureBootKeyDefaults, ApplyTpmPcrBankDefaults>(HOOK_DEFAULTS_APPLIED),
    Chain<>(HOOK_POST_WAIT_ROUND),
    Chain<>(HOOK_RESERVED_10),
    Chain<>(HOOK_RESERVED_11),
    Chain<>(HOOK_RESERVED_12),
    Chain<>(HOOK_RESERVED_13),
    Chain<EncodePasswordDefault>(HOOK_ENCODE_PASSWORD),
    Chain<GetControlColorsDefault>(HOOK_GET_CONTROL_COLORS),
    Chain<>(HOOK_INPUT_REJECTED),
    Chain<>(HOOK_USER_DEFAULTS_RESTORED),
    Chain<>(HOOK_DEFAULTS_LOADED),
    Chain<ApplySecureBootKeyDefaults>(HOOK_CHANGES_DISCARDED),
    Chain<>(HOOK_VALUE_CHANGED),
    Chain<ShowBootPopupMenu>(HOOK_BOOT_POPUP_MENU),
    Chain<BootSelectedEntryAndMark>(HOOK_BOOT_SELECTED_ENTRY),
    Chain<LoadDefaults>(HOOK_LOAD_DEFAULTS),
    Chain<ClearCmosFlagBit, NotifyBoardNodes>(HOOK_BEFORE_SETUP_RESET),
    Chain<MapClickToActionDefault>(HOOK_MAP_CLICK_TO_ACTION),
    Chain<ResetOnFlashUpdateBoot>(HOOK_BEFORE_BOOT_NOW),
    Chain<>(HOOK_POST_SCREEN_READY),
    Chain<AdjustSetupItemsDefault, InstallGraphicalControlOverrides>(HOOK_ADJUST_SETUP_ITEMS),
    Chain<SignalConsoleInReady>(HOOK_LOGO_DRAWN),
    Chain<>(HOOK_RESERVED_24),
    Chain<>(HOOK_QUIET_BOOT_ENDED),
    Chain<RegisterVgaNotFoundNotify, InstallSetupServices>(HOOK_SETUP_ENTERED),
    Chain<>(HOOK_RESERVED_27),
};

} // namespace

constinit const std::span<const HookRow> HOOK_TABLE{Rows};
