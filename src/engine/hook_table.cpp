// The handlers of each hook, in calling order. A board adds its own here, and never edits the engine's functions.
#include "engine/boot/boot_menu.h"
#include "engine/hooks.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_flow.h"
#include "engine/post/post_hot_keys.h"
#include "engine/post/post_logo_screen.h"
#include "engine/setup_services.h"

namespace {

constexpr HookRow Rows[] = {
    Chain<DrawPostLogoScreen, DrawLogoForLargeScreen, DrawLargeScreenPicture>(HOOK_DRAW_POST_SCREEN),
    Chain<>(HOOK_CHECK_POST_PASSWORD),
    Chain<>(HOOK_ENTER_SETUP),
    Chain<>(HOOK_BOOT_MENU_DEFAULT),
    Chain<DriverStartDefault>(HOOK_DRIVER_START),
    Chain<>(HOOK_POST_FLOW_START),
    Chain<MapKeyToActionDefault>(HOOK_MAP_KEY_TO_ACTION),
    Chain<ReadPostHotKeys>(HOOK_CHECK_POST_KEY),
    Chain<>(HOOK_BEFORE_LEGACY_BOOT),
    Chain<>(HOOK_AFTER_LEGACY_BOOT),
    Chain<>(HOOK_BEFORE_EFI_BOOT),
    Chain<>(HOOK_AFTER_EFI_BOOT),
    Chain<>(HOOK_CHANGES_SAVED),
    Chain<>(HOOK_DEFAULTS_APPLIED),
    Chain<>(HOOK_POST_WAIT_ROUND),
    Chain<>(HOOK_RESERVED_10),
    Chain<>(HOOK_RESERVED_11),
    Chain<>(HOOK_RESERVED_12),
    Chain<>(HOOK_RESERVED_13),
    Chain<>(HOOK_ENCODE_PASSWORD),
    Chain<GetControlColorsDefault>(HOOK_GET_CONTROL_COLORS),
    Chain<>(HOOK_INPUT_REJECTED),
    Chain<>(HOOK_USER_DEFAULTS_RESTORED),
    Chain<>(HOOK_DEFAULTS_LOADED),
    Chain<>(HOOK_CHANGES_DISCARDED),
    Chain<>(HOOK_VALUE_CHANGED),
    Chain<ShowBootPopupMenu>(HOOK_BOOT_POPUP_MENU),
    Chain<BootSelectedEntry>(HOOK_BOOT_SELECTED_ENTRY),
    Chain<>(HOOK_LOAD_DEFAULTS),
    Chain<>(HOOK_BEFORE_SETUP_RESET),
    Chain<MapClickToActionDefault>(HOOK_MAP_CLICK_TO_ACTION),
    Chain<>(HOOK_BEFORE_BOOT_NOW),
    Chain<>(HOOK_POST_SCREEN_READY),
    Chain<>(HOOK_ADJUST_SETUP_ITEMS),
    Chain<>(HOOK_LOGO_DRAWN),
    Chain<>(HOOK_RESERVED_24),
    Chain<>(HOOK_QUIET_BOOT_ENDED),
    Chain<InstallSetupServices>(HOOK_SETUP_ENTERED),
    Chain<>(HOOK_RESERVED_27),
};

} // namespace

constinit const std::span<const HookRow> HOOK_TABLE{Rows};
