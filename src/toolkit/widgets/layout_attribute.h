// Layout attributes: the style of one item as a list of (code, value) nodes. The front end's style lists build the
// lists and keep them; an item applies a list in order, so a later node of a code overrides an earlier one. Numbers
// are read by the length the node stores, so a one-byte alignment and a four-byte one read alike.
#pragma once

#include "common/bytes.h"
#include "uefi/base.h"

#include <optional>

enum class LayoutAttr : uint32_t {
    X = 301,
    Y = 302,
    Width = 303,
    Height = 304,
    ForegroundColor = 305,
    BackgroundColor = 306,
    SecondFont = 308,
    Font = 309,
    FontSize = 310,
    Alignment = 312,
    Image = 313,
    TextFocused = 314,
    TextDisabled = 315,
    TextHovered = 316,
    TextHoveredFocused = 317,
    OffsetX = 322,
    OffsetY = 323,
    ImageFocused = 324,
    ImageHovered = 326,
    ImageHoveredFocused = 327,
    VerticalAlignment = 328,
    Alpha = 329,
    AutoHeight = 330,
    AutoWidth = 331,
    AutoSize = 332,
    LabelX = 333,
    LabelRightMargin = 334,
    Enabled = 335,
    BackgroundFocused = 336,
    BackgroundHovered = 337,
    BackgroundHoveredFocused = 338,
    BackgroundDisabled = 339,
    LayoutParameter1 = 340, // 340 to 347: the container classes give them their meaning
    LayoutParameter8 = 347,
    TreeBranch = 348,
    TextBoxAutoSize = 349,
    IconSize = 350,
    TextWidth = 351,
    IconLayout = 352,
    NavigationMode = 353,
    PageTimer = 354,
    Immediate = 355,
    FocusScope = 366,
    StateImagePackage = 367, // 367, 368, 370, 371: normal, focused, hovered, hovered and focused
    StateImageId = 372,      // 372, 373, 375, 376: the same four slots
    IconPackage = 377,       // 377 to 381: normal, focused, hovered, hovered and focused, disabled
    IconId = 382,            // 382 to 386: the same five slots
    RowsAutoSize = 390,
    OpenUpward = 391,
    ActivateOnFocus = 392,
    Fill = 393,
    Border = 394,
    Shadow = 395,
    PlainLabelBackground = 396,
    FocusedLabelBackground = 397,
    FireWhenDisabled = 399,
    HoverEvents = 401,
    FixedHeight = 402,
    ClipChildren = 405,
    LabelAutoHeight = 406,
    ReportOutsideRelease = 408,
    PassKeys = 409,
    ButtonHeight = 512,
    ButtonWidth = 513,
    BorderNormal = 1000, // 1000 to 1004: normal, focused, disabled, hovered, hovered and focused
    FillNormal = 1005,   // 1005 to 1009: the same order
    ListText = 1010,     // 1010 to 1015: the list's own text and background of normal, focused, hovered
    RowText = 1016,      // 1016 to 1023: a row's text and background of normal, focused, hovered, both
    TextSelected = 1024,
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
