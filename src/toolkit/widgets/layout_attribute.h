// Layout attributes: the style of one item as a list of (code, value) nodes. The front end's style lists build the
// lists and keep them; an item applies a list in order, so a later node of a code overrides an earlier one. Numbers
// are read by the length the node stores, so a one-byte alignment and a four-byte one read alike.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

#include <optional>

enum class LayoutAttr : uint32_t {
    LAYOUT_ATTR_X = 301,
    LAYOUT_ATTR_Y = 302,
    LAYOUT_ATTR_WIDTH = 303,
    LAYOUT_ATTR_HEIGHT = 304,
    LAYOUT_ATTR_FOREGROUND_COLOR = 305,
    LAYOUT_ATTR_BACKGROUND_COLOR = 306,
    LAYOUT_ATTR_SECOND_FONT = 308,
    LAYOUT_ATTR_FONT = 309,
    LAYOUT_ATTR_FONT_SIZE = 310,
    LAYOUT_ATTR_ALIGNMENT = 312,
    LAYOUT_ATTR_IMAGE = 313,
    LAYOUT_ATTR_TEXT_FOCUSED = 314,
    LAYOUT_ATTR_TEXT_DISABLED = 315,
    LAYOUT_ATTR_TEXT_HOVERED = 316,
    LAYOUT_ATTR_TEXT_HOVERED_FOCUSED = 317,
    LAYOUT_ATTR_OFFSET_X = 322,
    LAYOUT_ATTR_OFFSET_Y = 323,
    LAYOUT_ATTR_IMAGE_FOCUSED = 324,
    LAYOUT_ATTR_IMAGE_HOVERED = 326,
    LAYOUT_ATTR_IMAGE_HOVERED_FOCUSED = 327,
    LAYOUT_ATTR_VERTICAL_ALIGNMENT = 328,
    LAYOUT_ATTR_ALPHA = 329,
    LAYOUT_ATTR_AUTO_HEIGHT = 330,
    LAYOUT_ATTR_AUTO_WIDTH = 331,
    LAYOUT_ATTR_AUTO_SIZE = 332,
    LAYOUT_ATTR_LABEL_X = 333,
    LAYOUT_ATTR_LABEL_RIGHT_MARGIN = 334,
    LAYOUT_ATTR_ENABLED = 335,
    LAYOUT_ATTR_BACKGROUND_FOCUSED = 336,
    LAYOUT_ATTR_BACKGROUND_HOVERED = 337,
    LAYOUT_ATTR_BACKGROUND_HOVERED_FOCUSED = 338,
    LAYOUT_ATTR_BACKGROUND_DISABLED = 339,
    LAYOUT_ATTR_PARAMETER_1 = 340, // 340 to 347: the container classes give them their meaning
    LAYOUT_ATTR_PARAMETER_8 = 347,
    LAYOUT_ATTR_TREE_BRANCH = 348,
    LAYOUT_ATTR_TEXT_BOX_AUTO_SIZE = 349,
    LAYOUT_ATTR_ICON_SIZE = 350,
    LAYOUT_ATTR_TEXT_WIDTH = 351,
    LAYOUT_ATTR_ICON_LAYOUT = 352,
    LAYOUT_ATTR_NAVIGATION_MODE = 353,
    LAYOUT_ATTR_PAGE_TIMER = 354,
    LAYOUT_ATTR_IMMEDIATE = 355,
    LAYOUT_ATTR_FOCUS_SCOPE = 366,
    LAYOUT_ATTR_STATE_IMAGE_PACKAGE = 367, // 367, 368, 370, 371: normal, focused, hovered, hovered and focused
    LAYOUT_ATTR_STATE_IMAGE_ID = 372,      // 372, 373, 375, 376: the same four slots
    LAYOUT_ATTR_ICON_PACKAGE = 377,        // 377 to 381: normal, focused, hovered, hovered and focused, disabled
    LAYOUT_ATTR_ICON_ID = 382,             // 382 to 386: the same five slots
    LAYOUT_ATTR_ROWS_AUTO_SIZE = 390,
    LAYOUT_ATTR_OPEN_UPWARD = 391,
    LAYOUT_ATTR_ACTIVATE_ON_FOCUS = 392,
    LAYOUT_ATTR_FILL = 393,
    LAYOUT_ATTR_BORDER = 394,
    LAYOUT_ATTR_SHADOW = 395,
    LAYOUT_ATTR_PLAIN_LABEL_BACKGROUND = 396,
    LAYOUT_ATTR_FOCUSED_LABEL_BACKGROUND = 397,
    LAYOUT_ATTR_FIRE_WHEN_DISABLED = 399,
    LAYOUT_ATTR_HOVER_EVENTS = 401,
    LAYOUT_ATTR_FIXED_HEIGHT = 402,
    LAYOUT_ATTR_CLIP_CHILDREN = 405,
    LAYOUT_ATTR_LABEL_AUTO_HEIGHT = 406,
    LAYOUT_ATTR_REPORT_OUTSIDE_RELEASE = 408,
    LAYOUT_ATTR_PASS_KEYS = 409,
    LAYOUT_ATTR_BUTTON_HEIGHT = 512,
    LAYOUT_ATTR_BUTTON_WIDTH = 513,
    LAYOUT_ATTR_BORDER_NORMAL = 1000, // 1000 to 1004: normal, focused, disabled, hovered, hovered and focused
    LAYOUT_ATTR_FILL_NORMAL = 1005,   // 1005 to 1009: the same order
    LAYOUT_ATTR_LIST_TEXT = 1010,     // 1010 to 1015: the list's own text and background of normal, focused, hovered
    LAYOUT_ATTR_ROW_TEXT = 1016,      // 1016 to 1023: a row's text and background of normal, focused, hovered, both
    LAYOUT_ATTR_TEXT_SELECTED = 1024,
};

constexpr LayoutAttr operator+(LayoutAttr code, uint32_t offset)
{
    return static_cast<LayoutAttr>(static_cast<uint32_t>(code) + offset);
}

struct LAYOUT_ATTRIBUTE {
    LayoutAttr code;
    uint16_t length;
    const LAYOUT_ATTRIBUTE* next;
    uint8_t value[16];

    ByteSpan Value() const { return {value, length < sizeof(value) ? length : sizeof(value)}; }

    // A number or colour, zero-extended from the bytes stored; a four-byte value may be negative.
    int32_t Number() const
    {
        uint32_t number = 0;
        CopyBytes(WritableBytesOf(number), Value().first(Value().size() < 4 ? Value().size() : 4));
        return static_cast<int32_t>(number);
    }
    uint32_t Colour() const { return static_cast<uint32_t>(Number()); }
    uint16_t Word() const { return static_cast<uint16_t>(Number()); }
    uint8_t Byte() const { return length ? value[0] : 0; }
    bool Flag() const { return Byte() != 0; }
    // Nothing unless the value holds the 16 bytes of a GUID.
    std::optional<EFI_GUID> Guid() const
    {
        if (length != sizeof(EFI_GUID))
            return std::nullopt;
        EFI_GUID guid;
        CopyBytes(WritableBytesOf(guid), Value());
        return guid;
    }
};

// Walks a list front to back: for (const auto& node : AttributeNodes{list}) ...
class AttributeNodes {
public:
    explicit AttributeNodes(const LAYOUT_ATTRIBUTE* first) : first{first} {}

    class Iterator {
    public:
        explicit Iterator(const LAYOUT_ATTRIBUTE* node) : node{node} {}
        const LAYOUT_ATTRIBUTE& operator*() const { return *node; }
        Iterator& operator++()
        {
            node = node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return node != other.node; }

    private:
        const LAYOUT_ATTRIBUTE* node;
    };

    Iterator begin() const { return Iterator{first}; }
    Iterator end() const { return Iterator{nullptr}; }

private:
    const LAYOUT_ATTRIBUTE* first;
};

// The last node of a code, or null.
const LAYOUT_ATTRIBUTE* FindAttribute(const LAYOUT_ATTRIBUTE* list, LayoutAttr code);
