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

namespace {

// A pointer event that the component leaves goes to the parent of its widget, as it came.
template <void (CWidget::*Operation)(const PointerEvent&)>
void PassToParent(CWidget* widget, const PointerEvent& event)
{
    if (widget && widget->GetParent())
        (widget->GetParent()->*Operation)(event);
}

} // namespace

void CComponent::OnPress(const PointerEvent& event)
{
    PassToParent<&CWidget::OnPress>(widget, event);
}

void CComponent::OnRelease(const PointerEvent& event)
{
    PassToParent<&CWidget::OnRelease>(widget, event);
}

void CComponent::OnReleaseOutside(const PointerEvent& event)
{
    PassToParent<&CWidget::OnReleaseOutside>(widget, event);
}

void CComponent::OnClick(const PointerEvent& event)
{
    PassToParent<&CWidget::OnClick>(widget, event);
}

void CComponent::OnThirdButton(const PointerEvent& event)
{
    PassToParent<&CWidget::OnThirdButton>(widget, event);
}

void CComponent::OnPointerEnter(const PointerEvent& event)
{
    PassToParent<&CWidget::OnPointerEnter>(widget, event);
}

void CComponent::OnPointerLeave(const PointerEvent& event)
{
    PassToParent<&CWidget::OnPointerLeave>(widget, event);
}
