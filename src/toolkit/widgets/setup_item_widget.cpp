/*
 * Gives the setup's items their common behaviour: attributes, state colours and images, value
 * ownership, focus and pointer handling, and animated moves. An attribute list is read node by
 * node into tables indexed by visual state, and RefreshColors later picks from them by the item's
 * state, hover and focus. Keys become widget events that climb the tree, and a container turns the
 * ones it wants back into key actions. Focus news climbs the same way, with the shared
 * FocusChainWidget telling each container which frame below it the news came through.
 */
#include "toolkit/widgets/setup_item_widget.h"

#include "toolkit/application.h"
#include "toolkit/compositor.h"
#include "toolkit/focus_manager.h"
#include "toolkit/layout_manager.h"
#include "toolkit/pointer_dispatcher.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>

// Shared by the items: the frame that last took part in the focus news on its way up. AttachWidget
// clears it when that frame goes.
CWidget* CSetupItemWidget::FocusChainWidget = nullptr;

namespace {

// The navigation keys and the widget events that carry them up the tree, one for one.
constexpr struct {
    CONTROL_ACTION action;
    uint32_t event;
} NavigationEvents[] = {
    {CONTROL_ACTION::Left, WIDGET_EVENT_LEFT},      {CONTROL_ACTION::Right, WIDGET_EVENT_RIGHT},
    {CONTROL_ACTION::Up, WIDGET_EVENT_UP},          {CONTROL_ACTION::Down, WIDGET_EVENT_DOWN},
    {CONTROL_ACTION::PageUp, WIDGET_EVENT_PAGE_UP}, {CONTROL_ACTION::PageDown, WIDGET_EVENT_PAGE_DOWN},
    {CONTROL_ACTION::NextField, WIDGET_EVENT_TAB},  {CONTROL_ACTION::Home, WIDGET_EVENT_HOME},
    {CONTROL_ACTION::End, WIDGET_EVENT_END},
};

// Turns a visual state into an index for the image arrays.
constexpr size_t Slot(VisualState state)
{
    return static_cast<size_t>(state);
}

// The state-image slots that the package and id codes 367 to 376 name; 369 and 374 name no slot.
constexpr VisualState ImageSlotOfCode[] = {VisualState::Normal, VisualState::Focused, VisualState::Count,
                                           VisualState::Hovered, VisualState::HoveredFocused};

constexpr uint32_t MoveMs = 100;

void ShowCursor(CursorImage image)
{
    // Without a cursor widget there is nothing to change.
    if (CWidget* cursor = CCompositor::GetInstance()->cursorWidget)
        cursor->SetImage(SetupImagePackageGuid, static_cast<uint16_t>(image));
}

} // namespace

CSetupItemWidget::CSetupItemWidget(CWidget* parent) : CFramedPanel{parent}
{
    // ItemOf relies on this mark before it casts a panel to an item.
    isItem = true;
    SetContentInsets(0, 0);
    SetFillColour(0);
    SetBorderColour(0);
    SetCornerRadius(0);
    SetFrameMargin(3);
    if (CWidget* content = GetContent()) {
        content->SetAlignOffsetX(0);
        content->SetAlignOffsetY(0);
        content->SetX(0);
        content->SetY(0);
    }
    if (CWidget* frame = GetWidget()) {
        frame->SetAcceptsPointer(true);
        // Fill, border and shadow start switched off; the attribute list can turn them on one by
        // one.
        frame->SetFill(false);
        frame->SetBorder(false);
        frame->SetShadow(false);
    }
    textColours[VisualState::Normal] = Theme::Text;
    textColours[VisualState::Disabled] = Theme::Disabled;
    textColours[VisualState::Focused] = Theme::Text;
    textColours[VisualState::Hovered] = Theme::Text;
    textColours[VisualState::HoveredFocused] = Theme::Text;
    borderColours[VisualState::Normal] = Theme::Line;
    borderColours[VisualState::Focused] = Theme::Accent;
    borderColours[VisualState::Hovered] = Theme::Dim;
    borderColours[VisualState::HoveredFocused] = Theme::Accent;
    fillColours[VisualState::Normal] = Theme::Panel;
    fillColours[VisualState::Focused] = Theme::Raised;
    fillColours[VisualState::Disabled] = Theme::Background;
    fillColours[VisualState::Hovered] = Theme::Raised;
    // With the package filled in beforehand, an attribute list need only give an image id.
    for (auto& image : stateImages)
        image.package = SetupImagePackageGuid;
    for (auto& image : iconImages)
        image.package = SetupImagePackageGuid;
    moveAnimation.reset(new CAnimation(MoveMs, EaseInCubic, this, MoveAnimationId));
}

void CSetupItemWidget::OnAnimationProgress(uint32_t id, double progress)
{
    // Progress that carries another id is not for the move and is left alone.
    if (id == MoveAnimationId)
        OnMoveProgress(progress);
}

CSetupItemWidget::~CSetupItemWidget()
{
    // The item owns both buffers. The layout data is freed according to layoutKind, so the two
    // must still belong together here.
    FreePoolBuffer(value);
    FreeLayoutData(layoutData, layoutKind);
}

// Gives null for a panel that is not an item, so callers can test a frame of unknown kind.
CSetupItemWidget* CSetupItemWidget::ItemOf(const CWidget* frame)
{
    CFramedPanel* panel = PanelOf(frame);
    return panel && panel->IsItem() ? static_cast<CSetupItemWidget*>(panel) : nullptr;
}

void CSetupItemWidget::AttachWidget(CWidget* newWidget)
{
    // The frame is going: nothing may start a focus walk from it any more.
    if (!newWidget && GetWidget() && FocusChainWidget == GetWidget())
        FocusChainWidget = nullptr;
    // The check above needs the old frame, so the base class may replace it only now.
    CFramedPanel::AttachWidget(newWidget);
}

void CSetupItemWidget::CallItem(uint32_t event, void* data)
{
    if (!itemCallback)
        return;
    // Holds the item until the callback has returned. The event code is passed by the address of a
    // parameter, so that pointer is good only during the call.
    ItemKeepAlive keep{this};
    itemCallback(userData, &event, data);
}

bool CSetupItemWidget::CanReportToItem() const
{
    return itemCallback && IsItemUserData(userData) && GetWidget() && GetWidget()->GetEnabled();
}

// Disabled outweighs hover and focus: a disabled item under the pointer still shows the disabled
// look. Otherwise the two flags choose one of four states.
VisualState CSetupItemWidget::CurrentVisualState() const
{
    if (itemState == ItemState::Disabled)
        return VisualState::Disabled;
    if (hovered)
        return focused ? VisualState::HoveredFocused : VisualState::Hovered;
    return focused ? VisualState::Focused : VisualState::Normal;
}

void CSetupItemWidget::DeliverUp(uint32_t code)
{
    if (CWidget* frame = GetWidget())
        frame->SendEventUp(code);
}

// Adds this frame to the chain of default focuses from the focused item up to the root. If a
// button inside a panel takes the focus, the panel records the button as its default focus and
// puts itself in the chain; its parent then records the panel in the same way.
void CSetupItemWidget::TakeFocusIn(bool activate)
{
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    frame->SetDefaultFocus(FocusChainWidget);
    FocusChainWidget = frame;
    // The event goes up only after the chain names this frame, since a parent that answers it with
    // TakeFocusIn reads the chain at once.
    frame->SendEventUp(WIDGET_EVENT_FOCUS_IN);
    if (activate)
        frame->ActivateDefaultFocus();
}

// Looks for the next item to focus among the children of one container, from the sibling after the
// start, or from the near end if the start is no child of it. Returns false when none is found,
// and the focus then stays put.
bool CSetupItemWidget::WalkFocus(CWidget* items, CWidget* start, bool backward, bool wrap)
{
    CWidget* frame = GetWidget();
    if (!frame || !items)
        return false;
    // The child count limits the walk to one round, so wrapping ends even if nothing can take the
    // focus. With three children and the third as the start, a wrapping walk tries the first, the
    // second and then the third again.
    size_t children = 0;
    for (const CWidget* child = items->GetFirstChild(); child; child = child->GetNextSibling())
        ++children;
    CWidget* const end = backward ? items->GetLastChild() : items->GetFirstChild();
    CWidget* sibling =
        start && start->GetParent() == items ? (backward ? start->GetPrevSibling() : start->GetNextSibling()) : end;
    for (size_t visited = 0; visited < children; ++visited) {
        if (!sibling) {
            if (!wrap)
                return false;
            sibling = end;
        }
        if (sibling->GetVisible()) {
            // Hidden children are skipped before the search, so it does not start from one.
            if (CWidget* found = backward ? frame->FindPreviousFocusable(sibling) : frame->FindNextFocusable(sibling)) {
                CApplication::GetInstance()->SetFocus(found);
                return true;
            }
        }
        sibling = backward ? sibling->GetPrevSibling() : sibling->GetNextSibling();
    }
    return false;
}

// Returns false when the frame has no parent or the parent has no layout manager; the order is
// then left as it is.
bool CSetupItemWidget::ReorderParent()
{
    CWidget* frame = GetWidget();
    CWidget* parent = frame ? frame->GetParent() : nullptr;
    CLayoutManager* manager = parent ? parent->GetLayoutManager() : nullptr;
    if (!manager)
        return false;
    manager->ApplyOrder(parent);
    return true;
}

// Handles the few attributes that belong to the label and returns whether the node was one of
// them, so a caller can treat the rest itself. The label widget must exist.
bool CSetupItemWidget::ApplyLabelPlacement(CWidget* labelWidget, const LAYOUT_ATTRIBUTE& node)
{
    switch (static_cast<uint32_t>(node.code)) {
    case 312:
        labelWidget->SetHorizontalAlignment(static_cast<WidgetAlignment>(node.Byte()));
        return true;
    case 328:
        labelWidget->SetVerticalAlignment(static_cast<WidgetAlignment>(node.Byte()));
        return true;
    case 332:
        labelWidget->SetAutoSize(node.Flag());
        return true;
    case 333:
        labelWidget->SetX(node.Number());
        return true;
    default:
        return false;
    }
}

void CSetupItemWidget::ShowImage(CWidget* widget, const ItemImage& image)
{
    if (!widget)
        return;
    // An image file wins over a package image. With neither, the widget keeps what it shows.
    if (image.hasFile) {
        widget->SetImageVisible(true);
        widget->SetImage(image.file, 0);
    } else if (image.id != 0) {
        widget->SetImageVisible(true);
        widget->SetImage(image.package, image.id);
    }
}

// The same 16 bytes mean two things: with an image id they name the package that holds the image,
// and with id 0 they name an image file. Bytes of another length are ignored.
void CSetupItemWidget::SetStateImage(VisualState state, ByteSpan bytes, uint16_t imageId)
{
    if (bytes.size() != sizeof(EFI_GUID))
        return;
    ItemImage& image = stateImages[Slot(state)];
    if (imageId != 0) {
        CopyBytes(WritableBytesOf(image.package), bytes);
        image.id = imageId;
    } else {
        CopyBytes(WritableBytesOf(image.file), bytes);
        image.hasFile = true;
    }
}

void CSetupItemWidget::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    // The file images and the fonts are the list's to give; a new list starts without them.
    for (auto& image : stateImages)
        image.hasFile = false;
    hasFont = false;
    // The list is kept by pointer, not copied.
    attributes = list;
    // Nodes apply in list order, so of two nodes with the same code the later one counts.
    for (const auto& node : AttributeNodes{list})
        ApplyAttribute(node);
}

void CSetupItemWidget::ApplyAttribute(const LAYOUT_ATTRIBUTE& node)
{
    CWidget* frame = GetWidget();
    CWidget* content = GetContent();
    if (!frame || !content)
        return;
    const auto code = static_cast<uint32_t>(node.code);
    // Package and id arrive as separate nodes, in either order. Nothing is shown while the id is
    // 0, and whichever node comes second shows the complete pair.
    const auto showPackageImage = [&](ItemImage& image) {
        if (image.id != 0)
            frame->SetImage(image.package, image.id);
    };
    const auto setFileImage = [&](VisualState state) {
        // A node that carries no GUID leaves both the slot and the frame's image as they were.
        if (const auto guid = node.Guid()) {
            stateImages[Slot(state)].file = *guid;
            stateImages[Slot(state)].hasFile = true;
            frame->SetImage(*guid, 0);
        }
    };
    switch (node.code) {
    case LayoutAttr::LAYOUT_ATTR_X:
        frame->SetX(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_Y:
        frame->SetY(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_WIDTH:
        frame->SetWidth(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_HEIGHT:
        frame->SetHeight(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_FOREGROUND_COLOR:
        // The colour is stored for the normal state and also goes to the frame at once, while the
        // colours for the other states are only stored.
        textColours[VisualState::Normal] = node.Colour();
        frame->SetForegroundColor(node.Colour());
        return;
    case LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR:
        backgroundColours[VisualState::Normal] = node.Colour();
        frame->SetBackgroundColor(node.Colour());
        return;
    case LayoutAttr::LAYOUT_ATTR_FONT:
        if (const auto guid = node.Guid()) {
            font = *guid;
            hasFont = true;
        }
        return;
    case LayoutAttr::LAYOUT_ATTR_FONT_SIZE:
        fontSize = static_cast<uint32_t>(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_ALIGNMENT:
        alignment = node.Number();
        return;
    case LayoutAttr::LAYOUT_ATTR_IMAGE:
        setFileImage(VisualState::Normal);
        return;
    case LayoutAttr::LAYOUT_ATTR_TEXT_FOCUSED:
        textColours[VisualState::Focused] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_TEXT_DISABLED:
        textColours[VisualState::Disabled] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_TEXT_HOVERED:
        textColours[VisualState::Hovered] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_TEXT_HOVERED_FOCUSED:
        textColours[VisualState::HoveredFocused] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_OFFSET_X:
        frame->SetAlignOffsetX(node.Number());
        // The content moves along with the frame's offset, both as an alignment offset and as its
        // position.
        content->SetAlignOffsetX(node.Number());
        content->SetX(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_OFFSET_Y:
        frame->SetAlignOffsetY(node.Number());
        content->SetAlignOffsetY(node.Number());
        content->SetY(node.Number());
        return;
    case LayoutAttr::LAYOUT_ATTR_IMAGE_FOCUSED:
        setFileImage(VisualState::Focused);
        return;
    case LayoutAttr::LAYOUT_ATTR_IMAGE_HOVERED:
        setFileImage(VisualState::Hovered);
        return;
    case LayoutAttr::LAYOUT_ATTR_IMAGE_HOVERED_FOCUSED:
        setFileImage(VisualState::HoveredFocused);
        return;
    case LayoutAttr::LAYOUT_ATTR_ALPHA:
        frame->SetAlpha(node.Byte());
        return;
    case LayoutAttr::LAYOUT_ATTR_AUTO_HEIGHT:
        frame->SetAutoHeight(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_AUTO_WIDTH:
        frame->SetAutoWidth(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_AUTO_SIZE:
        frame->SetAutoSize(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_ENABLED:
        frame->SetEnabled(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_BACKGROUND_FOCUSED:
        backgroundColours[VisualState::Focused] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_BACKGROUND_HOVERED:
        backgroundColours[VisualState::Hovered] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED:
        backgroundColours[VisualState::HoveredFocused] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_BACKGROUND_DISABLED:
        backgroundColours[VisualState::Disabled] = node.Colour();
        return;
    case LayoutAttr::LAYOUT_ATTR_FOCUS_SCOPE:
        frame->SetFocusScope(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_FILL:
        frame->SetFill(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_BORDER:
        frame->SetBorder(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_SHADOW:
        frame->SetShadow(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_PASS_KEYS:
        frame->SetPassKeysToNext(node.Flag());
        return;
    case LayoutAttr::LAYOUT_ATTR_TEXT_SELECTED:
        selectedTextColour = node.Colour();
        return;
    default:
        break;
    }
    // These codes fill numbered slots, 340 slot 0 and 347 slot 7. What a slot means is up to the
    // concrete widget: CReorderPanel, for one, takes its direction from parameter 0.
    if (code >= 340 && code <= 347) {
        layoutParameters[code - 340] = node.Number();
    } else if (code >= 367 && code <= 371) {
        // The codes do not run in the order of the visual states, so the table translates them:
        // 370 is entry 3, the hovered slot, while 369 is entry 2 and names none.
        const VisualState state = ImageSlotOfCode[code - 367];
        const auto guid = node.Guid();
        if (state != VisualState::Count && guid) {
            stateImages[Slot(state)].package = *guid;
            showPackageImage(stateImages[Slot(state)]);
        }
    } else if (code >= 372 && code <= 376) {
        const VisualState state = ImageSlotOfCode[code - 372];
        if (state != VisualState::Count) {
            // The same table serves the ids, five codes further on: 375 is entry 3, the hovered
            // slot again.
            stateImages[Slot(state)].id = node.Word();
            showPackageImage(stateImages[Slot(state)]);
        }
    } else if (code >= 377 && code <= 381) {
        // Icon packages and ids are only stored here; the frame's own image is not touched.
        if (const auto guid = node.Guid())
            iconImages[code - 377].package = *guid;
    } else if (code >= 382 && code <= 386) {
        iconImages[code - 382].id = node.Word();
    } else if (code >= 1000 && code <= 1004) {
        // Unlike the images, the colours go straight to the table by index, without translation:
        // 1002 is border entry 2 and 1007 is fill entry 2.
        borderColours.of[code - 1000] = node.Colour();
    } else if (code >= 1005 && code <= 1009) {
        fillColours.of[code - 1005] = node.Colour();
    }
}

// Takes over the buffer, which must come from the pool, and frees the one held before. The caller
// must not free it afterwards, and must not pass the buffer that the item already holds. Null
// clears the value and its length.
void CSetupItemWidget::SetValue(void* data, size_t length)
{
    FreePoolBuffer(value);
    value = static_cast<uint8_t*>(data);
    valueLength = data ? length : 0;
}

void CSetupItemWidget::SetItemState(ItemState state)
{
    itemState = state;
    if (CWidget* frame = GetWidget()) {
        // A disabled item stays visible but cannot take the focus; only a normal one can.
        frame->SetVisible(state != ItemState::Hidden);
        frame->SetFocusable(state == ItemState::Normal);
    }
}

void CSetupItemWidget::SetItemStateRefreshing(ItemState state)
{
    // The call is qualified, so a derived SetItemState that uses this helper is not entered again.
    CSetupItemWidget::SetItemState(state);
    if (state == ItemState::Hidden)
        return;
    RefreshColors();
}

void CSetupItemWidget::SetLayoutData(void* data)
{
    // The old data is freed by the kind that stands at this moment, so layoutKind must still
    // describe the old data when this is called.
    FreeLayoutData(layoutData, layoutKind);
    layoutData = data;
}

// Switches the frame's enabled flag, which RegisterFocus and CanReportToItem test. The frame's
// focusable flag follows the item state in SetItemState instead.
void CSetupItemWidget::SetFocusable(bool on)
{
    if (CWidget* frame = GetWidget())
        frame->SetEnabled(on);
}

void CSetupItemWidget::RegisterFocus()
{
    CWidget* frame = GetWidget();
    // A frame that is not enabled is not registered at all; an enabled one is registered along
    // with whether its item is in the normal state.
    if (frame && frame->GetEnabled())
        CApplication::GetInstance()->RegisterFocusable(frame, itemState == ItemState::Normal);
}

void CSetupItemWidget::RefreshColors()
{
    const VisualState state = CurrentVisualState();
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    const uint32_t border = borderColours[state];
    // A colour of 0 means that none was given for this state, so the current one stays. The
    // comparison with the current colour saves a repaint when nothing changes.
    if (border != 0 && border != GetBorderColour()) {
        SetBorderColour(border);
        frame->Invalidate();
    }
    const uint32_t fill = fillColours[state];
    if (fill != 0 && fill != GetFillColour()) {
        SetFillColour(fill);
        frame->Invalidate();
    }
}

void CSetupItemWidget::UpdateSelected()
{
    if (CWidget* frame = GetWidget())
        selected = frame->GetScopeActive();
}

void CSetupItemWidget::OnPointerEnter(const PointerEvent&)
{
    // A repeated enter is dropped, so the parents hear of it once until the pointer leaves.
    if (hovered)
        return;
    hovered = true;
    DeliverUp(WIDGET_EVENT_POINTER_ENTER);
    // The hand appears only over an item that has a callback, item user data and an enabled frame.
    if (CanReportToItem())
        ShowCursor(CursorImage::Hand);
}

void CSetupItemWidget::OnPointerLeave(const PointerEvent&)
{
    hovered = false;
    DeliverUp(WIDGET_EVENT_POINTER_LEAVE);
    if (CanReportToItem())
        ShowCursor(CursorImage::Arrow);
}

// For items whose look depends on the pointer. Returns true only if the hover state changed, so a
// derived class can tell whether it has more to do; items that are not normal do not react.
bool CSetupItemWidget::StatefulPointerEnter(const PointerEvent& event)
{
    if (itemState != ItemState::Normal || hovered)
        return false;
    CSetupItemWidget::OnPointerEnter(event);
    // The colours follow from the hovered flag, so they are refreshed after the call above has set
    // it.
    RefreshColors();
    return true;
}

bool CSetupItemWidget::StatefulPointerLeave(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return false;
    CSetupItemWidget::OnPointerLeave(event);
    RefreshColors();
    return true;
}

void CSetupItemWidget::OnFocusIn()
{
    focused = true;
    // The focused item starts the chain. This must come before the event goes up, because
    // TakeFocusIn in a parent reads it.
    FocusChainWidget = GetWidget();
    DeliverUp(WIDGET_EVENT_FOCUS_IN);
}

void CSetupItemWidget::OnFocusOut()
{
    focused = false;
    DeliverUp(WIDGET_EVENT_FOCUS_OUT);
}

// A navigation key counts as handled once it has been sent up, whether or not a parent made use of
// it. Other keys return false.
bool CSetupItemWidget::OnKeyAction(CONTROL_ACTION action)
{
    for (const auto& pair : NavigationEvents) {
        if (pair.action == action) {
            ItemKeepAlive keep{this};
            DeliverUp(pair.event);
            return true;
        }
    }
    return false;
}

// The way back from OnKeyAction: a container names the actions it wants, and a matching event from
// below runs its own OnKeyAction. The result of that call is not looked at, so a listed event
// counts as taken in either case.
bool CSetupItemWidget::TakeNavigationEvent(uint32_t code, std::initializer_list<CONTROL_ACTION> taken)
{
    for (const auto& pair : NavigationEvents) {
        if (pair.event == code && std::find(taken.begin(), taken.end(), pair.action) != taken.end()) {
            ItemKeepAlive keep{this};
            OnKeyAction(pair.action);
            return true;
        }
    }
    return false;
}

void CSetupItemWidget::OnWidgetEvent(uint32_t code)
{
    // Items may hold items: focus news from below goes on up.
    if (code == WIDGET_EVENT_SHOW_FOCUSED || code == WIDGET_EVENT_FOCUS_IN || code == WIDGET_EVENT_FOCUS_OUT)
        DeliverUp(code);
}

char16_t CSetupItemWidget::GetLastKeyChar() const
{
    return CApplication::GetInstance()->lastKey.Key.UnicodeChar;
}

uint16_t CSetupItemWidget::GetLastKeyScan() const
{
    return CApplication::GetInstance()->lastKey.Key.ScanCode;
}

const KEY_CODE_DATA* CSetupItemWidget::GetLastKeyData(bool extended) const
{
    const CApplication* application = CApplication::GetInstance();
    // Null tells the caller that extended key data is not available. Otherwise the pointer leads
    // into the application's last key and is no copy.
    return extended && !application->keyCodeInput ? nullptr : &application->lastKey;
}

CFocusManager* CSetupItemWidget::FocusManager()
{
    // The application keeps its key listeners to itself; the pointer dispatcher's focus manager is the one that
    // the setup registers as its key listener.
    return CPointerDispatcher::GetInstance()->focusManager;
}

// Gives null both when there is no focus manager and when the query finds nothing, so callers need
// one test only.
CWidget* CSetupItemWidget::QueryFocus(uint32_t kind) const
{
    CWidget* found = nullptr;
    if (CFocusManager* manager = FocusManager())
        manager->Query(static_cast<FocusQuery>(kind), &found);
    return found;
}

// Passes on the widgets in their new order so that the focus order can follow; CReorderPanel calls
// it after a drag. Without a focus manager it does nothing, as do the two methods below.
void CSetupItemWidget::MoveFocusRun(CWidget* const* widgets, size_t count)
{
    if (CFocusManager* manager = FocusManager())
        manager->MoveRun(widgets, static_cast<uint32_t>(count));
}

void CSetupItemWidget::InsertFocusRun(CWidget* anchor, CWidget* const* widgets, size_t count)
{
    if (CFocusManager* manager = FocusManager())
        manager->InsertAfter(anchor, widgets, static_cast<uint32_t>(count));
}

void CSetupItemWidget::RemoveFocusRun(CWidget* anchor, CWidget* const* widgets, size_t count)
{
    if (CFocusManager* manager = FocusManager())
        manager->RemoveRun(anchor, widgets, static_cast<uint32_t>(count));
}

namespace {

// Where the moved widget must go so that the anchor's leading (1) or trailing (2) edge meets the reference's.
int32_t MoveTarget(int32_t start, int32_t offset, int32_t alignment, int32_t anchorStart, int32_t anchorLength,
                   int32_t referenceStart, int32_t referenceLength)
{
    // The widget moves by the distance that its anchor is off, plus the margin. With start -50,
    // offset 5, the anchor at 80 and the reference at 100, the result is -25, and the anchor comes
    // to stand at 105.
    if (alignment == 1)
        return start + offset + referenceStart - anchorStart;
    // Here the margin is taken off, to leave room after the anchor. With start -50, offset 5, an
    // anchor ending at 320 and a reference ending at 300, the result is -75, and the anchor then
    // ends at 295.
    return start - offset + (referenceStart + referenceLength) - (anchorStart + anchorLength);
}

} // namespace

// Moves a widget, such as a scrolled row, until an anchor inside it lines up with a reference.
// Axis 0 is vertical and 1 horizontal. An alignment other than 1 or 2 does nothing.
void CSetupItemWidget::AnimateMove(CWidget* widget, CWidget* anchor, CWidget* reference, int32_t offset, int32_t axis,
                                   int32_t alignment)
{
    if (!widget || !anchor || !reference || (alignment != 1 && alignment != 2))
        return;
    move.widget = widget;
    // Start and end are made equal on both axes first, so the axis that is not chosen stays still
    // during the animation. The start is the widget's present position, so a move begun in the
    // middle of another goes on from there.
    move.startX = move.endX = widget->GetX();
    move.startY = move.endY = widget->GetY();
    if (axis == 0) {
        move.endY = MoveTarget(move.startY, offset, alignment, anchor->GetScreenY(), anchor->GetHeight(),
                               reference->GetScreenY(), reference->GetHeight());
    } else if (axis == 1) {
        move.endX = MoveTarget(move.startX, offset, alignment, anchor->GetScreenX(), anchor->GetWidth(),
                               reference->GetScreenX(), reference->GetWidth());
    }
    // If the animation could not be created, the widget jumps to its end position.
    if (moveAnimation)
        moveAnimation->Start();
    else
        OnMoveProgress(1.0);
}

// The vertical move of AnimateMove in a single step, for when no motion is wanted.
void CSetupItemWidget::MoveNow(CWidget* widget, CWidget* anchor, CWidget* reference, int32_t offset, int32_t alignment)
{
    if (!widget || !anchor || !reference || (alignment != 1 && alignment != 2))
        return;
    move.widget = widget;
    move.startY = widget->GetY();
    move.endY = MoveTarget(move.startY, offset, alignment, anchor->GetScreenY(), anchor->GetHeight(),
                           reference->GetScreenY(), reference->GetHeight());
    widget->SetY(move.endY);
}

void CSetupItemWidget::OnMoveProgress(double progress)
{
    // The widget may have gone while the animation was running; the step is then skipped.
    CWidget* widget = move.widget.Get();
    if (!widget)
        return;
    // Positions lie on a straight line between start and end: from 0 to 100, a progress of 0.25
    // gives 25. The easing is already in the progress, and 1.0 lands exactly on the end.
    widget->SetX(static_cast<int32_t>(move.startX + (move.endX - move.startX) * progress));
    widget->SetY(static_cast<int32_t>(move.startY + (move.endY - move.startY) * progress));
}
