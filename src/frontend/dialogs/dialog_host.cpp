#include "frontend/dialogs/dialog_host.h"

#include "engine/forms/hii_access.h"
#include "engine/startup.h"
#include "engine/text/languages.h"
#include "frontend/boot_pages.h"
#include "frontend/dialogs/change_log.h"
#include "frontend/dialogs/language_popup.h"
#include "frontend/dialogs/popup_list.h"
#include "frontend/files/screen_capture.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/profiles/oc_profile_page.h"
#include "frontend/widget_events.h"
#include "toolkit/application.h"

DialogHost DialogScreen;
PAGE_NODE* FlashStoragePageRoot = nullptr;

void ShowDialogPage(PAGE_NODE* page, PAGE_ITEM* focus)
{
    if (DialogScreen.showPage)
        DialogScreen.showPage(page, focus);
    else
        ShowPageTree(page, focus);
    // A press that started on the page below must not end on the dialog as a click.
    if (CApplication* application = CApplication::GetInstance())
        application->primaryHeld = false;
}

void RunDialogLoop()
{
    if (DialogScreen.runModal) {
        DialogScreen.runModal();
        return;
    }
    if (CApplication* application = CApplication::GetInstance())
        application->RunModal();
}

void EndDialogLoop()
{
    if (DialogScreen.endModal) {
        DialogScreen.endModal();
        return;
    }
    if (CApplication* application = CApplication::GetInstance())
        application->modalExit = true;
}

void ReturnToPage(ReturnFocus focus)
{
    if (DialogScreen.showReturnPage) {
        DialogScreen.showReturnPage(focus);
        return;
    }
    // With no focus given, the frame would focus its first tab and so select it: the tab last selected keeps it.
    PAGE_ITEM* item = nullptr;
    const bool onFrame = CurrentPageRoot && CurrentPageRoot == AdvancedFrameRoot;
    if (focus == ReturnFocus::CurrentItem || (focus == ReturnFocus::LastTabOrCurrentItem && !onFrame))
        item = CurrentItem;
    else if ((focus == ReturnFocus::LastTab || focus == ReturnFocus::LastTabOrCurrentItem) && onFrame)
        item = LastTabItem;
    ShowPageTree(CurrentPageRoot, item);
}

void PrepareDialogPage(PAGE_NODE* page)
{
    if (page && DialogScreen.preparePage)
        DialogScreen.preparePage(page);
}

void ReleaseDialogPage(PAGE_NODE* page)
{
    if (!page)
        return;
    if (DialogScreen.releasePage)
        DialogScreen.releasePage(page);
    else
        DetachPageWidgets(page);
}

PAGE_NODE* FindNodeByOwnId(PAGE_NODE* root, uint32_t ownId)
{
    if (!root)
        return nullptr;
    if (root->ownId == ownId)
        return root;
    PAGE_NODE* found = nullptr;
    ForEachNode(root, [&](PAGE_NODE* node) {
        if (!found && node->ownId == ownId)
            found = node;
    });
    return found;
}

void SetNodeClass(PAGE_NODE* root, uint32_t ownId, ItemClass classCode)
{
    PAGE_NODE* node = FindNodeByOwnId(root, ownId);
    if (node && node->HasItem())
        node->item->classCode = classCode;
}

void SetNodeText(PAGE_NODE* root, uint32_t ownId, EFI_STRING_ID id)
{
    PAGE_NODE* node = FindNodeByOwnId(root, ownId);
    if (!node || !node->HasItem())
        return;
    if (LAYOUT_ITEM_PAYLOAD* payload = node->item->Layout())
        payload->stringId = id;
    node->Raise(DirtyText);
}

void SetNodeValueAction(PAGE_NODE* root, uint32_t ownId, ItemDataAction action)
{
    PAGE_NODE* node = FindNodeByOwnId(root, ownId);
    if (node && node->HasItem() && node->item->Layout())
        node->item->Layout()->value = action;
}

bool SetNodeAction(PAGE_NODE* root, uint32_t ownId, ItemClass classCode, ItemDataAction action)
{
    PAGE_NODE* node = FindNodeByOwnId(root, ownId);
    if (!node || !node->HasItem())
        return false;
    node->item->classCode = classCode;
    node->actionFlag = 1;
    SetNodeValueAction(root, ownId, action);
    return true;
}

void RefreshDialogPage(PAGE_NODE* page)
{
    if (!page)
        return;
    if (DialogScreen.refreshPage) {
        DialogScreen.refreshPage(page);
        return;
    }
    MarkPageForRefresh(page);
    SyncPageWidgets(page);
}

void RefreshShownDialogs()
{
    if (DialogScreen.refreshPage) {
        DialogScreen.refreshPage(nullptr);
        return;
    }
    RefreshShownPages();
    SyncPageWidgets(CurrentPageRoot);
}

void FreeListEntries(LIST_ITEM_PAYLOAD& list)
{
    for (uint16_t i = 0; list.texts && i < list.count; ++i)
        FreePoolBuffer(list.texts[i]);
    FreePoolAndNull(list.texts);
    list.count = 0;
}

EFI_STRING_ID SetDialogString(EFI_STRING_ID id, const char16_t* text)
{
    if (!text)
        text = u"";
    if (LanguageTable.empty()) {
        const char* current = GetCurrentPlatformLang(false);
        char16_t language[40] = {};
        for (size_t i = 0; current[i] && i + 1 < std::size(language); ++i)
            language[i] = static_cast<char16_t>(current[i]);
        return SetStringForLanguage(ProgramHiiHandle, id, language, text);
    }
    const EFI_STRING_ID made = SetStringInAllLanguages(ProgramHiiHandle, id, text);
    return made == 0 ? 0xFFFF : made;
}

namespace {

// The dialogs' list nodes whose payload makes the entries: the capture popup's drive list, the lists of the
// language, change-log and boot-menu popups, and the drive and file lists of the profile and storage pages.
bool MakesItsEntries(const PAGE_NODE* root, const PAGE_NODE& node)
{
    const ItemClass kind = node.item->classCode;
    if (root == CapturePopupRoot && node.ownId == CaptureListId && kind == ItemClass::CancelList)
        return true;
    if ((root == LanguagePopupRoot || root == ChangeLogPopupRoot || root == StoredLogPopupRoot ||
         root == BootMenuRoot) &&
        (kind == ItemClass::ListItem || kind == ItemClass::IndexList))
        return true;
    return (root == OcProfilePopupRoot || (root && root == FlashStoragePageRoot)) && kind == ItemClass::CancelList;
}

} // namespace

void* NewDialogListArray(PAGE_NODE* node)
{
    if (!node || !node->HasItem() || node->layoutKind != LayoutKind::OptionArray || !node->item->Layout())
        return nullptr;
    PAGE_NODE* root = node;
    while (root->parent)
        root = root->parent;
    const char16_t* const* texts = nullptr;
    size_t count = 0;
    if (root == PopupListPage && node->ownId == PopupListOwnId && node->item->classCode == ItemClass::ListItem) {
        texts = PopupListTexts;
        count = PopupListEntries.count;
    } else if (MakesItsEntries(root, *node)) {
        // The list asks for its entries before it is laid out.
        auto* list = static_cast<LIST_ITEM_PAYLOAD*>(node->item->payload);
        if (list->layout.second) {
            int32_t request = -1;
            list->layout.second(node->item, &request);
        }
        texts = list->texts;
        count = list->count;
    } else {
        return nullptr;
    }
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    if (!array)
        return nullptr;
    array->kind = LayoutKind::OptionArray;
    if (count && texts) {
        auto* entries = static_cast<OPTION_ENTRY*>(AllocZeroedPool(count * sizeof(OPTION_ENTRY)));
        if (!entries) {
            FreePoolBuffer(array);
            return nullptr;
        }
        for (size_t i = 0; i < count; ++i)
            entries[i] = {LayoutKind::OptionEntry, 0, ItemValueKind::ITEM_VALUE_TEXT, texts[i]};
        array->entries = entries;
        array->count = static_cast<uint32_t>(count);
    }
    return array;
}
