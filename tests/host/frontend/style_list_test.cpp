#include "frontend/page_tree.h"
#include "frontend/style_list.h"
#include "frontend/theme.h"
#include "tests/host/support/test.h"
#include "toolkit/display_scale.h"

#include <cstring>
#include <vector>

namespace {

constexpr uint32_t Group = 0x700;

struct ScaleGuard {
    ScaleGuard(float x, float y) { DisplayScaleX = x, DisplayScaleY = y; }
    ~ScaleGuard() { DisplayScaleX = DisplayScaleY = 1.0f; }
};

const LAYOUT_ATTRIBUTE* Find(const LAYOUT_ATTRIBUTE* list, LayoutAttr code)
{
    return FindAttribute(list, code);
}

} // namespace

TEST_CASE("design lengths scale to the screen by their axis and truncate toward zero")
{
    struct Case {
        uint32_t width, height;
        int32_t x, height100;
    };
    const Case cases[] = {
        {1024, 768, 100, 100},
        {1280, 1024, 125, 133},
        {1366, 768, 133, 100},
        {1920, 1080, 187, 140},
    };
    for (const Case& c : cases) {
        CAPTURE(c.width);
        ScaleGuard scale{static_cast<float>(c.width) * (1.0f / 1024), static_cast<float>(c.height) / 768.0f};
        const STYLE_TABLE_ROW rows[] = {
            StyleRow(Group, LayoutAttr::LAYOUT_ATTR_X, 100),
            StyleRow(Group, LayoutAttr::LAYOUT_ATTR_HEIGHT, 100),
            StyleRow(Group, LayoutAttr::LAYOUT_ATTR_OFFSET_X, -100),
            StyleRow(Group, LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR, 0xFF112233u),
            StyleRow(Group, LayoutAttr::LAYOUT_ATTR_FONT, Theme::RegularFont),
            StyleEnd(Group),
        };
        LAYOUT_ATTRIBUTE* list = nullptr;
        BuildStyleList(list, rows);
        CHECK(Find(list, LayoutAttr::LAYOUT_ATTR_X)->Number() == c.x);
        CHECK(Find(list, LayoutAttr::LAYOUT_ATTR_HEIGHT)->Number() == c.height100);
        CHECK(Find(list, LayoutAttr::LAYOUT_ATTR_OFFSET_X)->Number() == -c.x);
        // Colours and GUIDs are copied as they stand.
        CHECK(Find(list, LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR)->Colour() == 0xFF112233u);
        CHECK(Find(list, LayoutAttr::LAYOUT_ATTR_FONT)->Guid() == Theme::RegularFont);
        FreeStyleList(list);
        CHECK(list == nullptr);
    }
}

TEST_CASE("a list keeps the group's rows in order, by each code's width, and leaves out unknown codes")
{
    const STYLE_TABLE_ROW rows[] = {
        {Group, 301, StyleValue{5}},
        {Group, 999, StyleValue{1}}, // no such code
        {Group, 312, StyleValue{2}},
        {Group, 380, StyleValue{Theme::RegularFont}},
        {Group, 396, StyleValue{0xFF0E141Bu}},
        {Group, 372, StyleValue{0x12345}},
        StyleEnd(Group),
        StyleRow(Group + 1, LayoutAttr::LAYOUT_ATTR_X, 9),
    };
    LAYOUT_ATTRIBUTE* list = nullptr;
    BuildStyleList(list, rows);
    std::vector<std::pair<uint32_t, uint16_t>> seen;
    for (const auto& node : AttributeNodes{list})
        seen.emplace_back(static_cast<uint32_t>(node.code), node.length);
    CHECK(seen == std::vector<std::pair<uint32_t, uint16_t>>{{301, 4}, {312, 1}, {380, 16}, {396, 4}, {372, 2}});
    CHECK(Find(list, static_cast<LayoutAttr>(372))->Number() == 0x2345);
    FreeStyleList(list);
}

TEST_CASE("applying a table gives each node its group, keeps a node without one as it was, and marks all dirty")
{
    const STYLE_TABLE_ROW table[] = {
        StyleEnd(Group), // a group that starts with the end row gives no list
        StyleRow(Group + 1, LayoutAttr::LAYOUT_ATTR_WIDTH, 40),
        StyleEnd(Group + 1),
        StyleEnd(0),
        StyleRow(Group + 2, LayoutAttr::LAYOUT_ATTR_WIDTH, 1), // past the table's end
    };
    PAGE_NODE root{}, empty{}, styled{}, beyond{};
    root.lookupId = 0x1234;
    empty.lookupId = Group;
    styled.lookupId = Group + 1;
    beyond.lookupId = Group + 2;
    AppendChildNode(&root, &empty);
    AppendChildNode(&root, &styled);
    AppendChildNode(&root, &beyond);
    const uint8_t old[4] = {7, 0, 0, 0};
    AppendListEntry(empty.styleList, 301, 4, old);
    AppendListEntry(beyond.styleList, 301, 4, old);
    ApplyStyleTable(&root, table);
    CHECK(empty.styleList == nullptr);
    REQUIRE(styled.styleList);
    CHECK(styled.styleList->Number() == 40);
    REQUIRE(beyond.styleList);
    CHECK(beyond.styleList->Number() == 7);
    for (const PAGE_NODE* node : {&root, &empty, &styled, &beyond})
        CHECK(node->dirty == DirtyValue);
    FreeStyleList(styled.styleList);
    FreeStyleList(beyond.styleList);
}
