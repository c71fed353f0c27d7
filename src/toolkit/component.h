// The behaviour half of every visible thing: a component owns one widget and decides what it does with pointer,
// key, focus, timer, geometry, paint and widget events. It starts with two references, one for its creator, who
// drops it at once, and one for its widget, which drops it when it is destroyed.
#pragma once

#include "common/pool.h"
#include "engine/control_action.h"

#include <cstdint>

namespace gfx {
class Canvas;
}

class CWidget;

// A class is known by the address of its tag, a static word that holds its name.
using ClassTag = char16_t;

// Positions are relative to the receiving widget's screen position; `target` is the widget under the pointer.
struct PointerEvent {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t buttons = 0;
    CWidget* target = nullptr;
};

class CComponent : public PoolObject {
public:
    CComponent() = default;
    CComponent(const CComponent&) = delete;
    CComponent& operator=(const CComponent&) = delete;

    CWidget* GetWidget() const { return widget; }
    // A widget announces itself here; null means it is being destroyed, which drops its reference.
    virtual void AttachWidget(CWidget* newWidget);

    virtual void Paint(gfx::Canvas&) {}
    virtual void OnReserved() {}

    // These pass the event on to the widget's parent unless a class handles it.
    virtual void OnPress(const PointerEvent& event);
    virtual void OnRelease(const PointerEvent& event);
    virtual void OnReleaseOutside(const PointerEvent& event);
    virtual void OnClick(const PointerEvent& event);
    virtual void OnThirdButton(const PointerEvent& event);
    virtual void OnPointerEnter(const PointerEvent& event);
    virtual void OnPointerLeave(const PointerEvent& event);

    virtual void OnSecondaryPress(const PointerEvent&) {}
    virtual void OnSecondaryRelease(const PointerEvent&) {}
    virtual void OnDragMove(const PointerEvent&) {}

    // True when the action was handled.
    virtual bool OnKeyAction(CONTROL_ACTION) { return false; }
    virtual void OnFocusIn() {}
    virtual void OnFocusOut() {}
    virtual void OnXChanged() {}
    virtual void OnYChanged() {}
    virtual void OnWidthChanged() {}
    virtual void OnHeightChanged() {}
    virtual void OnTimer(uint32_t) {}
    virtual int64_t Hook1() { return 0; }
    virtual void Hook2() {}
    virtual int64_t Hook3() { return 0; }
    virtual void Hook4() {}
    virtual void OnWidgetEvent(uint32_t) {}
    // The widget became, or stopped being, the active child of a focus scope.
    virtual void OnSelectionChanged() {}

    bool IsClass(const ClassTag* tag) const { return classTag && classTag == tag; }
    void SetClassTag(const ClassTag* tag) { classTag = tag; }
    const ClassTag* GetClassTag() const { return classTag; }

    void AddRef() { ++referenceCount; }
    void Release();
    uint32_t ReferenceCount() const { return referenceCount; }

protected:
    virtual ~CComponent() = default;

private:
    const ClassTag* classTag = nullptr;
    CWidget* widget = nullptr;
    uint32_t referenceCount = 2;
};
