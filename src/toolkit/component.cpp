#include "toolkit/component.h"

#include "toolkit/widget.h"

void CComponent::AttachWidget(CWidget* newWidget)
{
    if (!widget || newWidget) {
        widget = newWidget;
        return;
    }
    widget = nullptr;
    Release();
}

void CComponent::Release()
{
    if (--referenceCount == 0)
        delete this;
}

void CComponent::OnPress(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnPress(event);
}

void CComponent::OnRelease(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnRelease(event);
}

void CComponent::OnReleaseOutside(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnReleaseOutside(event);
}

void CComponent::OnClick(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnClick(event);
}

void CComponent::OnThirdButton(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnThirdButton(event);
}

void CComponent::OnPointerEnter(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnPointerEnter(event);
}

void CComponent::OnPointerLeave(const PointerEvent& event)
{
    if (widget && widget->GetParent())
        widget->GetParent()->OnPointerLeave(event);
}
