// The desktop keeps the screen together: the screen root, the page layer under which the pages and the floating
// window live, the pointer cursor and the hint bubble. It is made once and kept.
#pragma once

#include "toolkit/component.h"

class CPointerCursor;
class CTextBubble;

class CDesktop : public CComponent {
public:
    static CDesktop* GetInstance();

    // Makes the screen at that size and hands it to the compositor and the pointer dispatcher. False without memory.
    bool Build(uint32_t width, uint32_t height);

    CWidget* screenRoot = nullptr;
    CPointerCursor* pointerCursor = nullptr;
    CTextBubble* hintBubble = nullptr;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;

protected:
    ~CDesktop() override;

private:
    CDesktop() = default;
};
