#include "toolkit/widgets/page_container.h"

#include "toolkit/application.h"
#include "toolkit/desktop.h"
#include "toolkit/pointer_dispatcher.h"

uint8_t TransitionIdle = 1;

const ClassTag CPageContainer::Tag[] = u"CPageContainer";

namespace {

constexpr uint32_t TransitionMs = 400;

bool IsPageLayer(const CWidget* widget)
{
    return widget && widget == CDesktop::GetInstance()->GetWidget();
}

} // namespace

CPageContainer::CPageContainer(CWidget* parent) : CSetupItemWidget{parent}
{
    SetClassTag(Tag);
    transition.reset(new CAnimation(TransitionMs, EaseInCubic, this, TransitionId));
}

CPageContainer::~CPageContainer()
{
    UnlistRunning();
    KillPageTimer(timerId);
}

void CPageContainer::ListRunning()
{
    if (listedRunning)
        return;
    nextRunning = firstRunning;
    previousRunning = nullptr;
    if (firstRunning)
        firstRunning->previousRunning = this;
    firstRunning = this;
    listedRunning = true;
    // A press during the slide goes to the page that comes, where it will rest, not to the one fading out there.
    CPointerDispatcher::settleBeforePress = FinishRunningTransitions;
}

void CPageContainer::UnlistRunning()
{
    if (!listedRunning)
        return;
    (previousRunning ? previousRunning->nextRunning : firstRunning) = nextRunning;
    if (nextRunning)
        nextRunning->previousRunning = previousRunning;
    nextRunning = previousRunning = nullptr;
    listedRunning = false;
}

void CPageContainer::FinishRunningTransitions()
{
    while (CPageContainer* container = firstRunning) {
        const ItemKeepAlive keep{container};
        container->UnlistRunning();
        container->FinishTransition();
    }
}

void CPageContainer::KillPageTimer(uint32_t& id)
{
    if (id != 0)
        CTimerManager::GetInstance()->KillTimer(id);
    id = 0;
}

uint32_t CPageContainer::StartPageTimer(const LAYOUT_ATTRIBUTE& node)
{
    const uint32_t id = CTimerManager::GetInstance()->AddCallbackTimer(this, node.Byte());
    // A full table gives no timer; its answer is no id to release later.
    return id == CTimerManager::CallbackTableFull ? 0 : id;
}

void CPageContainer::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    for (const auto& node : AttributeNodes{list}) {
        switch (node.code) {
        case LayoutAttr::LAYOUT_ATTR_NAVIGATION_MODE:
            navigationMode = static_cast<NavigationMode>(node.Number());
            break;
        case LayoutAttr::LAYOUT_ATTR_PAGE_TIMER:
            // Applying the list again must not leave an earlier timer calling into this page.
            KillPageTimer(timerId);
            timerId = StartPageTimer(node);
            break;
        case LayoutAttr::LAYOUT_ATTR_CLIP_CHILDREN:
            frame->SetClipChildren(true);
            if (GetContent())
                GetContent()->SetClipChildren(true);
            break;
        default:
            break;
        }
    }
}

void CPageContainer::FireTimerEvent()
{
    CallItem(ITEM_EVENT_PAGE_TIMER);
}

void CPageContainer::OnTimer(uint32_t)
{
    FireTimerEvent();
}

void CPageContainer::OnTimerExpired()
{
    FireTimerEvent();
}

void CPageContainer::PlaySlideIn()
{
    CWidget* frame = GetWidget();
    if (!frame || !transition)
        return;
    transition->Stop();
    homeX = frame->GetX();
    homeY = frame->GetY();
    if (fixedHomeX == -1)
        fixedHomeX = homeX;
    else
        homeX = fixedHomeX;
    if (fixedHomeY == -1)
        fixedHomeY = homeY;
    else
        homeY = fixedHomeY;
    slideStartX = homeX + frame->GetWidth();
    slideStartY = homeY;
    slideEndX = homeX;
    slideEndY = homeY;
    if (fade)
        frame->SetVisible(true);
    transition->Start();
    TransitionIdle = 0;
    ListRunning();
}

void CPageContainer::FinishTransition()
{
    if (!transition || !transition->running)
        return;
    transition->Stop();
    OnAnimationProgress(TransitionId, 1.0);
    OnAnimationEnd(TransitionId);
}

void CPageContainer::OnAnimationProgress(uint32_t id, double progress)
{
    if (id != TransitionId) {
        CSetupItemWidget::OnAnimationProgress(id, progress);
        return;
    }
    CWidget* frame = GetWidget();
    if (!frame)
        return;
    if (fade) {
        frame->SetAlpha(static_cast<uint8_t>((1.0 - progress) * 255));
        return;
    }
    frame->SetX(static_cast<int32_t>(slideStartX + (slideEndX - slideStartX) * progress));
    frame->SetY(static_cast<int32_t>(slideStartY + (slideEndY - slideStartY) * progress));
}

void CPageContainer::OnAnimationEnd(uint32_t id)
{
    if (id != TransitionId)
        return;
    UnlistRunning();
    CWidget* frame = GetWidget();
    if (frame && fade) {
        frame->SetAlpha(255);
        frame->SetVisible(false);
        fade = false;
    } else if (frame) {
        frame->SetX(homeX);
        frame->SetY(homeY);
    }
    TransitionIdle = 1;
}

bool CPageContainer::OnKeyAction(CONTROL_ACTION action)
{
    using enum CONTROL_ACTION;
    ItemKeepAlive keep{this};
    CApplication* application = CApplication::GetInstance();
    const auto focusByQuery = [&](uint32_t kind, uint32_t fallback) {
        CWidget* found = QueryFocus(kind);
        if (!found)
            found = QueryFocus(fallback);
        if (found)
            application->SetFocus(found);
        return found != nullptr;
    };
    switch (action) {
    case Left:
    case Up:
        if (focusByQuery(1, 4))
            return true;
        break;
    case Right:
    case Down:
    case NextField:
        if (focusByQuery(2, 3))
            return true;
        break;
    case Home:
        application->FocusFirst();
        return true;
    case End:
        if (offeringEnd)
            return false;
        if (CWidget* found = QueryFocus(5)) {
            application->SetFocus(found);
            // The containers above the entry put it in view; page containers would only walk here again.
            offeringEnd = true;
            for (CWidget* ancestor = found->GetParent(); ancestor; ancestor = ancestor->GetParent()) {
                CComponent* owner = ancestor->GetOwner();
                if (!owner || owner->IsClass(Tag))
                    continue;
                const Ref<CComponent> hold{owner};
                if (owner->OnKeyAction(End))
                    break;
            }
            offeringEnd = false;
            return true;
        }
        break;
    default:
        break;
    }
    if (!HasItemCallback())
        return false;
    uint8_t result = 0;
    CallItem(static_cast<uint32_t>(action), &result);
    return result != 0;
}

void CPageContainer::OnWidgetEvent(uint32_t code)
{
    CWidget* frame = GetWidget();
    if (!frame || !frame->GetParent() || IsPageLayer(frame))
        return;
    ItemKeepAlive keep{this};
    CWidget* enclosing = frame->GetParent();
    while (enclosing && !enclosing->GetOwner())
        enclosing = enclosing->GetParent();
    const bool vertical = code == WIDGET_EVENT_UP || code == WIDGET_EVENT_DOWN;
    const auto passUp = [&] { frame->SendEventUp(code); };

    switch (navigationMode) {
    case NavigationMode::PassAll:
        passUp();
        return;
    case NavigationMode::UpDropped:
        if (code == WIDGET_EVENT_DOWN)
            return passUp();
        if (code == WIDGET_EVENT_UP)
            return;
        break;
    case NavigationMode::DownDropped:
        if (code == WIDGET_EVENT_UP)
            return passUp();
        if (code == WIDGET_EVENT_DOWN)
            return;
        break;
    case NavigationMode::VerticalUp:
        if (vertical)
            return passUp();
        break;
    case NavigationMode::VerticalNone:
        if (vertical)
            return;
        break;
    default:
        break;
    }

    const auto mode = static_cast<int32_t>(navigationMode);
    const bool horizontalOnly = navigationMode == NavigationMode::Horizontal || mode > 7 || mode < 0;
    if (horizontalOnly) {
        switch (code) {
        case WIDGET_EVENT_LEFT:
            if (!WalkBackward(false))
                passUp();
            return;
        case WIDGET_EVENT_RIGHT:
            if (!WalkForward(false))
                passUp();
            return;
        case WIDGET_EVENT_TAB:
            WalkForward(true);
            return;
        case WIDGET_EVENT_FOCUS_IN:
            TakeFocusIn(false);
            return;
        case WIDGET_EVENT_REFRESH:
            frame->Invalidate();
            passUp();
            return;
        default:
            return;
        }
    }

    const bool wrap = navigationMode != NavigationMode::PassEnds && navigationMode != NavigationMode::VerticalNone;
    const bool wrapHere = wrap || IsPageLayer(enclosing);
    switch (code) {
    case WIDGET_EVENT_LEFT:
    case WIDGET_EVENT_UP:
        if (!WalkBackward(wrapHere) && navigationMode != NavigationMode::VerticalNone)
            passUp();
        return;
    case WIDGET_EVENT_RIGHT:
    case WIDGET_EVENT_DOWN:
        if (!WalkForward(wrapHere) && navigationMode != NavigationMode::VerticalNone)
            passUp();
        return;
    case WIDGET_EVENT_TAB:
        passUp();
        return;
    case WIDGET_EVENT_FOCUS_IN:
        TakeFocusIn(true);
        return;
    case WIDGET_EVENT_REFRESH:
        frame->Invalidate();
        passUp();
        return;
    default:
        return;
    }
}
