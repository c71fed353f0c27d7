/*
 * Builds and runs the page that shows the setup's forms as a tree beside the list of favourites.
 * LoadFavorites makes the page from a fixed row table, then hangs form buttons, tree rows and
 * favourite entries under its containers. An event on a tree entry adds a favourite or shows help;
 * one on a list entry removes it or opens its control. Entries point straight at control records,
 * so a changed model calls for a full rebuild. Nodes and widgets are separate: nodes can exist
 * while the page is off the screen.
 */
#include "frontend/favorites/favorites_page.h"

#include "common/debug.h"
#include "engine/forms/ifr_fields.h"
#include "engine/forms/setup_model.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "frontend/confirm_actions.h"
#include "frontend/control_binding.h"
#include "frontend/dialogs/date_time_popup.h"
#include "frontend/favorites/favorite_list.h"
#include "frontend/favorites/favorites_layout.h"
#include "frontend/page_display.h"
#include "frontend/pages/advanced_frame.h"
#include "frontend/pages/formatted_string.h"
#include "frontend/style_list.h"
#include "frontend/widget_events.h"
#include "generated/string_ids.h"
#include "toolkit/application.h"
#include "toolkit/deferred_call.h"
#include "toolkit/desktop.h"
#include "toolkit/display_scale.h"
#include "toolkit/focus_manager.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widgets/setup_item_widget.h"
#include "toolkit/widgets/tree_map_item.h"
#include "toolkit/widgets/vertical_list_container.h"
#include "toolkit/widgets/widget_events.h"

#include <algorithm>
#include <cstring>

PAGE_NODE* FavoritesPageRoot;
uint8_t TreeMapExpanded;

namespace {

using enum ItemValueKind;
using Row = PAGE_LAYOUT_ROW;

// Forms whose sub-forms the tree map does not open: their pages are lists that the setup makes at run time, or
// belong to devices.
constexpr EFI_FORM_ID ClosedForms[] = {10025, 10022, 10023, 10024, 10038, 10081, 10258, 10027, 10028};
// A chain of sub-forms deeper than this ends in a leaf.
constexpr size_t MaxTreeDepth = 16;

// A layout row with the class and callback that BuildFavoritesPage puts on the node afterwards. It
// pairs node i with row i, so the table's order must match the order in which the nodes are made.
struct PageRow {
    PAGE_LAYOUT_ROW row;
    ItemClass classCode;
    ItemDataAction callback;
};

void Nothing(PAGE_ITEM*, void*) {}
void LeaveFavoritesPage(PAGE_ITEM*, void*)
{
    RedisplayCurrentPage();
}
void OnDeleteAllButton(PAGE_ITEM*, void*)
{
    DeleteAllFavorites();
}

// In table order; a repeated own id hangs nothing under its second row.
constexpr PageRow Rows[] = {
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 0, 36864, LookupFavoritesPage}, ItemClass::DialogCloseKeys,
     Nothing},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, 36864, 36865, LookupFavoritesHeader}, ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, 36864, 36866, LookupFavoritesHeaderLine}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, 36864, 36866, LookupFavoritesFooterLine}, ItemClass::None,
     nullptr},
    {Row{nullptr, Str::SetupTreeMapTitle, ITEM_VALUE_TEXT, WidgetStaticText, 36864, 36868, LookupTreeMapTitle},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, Str::PinboardTitle, ITEM_VALUE_TEXT, WidgetStaticText, 36864, 36868, LookupPinboardTitle},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 36864, 36870, LookupFormListPanel}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetVerticalList, 36870, 36871, LookupFormList}, ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 36864, 36872, LookupTreeMapArea}, ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 36864, 36876, LookupTreeButtons}, ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetTextButton, 36876, 36878, LookupTreePageUp}, ItemClass::TextWithValue,
     TreePageUp},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetTextButton, 36876, 36879, LookupTreePageDown}, ItemClass::TextWithValue,
     TreePageDown},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetTextButton, 36876, 36880, LookupTreeToggle}, ItemClass::TextWithValue,
     ToggleExpandAll},
    {Row{nullptr, Str::TreeMapExpandAll, ITEM_VALUE_TEXT, WidgetStaticText, 36876, 36881, LookupTreeToggleLabel},
     ItemClass::PlainText, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 36864, 36874, LookupFavoritesArea}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetVerticalList, 36874, 36875, LookupFavoritesList}, ItemClass::None, nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 36864, 36877, LookupFavoritesSpare}, ItemClass::None,
     nullptr},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetPageContainer, 36864, 36887, LookupBottomButtons}, ItemClass::None,
     nullptr},
    {Row{nullptr, Str::RecoverDefaultFavorites, ITEM_VALUE_TEXT, WidgetTextButton, 36887, 36889, LookupRecoverDefault},
     ItemClass::TextWithValue, OnRecoverDefaultFavorites},
    {Row{nullptr, Str::DeleteAllFavorites, ITEM_VALUE_TEXT, WidgetTextButton, 36887, 36890, LookupDeleteAll},
     ItemClass::TextWithValue, OnDeleteAllButton},
    {Row{nullptr, Str::ExitEsc, ITEM_VALUE_TEXT, WidgetTextButton, 36887, 36891, LookupFavoritesExit},
     ItemClass::TextWithValue, LeaveFavoritesPage},
    {Row{nullptr, 0, ITEM_VALUE_NONE, WidgetStateImage, 36864, 36899, LookupFavoritesPicture}, ItemClass::None,
     nullptr},
    {Row{nullptr, Str::TreeMapHints, ITEM_VALUE_TEXT, WidgetStaticText, 36864, 36888, LookupTreeMapHelp},
     ItemClass::PlainText, nullptr},
};

// What a form button carries: the layout fields that the event handler reads, then the form it opens.
struct FormButtonPayload {
    // Stays first, so that a pointer to the payload is also a pointer to its layout fields.
    LAYOUT_ITEM_PAYLOAD base;
    EFI_FORM_ID formId;
    EFI_GUID formSet;
};

// What tree entries and favourite entries carry. The text is the item's own (the string belongs to the control's
// form set), so the layout string id stays 0.
struct EntryPayload {
    LAYOUT_ITEM_PAYLOAD base;
    EFI_STRING_ID shown;
    // Borrowed from the parsed model; a new parse can leave it dangling, which is why the page
    // remembers a ModelStamp.
    SETUP_CONTROL_RECORD* control;
    uint16_t pageIndex;
    EFI_FORM_ID formId;
    uint8_t hasChildren;
};

// Owns the nodes made from the row table. Nodes added at run time are freed apart from it, through
// FreeChildren and FreeEntry.
BuiltPage builtPage;

// The model the page was built from. A form set parsed again while setup runs can move every control record, and
// the page's entries point at them.
struct ModelStamp {
    const uint8_t* controls = nullptr;
    size_t pages = 0;

    bool operator==(const ModelStamp&) const = default;
};
ModelStamp builtFrom;

// Cheap to take: it records the address of the control table and the number of pages, not their
// contents. A caller that knows of a change uses RebuildFavoritesAfterFormSetChange, which does
// not ask the stamp.
ModelStamp StampOfModel()
{
    return {SetupData.controlTable, SetupData.pages.size()};
}

CWidget* FocusedWidget()
{
    CFocusManager* manager = CSetupItemWidget::FocusManager();
    return manager ? manager->FocusedWidget() : nullptr;
}

bool Contains(const CWidget* outer, const CWidget* widget)
{
    for (; widget; widget = widget->GetParent()) {
        if (widget == outer)
            return true;
    }
    return false;
}

PAGE_NODE* Node(uint32_t lookup)
{
    return FavoritesPageRoot ? FindPageNode(FavoritesPageRoot, lookup) : nullptr;
}

// The origin and class are tested before the cast, because form buttons and tree rows carry
// payloads of other types. Items made by NewEntry pass; others give null.
EntryPayload* EntryOf(const PAGE_ITEM* item)
{
    return HasItem(item) && item->origin == ItemOrigin::LayoutRow && item->classCode == ItemClass::ControlLink
               ? static_cast<EntryPayload*>(item->payload)
               : nullptr;
}

SETUP_PAGE_RECORD* PageAt(uint16_t pageIndex)
{
    return pageIndex < SetupData.pages.size() ? SetupData.pages[pageIndex] : nullptr;
}

bool IsTreeRoot(const SETUP_PAGE_RECORD& page, uint16_t root)
{
    return page.parentPageId == root || page.parentPageId == 0;
}

// Picks the forms that get a button and a tree row: those hanging directly under the root page or
// with no parent, without the favourites form itself and without pages flagged as top level.
bool IsTopForm(const SETUP_PAGE_RECORD& page, uint16_t root)
{
    return page.formId != NeverShownFormId && page.formId != FavoritesFormId && IsTreeRoot(page, root) &&
           !(page.flags & PageTopLevel);
}

// The string that names a control in the tree and the list: a subtitle's title, a text's text, else the prompt.
EFI_STRING_ID ShownStringOf(const SETUP_CONTROL_RECORD& control)
{
    const IfrOp* op = control.questionOp;
    if (op && (op->OpCode == EFI_IFR_SUBTITLE_OP || control.type == ControlType::Subtitle))
        return GetTitleToken(op);
    if (control.type == ControlType::Text || !op)
        return control.prompt;
    return GetPromptToken(op);
}

void SetItemText(PAGE_ITEM* item, const WideString& text)
{
    if (!text)
        return;
    // The length is in bytes and counts the terminator: four characters take 10. If the copy
    // fails, the item keeps a null text with length 0.
    const size_t bytes = (text.Length() + 1) * sizeof(char16_t);
    item->text = static_cast<char16_t*>(AllocCopiedPool(text.CStr(), bytes));
    item->textLength = item->text ? static_cast<uint32_t>(bytes) : 0;
}

// Copies the payload into pool memory, so the caller's can live on the stack. If no node can be
// made the copy is freed here; otherwise the node carries it from then on.
PAGE_NODE* NewEntry(const EntryPayload& from, ItemDataAction callback, uint32_t widgetType, uint32_t lookup)
{
    auto* payload = static_cast<EntryPayload*>(AllocCopiedPool(&from, sizeof(from)));
    if (!payload)
        return nullptr;
    payload->base = {};
    payload->base.second = callback;
    PAGE_NODE* node = NewNode(ItemOrigin::LayoutRow, ItemClass::ControlLink, payload);
    if (!node) {
        FreePoolBuffer(payload);
        return nullptr;
    }
    node->valueKind = ITEM_VALUE_TEXT;
    node->widgetType = widgetType;
    node->lookupId = lookup;
    node->actionFlag = 1;
    node->dirty = DirtyValue;
    node->item->pageIndex = from.pageIndex;
    node->item->formId = from.formId;
    // The string id counts only within the control's own form set, so the text is fetched through
    // the control's handle and stored in the item.
    if (from.control)
        SetItemText(node->item, GetHiiString(from.control->handle, from.shown));
    return node;
}

// The nodes added under a container at run time go with their widgets.
void FreeChildren(PAGE_NODE* parent)
{
    if (!parent)
        return;
    // Taking the first child again on each pass avoids following a link in a freed node. Widgets
    // are detached while their node still exists, then the node is unlinked, then freed.
    while (PAGE_NODE* child = FirstChild(parent)) {
        DetachPageWidgets(child);
        RemoveChildNode(parent, child);
        FreeItemTree(child);
    }
}

void FreeEntry(PAGE_NODE* entry)
{
    // Hidden and invalidated first, while the frame can still be reached through the node, so that
    // its area is drawn anew without it.
    if (CWidget* frame = NodeFrame(entry)) {
        frame->SetVisible(false);
        frame->Invalidate();
    }
    DetachPageWidgets(entry);
    if (entry->parent)
        RemoveChildNode(entry->parent, entry);
    FreeItemTree(entry);
}

bool IsOnScreen(const PAGE_NODE* node)
{
    return ShownPage == FavoritesPageRoot && NodeFrame(node) != nullptr;
}

// A node added to a container that has widgets gets its own, bound and filled.
void ShowAddedNode(PAGE_NODE* node)
{
    // A parent without a frame has no widgets yet, so there is nothing to add here and the node
    // simply waits in the tree. Otherwise the widgets are made first, then bound, then filled with
    // values.
    if (!node || !node->parent || !NodeFrame(node->parent))
        return;
    CreatePageWidgets(node);
    BindPageWidgets(node, BindMode::Bind);
    BindPageWidgets(node, BindMode::SyncValues);
}

void InvalidateNode(PAGE_NODE* node)
{
    if (CWidget* frame = NodeFrame(node))
        frame->Invalidate();
}

// Makes the node and its styles but no widgets, so it works with the page off the screen. A caller
// that changes a visible list follows it with ShowAddedNode.
PAGE_NODE* AddFavoriteEntry(const EntryPayload& from)
{
    PAGE_NODE* list = Node(LookupFavoritesList);
    if (!list)
        return nullptr;
    PAGE_NODE* entry = NewEntry(from, OnFavoriteItemEvent, WidgetTreeMapItem, LookupFavoriteEntry);
    if (!entry)
        return nullptr;
    AppendChildNode(list, entry);
    ApplyStyleTable(entry, FavoritesStyles);
    return entry;
}

// The entry payload of a record's control, or false when the record shows no entry.
bool EntryOfRecord(const FAVORITE_RECORD& record, EntryPayload& entry)
{
    uint16_t pageIndex = NoPage;
    SETUP_CONTROL_RECORD* control = FindFavoriteControl(record, &pageIndex);
    if (!control)
        return false;
    entry = {};
    entry.shown = ShownStringOf(*control);
    entry.control = control;
    entry.pageIndex = pageIndex;
    entry.formId = record.formId;
    return true;
}

// Adds an entry for each usable control of the page and goes down into the sub-forms. The path
// holds the page indexes from the tree row's form to the current page, one per depth, and siblings
// reuse the same slot. With path 5, 9 a link in page 9 back to page 5 is found on the path and
// gets an entry without children.
void AddTreeEntries(PAGE_NODE* parent, SETUP_PAGE_RECORD* page, uint16_t pageIndex, uint16_t (&path)[MaxTreeDepth],
                    size_t depth)
{
    if (depth < MaxTreeDepth)
        path[depth] = pageIndex;
    ForEachPageControl(*page, [&](SETUP_CONTROL_RECORD& control) {
        if (IsSpecialListControl(control) || control.type == ControlType::Memo || control.type == ControlType::Text ||
            control.type == ControlType::Subtitle)
            return true;
        const EFI_STRING_ID shown = ShownStringOf(control);
        if (shown == 0 || shown == NoString)
            return true;
        const EntryPayload from{{}, shown, &control, pageIndex, page->formId, 0};
        PAGE_NODE* entry = NewEntry(from, OnTreeItemEvent, WidgetTreeNode, LookupTreeEntry);
        if (!entry)
            return false;
        AppendChildNode(parent, entry);
        if (control.type != ControlType::Submenu || control.destinationPageId == pageIndex)
            return true;
        SETUP_PAGE_RECORD* destination = PageAt(control.destinationPageId);
        if (!IsLivePage(destination) || destination->formId == 0 || destination->formId == NeverShownFormId ||
            std::ranges::find(ClosedForms, destination->formId) != std::end(ClosedForms))
            return true;
        // Forms that lead to each other would never end: a link back to a page on the path stays a leaf.
        const size_t onPath = std::min(depth + 1, MaxTreeDepth);
        if (depth + 1 >= MaxTreeDepth || std::find(path, path + onPath, control.destinationPageId) != path + onPath)
            return true;
        // From here on the entry is a branch: the payload marks it as one, and the lookup id
        // selects its style when AddFormsToTreeMap applies the table.
        static_cast<EntryPayload*>(entry->item->payload)->hasChildren = 1;
        entry->lookupId = LookupTreeBranch;
        AddTreeEntries(entry, destination, control.destinationPageId, path, depth + 1);
        return true;
    });
}

void AddFormButtons()
{
    PAGE_NODE* list = Node(LookupFormList);
    if (!list)
        return;
    uint16_t root = 0;
    for (size_t i = 0; i < SetupData.pages.size(); ++i) {
        const SETUP_PAGE_RECORD* page = SetupData.pages[i];
        bool found = false;
        // The setup's own forms are the tabs; the form sets of devices are reached through them.
        if (!IsLivePage(page) || PageFormSetGuid(*page, &found) != ENGINE_FORMSET_GUID || !found)
            continue;
        if (page->formId == RootFormId) {
            root = static_cast<uint16_t>(i);
            continue;
        }
        if (!IsTopForm(*page, root ? root : RootPageIndex))
            continue;
        auto* payload = static_cast<FormButtonPayload*>(AllocZeroedPool(sizeof(FormButtonPayload)));
        if (!payload)
            return;
        payload->base.value = OnTreeFormButton;
        payload->formId = page->formId;
        payload->formSet = ENGINE_FORMSET_GUID;
        PAGE_NODE* button = NewNode(ItemOrigin::LayoutRow, ItemClass::FormLink, payload);
        if (!button) {
            FreePoolBuffer(payload);
            return;
        }
        button->valueKind = ITEM_VALUE_TEXT;
        button->widgetType = WidgetTextButton;
        button->lookupId = LookupFormButton;
        button->actionFlag = 1;
        button->dirty = DirtyValue;
        button->item->formId = page->formId;
        button->item->pageIndex = static_cast<uint16_t>(i);
        SetItemText(button->item, GetHiiString(page->handle, page->title));
        AppendChildNode(list, button);
    }
}

// Changes the toggle's pictures and its label together. The label row is tied to the string
// TreeMapExpandAll, so the new words are written into that string and the button group is then
// refreshed to fetch them. Passing the words through a format of their own keeps a percent sign in
// a translation from being read as a format.
void SetToggleLook(bool expanded)
{
    PAGE_NODE* toggle = Node(LookupTreeToggle);
    if (!toggle)
        return;
    ApplyStyleTable(toggle, expanded ? CollapseButtonStyles : FavoritesStyles);
    if (toggle->widget)
        toggle->widget->ApplyAttributes(toggle->styleList);
    const WideString text = GetHiiString(OwnPackageList(), expanded ? Str::TreeMapCollapseAll : Str::TreeMapExpandText);
    if (text)
        SetHiiStringFormatted(ProgramHiiHandle, Str::TreeMapExpandAll, u"%s", text.CStr());
    PAGE_NODE* buttons = Node(LookupTreeButtons);
    MarkPageForRefresh(buttons);
    SyncPageWidgets(buttons);
    InvalidateNode(buttons);
}

void FocusFirstIn(PAGE_NODE* node)
{
    CWidget* frame = NodeFrame(node);
    if (!frame)
        return;
    if (CWidget* first = frame->FindNextFocusable(frame->GetFirstChild()))
        CApplication::GetInstance()->SetFocus(first);
}

// Gives the setup action to the focused widget inside the shown row.
void SendToShownRow(CONTROL_ACTION action)
{
    PAGE_NODE* row = FindShownTreeRow();
    CWidget* frame = NodeFrame(row);
    CWidget* focused = FocusedWidget();
    // If the focused widget lies inside the shown row it gets the key itself. With the focus
    // elsewhere, such as on a page button, the row's own widget gets the action.
    for (CWidget* up = focused; up; up = up->GetParent()) {
        if (up == frame) {
            focused->OnKey(action);
            return;
        }
    }
    if (row && row->widget)
        row->widget->OnKeyAction(action);
}

} // namespace

void BuildFavoritesPage()
{
    constexpr size_t RowCount = std::size(Rows);
    PAGE_LAYOUT_ROW rows[RowCount];
    for (size_t i = 0; i < RowCount; ++i)
        rows[i] = Rows[i].row;
    builtPage = BuildPageFromRows(rows, ItemClass::None, nullptr);
    FavoritesPageRoot = builtPage.Root();
    if (!FavoritesPageRoot)
        return;
    for (size_t i = 0; i < builtPage.count; ++i) {
        PAGE_NODE& node = builtPage.nodes[i];
        node.item->classCode = Rows[i].classCode;
        if (LAYOUT_ITEM_PAYLOAD* payload = node.item->Layout())
            payload->value = Rows[i].callback;
        node.actionFlag = Rows[i].callback ? 1 : 0;
    }
    AddFormButtons();
    // Last, so that the form buttons just added get their styles too.
    ApplyStyleTable(FavoritesPageRoot, FavoritesStyles);
}

void AddFormsToTreeMap(size_t first, size_t end)
{
    PAGE_NODE* map = Node(LookupTreeMapArea);
    if (!map)
        return;
    uint16_t root = 0;
    for (size_t i = first; i < end && i < SetupData.pages.size(); ++i) {
        SETUP_PAGE_RECORD* page = SetupData.pages[i];
        if (!IsLivePage(page))
            continue;
        if (page->formId == RootFormId) {
            root = static_cast<uint16_t>(i);
            continue;
        }
        if (!IsTopForm(*page, root ? root : RootPageIndex) || FindTreeRowByForm(page->formId))
            continue;
        // The row's payload is the page record itself, not a copy, and its origin keeps EntryOf
        // from reading it as an entry.
        PAGE_NODE* row = NewNode(ItemOrigin::EngineControl, ItemClass::ItemList, page);
        if (!row)
            return;
        row->widgetType = WidgetVerticalList;
        row->lookupId = LookupTreeRow;
        row->dirty = DirtyValue;
        row->item->pageIndex = static_cast<uint16_t>(i);
        row->item->formId = page->formId;
        AppendChildNode(map, row);
        // The entries come before the styles: ApplyStyleTable then reaches the whole tree,
        // branches included.
        AddTreeCandidates(row, page);
        ApplyStyleTable(row, FavoritesStyles);
    }
}

void AddTreeCandidates(PAGE_NODE* parent, SETUP_PAGE_RECORD* page)
{
    const uint16_t pageIndex = PageIndexOfRecord(page);
    if (!parent || !page || pageIndex == NoPage)
        return;
    uint16_t path[MaxTreeDepth] = {};
    AddTreeEntries(parent, page, pageIndex, path, 0);
}

size_t AddFavoriteItems()
{
    // Counts the records that got an entry. A record whose form or control is not found is left
    // out of the page but stays in the list, so the count can be lower than the list's length.
    size_t listed = 0;
    for (const FAVORITE_RECORD& record : FavoriteRecords) {
        EntryPayload entry;
        if (EntryOfRecord(record, entry) && AddFavoriteEntry(entry))
            ++listed;
    }
    return listed;
}

void RebuildFavoriteItems()
{
    PAGE_NODE* list = Node(LookupFavoritesList);
    if (!list)
        return;
    FreeChildren(list);
    for (const FAVORITE_RECORD& record : FavoriteRecords) {
        EntryPayload entry;
        if (EntryOfRecord(record, entry))
            ShowAddedNode(AddFavoriteEntry(entry));
    }
    if (IsOnScreen(list)) {
        PageSwitched = true;
        SyncPageWidgets(list);
        InvalidateNode(Node(LookupFavoritesArea));
    }
}

// Also serves as the rebuild. The records are read before the page because the entries are made
// from them, and a list already in memory is kept, unsaved changes included. The old page goes
// before the new one is built, and the stamp is taken from the same model that the entries will
// point at.
void LoadFavorites()
{
    LoadStoredFavorites();
    ForgetFavoritesPage();
    BuildFavoritesPage();
    builtFrom = StampOfModel();
    for (const EFI_FORM_ID formId : {EFI_FORM_ID{RootFormId}, EFI_FORM_ID{StartFormIdDefault}}) {
        const uint16_t index = PageIndexOfRecord(FindControlByKey(formId));
        if (index != NoPage)
            AddFormsToTreeMap(index, index + 1u);
    }
    const size_t listed = AddFavoriteItems();
    PrintDebugMessage("Setup: %d favourites, %d listed\n", FavoriteRecords.size(), listed);
    FavoritesChanged = 1;
    // Reads the variable at each call, so the hook returns the current root after a rebuild as
    // well.
    ExitPages.favoritesPage = [] { return FavoritesPageRoot; };
    ExitPages.saveFavorites = SaveFavoriteRecords;
}

void RebuildFavoritesIfModelMoved()
{
    if (!FavoritesPageRoot || builtFrom == StampOfModel())
        return;
    PrintDebugMessage("Setup: favourites built again over the changed model\n");
    LoadFavorites();
}

// Rebuilds without asking the stamp and puts the user back on the form he had open. The form id is
// copied out because its row is freed by the rebuild.
void RebuildFavoritesAfterFormSetChange()
{
    if (!FavoritesPageRoot)
        return;
    PAGE_NODE* row = FindShownTreeRow();
    const EFI_FORM_ID shownForm = row && row->HasItem() ? row->item->formId : EFI_FORM_ID{StartFormIdDefault};
    const bool shown = ShownPage == FavoritesPageRoot;
    // Off the screen first: the page's widgets go with its nodes.
    if (shown)
        ShowPageTree(CurrentPageRoot, CurrentItem);
    PrintDebugMessage("Setup: favourites built again over the changed model\n");
    LoadFavorites();
    if (shown && FavoritesPageRoot) {
        MarkPageForRefresh(FavoritesPageRoot);
        ShowPageTree(FavoritesPageRoot, nullptr);
        FocusTreeForm(shownForm);
    } else if (ShownPage == AdvancedFrameRoot && ShownFormId == FavoritesFormId) {
        OnFavoritesTabSelect(LastTabItem);
    }
}

void ForgetFavoritesPage()
{
    if (!FavoritesPageRoot)
        return;
    DetachPageWidgets(FavoritesPageRoot);
    // These nodes hang in the built page but are not part of it, so they go before FreeBuiltPage.
    // The root is cleared after that, since Node searches from it. The records in FavoriteRecords
    // stay.
    for (const uint32_t lookup : {LookupFormList, LookupTreeMapArea, LookupFavoritesList})
        FreeChildren(Node(lookup));
    FreeBuiltPage(builtPage);
    FavoritesPageRoot = nullptr;
    TreeMapExpanded = 0;
}

void AddFavorite(PAGE_ITEM* item)
{
    const EntryPayload* from = EntryOf(item);
    if (!from || !from->control)
        return;
    // False for a control already listed, so choosing the same tree entry twice does not add a
    // second line.
    if (!AppendFavoriteRecord(FavoriteRecordOf(*from->control, from->formId)))
        return;
    PrintDebugMessage("Setup: favourite %d of form %d added\n", from->control->controlNumber, from->formId);
    PAGE_NODE* entry = AddFavoriteEntry(*from);
    PAGE_NODE* list = Node(LookupFavoritesList);
    if (entry && IsOnScreen(list)) {
        ShowAddedNode(entry);
        PageSwitched = true;
        SyncPageWidgets(list);
        if (list->widget)
            list->widget->OnKeyAction(CVerticalListContainer::RefreshLastRow);
        InvalidateNode(Node(LookupFavoritesArea));
    }
    // Stored at once, while the list itself waits for the setup to save.
    SetFavoritesCleared(false);
}

void RemoveSelectedFavorite(PAGE_ITEM* item)
{
    PAGE_NODE* list = Node(LookupFavoritesList);
    PAGE_NODE* entry = HasItem(item) ? FindNodeByItem(item, list) : nullptr;
    // Without an entry named, the one that has the focus.
    CWidget* focused = FocusedWidget();
    for (PAGE_NODE* child = FirstChild(list); child && !entry; child = child->next) {
        for (CWidget* up = focused; up && !entry; up = up->GetParent()) {
            if (up == NodeFrame(child))
                entry = child;
        }
    }
    const EntryPayload* payload = entry ? EntryOf(entry->item) : nullptr;
    // The record goes first, because it is found through the payload, which must not be used once
    // the entry is freed. If no record matches, the entry stays.
    if (!payload || !payload->control || !RemoveFavoriteRecord(FavoriteRecordOf(*payload->control, payload->formId)))
        return;
    PrintDebugMessage("Setup: favourite %d of form %d removed\n", payload->control->controlNumber, payload->formId);
    // The focus goes to the entry before, or after when the first one went.
    PAGE_NODE* next = entry->previous ? entry->previous : entry->next;
    // Moved before the entry is freed, so that the focus does not stay on a widget that goes away.
    if (CWidget* frame = NodeFrame(next))
        CApplication::GetInstance()->SetFocus(frame);
    FreeEntry(entry);
    InvalidateNode(Node(LookupFavoritesArea));
}

// Works from the entries, not from the records: a record whose control was not found has no entry
// and survives, as the count in the message shows. With 5 records of which 4 are listed, 1 is
// kept.
void DeleteAllFavorites()
{
    SetFavoritesCleared(true);
    PAGE_NODE* list = Node(LookupFavoritesList);
    for (PAGE_NODE* entry = FirstChild(list); entry;) {
        PAGE_NODE* next = entry->next;
        const EntryPayload* payload = EntryOf(entry->item);
        if (payload && payload->control && RemoveFavoriteRecord(FavoriteRecordOf(*payload->control, payload->formId)))
            FreeEntry(entry);
        entry = next;
    }
    InvalidateNode(Node(LookupFavoritesArea));
    PrintDebugMessage("Setup: favourites deleted, %d records kept\n", FavoriteRecords.size());
}

// Recover mode lets LoadFavoriteRecords run although a stored list or an earlier pass would stop
// it, and is dropped right after so that later calls are stopped again. The defaults arrive as
// bare records, so RebuildFavoriteItems has to make their entries. The cleared flag, which
// DeleteAllFavorites has just set, is taken back at the end.
void OnRecoverDefaultFavorites(PAGE_ITEM*, void*)
{
    DeleteAllFavorites();
    FavoriteRecoverMode = 1;
    LoadFavoriteRecords();
    FavoriteRecoverMode = 0;
    RebuildFavoriteItems();
    FavoritesChanged = 1;
    SetFavoritesCleared(false);
    PrintDebugMessage("Setup: default favourites recovered, %d records\n", FavoriteRecords.size());
}

// The shown row is known by its widget alone: FocusTreeForm hides all rows before it shows one.
// Null when the rows have no widgets.
PAGE_NODE* FindShownTreeRow()
{
    for (PAGE_NODE* row = FirstChild(Node(LookupTreeMapArea)); row; row = row->next) {
        if (const CWidget* frame = NodeFrame(row); frame && frame->GetVisible())
            return row;
    }
    return nullptr;
}

PAGE_NODE* FindTreeRowByForm(EFI_FORM_ID formId)
{
    for (PAGE_NODE* row = FirstChild(Node(LookupTreeMapArea)); row; row = row->next) {
        if (row->HasItem() && row->item->formId == formId)
            return row;
    }
    return nullptr;
}

void FocusTreeForm(EFI_FORM_ID formId)
{
    // The rows share one area, so they are hidden before one is brought up. If the form has no row
    // and none can be made, they stay hidden.
    for (PAGE_NODE* row = FirstChild(Node(LookupTreeMapArea)); row; row = row->next) {
        if (CWidget* frame = NodeFrame(row))
            frame->SetVisible(false);
    }
    PAGE_NODE* row = FindTreeRowByForm(formId);
    if (!row) {
        const uint16_t index = PageIndexOfRecord(FindControlByKey(formId));
        if (index != NoPage)
            AddFormsToTreeMap(index, index + 1u);
        row = FindTreeRowByForm(formId);
        ShowAddedNode(row);
    }
    CWidget* frame = NodeFrame(row);
    if (!frame)
        return;
    frame->SetVisible(true);
    frame->BringToFront();
    frame->Invalidate();
    FocusFirstIn(row);
    PrintDebugMessage("Setup: tree map of form %d shown\n", formId);
    // The toggle starts again from "expand all" for each form.
    if (TreeMapExpanded) {
        TreeMapExpanded = 0;
        SetToggleLook(false);
    }
}

// Does two jobs. Without an event it opens the favourites page; with one it handles the hint
// bubble at the pointer, where a first value of 0 shows the bubble and another value sends it
// back.
void ShowFavoriteHint(PAGE_ITEM*, void* event)
{
    CTextBubble* bubble = CDesktop::GetInstance() ? CDesktop::GetInstance()->hintBubble : nullptr;
    if (!event) {
        if (bubble && bubble->GetWidget())
            bubble->GetWidget()->SendToBack();
        // Before the page is shown, because its entries may point at control records that have
        // moved. The rebuild may fail and leave no page, hence the test after it.
        RebuildFavoritesIfModelMoved();
        if (!FavoritesPageRoot)
            return;
        MarkPageForRefresh(FavoritesPageRoot);
        ShowPageTree(FavoritesPageRoot, nullptr);
        PrintDebugMessage("Setup: favourites page shown\n");
        FocusTreeForm(StartFormIdDefault);
        return;
    }
    CWidget* widget = bubble ? bubble->GetWidget() : nullptr;
    if (!widget)
        return;
    uint32_t hover = 0;
    std::memcpy(&hover, event, sizeof(hover));
    if (hover != 0) {
        widget->SendToBack();
        widget->Invalidate();
        return;
    }
    const CApplication* application = CApplication::GetInstance();
    const CDesktop* desktop = CDesktop::GetInstance();
    // The bubble is 115 by 25 in design units and sits 32 below the pointer, which makes 57 in
    // height. At 1024 x 768 it is moved while the pointer is left of 909 and above 711; beyond
    // that it comes up with its earlier place and text.
    const int32_t width = ScaleLength(115, DisplayScaleX), height = ScaleLength(25, DisplayScaleY);
    if (application->pointerX + width < static_cast<int32_t>(desktop->screenWidth) &&
        application->pointerY + ScaleLength(57, DisplayScaleY) < static_cast<int32_t>(desktop->screenHeight)) {
        WideString hint = GetHiiString(OwnPackageList(), Str::PinboardHint);
        widget->SetX(application->pointerX);
        widget->SetY(application->pointerY + ScaleLength(32, DisplayScaleY));
        widget->SetWidth(width);
        widget->SetHeight(height);
        widget->SetVisible(true);
        if (hint)
            bubble->SetText(hint.Data());
    }
    widget->BringToFront();
}

void OnFavoritesKey()
{
    if (ShownPage && ShownPage == AdvancedFrameRoot)
        ShowFavoriteHint(nullptr, nullptr);
}

void OnTreeFormButton(PAGE_ITEM* item, void*)
{
    if (!HasItem(item) || !item->payload)
        return;
    FocusTreeForm(static_cast<const FormButtonPayload*>(item->payload)->formId);
    LastTabItem = item;
}

// The value decides: OpenEntry shows the control's help text on the page, and other values add the
// control to the favourites. Without data the value is 0.
void OnTreeItemEvent(PAGE_ITEM* item, void* data)
{
    uint32_t value = 0;
    if (data)
        std::memcpy(&value, data, sizeof(value));
    if (value != CTreeMapItem::OpenEntry) {
        AddFavorite(item);
        return;
    }
    const EntryPayload* entry = EntryOf(item);
    PAGE_NODE* help = Node(LookupTreeMapHelp);
    if (!entry || !entry->control || !help || !help->widget)
        return;
    const SETUP_CONTROL_RECORD& control = *entry->control;
    const WideString text =
        GetHiiString(control.handle, control.questionOp ? GetHelpToken(control.questionOp) : control.help);
    if (!text)
        return;
    const size_t bytes = (text.Length() + 1) * sizeof(char16_t);
    auto* copy = static_cast<char16_t*>(AllocCopiedPool(text.CStr(), bytes));
    if (!copy)
        return;
    help->widget->SetValueKind(ITEM_VALUE_TEXT);
    help->widget->SetValue(copy, bytes);
    InvalidateNode(help);
}

// Removes the favourite, or for OpenEntry leaves this page and goes to the control it names. The
// way there has fixed steps: return to the frame, select the tab that holds the page, select the
// page, then find the control among its groups and focus it. If the control has no group there,
// the page is simply left open.
void OnFavoriteItemEvent(PAGE_ITEM* item, void* data)
{
    uint32_t value = 0;
    if (data)
        std::memcpy(&value, data, sizeof(value));
    if (value != CTreeMapItem::OpenEntry) {
        RemoveSelectedFavorite(item);
        return;
    }
    const EntryPayload* entry = EntryOf(item);
    if (!entry || !entry->control)
        return;
    // Copied first: showing the frame may free nothing here, but the entry belongs to a page that is left.
    const SETUP_CONTROL_RECORD* control = entry->control;
    const uint16_t pageIndex = entry->pageIndex;
    RedisplayCurrentPage();
    uint16_t top = pageIndex;
    // Climbs to the page directly under the root, whose form is the tab: page 12 with parent 7
    // ends at 7 when 7 hangs under RootPageIndex. The steps are bounded by the number of pages, so
    // parents that form a ring cannot hold the loop.
    for (size_t guard = 0; guard < SetupData.pages.size(); ++guard) {
        const SETUP_PAGE_RECORD* page = PageAt(top);
        if (!page || page->parentPageId == RootPageIndex || page->parentPageId == 0)
            break;
        top = page->parentPageId;
    }
    if (const SETUP_PAGE_RECORD* page = PageAt(top))
        ShowFormTab(page->formId);
    PAGE_ITEM* tab = TabTargetPage(LastTabItem) != NoPage ? LastTabItem : nullptr;
    SelectFormPage(pageIndex);
    // The frame comes back to the control's tab, which leads to this page again: the page's own item takes no
    // focus, and without one the frame would come back on its first tab.
    if (tab)
        CurrentItem = tab;
    PAGE_NODE* page = FindFormPage(pageIndex);
    for (PAGE_NODE* group = FirstChild(FindFirstItemList(page)); group; group = group->next) {
        const SETUP_CONTROL_RECORD* shown = group->HasItem() ? group->item->Control() : nullptr;
        if (!shown || shown->pageId != control->pageId || shown->controlNumber != control->controlNumber ||
            shown->controlKey != control->controlKey)
            continue;
        PAGE_NODE* target = nullptr;
        for (PAGE_NODE* child = FirstChild(group); child && !target; child = child->next) {
            // Within the group the link or the value takes the focus, whichever comes first; a
            // group with neither ends the search without a focus change.
            if (child->lookupId == LookupLink ||
                (child->HasItem() && child->item->classCode == ItemClass::ControlValue))
                target = child;
        }
        CWidget* widget = NodeFrame(target);
        if (!widget)
            return;
        CApplication::GetInstance()->SetFocus(widget);
        // A value made of fields (a date, a time) takes the focus in its first field.
        if (!Contains(widget, FocusedWidget()))
            if (CWidget* field = widget->FindNextFocusable(widget->GetFirstChild()))
                CApplication::GetInstance()->SetFocus(field);
        // Calls still deferred at this point, after the focus has moved, run before an owner is
        // told to show the focused widget.
        CDeferredCallList::GetInstance()->RunPending();
        PrintDebugMessage("Setup: favourite %d of form %d focused\n", control->controlNumber, ShownFormId);
        for (CWidget* up = widget->GetParent(); up; up = up->GetParent()) {
            if (up->GetOwner()) {
                up->GetOwner()->OnWidgetEvent(WIDGET_EVENT_SHOW_FOCUSED);
                break;
            }
        }
        return;
    }
}

void ToggleExpandAll(PAGE_ITEM*, void*)
{
    PAGE_NODE* row = FindShownTreeRow();
    CWidget* frame = NodeFrame(row);
    if (!frame)
        return;
    // Sent to the frame of the shown row, so the rows of other forms keep their state.
    frame->BroadcastEvent(TreeMapExpanded ? WIDGET_EVENT_COLLAPSE_ALL : WIDGET_EVENT_EXPAND_ALL);
    // Opening or closing changes the height of the tree, so the view goes back to the top.
    if (row->widget)
        if (CWidget* content = row->widget->GetContentWidget())
            content->MoveTo(0, 0);
    TreeMapExpanded = TreeMapExpanded ? 0 : 1;
    SetToggleLook(TreeMapExpanded != 0);
}

void TreePageUp(PAGE_ITEM*, void*)
{
    SendToShownRow(CONTROL_ACTION::PageUp);
}

void TreePageDown(PAGE_ITEM*, void*)
{
    SendToShownRow(CONTROL_ACTION::PageDown);
}
