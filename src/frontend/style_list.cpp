#include "frontend/style_list.h"

#include "common/pool.h"
#include "frontend/page_tree.h"
#include "toolkit/display_scale.h"

#include <cstring>

namespace {

struct WidthRange {
    uint16_t first, last;
    StyleWidth width;
};

// By code; codes in no range are skipped.
constexpr WidthRange Widths[] = {
    {301, 301, StyleWidth::ScaledXSigned},
    {302, 302, StyleWidth::ScaledYSigned},
    {303, 303, StyleWidth::ScaledXUnsigned},
    {304, 304, StyleWidth::ScaledYUnsigned},
    {305, 306, StyleWidth::Copied4},
    {309, 309, StyleWidth::Copied16},
    {310, 310, StyleWidth::ScaledYUnsigned},
    {312, 312, StyleWidth::Copied1},
    {313, 313, StyleWidth::Copied16},
    {314, 317, StyleWidth::Copied4},
    {322, 322, StyleWidth::ScaledXSigned},
    {323, 323, StyleWidth::ScaledYSigned},
    {324, 324, StyleWidth::Copied16},
    {326, 327, StyleWidth::Copied16},
    {328, 332, StyleWidth::Copied1},
    {333, 334, StyleWidth::ScaledXSigned},
    {335, 335, StyleWidth::Copied1},
    {336, 347, StyleWidth::Copied4},
    {348, 349, StyleWidth::Copied1},
    {350, 351, StyleWidth::ScaledXUnsigned},
    {352, 355, StyleWidth::Copied1},
    {356, 361, StyleWidth::Copied8},
    {362, 365, StyleWidth::ScaledXUnsigned},
    {366, 366, StyleWidth::Copied1},
    {367, 368, StyleWidth::Copied16},
    {370, 371, StyleWidth::Copied16},
    {372, 373, StyleWidth::Copied2},
    {375, 376, StyleWidth::Copied2},
    {377, 381, StyleWidth::Copied16}, // 380 too: the disabled icon's package
    {382, 386, StyleWidth::Copied2},
    {387, 387, StyleWidth::Copied8},
    {388, 388, StyleWidth::Copied1},
    {389, 389, StyleWidth::Copied4},
    {390, 395, StyleWidth::Copied1},
    {396, 397, StyleWidth::Copied4}, // 396 too: the plain label background colour
    {398, 401, StyleWidth::Copied1},
    {402, 404, StyleWidth::ScaledXUnsigned},
    {405, 406, StyleWidth::Copied1},
    {407, 407, StyleWidth::Copied4},
    {408, 409, StyleWidth::Copied1},
    {501, 510, StyleWidth::Copied16},
    {512, 512, StyleWidth::ScaledYUnsigned},
    {513, 513, StyleWidth::ScaledXUnsigned},
    {514, 516, StyleWidth::Copied16},
    {517, 518, StyleWidth::Copied4},
    {519, 526, StyleWidth::Copied16},
    {527, 527, StyleWidth::ScaledXUnsigned},
    {528, 528, StyleWidth::ScaledYUnsigned},
    {529, 536, StyleWidth::Copied16},
    {537, 537, StyleWidth::ScaledXUnsigned},
    {538, 538, StyleWidth::ScaledYUnsigned},
    {539, 548, StyleWidth::Copied16},
    {549, 558, StyleWidth::Copied2},
    {559, 561, StyleWidth::Copied16},
    {562, 564, StyleWidth::Copied2},
    {565, 571, StyleWidth::Copied16},
    {573, 581, StyleWidth::Copied16},
    {582, 597, StyleWidth::Copied2},
    {599, 605, StyleWidth::Copied2},
    {1000, 1024, StyleWidth::Copied4},
};

uint16_t ByteCount(StyleWidth width)
{
    switch (width) {
    case StyleWidth::Copied1:
        return 1;
    case StyleWidth::Copied2:
        return 2;
    case StyleWidth::Copied8:
        return 8;
    case StyleWidth::Copied16:
        return 16;
    case StyleWidth::Skipped:
        return 0;
    default:
        return 4;
    }
}

} // namespace

StyleWidth StyleWidthOf(uint32_t code)
{
    for (const auto& range : Widths) {
        if (code >= range.first && code <= range.last)
            return range.width;
    }
    return StyleWidth::Skipped;
}

int32_t ScaleLength(int32_t length, float scale)
{
    return static_cast<int32_t>(static_cast<float>(length) * scale);
}

uint32_t ScaleLength(uint32_t length, float scale)
{
    return static_cast<uint32_t>(static_cast<float>(length) * scale);
}

void ApplyStyleTable(PAGE_NODE* node, const STYLE_TABLE_ROW* table)
{
    if (!node || !table)
        return;
    node->dirty = DirtyValue;
    for (const STYLE_TABLE_ROW* row = table; row->lookupId != 0; ++row) {
        if (row->lookupId == node->lookupId) {
            BuildStyleList(node->styleList, row);
            break;
        }
    }
    for (PAGE_NODE* child = FirstChild(node); child; child = child->next)
        ApplyStyleTable(child, table);
}

void BuildStyleList(LAYOUT_ATTRIBUTE*& list, const STYLE_TABLE_ROW* row)
{
    FreeStyleList(list);
    for (; row->code != 0; ++row) {
        const StyleWidth width = StyleWidthOf(row->code);
        if (width == StyleWidth::Skipped)
            continue;
        uint8_t value[16];
        std::memcpy(value, row->value.bytes, sizeof(value));
        uint32_t number;
        std::memcpy(&number, value, sizeof(number));
        switch (width) {
        case StyleWidth::ScaledXSigned:
            number = static_cast<uint32_t>(ScaleLength(static_cast<int32_t>(number), DisplayScaleX));
            break;
        case StyleWidth::ScaledYSigned:
            number = static_cast<uint32_t>(ScaleLength(static_cast<int32_t>(number), DisplayScaleY));
            break;
        case StyleWidth::ScaledXUnsigned:
            number = ScaleLength(number, DisplayScaleX);
            break;
        case StyleWidth::ScaledYUnsigned:
            number = ScaleLength(number, DisplayScaleY);
            break;
        default:
            break;
        }
        std::memcpy(value, &number, sizeof(number));
        if (!AppendListEntry(list, row->code, ByteCount(width), value))
            return;
    }
}

bool AppendListEntry(LAYOUT_ATTRIBUTE*& list, uint32_t code, uint16_t width, const void* value)
{
    if (width > sizeof(LAYOUT_ATTRIBUTE::value))
        return false;
    auto* node = static_cast<LAYOUT_ATTRIBUTE*>(AllocZeroedPool(sizeof(LAYOUT_ATTRIBUTE)));
    if (!node)
        return false;
    node->code = static_cast<LayoutAttr>(code);
    node->length = width;
    std::memcpy(node->value, value, width);
    if (!list) {
        list = node;
        return true;
    }
    auto* last = list;
    while (last->next)
        last = const_cast<LAYOUT_ATTRIBUTE*>(last->next);
    last->next = node;
    return true;
}

void FreeStyleList(LAYOUT_ATTRIBUTE*& list)
{
    // The walk stops at the end or at a node of code 0; it never guesses at freed memory.
    for (auto* node = list; node && static_cast<uint32_t>(node->code) != 0;) {
        auto* next = const_cast<LAYOUT_ATTRIBUTE*>(node->next);
        FreePoolBuffer(node);
        node = next;
    }
    list = nullptr;
}
