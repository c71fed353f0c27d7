#include "toolkit/pointer_dispatcher.h"

#include "toolkit/application.h"
#include "toolkit/focus_manager.h"
#include "toolkit/widget.h"

#include <cstdlib>

namespace {

CPointerDispatcher* Instance = nullptr;

// Room for a few layers stacked over the page before the saved roots have to grow.
constexpr size_t SavedRootsRoom = 3;

PointerEvent EventFor(const CWidget& receiver, int32_t x, int32_t y, uint32_t flags, CWidget* target)
{
    return {x - receiver.GetScreenX(), y - receiver.GetScreenY(), flags, target};
}

void Settle()
{
    if (CPointerDispatcher::settleBeforePress)
        CPointerDispatcher::settleBeforePress();
}

} // namespace

CPointerDispatcher* CPointerDispatcher::GetInstance()
{
    if (Instance)
        return Instance;
    Instance = new CPointerDispatcher;
    if (!Instance)
        return nullptr;
    (void)Instance->savedRoots.Reserve(SavedRootsRoom);
    CApplication* application = CApplication::GetInstance();
    Instance->listenerIndex = application->AddPointerListener(Instance);
    Instance->focusManager = new CFocusManager;
    if (Instance->focusManager)
        Instance->focusManager->listenerIndex = application->AddKeyListener(Instance->focusManager);
    return Instance;
}

void CPointerDispatcher::ForgetWidget(const CWidget* widget)
{
    if (!Instance)
        return;
    for (CWidget** held : {&Instance->root, &Instance->pressed, &Instance->hovered}) {
        if (*held == widget)
            *held = nullptr;
    }
    for (CWidget*& saved : Instance->savedRoots) {
        if (saved == widget)
            saved = nullptr;
    }
    if (Instance->focusManager)
        Instance->focusManager->ForgetWidget(widget);
}

void CPointerDispatcher::OnPointerMove(int32_t x, int32_t y, uint32_t flags)
{
    if (!suspended && root) {
        const Ref<CWidget> hit{root->HitTest(x, y, true)};
        if (hovered && hovered != hit.Get()) {
            const Ref<CWidget> left{std::exchange(hovered, nullptr)};
            left->OnPointerLeave(EventFor(*left, x, y, flags, left.Get()));
        }
        if (pressed) {
            const Ref<CWidget> dragged{pressed};
            dragged->OnDragMove(EventFor(*dragged, x, y, flags, hit.Get()));
        } else if (hit) {
            hit->OnPointerEnter(EventFor(*hit, x, y, flags, hit.Get()));
            hovered = hit.Get();
        }
    }
    pressX = pressY = -1;
}

void CPointerDispatcher::OnPrimaryPress(int32_t x, int32_t y, uint32_t flags)
{
    if (suspended || !root)
        return;
    Settle();
    const Ref<CWidget> hit{root->HitTest(x, y, true)};
    if (!hit)
        return;
    pressed = hit.Get();
    hit->OnPress(EventFor(*hit, x, y, flags, hit.Get()));
    pressX = x;
    pressY = y;
}

void CPointerDispatcher::OnPrimaryRelease(int32_t x, int32_t y, uint32_t flags)
{
    if (!suspended && root && pressed) {
        const Ref<CWidget> hit{root->HitTest(x, y, true)};
        const Ref<CWidget> released{std::exchange(pressed, nullptr)};
        const Ref<CWidget> focused{focusManager ? focusManager->FocusedWidget() : nullptr};
        if (focused && focused.Get() != released.Get())
            focused->OnReleaseOutside(EventFor(*focused, x, y, flags, hit.Get()));
        released->OnRelease(EventFor(*released, x, y, flags, hit.Get()));
        if (std::abs(x - pressX) <= ClickSlop && std::abs(y - pressY) <= ClickSlop) {
            if (focused && focused.Get() != released.Get() && focusManager)
                focusManager->SetFocus(released.Get());
            released->OnClick(EventFor(*released, x, y, flags, hit.Get()));
        }
    }
    pressX = pressY = -1;
}

void CPointerDispatcher::OnSecondaryPress(int32_t x, int32_t y, uint32_t flags)
{
    if (suspended || !root)
        return;
    Settle();
    const Ref<CWidget> hit{root->HitTest(x - root->GetScreenX(), y - root->GetScreenY(), true)};
    if (!hit)
        return;
    pressed = hit.Get();
    hit->OnSecondaryPress(EventFor(*hit, x, y, flags, hit.Get()));
}

// The press ends here as well, or every later move would go to the widget as a drag and hover would be dead.
void CPointerDispatcher::OnSecondaryRelease(int32_t x, int32_t y, uint32_t flags)
{
    if (suspended || !root)
        return;
    const Ref<CWidget> hit{root->HitTest(x, y, true)};
    pressed = nullptr;
    if (hit)
        hit->OnSecondaryRelease(EventFor(*hit, x, y, flags, hit.Get()));
}

void CPointerDispatcher::OnThirdButton(int32_t x, int32_t y, uint32_t flags)
{
    if (suspended || !root)
        return;
    Settle();
    if (const Ref<CWidget> hit{root->HitTest(x, y, true)})
        hit->OnThirdButton(EventFor(*hit, x, y, flags, hit.Get()));
}
