// The painter of a shape item: a hairline, a bar across the widget, or a bar fading out from one end or from its
// middle, in the widget's foreground colour.
#pragma once

#include "toolkit/component.h"

enum ShapeKind : int32_t {
    SHAPE_HAIRLINE = 0,
    SHAPE_BAR = 1,
    SHAPE_BAR_FADING_LEFT = 4,  // from the right end
    SHAPE_BAR_FADING_RIGHT = 5, // from the left end
    SHAPE_BAR_FADING_OUT = 6,   // from the middle
};

class CShapeComponent : public CComponent {
public:
    void Paint(gfx::Canvas& canvas) override;

    int32_t kind = SHAPE_BAR;
    int32_t orientation = 0; // 0 horizontal, otherwise vertical
};
