#include "toolkit/widgets/velk_setup_page_container.h"

#include "toolkit/desktop.h"
#include "toolkit/widgets/horizontal_list_container.h"

const ClassTag CVelkSetupPageContainer::Tag[] = u"CVelkSetupPageContainer";

CVelkSetupPageContainer::CVelkSetupPageContainer(CWidget* parent) : CPageContainer{parent}
{
    SetClassTag(Tag);
}

void CVelkSetupPageContainer::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame || !frame->GetParent() || frame == CDesktop::GetInstance()->GetWidget())
        return;
    ItemKeepAlive keep{this};
    CComponent* tabStrip = nullptr;
    for (CWidget* child = frame->GetFirstChild(); child && !tabStrip; child = child->GetNextSibling()) {
        if (child->GetOwner() && child->GetOwner()->IsClass(CHorizontalListContainer::Tag))
            tabStrip = child->GetOwner();
    }
    switch (code) {
    case WIDGET_EVENT_LEFT:
    case WIDGET_EVENT_RIGHT:
        if (tabStrip) {
            const Ref<CComponent> hold{tabStrip};
            tabStrip->OnKeyAction(code == WIDGET_EVENT_LEFT ? CONTROL_ACTION::Left : CONTROL_ACTION::Right);
        }
        return;
    case WIDGET_EVENT_TAB:
        frame->SendEventUp(WIDGET_EVENT_TAB);
        return;
    case WIDGET_EVENT_FOCUS_IN: {
        TakeFocusIn(true);
        CWidget* page = frame->GetDefaultFocus();
        if (!page || !page->GetOwner() || !page->GetOwner()->IsClass(CPageContainer::Tag))
            return;
        CWidget* deepest = page;
        while (deepest->GetDefaultFocus())
            deepest = deepest->GetDefaultFocus();
        if (auto* item = CSetupItemWidget::ItemOf(deepest)) {
            uint64_t focusedItem = item->GetUserData();
            CallItem(ITEM_EVENT_PAGE_FOCUSED, &focusedItem);
        }
        return;
    }
    default:
        return;
    }
}
