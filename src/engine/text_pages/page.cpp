#include "engine/text_pages/page.h"

#include "common/pool.h"
#include "engine/boot/exit_actions.h"
#include "engine/forms/conditions.h"
#include "engine/forms/package_notify.h"
#include "engine/forms/setup_model.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_hot_keys.h"
#include "engine/text/strings.h"
#include "engine/text_pages/frame_content.h"
#include "engine/text_pages/screen_layout.h"

#include <cstring>

namespace {

PAGE_OBJECT& Page(UI_OBJECT* object)
{
    return *static_cast<PAGE_OBJECT*>(object);
}

uint32_t IndexOf(const PAGE_OBJECT& page)
{
    return page.Record().pageId;
}

EFI_STATUS ReleasePage(UI_OBJECT* object, bool free)
{
    PAGE_OBJECT& page = Page(object);
    UiObjectMethods.Release(object, false);
    for (uint32_t i = 0; page.frames && i < page.frameCount; ++i) {
        if (page.frames[i])
            page.frames[i]->methods->Release(page.frames[i], true);
    }
    page.frameCount = 0;
    FreePoolBuffer(page.frames);
    page.frames = nullptr;
    if (free)
        FreePoolBuffer(object);
    return EFI_SUCCESS;
}

EFI_STATUS LoadPage(UI_OBJECT* object, const void* record)
{
    PAGE_OBJECT& page = Page(object);
    const auto* source = static_cast<const SETUP_PAGE_RECORD*>(record);
    if (!source)
        return EFI_INVALID_PARAMETER;
    std::memcpy(page.fixedPart, source, sizeof(SETUP_PAGE_RECORD));
    page.source = source;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers
    page.frames = static_cast<FRAME_OBJECT**>(AllocZeroedPool(FramesPerPage * sizeof(FRAME_OBJECT*)));
    if (!page.frames)
        return EFI_OUT_OF_RESOURCES;
    page.frameCount = FramesPerPage;
    EFI_STATUS status = EFI_SUCCESS;
    for (size_t i = 0; i < FramesPerPage; ++i) {
        UI_OBJECT* frame = nullptr;
        if (EFI_ERROR(ConstructFrame(&frame)))
            continue;
        page.frames[i] = static_cast<FRAME_OBJECT*>(frame);
        page.frames[i]->ownerPage = static_cast<uint16_t>(IndexOf(page));
        frame->methods->LoadRecord(frame, &(*CurrentFrameLayouts)[i]);
        status = LoadFrameContent(*page.frames[i], *source);
    }
    return status;
}

EFI_STATUS PaintFrameOf(FRAME_OBJECT* frame)
{
    return frame ? frame->methods->Paint(frame) : EFI_UNSUPPORTED;
}

EFI_STATUS PaintPage(UI_OBJECT* object)
{
    PAGE_OBJECT& page = Page(object);
    UpdateHelpText(page);
    const SETUP_FRAME_STRINGS* strings = SetupData.frameStrings;
    // Pages carry no title line of their own: the setup's title and, without a form title, its version line.
    if (strings)
        SetFrameText(page, FrameTitle, OwnPackageList(), strings->titleLine);
    if (page.Record().title)
        SetFrameText(page, FrameMenuLine, page.Record().handle, page.Record().title);
    else if (strings)
        SetFrameText(page, FrameMenuLine, OwnPackageList(), strings->versionLine);
    SetFrameText(page, FrameKeyHelp, OwnPackageList(), KeyHelpText);
    if (TextApplication && TextApplication->pageChanged && TextApplication->navigationMode)
        TextApplication->navigationMode = NavigationNone;
    FRAME_OBJECT* main = PageFrame(page, FrameMain);
    if (main && FocusedControl(*main) && FocusedControl(*main)->editing)
        return PaintFrameOf(main);
    const uint32_t focus = main ? main->focusIndex : NoFocus;
    for (uint32_t i = 0; i < page.frameCount; ++i)
        PaintFrameOf(page.frames[i]);
    if (main && main->focusIndex != focus) {
        UpdateHelpText(page);
        for (uint32_t i = 1; i < page.frameCount; ++i)
            PaintFrameOf(page.frames[i]);
    }
    return EFI_SUCCESS;
}

bool IsEscape(const ACTION_RECORD& action)
{
    if (action.kind == ACTION_KEY)
        return MapKeyToAction(action.key) == CONTROL_ACTION::Escape;
    if (action.kind == ACTION_POINTER)
        return MapClickToAction(*reinterpret_cast<const PointerEventRecord*>(&action.pointer)) ==
               CONTROL_ACTION::Escape;
    return false;
}

// Back from a sub-page: to the page it was entered from, else to its parent.
EFI_STATUS LeaveSubPage(PAGE_OBJECT& page)
{
    if (page.source && CheckInconsistentIf(*page.source))
        return EFI_UNSUPPORTED;
    if (FRAME_OBJECT* main = PageFrame(page, FrameMain)) {
        for (uint32_t i = 0; i < main->controlCount; ++i) {
            if (FocusControlAt(*main, i))
                break;
        }
        main->firstVisible = 0;
    }
    uint32_t previous = page.Record().parentPageId;
    uint32_t entry = 0;
    if (EFI_ERROR(FindHistoryEntry(IndexOf(page), &previous, &entry)))
        previous = page.Record().parentPageId;
    ActivePageIndex() = previous;
    if (TextApplication) {
        TextApplication->pageChanged = 1;
        TextApplication->navigationMode = NavigationPageChange;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ApplyFormSetChanges(const PAGE_OBJECT& page)
{
    if (!PackageNotificationsQueued || IsAnyControlEditing(page))
        return EFI_UNSUPPORTED;
    if (QueuedPackageNotifications() == 0) {
        PackageNotificationsQueued = false;
        return EFI_NOT_FOUND;
    }
    ProcessPackageNotifyQueue();
    if (TextApplication)
        TextApplication->pagesStale = 1;
    return EFI_SUCCESS;
}

EFI_STATUS ProcessPageAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    PAGE_OBJECT& page = Page(object);
    const uint32_t index = IndexOf(page);
    EFI_STATUS status = EFI_UNSUPPORTED;
    for (uint32_t kind = FrameMain; kind <= FrameStatusLine && EFI_ERROR(status); ++kind) {
        if (FRAME_OBJECT* frame = PageFrame(page, kind))
            status = frame->methods->ProcessAction(frame, actions);
    }
    ACTION_RECORD& action = actions->current;
    if (EFI_ERROR(status)) {
        if ((page.Record().flags & PageModal) && action.kind == ACTION_KEY) {
            action.kind = ACTION_NONE;
            return EFI_UNSUPPORTED;
        }
        if (IsEscape(action)) {
            if (page.Record().parentPageId == 0) {
                uint32_t previous = 0;
                uint32_t entry = 0;
                status = FindHistoryEntry(index, &previous, &entry);
                if (!EFI_ERROR(status))
                    ActivePageIndex() = previous;
            } else if (index != page.Record().parentPageId) {
                status = LeaveSubPage(page);
            }
        }
    }
    if (const EFI_STATUS changes = ApplyFormSetChanges(page); changes != EFI_UNSUPPORTED)
        status = changes;
    if (!EFI_ERROR(status))
        AppendHistory(index, ActivePageIndex());
    return status;
}

} // namespace

OBJECT_METHOD_TABLE PageMethods{ConstructPage, ReleasePage, LoadPage, PaintPage, ProcessPageAction, SetObjectNotify};

PageHistory PageNavigationHistory;

EFI_STATUS ConstructPage(UI_OBJECT** object)
{
    const EFI_STATUS status = ConstructDerived(object, sizeof(PAGE_OBJECT), UiObjectMethods.Construct, &PageMethods);
    if (EFI_ERROR(status))
        return status;
    return EFI_SUCCESS;
}

FRAME_OBJECT* PageFrame(const PAGE_OBJECT& page, uint32_t kind)
{
    for (uint32_t i = 0; page.frames && i < page.frameCount; ++i) {
        if (page.frames[i] && page.frames[i]->layout.kind == kind)
            return page.frames[i];
    }
    return nullptr;
}

void SetFrameText(PAGE_OBJECT& page, uint32_t kind, EFI_HII_HANDLE handle, EFI_STRING_ID id)
{
    FRAME_OBJECT* frame = PageFrame(page, kind);
    if (id == 0 || !frame || frame->controlCount == 0)
        return;
    CONTROL_OBJECT& control = *FrameControl(*frame, 0);
    control.record.handle = handle;
    SetMemoText(control, id);
}

void UpdateHelpText(PAGE_OBJECT& page)
{
    EFI_HII_HANDLE handle = OwnPackageList();
    EFI_STRING_ID help = EmptyHelpText;
    if (FRAME_OBJECT* main = PageFrame(page, FrameMain)) {
        if (const CONTROL_OBJECT* focused = FocusedControl(*main)) {
            // A question without help shows the empty text, not the help of the one before.
            if (focused->record.help) {
                handle = focused->record.handle;
                help = focused->record.help;
            }
        }
    }
    SetFrameText(page, FrameHelp, handle, help);
}

bool IsAnyControlEditing(const PAGE_OBJECT& page)
{
    for (uint32_t i = 0; page.frames && i < page.frameCount; ++i) {
        if (!page.frames[i])
            continue;
        if (const CONTROL_OBJECT* focused = FocusedControl(*page.frames[i]); focused && focused->editing == 1)
            return true;
    }
    return false;
}

CONTROL_OBJECT* FindControlOnCurrentPage(ControlType type, EFI_HII_HANDLE handle, EFI_QUESTION_ID question)
{
    const PAGE_OBJECT* page = ActivePage();
    FRAME_OBJECT* main = page ? PageFrame(*page, FrameMain) : nullptr;
    for (uint32_t i = 0; main && i < main->controlCount; ++i) {
        CONTROL_OBJECT* control = FrameControl(*main, i);
        if (control->record.type == type && control->record.handle == handle && control->record.questionId == question)
            return control;
    }
    return nullptr;
}

void GoBackPage(APPLICATION_OBJECT& application)
{
    PAGE_OBJECT* page = ActivePage();
    if (!page)
        return;
    if (page->Record().parentPageId == 0) {
        application.exitFlag = ConfirmDiscardChanges() ? 1 : 0;
        return;
    }
    const uint32_t index = IndexOf(*page);
    if (index == page->Record().parentPageId)
        return;
    if (!EFI_ERROR(LeaveSubPage(*page)))
        AppendHistory(index, ActivePageIndex());
}

namespace {

enum class Recorded { No, WithoutPrevious, WithPrevious };

Recorded Lookup(const SETUP_PAGE_RECORD& page, uint32_t& entryIndex)
{
    for (uint32_t i = 0; i < PageNavigationHistory.count; ++i) {
        const PAGE_HISTORY_ENTRY& entry = PageNavigationHistory.entries[i];
        if (entry.handle == page.handle && entry.formId == page.formId) {
            entryIndex = i;
            return entry.previousHandle ? Recorded::WithPrevious : Recorded::WithoutPrevious;
        }
    }
    return Recorded::No;
}

const SETUP_PAGE_RECORD* PageRecordOf(uint32_t index)
{
    SETUP_PAGE_RECORD* record = nullptr;
    return EFI_ERROR(GetPageRecord(index, &record)) ? nullptr : record;
}

bool HasPageObject(uint32_t index)
{
    return TextApplication && TextApplication->pages && index < TextApplication->pageCount &&
           TextApplication->pages[index];
}

} // namespace

EFI_STATUS AppendHistory(uint32_t from, uint32_t to)
{
    PageHistory& history = PageNavigationHistory;
    if (from == to)
        return EFI_SUCCESS;
    constexpr uint32_t Growth = 20;
    if (!history.entries) {
        const uint32_t capacity = (TextApplication ? TextApplication->pageCount : 0) + Growth;
        history.entries = static_cast<PAGE_HISTORY_ENTRY*>(AllocZeroedPool(capacity * sizeof(PAGE_HISTORY_ENTRY)));
        if (!history.entries)
            return EFI_OUT_OF_RESOURCES;
        history.capacity = capacity;
        history.count = 0;
        history.basePage = to;
    }
    const SETUP_PAGE_RECORD* page = PageRecordOf(to);
    if (!HasPageObject(to) || !page)
        return EFI_ABORTED;
    uint32_t entry = 0;
    switch (Lookup(*page, entry)) {
    case Recorded::WithPrevious:
    case Recorded::WithoutPrevious: {
        const uint32_t keep = Lookup(*page, entry) == Recorded::WithPrevious ? entry + 1 : 1;
        std::memset(history.entries + keep, 0, (history.capacity - keep) * sizeof(PAGE_HISTORY_ENTRY));
        history.count = std::min(history.count, keep);
        return EFI_SUCCESS;
    }
    case Recorded::No:
        break;
    }
    if (history.count == history.capacity) {
        auto* grown = static_cast<PAGE_HISTORY_ENTRY*>(
            ResizePoolBuffer(history.entries, history.capacity * sizeof(PAGE_HISTORY_ENTRY),
                             (history.capacity + Growth) * sizeof(PAGE_HISTORY_ENTRY)));
        if (!grown) {
            history.count = 0;
            return EFI_OUT_OF_RESOURCES;
        }
        history.entries = grown;
        history.capacity += Growth;
    }
    PAGE_HISTORY_ENTRY& added = history.entries[history.count];
    added = {page->handle, page->formId, 0, nullptr, 0, 0};
    if (history.count > 0) {
        added.previousHandle = history.entries[history.count - 1].handle;
        added.previousFormId = history.entries[history.count - 1].formId;
    }
    ++history.count;
    return EFI_SUCCESS;
}

EFI_STATUS FindHistoryEntry(uint32_t index, uint32_t* previousPage, uint32_t* entryIndex)
{
    const PageHistory& history = PageNavigationHistory;
    const SETUP_PAGE_RECORD* page = PageRecordOf(index);
    if (history.count == 0 || !page)
        return EFI_NOT_FOUND;
    uint32_t entry = 0;
    const Recorded recorded = Lookup(*page, entry);
    if (recorded == Recorded::No)
        return EFI_NOT_FOUND;
    if (recorded == Recorded::WithoutPrevious) {
        if (entryIndex)
            *entryIndex = 0;
        return EFI_NOT_FOUND;
    }
    const PAGE_HISTORY_ENTRY& found = history.entries[entry];
    for (uint32_t i = history.basePage; i < SetupData.pages.size(); ++i) {
        const SETUP_PAGE_RECORD* candidate = SetupData.pages[i];
        if (candidate && candidate->handle == found.previousHandle && candidate->formId == found.previousFormId) {
            if (previousPage)
                *previousPage = i;
            if (entryIndex)
                *entryIndex = entry;
            return EFI_SUCCESS;
        }
    }
    return EFI_NOT_FOUND;
}

void ClearHistory()
{
    FreePoolBuffer(PageNavigationHistory.entries);
    PageNavigationHistory = {};
}
