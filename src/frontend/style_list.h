// Style tables and the attribute lists built from them. A page's table holds, for some lookup ids, a group of
// attribute values in the 1024 x 768 design; building a tree gives every node with a group its own list, with the
// lengths scaled to the screen, which the node's widget applies when it is bound.
#pragma once

#include "toolkit/widgets/layout_attribute.h"

struct PAGE_NODE;

// 16 value bytes; a code uses only its first ones.
struct StyleValue {
    uint8_t bytes[16] = {};

    constexpr StyleValue() = default;
    constexpr StyleValue(int32_t number) : StyleValue(static_cast<uint32_t>(number)) {}
    constexpr StyleValue(uint32_t number)
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(number >> (8 * i));
    }
    constexpr StyleValue(const EFI_GUID& guid)
    {
        for (int i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(guid.Data1 >> (8 * i));
        for (int i = 0; i < 2; ++i) {
            bytes[4 + i] = static_cast<uint8_t>(guid.Data2 >> (8 * i));
            bytes[6 + i] = static_cast<uint8_t>(guid.Data3 >> (8 * i));
        }
        for (int i = 0; i < 8; ++i)
            bytes[8 + i] = guid.Data4[i];
    }
};

// A group is a run of rows of one lookup id ended by a row of code 0; the table ends with lookup id 0.
struct STYLE_TABLE_ROW {
    uint32_t lookupId;
    uint32_t code;
    StyleValue value;
};

constexpr STYLE_TABLE_ROW StyleRow(uint32_t lookupId, LayoutAttr code, StyleValue value)
{
    return {lookupId, static_cast<uint32_t>(code), value};
}
constexpr STYLE_TABLE_ROW StyleEnd(uint32_t lookupId)
{
    return {lookupId, 0, {}};
}

// How a code's value reaches the list.
enum class StyleWidth : uint8_t {
    Skipped,
    ScaledXSigned,
    ScaledXUnsigned,
    ScaledYSigned,
    ScaledYUnsigned,
    Copied1,
    Copied2,
    Copied4,
    Copied8,
    Copied16,
};
StyleWidth StyleWidthOf(uint32_t code);

// A design length on the screen: the factor applied and truncated toward zero.
int32_t ScaleLength(int32_t length, float scale);
uint32_t ScaleLength(uint32_t length, float scale);

void ApplyStyleTable(PAGE_NODE* node, const STYLE_TABLE_ROW* table);
// Replaces the list by one made from the group that starts at the row.
void BuildStyleList(LAYOUT_ATTRIBUTE*& list, const STYLE_TABLE_ROW* row);
// False when memory runs out; the list is then as it was.
bool AppendListEntry(LAYOUT_ATTRIBUTE*& list, uint32_t code, uint16_t width, const void* value);
void FreeStyleList(LAYOUT_ATTRIBUTE*& list);
