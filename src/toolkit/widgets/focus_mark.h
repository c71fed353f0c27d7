// The bar in the accent colour that a focused row carries at its left, so that it is told from a hovered one by its
// shape and not by its shade alone.
#pragma once

#include <cstdint>

class CWidget;

class CFocusMark {
public:
    static constexpr int32_t Width = 3;

    // The bar lies over the frame's left edge, as high as the frame, while `on`; it is made at the first need.
    void Show(CWidget* frame, bool on);

private:
    CWidget* bar = nullptr; // a child of the frame, which frees it
};
