#include "toolkit/desktop.h"

#include "toolkit/compositor.h"
#include "toolkit/pointer_dispatcher.h"
#include "toolkit/text_bubble.h"
#include "toolkit/widget.h"

CDesktop* CDesktop::GetInstance()
{
    // Asked for again while the pool cannot give it, so that a later entry to setup has its desktop.
    static CDesktop* instance = nullptr;
    if (!instance) {
        instance = new CDesktop;
        if (instance)
            instance->Release(); // the singleton keeps the other reference
    }
    return instance;
}

CDesktop::~CDesktop()
{
    if (CWidget* layer = GetWidget())
        layer->SetOwner(nullptr);
    if (screenRoot)
        screenRoot->Release();
}

bool CDesktop::Build(uint32_t width, uint32_t height)
{
    if (screenRoot)
        return true;
    screenRoot = new CWidget(nullptr);
    if (!screenRoot)
        return false;
    screenRoot->SetWidth(int32_t(width));
    screenRoot->SetHeight(int32_t(height));
    screenRoot->SetDrawsContent(false);
    screenWidth = width;
    screenHeight = height;
    CCompositor* compositor = CCompositor::GetInstance();
    if (!compositor->SetScreenRoot(screenRoot))
        return false;
    auto* layer = new CWidget(screenRoot);
    if (!layer)
        return false;
    layer->SetWidth(int32_t(width));
    layer->SetHeight(int32_t(height));
    layer->SetOwner(this);
    // The bubble and the cursor are made with one reference each, which the desktop's record keeps track of but
    // does not hold: their widgets own them.
    hintBubble = new CTextBubble(screenRoot);
    pointerCursor = new CPointerCursor(screenRoot);
    if (hintBubble)
        hintBubble->Release();
    if (pointerCursor)
        pointerCursor->Release();
    compositor->cursorWidget = pointerCursor ? pointerCursor->GetWidget() : nullptr;
    compositor->bubbleWidget = hintBubble ? hintBubble->GetWidget() : nullptr;
    compositor->RegisterHooks();
    if (CPointerDispatcher* dispatcher = CPointerDispatcher::GetInstance())
        dispatcher->root = layer;
    return true;
}
