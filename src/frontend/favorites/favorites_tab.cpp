// The favourites tab of the advanced frame: a form page whose list holds a control group for each favourite, the
// same rows that the control's own page shows, so that a favourite is changed right there.
#include "engine/forms/setup_model.h"
#include "frontend/board_data/board_data.h"
#include "frontend/control_binding.h"
#include "frontend/favorites/favorite_list.h"
#include "frontend/favorites/favorites_page.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/form_pages.h"
#include "frontend/pages/frame_layout.h"
#include "toolkit/widgets/page_container.h"

// Puts a control group under the list for each record, in the order of FavoriteRecords. A record
// whose control is not found is passed over, while a group that cannot be built ends the loop; the
// rows made until then stay and still get their styles.
void BuildFavoritesTabItems(PAGE_NODE* list)
{
    for (const FAVORITE_RECORD& record : FavoriteRecords) {
        uint16_t pageIndex = NoPage;
        SETUP_CONTROL_RECORD* control = FindFavoriteControl(record, &pageIndex);
        if (control && !BuildControlGroup(list, *control, record.formId, FavoritesFormId))
            break;
    }
    ApplyStyleTable(list, FormPageStyles());
}

// Rebuilds the list when FavoritesChanged is set, then shows the page that the tab or the rebuilt
// page names.
void OnFavoritesTabSelect(PAGE_ITEM* item)
{
    RebuildFavoritesIfModelMoved();
    PAGE_NODE* page = FindFormPageByFormId(FavoritesFormId);
    PAGE_NODE* list = page ? FindPageNode(page, LookupItemList) : nullptr;
    TreeMapMode = 1;
    TreeMapBack = 2;
    // Taken before SelectFormPage, so that the last test compares with the form that was up when
    // the tab was chosen.
    const EFI_FORM_ID shownBefore = ShownFormId;
    uint16_t target = TabTargetPage(item);
    if (FavoritesChanged && page && page->HasItem()) {
        FavoritesChanged = 0;
        TreeMapDepth = 0;
        auto* record = static_cast<SETUP_PAGE_RECORD*>(page->item->payload);
        if (!record || record->formId != FavoritesFormId)
            return;
        if (list) {
            // The widgets come off while their nodes still exist, and the node leaves its page
            // before its tree is freed, so the page keeps no link to freed memory.
            DetachPageWidgets(list);
            RemoveChildNode(page, list);
            FreeItemTree(list);
        }
        list = NewNode(ItemOrigin::EngineControl, ItemClass::ItemList, record);
        if (list) {
            list->widgetType = WidgetVerticalList;
            list->lookupId = LookupItemList;
            list->item->pageIndex = page->item->pageIndex;
            list->item->formId = FavoritesFormId;
            AppendChildNode(page, list);
            BuildFavoritesTabItems(list);
            // A page without a frame gets the new nodes alone; with one, the widgets are created,
            // bound and then given their values, in that order.
            if (NodeFrame(page)) {
                CreatePageWidgets(list);
                BindPageWidgets(list, BindMode::Bind);
                BindPageWidgets(list, BindMode::SyncValues);
                PageSwitched = true;
            }
        }
        target = page->item->pageIndex;
        CurrentPageIndex = target;
    }
    if (target == NoPage)
        return;
    SelectFormPage(target);
    MarkTabSelected(item);
    if (IsPageAnimationEnabled() && !TabFocusByProgram && shownBefore != FavoritesFormId)
        SlideInCurrentPage();
}
