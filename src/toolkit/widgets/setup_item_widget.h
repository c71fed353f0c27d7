// The base of every item that the widget factory builds: item state, hover, focus and selection, colour sets and
// images per visual state, value and layout data, layout attributes, and the item callback through which the front
// end hears of activations. Navigation keys become widget events that travel up to the containers.
#pragma once

#include "protocols/key_code.h"
#include "toolkit/animation.h"
#include "toolkit/focus_manager.h"
#include "toolkit/image_cache.h"
#include "toolkit/widgets/framed_panel.h"
#include "toolkit/widgets/item_value.h"
#include "toolkit/widgets/layout_attribute.h"
#include "toolkit/widgets/widget_events.h"

#include <initializer_list>

enum class ItemState : uint32_t { Normal = 0, Disabled = 1, Hidden = 2 };

// The visual states, in the order of every per-state colour set.
enum class VisualState : uint8_t { Normal, Focused, Disabled, Hovered, HoveredFocused, Count };

struct StateColours {
    uint32_t of[static_cast<size_t>(VisualState::Count)] = {};
    uint32_t& operator[](VisualState state) { return of[static_cast<size_t>(state)]; }
    uint32_t operator[](VisualState state) const { return of[static_cast<size_t>(state)]; }
};

// An image of the image package (id not 0) or of a firmware file (a GUID).
struct ItemImage {
    EFI_GUID package;
    uint16_t id = 0;
    bool hasFile = false;
    EFI_GUID file{};

    bool IsSet() const { return hasFile || id != 0; }
};

inline constexpr EFI_GUID SetupImagePackageGuid = CImageCache::FrontEndPackage;

// The image ids of the pointer cursor.
enum class CursorImage : uint16_t { Arrow = 2560, Hand = 2561 };

// Keeps an item and its frame alive through a call that may rebuild the page and delete it.
class ItemKeepAlive {
public:
    explicit ItemKeepAlive(CComponent* item) : component{item}, frame{item->GetWidget()} {}

private:
    Ref<CComponent> component;
    Ref<CWidget> frame;
};

class CSetupItemWidget : public CFramedPanel, protected CAnimationListener {
public:
    explicit CSetupItemWidget(CWidget* parent);

    // The item whose frame this is, or null for a widget of any other kind.
    static CSetupItemWidget* ItemOf(const CWidget* frame);

    // The frame of the item that last took the focus; the containers read it as their default-focus child.
    static CWidget* FocusChainWidget;

    void OnPointerEnter(const PointerEvent& event) override;
    void OnPointerLeave(const PointerEvent& event) override;
    bool OnKeyAction(CONTROL_ACTION action) override;
    void OnFocusIn() override;
    void OnFocusOut() override;
    void OnWidgetEvent(uint32_t code) override;
    void OnSelectionChanged() override { UpdateSelected(); }

    virtual void Activate() {}
    virtual void ApplyAttributes(const LAYOUT_ATTRIBUTE* list);
    void SetUserData(uint64_t data) { userData = data; }
    uint64_t GetUserData() const { return userData; }
    virtual void SetValueKind(ItemValueKind kind) { valueKind = kind; }
    virtual void SetLayoutKind(LayoutKind kind) { layoutKind = kind; }
    void SetItemCallback(ItemCallback callback) { itemCallback = callback; }
    // The item takes the block; the length is the number of bytes in it.
    virtual void SetValue(void* data, size_t length);
    virtual void SetItemState(ItemState state);
    ItemState GetItemState() const { return itemState; }
    // The item takes the block and frees it by its layout kind.
    virtual void SetLayoutData(void* data);
    void SetFocusable(bool on);
    void RegisterFocus();
    // Where the front end puts the items that this one contains; null for an item that holds none.
    virtual CWidget* GetContentWidget() { return nullptr; }
    virtual void RefreshColors();
    virtual void UpdateSelected();

    // The last key the application read.
    char16_t GetLastKeyChar() const;
    uint16_t GetLastKeyScan() const;
    // The whole record of the last key; with `extended`, null when the console gives no shift and toggle states.
    const KEY_CODE_DATA* GetLastKeyData(bool extended) const;

    static CFocusManager* FocusManager();
    // Handed to the focus manager of the application.
    CWidget* QueryFocus(uint32_t kind) const;
    void MoveFocusRun(CWidget* const* widgets, size_t count);
    void InsertFocusRun(CWidget* anchor, CWidget* const* widgets, size_t count);
    void RemoveFocusRun(CWidget* anchor, CWidget* const* widgets, size_t count);

    // Moves a widget so that an anchor inside it lines up with a reference: alignment 1 the leading edges, 2 the
    // trailing ones, the offset inside them; axis 0 vertical, 1 horizontal. Animated over 100 ms, or at once.
    void AnimateMove(CWidget* widget, CWidget* anchor, CWidget* reference, int32_t offset, int32_t axis,
                     int32_t alignment);
    void MoveNow(CWidget* widget, CWidget* anchor, CWidget* reference, int32_t offset, int32_t alignment);

    void SetNormalImage(ByteSpan bytes, uint16_t imageId) { SetStateImage(VisualState::Normal, bytes, imageId); }
    void SetFocusImage(ByteSpan bytes, uint16_t imageId) { SetStateImage(VisualState::Focused, bytes, imageId); }
    void SetHoverImage(ByteSpan bytes, uint16_t imageId) { SetStateImage(VisualState::Hovered, bytes, imageId); }

    ItemValueKind GetValueKind() const { return valueKind; }
    LayoutKind GetLayoutKind() const { return layoutKind; }
    const uint8_t* GetValueData() const { return value; }
    size_t GetValueLength() const { return valueLength; }
    void* GetLayoutData() const { return layoutData; }
    const LAYOUT_ATTRIBUTE* GetAttributes() const { return attributes; }
    bool IsHovered() const { return hovered; }
    bool IsFocused() const { return focused; }
    bool IsSelected() const { return selected; }
    bool IsGreyed() const { return greyed; }
    void SetGreyed(bool on) { greyed = on; }
    int32_t GetLayoutParameter(size_t index) const { return layoutParameters[index]; }
    uint32_t GetFontSize() const { return fontSize; }
    const EFI_GUID* GetFontGuid() const { return hasFont ? &font : nullptr; }

    StateColours textColours;
    StateColours backgroundColours;
    StateColours borderColours;
    StateColours fillColours;
    uint32_t selectedTextColour = 0;
    ItemImage stateImages[static_cast<size_t>(VisualState::Count)];
    // In the order normal, focused, hovered, hovered and focused, disabled.
    ItemImage iconImages[static_cast<size_t>(VisualState::Count)];

protected:
    ~CSetupItemWidget() override;

    bool HasItemCallback() const { return itemCallback != nullptr; }
    uint8_t* MutableValueData() { return value; }
    void AttachWidget(CWidget* newWidget) override;
    // Calls the item callback when there is one. The caller holds an ItemKeepAlive when it uses the item after.
    void CallItem(uint32_t event, void* data = nullptr);
    // Has a callback, a real item behind it and an enabled frame.
    bool CanReportToItem() const;
    // The state whose colours apply, disabled first.
    VisualState CurrentVisualState() const;
    // Delivers a code to the nearest ancestor of the frame that has an owner.
    void DeliverUp(uint32_t code);
    // The focus entering a container: it remembers where the focus came from as its default focus, becomes the
    // focus chain's widget, tells its ancestors and, when asked, gives the focus to that default.
    void TakeFocusIn(bool activate);
    // The sibling walk of the containers: from the one after (before, going backward) the start, each visible child
    // of `items` is searched for the next (previous) focusable widget, and the first found takes the focus. Without
    // a start among the children the walk begins at the first child (the last, going backward); with `wrap` it goes
    // round, at most once.
    bool WalkFocus(CWidget* items, CWidget* start, bool backward, bool wrap);
    // A navigation event from an item below, taken as the key it stands for when that key is among `taken`
    // (a container's own walk); false for every other event, which the caller passes on.
    bool TakeNavigationEvent(uint32_t code, std::initializer_list<CONTROL_ACTION> taken);
    // Lets the layout manager of the frame's parent reorder its children; false when the parent has none. The
    // relayout event then goes on to the nearest owned widget from that parent up (the frame's SendEventUp).
    bool ReorderParent();
    // The placement of a label's widget inside its row: alignments (312, 328), self-sizing (332) and x (333).
    // False for any other attribute.
    static bool ApplyLabelPlacement(CWidget* labelWidget, const LAYOUT_ATTRIBUTE& node);
    // The frame shows a state image, by file or by package.
    void ShowImage(CWidget* widget, const ItemImage& image);
    void SetStateImage(VisualState state, ByteSpan bytes, uint16_t imageId);

    // The stateful pointer forms that most classes share.
    bool StatefulPointerEnter(const PointerEvent& event);
    bool StatefulPointerLeave(const PointerEvent& event);
    void SetItemStateRefreshing(ItemState state);

    bool hovered = false;
    bool focused = false;
    bool selected = false;
    bool greyed = false;
    ItemState itemState = ItemState::Normal;

    // The move animation's id; classes with animations of their own give them other ids.
    static constexpr uint32_t MoveAnimationId = 0;
    void OnAnimationProgress(uint32_t id, double progress) override;

private:
    void ApplyAttribute(const LAYOUT_ATTRIBUTE& node);
    void OnMoveProgress(double progress);

    Owned<CAnimation> moveAnimation;

    uint64_t userData = 0;
    ItemValueKind valueKind = ItemValueKind::ITEM_VALUE_NONE;
    LayoutKind layoutKind = LayoutKind::None;
    ItemCallback itemCallback = nullptr;
    uint8_t* value = nullptr;
    size_t valueLength = 0;
    void* layoutData = nullptr;
    const LAYOUT_ATTRIBUTE* attributes = nullptr;
    uint32_t fontSize = 0;
    bool hasFont = false;
    EFI_GUID font{};
    int32_t alignment = 0;
    int32_t layoutParameters[8] = {-1, 0, 0, 0, 0, 0, 0, 0};

    struct Move {
        Ref<CWidget> widget;
        int32_t startX = 0, startY = 0, endX = 0, endY = 0;
    } move;
};
