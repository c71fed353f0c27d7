#include "engine/text_pages/application.h"

#include "common/pool.h"
#include "engine/boot/exit_actions.h"
#include "engine/forms/setup_model.h"
#include "engine/hooks.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/setup_hotkeys.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_screen.h"
#include "engine/text_pages/page.h"
#include "engine/variables/defaults.h"
#include "engine/variables/variable_cache.h"

#include <algorithm>
#include <cstring>

namespace {

void IgnoreClick(void*, void*, void*) {}

// Keys that reach nobody but must not pass on: the record of a lone modifier, and keys without scan code and
// character.
constexpr uint32_t SwallowedKeyCodes[] = {0x1F, 0x67, 0x55};

constexpr uint32_t WideScreenRows = 31;
constexpr uint32_t WideScreenColumns = 100;
constexpr uint32_t NarrowScreenRows = 24;
constexpr uint32_t NarrowScreenColumns = 80;

// The rows of the key-help frame that act when clicked, counted from its top.
enum KeyHelpRow : uint32_t {
    GeneralHelpRow = 4,
    PreviousValuesRow = 5,
    OptimizedDefaultsRow = 6,
    SaveAndExitRow = 7,
    BackRow = 8,
};

APPLICATION_OBJECT& App(UI_OBJECT* object)
{
    return *static_cast<APPLICATION_OBJECT*>(object);
}

void ReleaseSlots(UI_OBJECT** slots, uint64_t count)
{
    for (uint64_t i = 0; slots && i < count; ++i) {
        if (slots[i])
            slots[i]->methods->Release(slots[i], true);
    }
    FreePoolBuffer(slots);
}

EFI_STATUS ReleaseApplication(UI_OBJECT* object, bool free)
{
    APPLICATION_OBJECT& application = App(object);
    // The boxes no longer poll the browser's action source.
    if (SharedActions == application.actions)
        SharedActions = nullptr;
    if (application.actions) {
        application.actions->methods->Release(application.actions, true);
        application.actions = nullptr;
    }
    for (uint32_t i = 0; application.pages && i < application.pageCount; ++i) {
        if (application.pages[i])
            application.pages[i]->methods->Release(application.pages[i], true);
    }
    FreePoolBuffer(application.pages);
    application.pages = nullptr;
    application.pageCount = 0;
    ReleaseSlots(application.hotKeys, application.hotKeyCount);
    ReleaseSlots(application.hotClicks, application.hotClickCount);
    application.hotKeys = application.hotClicks = nullptr;
    application.hotKeyCount = application.hotClickCount = 0;
    UiObjectMethods.Release(object, false);
    if (free) {
        if (TextApplication == &application)
            TextApplication = nullptr;
        FreePoolBuffer(object);
    }
    return EFI_SUCCESS;
}

EFI_STATUS AppendPage(UI_OBJECT* object, const SETUP_PAGE_RECORD* record)
{
    APPLICATION_OBJECT& application = App(object);
    // NOLINTBEGIN(bugprone-sizeof-expression): an array of pointers
    auto* grown =
        static_cast<PAGE_OBJECT**>(ResizePoolBuffer(application.pages, application.pageCount * sizeof(PAGE_OBJECT*),
                                                    (application.pageCount + 1) * sizeof(PAGE_OBJECT*)));
    // NOLINTEND(bugprone-sizeof-expression)
    if (!grown)
        return EFI_OUT_OF_RESOURCES;
    application.pages = grown;
    PAGE_OBJECT*& slot = application.pages[application.pageCount];
    slot = nullptr;
    if (!record || !record->handle) {
        ++application.pageCount;
        return EFI_SUCCESS;
    }
    UI_OBJECT* page = nullptr;
    EFI_STATUS status = ConstructPage(&page);
    if (!EFI_ERROR(status))
        status = page->methods->LoadRecord(page, record);
    if (EFI_ERROR(status) && page) {
        page->methods->Release(page, true);
        page = nullptr;
    }
    // A page that did not load keeps its place as an empty entry, so that the pages after it keep their indexes.
    slot = static_cast<PAGE_OBJECT*>(page);
    ++application.pageCount;
    return status;
}

template <typename Table>
void MakeSlots(APPLICATION_OBJECT& application, UI_OBJECT** slots, const Table& rows,
               const OBJECT_METHOD_TABLE& methods)
{
    for (size_t i = 0; i < rows.size(); ++i) {
        slots[i] = nullptr;
        if (EFI_ERROR(methods.Construct(&slots[i])))
            continue;
        slots[i]->methods->LoadRecord(slots[i], &rows[i]);
        slots[i]->methods->SetNotify(slots[i], &application, reinterpret_cast<NOTIFY_CALLBACK>(rows[i].handler),
                                     nullptr);
    }
}

EFI_STATUS LoadApplication(UI_OBJECT* object, const void* record)
{
    APPLICATION_OBJECT& application = App(object);
    const auto* data = static_cast<const StaticSetupData*>(record);
    const EFI_STATUS status = ActionObjectMethods.Construct(&application.actions);
    if (EFI_ERROR(status))
        return status;
    // The message boxes that run inside the browser poll the browser's own action source.
    SharedActions = application.actions;
    if (!data || data->pages.empty())
        return EFI_OUT_OF_RESOURCES;
    for (size_t i = 0; i < data->pages.size(); ++i) {
        ActivePageIndex() = static_cast<uint32_t>(i);
        ApplicationMethods.AppendPage(object, data->pages[i]);
    }
    ActivePageIndex() = 0;

    // NOLINTBEGIN(bugprone-sizeof-expression): arrays of pointers
    application.hotKeys = static_cast<UI_OBJECT**>(AllocZeroedPool(SetupHotKeyTable.size() * sizeof(UI_OBJECT*)));
    application.hotClicks = static_cast<UI_OBJECT**>(AllocZeroedPool(SetupHotClickTable.size() * sizeof(UI_OBJECT*)));
    // NOLINTEND(bugprone-sizeof-expression)
    if (!application.hotKeys || !application.hotClicks) {
        FreePoolBuffer(application.hotKeys);
        FreePoolBuffer(application.hotClicks);
        application.hotKeys = application.hotClicks = nullptr;
        return status;
    }
    application.hotKeyCount = SetupHotKeyTable.size();
    application.hotClickCount = SetupHotClickTable.size();
    MakeSlots(application, application.hotKeys, SetupHotKeyTable, HotKeyMethods);
    MakeSlots(application, application.hotClicks, SetupHotClickTable, HotClickMethods);
    return status;
}

EFI_STATUS OfferTo(UI_OBJECT** slots, uint64_t first, uint64_t end, ACTION_OBJECT* actions)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    for (uint64_t i = first; slots && i < end; ++i) {
        if (!slots[i])
            continue;
        status = slots[i]->methods->ProcessAction(slots[i], actions);
        if (!EFI_ERROR(status))
            return status;
    }
    return status;
}

bool IsSwallowedKey(const KEY_CODE_DATA& key)
{
    if (key.Key.ScanCode == 0 && key.Key.UnicodeChar == 0)
        return true;
    return std::find(std::begin(SwallowedKeyCodes), std::end(SwallowedKeyCodes), key.KeyCode) !=
           std::end(SwallowedKeyCodes);
}

EFI_STATUS ProcessApplicationAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    APPLICATION_OBJECT& application = App(object);
    EFI_STATUS status = OfferTo(application.hotKeys, 0, application.hotKeyCount, actions);
    if (!EFI_ERROR(status))
        return status;
    const uint64_t half = application.hotClickCount / 2;
    if (TextScreen.rows == WideScreenRows && TextScreen.columns == WideScreenColumns && application.hotClickCount > 1)
        status = OfferTo(application.hotClicks, 0, half, actions);
    else if (TextScreen.rows == NarrowScreenRows && TextScreen.columns == NarrowScreenColumns &&
             application.hotClickCount > 1)
        status = OfferTo(application.hotClicks, half, application.hotClickCount - 1, actions);
    if (!EFI_ERROR(status))
        return status;
    if (actions->current.kind == ACTION_KEY && IsSwallowedKey(actions->current.key))
        return EFI_SUCCESS;
    return status;
}

EFI_STATUS ConstructHotKey(UI_OBJECT** object)
{
    const bool made = object && !*object;
    const EFI_STATUS status = ConstructObject(object, sizeof(HOTKEY_OBJECT), &HotKeyMethods);
    if (EFI_ERROR(status) && made && *object) {
        FreePoolBuffer(*object);
        *object = nullptr;
    }
    return status;
}

EFI_STATUS ConstructHotClick(UI_OBJECT** object)
{
    return ConstructObject(object, sizeof(HOTCLICK_OBJECT), &HotClickMethods);
}

EFI_STATUS LoadHotKey(UI_OBJECT* object, const void* record)
{
    auto& hotKey = *static_cast<HOTKEY_OBJECT*>(object);
    const auto& row = *static_cast<const SETUP_HOTKEY_ENTRY*>(record);
    hotKey.key = {row.scanCode, row.character};
    hotKey.shiftState = row.shiftState;
    hotKey.flag = static_cast<uint32_t>(row.flag);
    return EFI_SUCCESS;
}

EFI_STATUS LoadHotClick(UI_OBJECT* object, const void* record)
{
    auto& hotClick = *static_cast<HOTCLICK_OBJECT*>(object);
    const auto& row = *static_cast<const SETUP_HOTCLICK_ENTRY*>(record);
    hotClick.left = row.left;
    hotClick.top = row.top;
    hotClick.right = row.right;
    hotClick.bottom = row.bottom;
    hotClick.flag = static_cast<uint32_t>(row.flag);
    return EFI_SUCCESS;
}

void Notify(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    if (object->notify)
        object->notify(object->container, object, object->cookie);
    actions->methods->DiscardAction(actions);
}

EFI_STATUS ProcessHotKey(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    const auto& hotKey = *static_cast<HOTKEY_OBJECT*>(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind != ACTION_KEY)
        return EFI_UNSUPPORTED;
    if (action.key.Key.ScanCode != hotKey.key.ScanCode || action.key.Key.UnicodeChar != hotKey.key.UnicodeChar ||
        !MatchShiftState(action.key.KeyState.KeyShiftState, hotKey.shiftState))
        return EFI_UNSUPPORTED;
    Notify(object, actions);
    return EFI_SUCCESS;
}

EFI_STATUS ProcessHotClick(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    const auto& hotClick = *static_cast<HOTCLICK_OBJECT*>(object);
    const ACTION_RECORD& action = actions->current;
    if (action.kind != ACTION_POINTER || !ActivePage() || IsPageInactive(ActivePageIndex()))
        return EFI_UNSUPPORTED;
    const uint32_t column = action.pointer.column;
    const uint32_t row = action.pointer.row;
    if (column < hotClick.left || column > hotClick.right || row < hotClick.top || row > hotClick.bottom)
        return EFI_UNSUPPORTED;
    Notify(object, actions);
    return EFI_SUCCESS;
}

EFI_STATUS ReleaseHotObject(UI_OBJECT* object, bool free)
{
    UiObjectMethods.Release(object, false);
    if (free)
        FreePoolBuffer(object);
    return EFI_SUCCESS;
}

EFI_STATUS PaintNothing(UI_OBJECT*)
{
    return EFI_SUCCESS;
}

const PointerEventRecord& PointerEventOf(const ACTION_RECORD& action)
{
    static_assert(offsetof(PointerEventRecord, kind) == 8);
    return *reinterpret_cast<const PointerEventRecord*>(&action.pointer);
}

} // namespace

const std::array<SETUP_HOTCLICK_ENTRY, 7> SetupHotClickTable{{
    {1, 3, 65, 29, MainAreaClick, 0},
    {67, 3, 99, 14, IgnoreClick, 1},
    {67, 16, 99, 29, KeyHelpClick, 1},
    {1, 3, 52, 21, MainAreaClick, 0},
    {54, 3, 78, 11, IgnoreClick, 1},
    {54, 13, 78, 21, KeyHelpClick, 1},
    {0, 0, 0, 0, nullptr, 0},
}};

APPLICATION_METHOD_TABLE ApplicationMethods{
    {ConstructApplication, ReleaseApplication, LoadApplication, PaintNothing, ProcessApplicationAction,
     SetObjectNotify},
    AppendPage,
};

OBJECT_METHOD_TABLE HotKeyMethods{ConstructHotKey, ReleaseHotObject, LoadHotKey,
                                  PaintNothing,    ProcessHotKey,    SetObjectNotify};
OBJECT_METHOD_TABLE HotClickMethods{ConstructHotClick, ReleaseHotObject, LoadHotClick,
                                    PaintNothing,      ProcessHotClick,  SetObjectNotify};

APPLICATION_OBJECT* TextApplication;

uint32_t& ActivePageIndex()
{
    return TextApplication ? TextApplication->currentPage : CurrentPageIndex;
}

PAGE_OBJECT* ActivePage()
{
    if (!TextApplication || !TextApplication->pages || TextApplication->currentPage >= TextApplication->pageCount)
        return nullptr;
    return TextApplication->pages[TextApplication->currentPage];
}

EFI_STATUS ConstructApplication(UI_OBJECT** object)
{
    const EFI_STATUS status =
        ConstructDerived(object, sizeof(APPLICATION_OBJECT), UiObjectMethods.Construct, &ApplicationMethods);
    if (EFI_ERROR(status))
        return status;
    App(*object).pageChanged = 1;
    return EFI_SUCCESS;
}

bool IsHotKey(const KEY_CODE_DATA& key)
{
    for (const SETUP_HOTKEY_ENTRY& row : SetupHotKeyTable) {
        if (row.scanCode == key.Key.ScanCode && row.character == key.Key.UnicodeChar &&
            MatchShiftState(key.KeyState.KeyShiftState, row.shiftState))
            return true;
    }
    return false;
}

void MainAreaClick(void* object, void*, void*)
{
    auto* application = static_cast<APPLICATION_OBJECT*>(object);
    if (application && PointerEventOf(application->actions->current).kind == 1)
        application->exitFlag = ConfirmDiscardChanges() ? 1 : 0;
}

void KeyHelpClick(void* object, void* hotClick, void*)
{
    auto* application = static_cast<APPLICATION_OBJECT*>(object);
    const auto* area = static_cast<const HOTCLICK_OBJECT*>(hotClick);
    if (!application || !area || !application->actions)
        return;
    const ACTION_RECORD& action = application->actions->current;
    const CONTROL_ACTION mapped = MapClickToAction(PointerEventOf(action));
    if (mapped != CONTROL_ACTION::PointerMove && mapped != CONTROL_ACTION::Select)
        return;
    if (action.pointer.row < area->top)
        return;
    const bool onSetupPage = ActivePageIndex() != 0;
    switch (action.pointer.row - area->top) {
    case GeneralHelpRow:
        if (onSetupPage) {
            EXIT_CONFIRM_MESSAGE help = ConfirmMessage(ConfirmRow::GeneralHelp);
            constexpr uint8_t HelpBoxType = 17;
            RunMessageBox(help, HelpBoxType);
        }
        break;
    case PreviousValuesRow:
        if (onSetupPage)
            DiscardChanges(true);
        break;
    case OptimizedDefaultsRow:
        if (onSetupPage)
            RunHookWithArgs(HOOK_LOAD_DEFAULTS, LoadDefaults, StandardDefaults.get(),
                            &ConfirmMessage(ConfirmRow::LoadOptimizedDefaults));
        break;
    case SaveAndExitRow: {
        const bool saved = SaveChanges(&ConfirmMessage(ConfirmRow::SaveAndExit));
        // What was saved calls for a reset even when later changes are thrown away.
        if (saved)
            ValuesSaved = true;
        application->exitFlag = saved ? 1 : 0;
        break;
    }
    case BackRow:
        GoBackPage(*application);
        break;
    default:
        break;
    }
}

EFI_STATUS RunApplicationRound(APPLICATION_OBJECT& application)
{
    ACTION_OBJECT* actions = application.actions;
    if (!actions)
        return EFI_NOT_READY;
    if (actions->current.kind != ACTION_NONE)
        actions->methods->DiscardAction(actions);
    if (PAGE_OBJECT* page = ActivePage())
        page->methods->Paint(page);
    FlushScreenBuffer();
    if (EFI_ERROR(actions->methods->PollAction(actions)))
        return EFI_NOT_READY;
    return DispatchApplicationAction(application);
}

EFI_STATUS ReloadApplicationPages(APPLICATION_OBJECT& application)
{
    application.pagesStale = 0;
    // Pages are known by form set and form: a changed form set may put its pages at other indexes.
    EFI_HII_HANDLE handle = nullptr;
    EFI_FORM_ID form = 0;
    if (const PAGE_OBJECT* page = ActivePage()) {
        handle = page->Record().handle;
        form = page->Record().formId;
    }
    for (uint32_t i = 0; application.pages && i < application.pageCount; ++i) {
        if (application.pages[i])
            application.pages[i]->methods->Release(application.pages[i], true);
    }
    FreePoolBuffer(application.pages);
    application.pages = nullptr;
    application.pageCount = 0;
    uint32_t current = 0;
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        application.currentPage = static_cast<uint32_t>(i);
        ApplicationMethods.AppendPage(&application, SetupData.pages[i]);
        const SETUP_PAGE_RECORD* record = SetupData.pages[i];
        if (!current && handle && record && record->handle == handle && record->formId == form)
            current = static_cast<uint32_t>(i);
    }
    application.currentPage = current < application.pageCount && application.pages[current] ? current : 0;
    application.pageChanged = 1;
    return application.pageCount ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS DispatchApplicationAction(APPLICATION_OBJECT& application)
{
    EFI_STATUS status = EFI_UNSUPPORTED;
    if (PAGE_OBJECT* page = ActivePage())
        status = page->methods->ProcessAction(page, application.actions);
    // The controls point into the form sets' packages, which a change replaces: nothing of the old pages may run.
    if (application.pagesStale)
        ReloadApplicationPages(application);
    if (EFI_ERROR(status) && application.actions->current.kind != ACTION_NONE)
        status = application.methods->ProcessAction(&application, application.actions);
    FlushScreenBuffer();
    return status;
}
