/*
 * Checks the layout, scrolling and focus movement of the vertical list, and the wrapping of the
 * horizontal one. Fill puts equal text rows into either kind, and the cases then send keys or
 * drags and compare the focused widget and the content's offset. That offset is 0 at the start of
 * the content and goes negative as the view moves on.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/layout_manager.h"
#include "toolkit/widgets/horizontal_list_container.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/vertical_list_container.h"

#include <algorithm>

namespace {

// Works for both list kinds. Rows are created at 0, 0, and it is the list that moves them to their
// places. User data counts up from 20.
template <typename List>
std::vector<CTextButton*> Fill(List* list, int count, int32_t width, int32_t height)
{
    std::vector<CTextButton*> rows;
    for (int i = 0; i < count; ++i) {
        auto* row = MakeItem<CTextButton>(0, 0, width, height, uint64_t(20 + i), nullptr, list->GetContentWidget());
        row->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
        row->SetValue(PoolText(u"Row"), 8);
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_CASE("the scroll indicator shows where the view lies in its content")
{
    MakeItemScene();
    const struct {
        int32_t view, content, contentY, top, length;
        bool shown;
    } cases[] = {
        {500, 1000, 0, 0, 250, true}, {500, 1000, -500, 250, 250, true}, {500, 501, 0, 0, 500, true},
        {100, 10000, 0, 0, 1, true},  {500, 500, 0, 0, 0, false},
    };
    // The length is the view's share of the content, scaled to the view: 500 * 500 / 1000 = 250.
    // The top scales the offset likewise: 500 * 500 / 1000 = 250. One pixel of overflow is enough
    // for an indicator, and there 499.002 must come out as 500; content that just fits has none.
    for (const auto& c : cases) {
        auto* list = MakeItem<CVerticalListContainer>(0, 0, 300, c.view);
        CWidget* content = list->GetContentWidget();
        // With automatic height left on, the height set next could give way to one worked out from
        // the empty content.
        content->SetAutoHeight(false);
        content->SetHeight(c.content);
        content->SetY(c.contentY);
        const auto indicator = list->GetScrollView()->GetIndicator();
        REQUIRE(indicator.has_value() == c.shown);
        if (indicator) {
            CHECK(indicator->top == c.top);
            CHECK(indicator->length == c.length);
        }
        PageLayer()->RemoveChild(list->GetWidget());
    }
}

TEST_CASE("a list stacks its rows and keeps the focused one in view")
{
    MakeItemScene();
    auto* list = MakeItem<CVerticalListContainer>(0, 0, 300, 200);
    const auto rows = Fill(list, 10, 280, 40);
    for (size_t i = 0; i < rows.size(); ++i)
        CHECK(rows[i]->GetWidget()->GetY() == int32_t(40 * i));
    CApplication::GetInstance()->SetFocus(rows[0]->GetWidget());
    for (int i = 0; i < 6; ++i)
        Key(SCAN_DOWN);
    // Gives the scrolling time to finish before positions are read. Row 6 covers 240 to 280 of the
    // content, so a 200 pixel view must have moved by at least 80.
    RunFor(150);
    CHECK(Focused() == rows[6]->GetWidget());
    const CWidget* row = rows[6]->GetWidget();
    CHECK(row->GetScreenY() + row->GetHeight() <= 200);
    CHECK(row->GetScreenY() >= 0);

    Key(SCAN_END);
    RunFor(150);
    CHECK(Focused() == rows[9]->GetWidget());
    // Ten rows of 40 make 400, so the last row sits at the bottom of the view at an offset of
    // -200.
    CHECK(list->GetContentWidget()->GetY() == 200 - 400);
    Key(SCAN_DOWN);
    CHECK(Focused() == rows[9]->GetWidget());
    Key(SCAN_HOME);
    RunFor(150);
    CHECK(Focused() == rows[0]->GetWidget());
    CHECK(list->GetContentWidget()->GetY() == 0);
}

TEST_CASE("a row raised to paint over the others keeps its place, and takes its order back when asked")
{
    MakeItemScene();
    auto* list = MakeItem<CVerticalListContainer>(0, 0, 300, 200);
    const auto rows = Fill(list, 4, 280, 40);
    CWidget* content = list->GetContentWidget();
    // Raising a widget makes it the last child, so from here child order and row order differ.
    rows[1]->GetWidget()->BringToFront();
    REQUIRE(content->GetLastChild() == rows[1]->GetWidget());
    // A row that grows lays the list out again while the raised one is still on top.
    rows[2]->GetWidget()->SetHeight(60);
    // Row 1 stays at 40 although it is now the last child; only row 3 moves, to 80 + 60 = 140.
    const int32_t expected[] = {0, 40, 80, 140};
    for (size_t i = 0; i < rows.size(); ++i)
        CHECK(rows[i]->GetWidget()->GetY() == expected[i]);
    // Up and Down follow the order of the rows once the raised one is put back.
    content->GetLayoutManager()->ApplyOrder(content);
    CHECK(content->GetLastChild() == rows[3]->GetWidget());
    CApplication::GetInstance()->SetFocus(rows[1]->GetWidget());
    Key(SCAN_DOWN);
    CHECK(Focused() == rows[2]->GetWidget());
    Key(SCAN_UP);
    Key(SCAN_UP);
    CHECK(Focused() == rows[0]->GetWidget());
}

TEST_CASE("page keys move the list by whole rows, and a drag scrolls it within its bounds")
{
    MakeItemScene();
    auto* list = MakeItem<CVerticalListContainer>(0, 0, 300, 200);
    const auto rows = Fill(list, 10, 280, 40);
    CApplication::GetInstance()->SetFocus(rows[0]->GetWidget());
    Key(SCAN_PAGE_DOWN);
    // A page is the five whole rows that fit into 200 pixels, which here also reaches the end of
    // the content. The offset is read without waiting, so it must be in place once the key is
    // handled.
    CHECK(list->GetContentWidget()->GetY() == -200);
    Key(SCAN_PAGE_UP);
    CHECK(list->GetContentWidget()->GetY() == 0);

    PointTo(100, 150);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    // Lets the press be noticed at 150 before the pointer moves, since the drag is measured from
    // there.
    RunRounds(2);
    PointTo(100, 50);
    PointTo(100, 0);
    sim::SetPointerButtons(0);
    RunRounds(2);
    CHECK(list->GetContentWidget()->GetY() == -150);
    PointTo(100, 10);
    sim::SetPointerButtons(POINTER_BUTTON_PRIMARY);
    RunRounds(2);
    // A pull of 690 from an offset of -150 would leave the content at 540; it has to stop at 0.
    PointTo(100, 700);
    sim::SetPointerButtons(0);
    RunRounds(2);
    CHECK(list->GetContentWidget()->GetY() == 0);
}

TEST_CASE("a tab strip wraps round, and without wrapping passes left up once")
{
    MakeItemScene();
    // Parent of the strip, so it records the events the strip passes up.
    auto* sink = new EventSink(PageLayer());
    auto* strip = MakeItem<CHorizontalListContainer>(0, 0, 400, 40, 1, nullptr, sink->widget);
    const auto tabs = Fill(strip, 5, 120, 40);
    CHECK(tabs[4]->GetWidget()->GetX() == 480);
    CApplication::GetInstance()->SetFocus(tabs[4]->GetWidget());
    Key(SCAN_RIGHT);
    CHECK(Focused() == tabs[0]->GetWidget());
    Key(SCAN_LEFT);
    RunFor(150);
    CHECK(Focused() == tabs[4]->GetWidget());
    // Tab 4 starts at 480, beyond the 400 pixel strip, so wrapping back to it must also scroll it
    // into view.
    CHECK(tabs[4]->GetWidget()->GetScreenX() + 120 <= 400);

    Attributes noWrap;
    noWrap.Flag(static_cast<LayoutAttr>(400));
    strip->ApplyAttributes(noWrap.List());
    CApplication::GetInstance()->SetFocus(tabs[0]->GetWidget());
    Key(SCAN_LEFT);
    CHECK(Focused() == tabs[0]->GetWidget());
    // The count covers the whole case: the earlier Left, which wrapped, must not have been passed
    // up as well.
    CHECK(std::count(sink->events.begin(), sink->events.end(), WIDGET_EVENT_LEFT) == 1);
}
