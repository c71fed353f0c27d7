// The hint bubble: a white box with a wrapped text, shown by pages next to the pointer or the focused item, and the
// pointer cursor, a 32 x 32 picture that follows the pointer.
#pragma once

#include "toolkit/component.h"

class CTextLabel;

class CTextBubble : public CComponent {
public:
    explicit CTextBubble(CWidget* parent);

    // Keeps a copy of the text; the box keeps its width and takes the label's height plus 6.
    void SetText(const char16_t* text);
    void OnXChanged() override;
    void OnYChanged() override;
    void OnWidthChanged() override;

    CTextLabel* label = nullptr;
    char16_t* text = nullptr;

protected:
    ~CTextBubble() override;
};

class CPointerCursor : public CComponent {
public:
    static constexpr uint16_t ArrowImage = 2560;
    static constexpr uint16_t HandImage = 2561;

    explicit CPointerCursor(CWidget* parent);
};
