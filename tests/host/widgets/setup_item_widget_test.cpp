/*
 * Exercises the base item: attribute lists, states, key and hover events, the move animation, and
 * deletion from within a callback. Items sit under the page layer, or under an EventSink's widget
 * when a case has to read the events they pass up. Each case sets up the scene, acts through calls
 * or simulated input, and checks the widgets, the events or the reports. Timed behaviour advances
 * only as far as RunFor takes it.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/text_button.h"

TEST_CASE("attributes apply in list order, and image ids find the default package")
{
    MakeItemScene();
    constexpr EFI_GUID other = "11111111-2222-3333-4444-555555555555"_guid;
    Attributes attributes;
    attributes.Number(LayoutAttr::LAYOUT_ATTR_X, 10)
        .Number(LayoutAttr::LAYOUT_ATTR_X, 40)
        .Number(LayoutAttr::LAYOUT_ATTR_WIDTH, 120)
        .Number(LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_ID, 2561, 2)
        .Number(static_cast<LayoutAttr>(374), 77, 2)
        .Number(static_cast<LayoutAttr>(325), 1)
        .Number(LayoutAttr::LAYOUT_ATTR_TEXT_FOCUSED, int32_t(0xFF112233))
        .Number(LayoutAttr::LAYOUT_ATTR_ALIGNMENT, 2, 1)
        .Number(static_cast<LayoutAttr>(1001), int32_t(0xFF445566));
    // Made without MakeItem, so position and width come from the list alone.
    auto* item = new CSetupItemWidget(PageLayer());
    item->Release();
    item->ApplyAttributes(attributes.List());
    CHECK(item->GetWidget()->GetX() == 40);
    CHECK(item->GetWidget()->GetWidth() == 120);
    CHECK(item->stateImages[0].id == 2561);
    // The list names no package, so the image id has taken the default one.
    CHECK(item->stateImages[0].package == SetupImagePackageGuid);
    // The colour passes through a signed 32-bit number and comes back with its top bits unchanged.
    CHECK(item->textColours[VisualState::Focused] == 0xFF112233);
    CHECK(item->borderColours[VisualState::Focused] == 0xFF445566);
    // 374 names the disabled slot, which has no code: nothing changes.
    CHECK(item->stateImages[2].id == 0);

    Attributes replaced;
    replaced.Number(LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_ID, 2561, 2)
        .Guid(LayoutAttr::LAYOUT_ATTR_STATE_IMAGE_PACKAGE, other);
    item->ApplyAttributes(replaced.List());
    CHECK(item->stateImages[0].package == other);
    CHECK(item->stateImages[0].id == 2561);
}

TEST_CASE("item states show, hide and bar the focus, and navigation keys travel up as events")
{
    MakeItemScene();
    auto* sink = new EventSink(PageLayer());
    auto* item = new CSetupItemWidget(sink->widget);
    item->Release();
    CWidget* frame = item->GetWidget();
    // Hidden comes first and Normal last, so the loop also proves that both flags come back on.
    // Disabled differs from Hidden in staying visible.
    const struct {
        ItemState state;
        bool visible, focusable;
    } states[] = {
        {ItemState::Hidden, false, false}, {ItemState::Disabled, true, false}, {ItemState::Normal, true, true}};
    for (const auto& s : states) {
        item->SetItemState(s.state);
        CHECK(frame->GetVisible() == s.visible);
        CHECK(frame->GetFocusable() == s.focusable);
    }

    using enum CONTROL_ACTION;
    const struct {
        CONTROL_ACTION action;
        uint32_t event;
    } keys[] = {{Left, WIDGET_EVENT_LEFT},     {Right, WIDGET_EVENT_RIGHT},    {Up, WIDGET_EVENT_UP},
                {Down, WIDGET_EVENT_DOWN},     {PageUp, WIDGET_EVENT_PAGE_UP}, {PageDown, WIDGET_EVENT_PAGE_DOWN},
                {NextField, WIDGET_EVENT_TAB}, {Home, WIDGET_EVENT_HOME},      {End, WIDGET_EVENT_END}};
    for (const auto& k : keys) {
        CHECK(item->OnKeyAction(k.action));
        // Stops the case here if nothing arrived, since back() on an empty vector is undefined.
        REQUIRE(!sink->events.empty());
        CHECK(sink->events.back() == k.event);
    }
    // Taken before the two refused keys, so the last check proves that they return false and also
    // send nothing.
    const size_t sent = sink->events.size();
    CHECK_FALSE(item->OnKeyAction(Select));
    CHECK_FALSE(item->OnKeyAction(Escape));
    CHECK(sink->events.size() == sent);
}

TEST_CASE("hover is reported up whatever the user data of the item")
{
    MakeItemScene();
    auto* sink = new EventSink(PageLayer());
    // Zero, all bits set and an ordinary number: none of them may silence the hover events.
    const uint64_t userData[] = {0, ~uint64_t{0}, 5};
    int32_t y = 0;
    for (const uint64_t data : userData) {
        auto* item = MakeItem<CSetupItemWidget>(10, y, 100, 30, data, nullptr, sink->widget);
        y += 40;
        // The y has already moved on to the next item, so y - 30 is 10 below this one's top: 40 -
        // 30 = 10 for the first.
        PointTo(20, y - 30);
        CHECK(item->IsHovered());
        CHECK(sink->events.back() == WIDGET_EVENT_POINTER_ENTER);
    }
    // Outside all three items, so the last one reports the pointer leaving.
    PointTo(400, 400);
    CHECK(sink->events.back() == WIDGET_EVENT_POINTER_LEAVE);
}

TEST_CASE("a move animation brings the anchor's bottom edge to the reference's in 100 ms, easing in")
{
    MakeItemScene();
    auto* item = MakeItem<CSetupItemWidget>(0, 0, 100, 100);
    auto* reference = new CWidget(PageLayer());
    reference->SetY(300);
    reference->SetHeight(100);
    auto* moved = new CWidget(PageLayer());
    moved->SetHeight(50);
    auto* anchor = new CWidget(moved);
    anchor->SetY(10);
    anchor->SetHeight(20);
    // Anchor bottom at 30; the reference's bottom less 5 is 395, so the widget ends at y 365.
    item->AnimateMove(moved, anchor, reference, 5, 0, 2);
    RunFor(50);
    CHECK(moved->GetY() > 0);
    // Half of the 100 ms has passed. An even pace would be at about 182 by now; staying below 91
    // shows the slow start.
    CHECK(moved->GetY() < 365 / 4);
    // Brings the total to 130 ms, past the end, where the widget must rest exactly on its target.
    RunFor(80);
    CHECK(moved->GetY() == 365);
}

TEST_CASE("an item deleted by its own callback, while focused, hovered and moving, leaves nothing behind")
{
    MakeItemScene();
    auto* button = MakeItem<CTextButton>(100, 100, 200, 40, 9);
    button->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    button->SetValue(PoolText(u"Delete me"), 20);
    CWidget* frame = button->GetWidget();
    auto* target = new CWidget(PageLayer());
    // The button's own frame is the anchor, so the running animation still refers to it when the
    // callback removes it.
    button->AnimateMove(target, frame, PageLayer(), 0, 0, 1);
    CApplication::GetInstance()->SetFocus(frame);
    PointTo(150, 120);
    CHECK(button->IsHovered());
    // Runs while the button is still reporting its activation, so removing the frame here pulls
    // the item out from under its own call.
    OnReport = [&](const Report& report) {
        if (report.event == ITEM_EVENT_ACTIVATED)
            PageLayer()->RemoveChild(frame);
    };
    Key(u'\r');
    // The lambda captures locals by reference, so it must not stay installed after this case.
    OnReport = nullptr;
    CHECK(PageLayer()->GetFirstChild() == target);
    // Carries time past the end of the animation, then sends Enter with the focused item gone; the
    // count must remain at one.
    RunFor(200);
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
}
