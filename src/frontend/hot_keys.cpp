// The handlers of the setup's hot keys. Each acts on the page that is shown: the boxes of F1, F2 and Esc belong to
// the advanced frame, F5 and F10 also to the simple mode; on a dialog none of them acts.
#include "frontend/hot_keys.h"

#include "engine/boot/exit_actions.h"
#include "engine/forms/variable_commit.h"
#include "engine/setup_hotkeys.h"
#include "frontend/boot_pages.h"
#include "frontend/confirm_actions.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/fan/fan_page.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/files/screen_capture.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/simple_mode/simple_mode_page.h"

namespace {

bool OnAdvancedFrame()
{
    return ShownPage && ShownPage == AdvancedFrameRoot;
}

bool OnSimpleMode()
{
    PAGE_NODE* simple = ExitPages.simpleModePage ? ExitPages.simpleModePage() : nullptr;
    return simple && ShownPage == simple;
}

} // namespace

void DispatchHotKey(const KEY_CODE_DATA& key)
{
    DispatchHotKey(&key);
}

void OnSaveKey(void*, void*, void*)
{
    if (ExitPages.saveSimpleBootOrder)
        ExitPages.saveSimpleBootOrder();
    if (OnAdvancedFrame() || OnSimpleMode())
        ShowChangeLogPopup();
}

void OnLoadPreviousValuesKey(void*, void*, void*)
{
    if (OnAdvancedFrame())
        ConfirmLoadPreviousValues();
}

void OnLoadOptimizedDefaultsKey(void*, void*, void*)
{
    if (OnAdvancedFrame() || OnSimpleMode())
        ConfirmLoadOptimizedDefaults();
}

void ShowGeneralHelpBox(void*, void*, void*)
{
    if (OnAdvancedFrame())
        AskToConfirm(GeneralHelpMessage, ConfirmReturn);
}

void OnEscapeKey(void*, void*, void*)
{
    if (OnAdvancedFrame())
        AskToConfirm(RecordOf(ConfirmMessage(ConfirmRow::ExitWithoutSaving)), ConfirmExitToStartCode);
}

void OnFavoritesKey(void*, void*, void*)
{
    OnFavoritesKey();
}
void OnModeSwitchKey(void*, void*, void*)
{
    if (ShownPage && (ShownPage == AdvancedFrameRoot || ShownPage == SimpleModeRoot))
        OnSimpleModeButton(nullptr, nullptr);
}
void OnBootMenuKey(void*, void*, void*)
{
    OnBootMenuKey();
}
void OnPrintScreenKey(void*, void*, void*)
{
    OnPrintScreenKey();
}
void OnFanControlKey(void*, void*, void*)
{
    if (ShownPage && (ShownPage == AdvancedFrameRoot || ShownPage == SimpleModeRoot))
        OpenFanPage(nullptr, nullptr);
}
