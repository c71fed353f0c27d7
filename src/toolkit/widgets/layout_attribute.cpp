#include "toolkit/widgets/layout_attribute.h"

const LAYOUT_ATTRIBUTE* FindAttribute(const LAYOUT_ATTRIBUTE* list, LayoutAttr code)
{
    const LAYOUT_ATTRIBUTE* found = nullptr;
    for (const auto& node : AttributeNodes{list}) {
        if (node.code == code)
            found = &node;
    }
    return found;
}
