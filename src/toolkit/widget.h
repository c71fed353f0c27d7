// A node of the drawable tree: a rectangle with position, size, rotation, alpha, colours, an optional picture,
// clipping and caching options, children drawn in order, an owner component that receives its events, an
// optional layout manager for its children, and change listeners. Parents hold a reference to each child; a widget
// without a parent is held by its creator.
#pragma once

#include "common/pool.h"
#include "engine/control_action.h"
#include "toolkit/component.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/listener.h"
#include "toolkit/ref.h"
#include "uefi/base.h"

// Only pointers to these are needed here. widget.cpp includes the full types, which deleting a
// canvas requires.
class CLayoutManager;
class COffscreenCanvas;

// 0 near edge, 1 centre, 2 far edge, 3 left where it is.
enum class WidgetAlignment : int32_t { Near = 0, Centre = 1, Far = 2, None = 3 };

// Of the pointers between widgets, only the one from parent to child stands for a reference.
// Parent, origin and focus pointers keep nothing alive. The child list is doubly linked, and its
// order is what BringToFront and SendToBack change.
class CWidget : public PoolObject {
public:
    explicit CWidget(CWidget* parent = nullptr);
    // A copy would share the surface, the listener table and the sibling links, and both would
    // free them.
    CWidget(const CWidget&) = delete;
    CWidget& operator=(const CWidget&) = delete;

    // A plain counter without locking.
    void AddRef() { ++referenceCount; }
    // Deletes the widget when the count reaches 0, so the caller must not touch it afterwards.
    void Release();
    uint32_t ReferenceCount() const { return referenceCount; }

    // Tree.
    CWidget* GetParent() const { return parent; }
    void SetParent(CWidget* newParent);
    CComponent* GetOwner() const { return owner; }
    // Tells the new component through AttachWidget. Null merely clears the pointer, and a previous
    // owner is not told.
    void SetOwner(CComponent* component);
    // Takes a reference of its own. A creator who made the widget without a parent still holds the
    // first one and must release it.
    CWidget* AddChild(CWidget* child);
    void NotifyChildAdded(CWidget* child);
    // Ignores null and widgets that are not direct children. The child may be gone on return
    // unless the caller holds a reference.
    void RemoveChild(CWidget* child);
    void MoveChildToEnd(CWidget* child);
    void MoveChildToStart(CWidget* child);
    void BringToFront();
    void SendToBack();
    CWidget* GetFirstChild() const { return firstChild; }
    // The four link setters write one pointer and nothing else: no neighbour, parent or reference
    // count follows. The caller must keep both directions of the list in step.
    void SetFirstChild(CWidget* widget) { firstChild = widget; }
    CWidget* GetLastChild() const { return lastChild; }
    void SetLastChild(CWidget* widget) { lastChild = widget; }
    CWidget* GetNextSibling() const { return nextSibling; }
    void SetNextSibling(CWidget* widget) { nextSibling = widget; }
    CWidget* GetPrevSibling() const { return prevSibling; }
    void SetPrevSibling(CWidget* widget) { prevSibling = widget; }
    CWidget* FindById(uint32_t wanted);
    // This widget or one of its descendants.
    bool Contains(const CWidget* widget) const;

    CLayoutManager* GetLayoutManager() const { return layoutManager; }
    // Takes a reference to the new manager, drops the old one, and lays out at once; returns the manager held.
    CLayoutManager* SetLayoutManager(CLayoutManager* manager);

    // Geometry: x and y from the origin widget, screen position from the screen.
    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    int32_t GetWidth() const { return width; }
    int32_t GetHeight() const { return height; }
    // SetOrigin and ApplyAlignment call these too, often with the value already held, so an
    // override has to accept an unchanged value and still pass it on.
    virtual void SetX(int32_t value);
    virtual void SetY(int32_t value);
    // Also reached through AutoSize, so an override sees sizes that come from the children.
    virtual void SetWidth(int32_t value);
    virtual void SetHeight(int32_t value);
    // Both coordinates at once, repainting the area left and the area entered once each.
    void MoveTo(int32_t newX, int32_t newY);
    // Stored values that already include the origin's position, kept current by the position
    // methods.
    int32_t GetScreenX() const { return screenX; }
    int32_t GetScreenY() const { return screenY; }
    // The result is the other widget's place seen from this one: 100 here and 130 there give 30,
    // and a widget further left gives a negative number.
    int32_t GetRelativeX(const CWidget& other) const { return other.screenX - screenX; }
    int32_t GetRelativeY(const CWidget& other) const { return other.screenY - screenY; }
    gfx::Rect GetScreenRect() const;
    bool ContainsPoint(int32_t px, int32_t py) const;
    CWidget* GetOrigin() const { return origin; }
    void SetOrigin(CWidget* widget);
    CWidget* GetChildOrigin() const { return childOrigin; }
    // Read by SetParent as a child is added. Children already present keep the origin they have.
    void SetChildOrigin(CWidget* widget) { childOrigin = widget; }
    bool GetKeepParentOrigin() const { return keepParentOrigin; }
    // SetParent reads it, so it must be set before the widget is added to a parent that has a
    // childOrigin.
    void SetKeepParentOrigin(bool value) { keepParentOrigin = value; }
    void UpdateScreenX();
    void UpdateScreenY();
    void ApplyAlignment();
    // Has no effect unless one of the three automatic size flags is set.
    void AutoSize();
    CWidget* FindClipAncestor();
    void KeepInsideClipAncestor();
    // With notify false this widget still fits its size to the children, but skips its layout and
    // its listeners.
    void OnChildGeometryChanged(bool notify);
    void OnChildrenChanged();

    int32_t GetRotation() const { return rotation; }
    // The angle is stored as given and not brought into one full turn: 370 stays 370.
    void SetRotation(int32_t degrees);
    int32_t GetRotationCenterX() const { return rotationCenterX; }
    void SetRotationCenterX(int32_t value);
    int32_t GetRotationCenterY() const { return rotationCenterY; }
    void SetRotationCenterY(int32_t value);

    // Appearance.
    uint8_t GetAlpha() const { return alpha; }
    // From 0 to 255, starting at 255. It marks the area but leaves the widget's dirty flag alone.
    void SetAlpha(uint8_t value);
    uint8_t GetEffectiveAlpha() const;
    uint32_t GetBackgroundColor() const { return backgroundColor; }
    void SetBackgroundColor(uint32_t color);
    uint32_t GetForegroundColor() const { return foregroundColor; }
    void SetForegroundColor(uint32_t color);
    bool GetVisible() const { return visible; }
    virtual void SetVisible(bool value);
    bool GetCacheEnabled() const { return cacheEnabled; }
    void SetCacheEnabled(bool value);
    bool GetClipChildren() const { return clipChildren; }
    void SetClipChildren(bool value);
    bool GetShadow() const { return shadow; }
    void SetShadow(bool value);
    bool GetBorder() const { return border; }
    void SetBorder(bool value);
    bool GetFill() const { return fill; }
    void SetFill(bool value);
    WidgetAlignment GetHorizontalAlignment() const { return horizontalAlignment; }
    void SetHorizontalAlignment(WidgetAlignment value);
    WidgetAlignment GetVerticalAlignment() const { return verticalAlignment; }
    void SetVerticalAlignment(WidgetAlignment value);
    int32_t GetAlignOffsetX() const { return alignOffsetX; }
    // Only stored. It takes effect when alignment is next applied, so set the offset before the
    // alignment mode.
    void SetAlignOffsetX(int32_t value) { alignOffsetX = value; }
    int32_t GetAlignOffsetY() const { return alignOffsetY; }
    void SetAlignOffsetY(int32_t value) { alignOffsetY = value; }
    bool GetOutline() const { return outline; }
    void SetOutline(bool value);
    int32_t GetOutlineWidth() const { return outlineWidth; }
    void SetOutlineWidth(int32_t value);
    int32_t GetBlurStyle() const { return blurStyle; }
    // Stored without asking for a repaint.
    void SetBlurStyle(int32_t value) { blurStyle = value; }
    float GetUserValue() const { return userValue; }
    void SetUserValue(float value);
    bool GetFrostedGlass() const { return frostedGlass; }
    void SetFrostedGlass(bool value) { frostedGlass = value; }
    bool GetDrawsContent() const { return drawsContent; }
    void SetDrawsContent(bool value) { drawsContent = value; }
    bool GetOpaque() const { return opaque; }
    // Passed on when the surface is created. An existing surface is not remade, so set this before
    // the first GetPixels.
    void SetOpaque(bool value) { opaque = value; }
    bool GetColorFilter() const { return colorFilter; }
    void SetColorFilter(bool value) { colorFilter = value; }
    void SetColorMatrix(const float (&matrix)[20]);
    float GetScale() const { return scale; }
    void SetScale(float value);
    bool GetKeepCanvas() const { return keepCanvas; }
    void SetKeepCanvas(bool value) { keepCanvas = value; }

    // Pictures come from the image cache, which keeps them; null means no picture.
    void SetImage(const EFI_GUID& source, uint16_t imageId);
    void SetImageFromFile(const char* path);
    void SetImageData(const void* pixels, size_t length, const EFI_GUID& key);
    const gfx::Bitmap* GetImage() const { return image; }
    int32_t GetImageWidth() const { return imageWidth; }
    int32_t GetImageHeight() const { return imageHeight; }
    bool GetImageVisible() const { return imageVisible; }
    void SetImageVisible(bool value);

    // Behaviour flags.
    uint32_t GetId() const { return id; }
    // Ids are not checked for duplicates. Widgets start with 0, so FindById(0) answers with the
    // first one never given an id.
    void SetId(uint32_t value) { id = value; }
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    bool GetFocusable() const { return focusable; }
    void SetFocusable(bool value) { focusable = value; }
    bool GetPassKeysToNext() const { return passKeysToNext; }
    void SetPassKeysToNext(bool value) { passKeysToNext = value; }
    bool GetAcceptsPointer() const { return acceptsPointer; }
    void SetAcceptsPointer(bool value) { acceptsPointer = value; }
    bool GetNoParentNotify() const { return noParentNotify; }
    // When set, a move makes the parent fit its automatic size but not lay out or tell its
    // listeners. A size change still reaches both.
    void SetNoParentNotify(bool value) { noParentNotify = value; }
    bool GetUserFlag() const { return userFlag; }
    void SetUserFlag(bool value) { userFlag = value; }
    bool GetUserFlag2() const { return userFlag2; }
    void SetUserFlag2(bool value) { userFlag2 = value; }
    void* GetUserPointer() const { return userPointer; }
    void SetUserPointer(void* value) { userPointer = value; }
    int32_t GetWidthMarginA() const { return widthMarginA; }
    // Both margins are added to the automatic width: children reaching to 80 with margins of 5 and
    // 5 give 90. The automatic height has no counterpart.
    void SetWidthMarginA(int32_t value) { widthMarginA = value; }
    int32_t GetWidthMarginB() const { return widthMarginB; }
    void SetWidthMarginB(int32_t value) { widthMarginB = value; }
    bool GetAutoSize() const { return autoSize; }
    // Covers both axes, as autoWidth and autoHeight do together. Setting it resizes nothing until
    // AutoSize next runs.
    void SetAutoSize(bool value) { autoSize = value; }
    bool GetAutoWidth() const { return autoWidth; }
    void SetAutoWidth(bool value) { autoWidth = value; }
    bool GetAutoHeight() const { return autoHeight; }
    void SetAutoHeight(bool value) { autoHeight = value; }
    bool GetKeepInsideClip() const { return keepInsideClip; }
    // Acted on at the end of a size change. Setting the flag or moving the widget does not by
    // itself pull it back inside.
    void SetKeepInsideClip(bool value) { keepInsideClip = value; }

    // Focus.
    CWidget* GetDefaultFocus() const { return defaultFocus; }
    // Should name a descendant: when a subtree is removed, only its former ancestors have their
    // focus pointers cleared.
    void SetDefaultFocus(CWidget* widget) { defaultFocus = widget; }
    CWidget* GetActiveFocusChild() const { return activeFocusChild; }
    void SetActiveFocusChild(CWidget* widget) { activeFocusChild = widget; }
    bool GetFocusScope() const { return focusScope; }
    void SetFocusScope(bool value) { focusScope = value; }
    bool GetScopeActive() const { return scopeActive; }
    void SetScopeActive(bool value) { scopeActive = value; }
    CWidget* FindNextFocusable(CWidget* start);
    CWidget* FindPreviousFocusable(CWidget* start);
    void ActivateDefaultFocus();

    // Repainting.
    void InvalidateRect();
    // Sets the dirty flag and tells the compositor, where InvalidateRect only marks the area.
    void Invalidate();
    // Sets the flag and tells listeners of changed content, without a word to the compositor.
    void MarkDirty();
    bool IsDirty() const { return dirty; }
    // Keeps the layer's bitmap allocated; only its content counts as outdated.
    void InvalidateCache() { cacheValid = false; }
    // Starts with the given widget and goes up through its parents. Null is allowed and does
    // nothing, which suits a widget without a parent.
    static void InvalidateCachedLayers(CWidget* from);
    COffscreenCanvas* GetCanvas() const { return canvas; }
    // Null if no surface can be made. The pointer holds only until the next size change, which
    // deletes the surface, so fetch it again after one.
    uint32_t* GetPixels();

    // Listeners are held by reference; the widget notifies those whose mask shares a bit with the change.
    CWidgetListener* AddListener(CWidgetListener* listener, uint64_t mask);
    void RemoveListener(CWidgetListener* listener);
    // Several changes can be joined in one call. A listener is told that something it asked for
    // changed, but not which bits.
    void NotifyListeners(uint64_t bits);

    // Rendering, hit testing and events.
    virtual void Render();
    virtual void Draw(gfx::Canvas& target, uint32_t count, gfx::Rect* rectangles, const gfx::Rect& clip,
                      int32_t offsetX, int32_t offsetY);
    bool IsCulled();
    void ReleaseCanvases();
    bool IsOnScreen() const;
    virtual CWidget* HitTest(int32_t px, int32_t py, bool pointerOnly);

    virtual bool OnKey(CONTROL_ACTION action);
    virtual void OnFocusIn();
    virtual void OnFocusOut();
    virtual void OnPress(const PointerEvent& event);
    virtual void OnRelease(const PointerEvent& event);
    virtual void OnReleaseOutside(const PointerEvent& event);
    virtual void OnClick(const PointerEvent& event);
    virtual void OnSecondaryPress(const PointerEvent&) {}
    virtual void OnSecondaryRelease(const PointerEvent&) {}
    virtual void OnThirdButton(const PointerEvent& event);
    virtual void OnDragMove(const PointerEvent& event);
    virtual void OnPointerEnter(const PointerEvent& event);
    virtual void OnPointerLeave(const PointerEvent& event);
    // Receives the id given to AddWidgetTimer, not the table index that call returned. The timer
    // manager holds a reference during the call.
    virtual void OnTimer(uint32_t timerId);
    void ForwardReserved();
    int64_t OwnerHook1();
    void OwnerHook2();
    int64_t OwnerHook3();
    void OwnerHook4();

    void DeliverEvent(uint32_t code);
    void BroadcastEvent(uint32_t code);
    void SendEventUp(uint32_t code);

protected:
    // Protected, so outside code cannot delete a widget or put one on the stack; it ends through
    // Release.
    virtual ~CWidget();

private:
    struct ListenerEntry {
        // Null marks a free entry, which may lie between used ones.
        CWidgetListener* listener;
        uint64_t mask;
    };

    void Unlink(CWidget* child);
    // Starts at this widget and goes up to the root. The leaving widget counts as part of its own
    // subtree.
    void ForgetInAncestors(const CWidget* leaving);
    CWidget* HidingChild(uint32_t count, const gfx::Rect* rectangles, const gfx::Rect& clip) const;
    void DrawPieces(gfx::Canvas& target, const gfx::Bitmap& source, uint32_t count, const gfx::Rect* rectangles,
                    const gfx::Rect& area, int32_t offsetX, int32_t offsetY, const float* matrix);
    bool BuildCachedLayer();
    void ShowImage(const gfx::Bitmap* bitmap);
    // Marks this widget and everything below it, hidden or not.
    void AddDirtyArea();
    void LayOut();
    void NoteCanvas();
    // The reference must be to this widget's own width or height, with the change bit and the hook
    // for the same dimension.
    void ChangeSize(int32_t& size, int32_t value, uint64_t change, void (CComponent::*ownerHook)());
    // Recomputes from an unchanged position after an origin moved; ChangePosition is for a new
    // position.
    void UpdateScreenPosition(int32_t CWidget::*position, int32_t CWidget::*screen);
    void ChangePosition(int32_t CWidget::*position, int32_t CWidget::*screen, int32_t value, uint64_t change,
                        void (CComponent::*ownerHook)());

    CWidget* parent = nullptr;
    CWidget* firstChild = nullptr;
    CWidget* lastChild = nullptr;
    CWidget* nextSibling = nullptr;
    CWidget* prevSibling = nullptr;
    // Stays set while the widget is culled, so that UpdateScreenPosition can report it once it
    // comes into view.
    bool dirty = false;
    CComponent* owner = nullptr;
    // Owned. Null until pixels are first asked for, and again after a change of size.
    COffscreenCanvas* canvas = nullptr;
    // Whether this widget or one below it may hold a surface; false means none does, so that a hidden page's
    // subtree is not walked on every render pass to let go of surfaces it no longer has.
    bool canvasesBelow = false;
    // Says whether cachedLayer may be used as it is; clearing it does not free the bitmap.
    bool cacheValid = false;
    // Owned, and deleted with the widget.
    gfx::Bitmap* cachedLayer = nullptr;
    // Derived: the origin's screen position plus x, or x alone without an origin. Whatever changes
    // x or the origin must renew it here and in the children.
    int32_t screenX = 0;
    int32_t screenY = 0;
    // Holds a reference, given back when the manager is replaced or the widget destroyed.
    CLayoutManager* layoutManager = nullptr;
    CWidget* defaultFocus = nullptr;
    uint32_t id = 0;
    // Counted from the origin, which need not be the parent.
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rotation = 0;
    int32_t rotationCenterX = 0;
    int32_t rotationCenterY = 0;
    uint8_t alpha = 255;
    uint32_t backgroundColor = 0;
    uint32_t foregroundColor = 0;
    bool cacheEnabled = false;
    bool enabled = false;
    bool passKeysToNext = false;
    bool clipChildren = false;
    bool userFlag = false;
    bool focusable = false;
    bool shadow = false;
    // Border and fill start switched on, while drawsContent starts false until a setter or
    // GetPixels turns it on.
    bool border = true;
    bool fill = true;
    WidgetAlignment horizontalAlignment = WidgetAlignment::None;
    WidgetAlignment verticalAlignment = WidgetAlignment::None;
    bool visible = true;
    bool keepParentOrigin = false;
    // Offered to children as their origin when they are added; this widget's own position does not
    // use it.
    CWidget* childOrigin = nullptr;
    // Null means that x and y are screen coordinates.
    CWidget* origin = nullptr;
    bool outline = false;
    int32_t blurStyle = 0;
    int32_t outlineWidth = 0;
    int32_t alignOffsetX = 0;
    int32_t alignOffsetY = 0;
    float userValue = 0;
    bool acceptsPointer = false;
    bool frostedGlass = false;
    void* userPointer = nullptr;
    bool imageVisible = false;
    bool drawsContent = false;
    bool opaque = false;
    bool noParentNotify = false;
    bool userFlag2 = false;
    int32_t widthMarginA = 0;
    int32_t widthMarginB = 0;
    bool autoSize = false;
    bool autoWidth = false;
    bool autoHeight = false;
    bool keepInsideClip = false;
    bool colorFilter = false;
    float scale = 1.0f;
    bool keepCanvas = false;
    // True while the manager arranges the children, whose size changes would otherwise start the
    // layout again.
    bool layingOut = false;
    CWidget* activeFocusChild = nullptr;
    bool focusScope = false;
    bool scopeActive = false;
    // Entries allocated, a multiple of 100.
    uint32_t listenerCapacity = 0;
    // Entries in use, at most listenerCapacity. It must match the number of non-null listeners, as
    // it decides when the table is full and when a notification may stop.
    uint32_t listenerCount = 0;
    // A pool buffer rather than an array from new, so it goes back through FreePoolBuffer.
    ListenerEntry* listeners = nullptr;
    // Not owned, so neither a new picture nor the destructor deletes it.
    const gfx::Bitmap* image = nullptr;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    float colorMatrix[20] = {};
    // Starts at 1 for the creator. The constructor hands that reference to the parent when one is
    // given.
    uint32_t referenceCount = 1;
};
