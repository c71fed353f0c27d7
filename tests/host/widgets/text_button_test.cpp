/*
 * Checks when a text button reports activation, focus and hover, how it looks when selected, and
 * what its label shows after a text is refused. Attributes given at creation choose the behaviour,
 * input or direct calls trigger it, and ReportsOf reads the outcome. Reports add up within a case,
 * so later counts include earlier activations.
 */
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"

TEST_CASE("a text button reports activation by Enter and by a click, and focus by the loop")
{
    MakeItemScene();
    auto* button = MakeItem<CTextButton>(100, 100, 200, 40, 7);
    button->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    button->SetValue(PoolText(u"Save"), 10);
    CApplication::GetInstance()->SetFocus(button->GetWidget());
    CHECK(button->IsFocused());
    CHECK(ReportsOf(ITEM_EVENT_FOCUS_GAINED) == std::vector<Report>{{7, ITEM_EVENT_FOCUS_GAINED, 1}});

    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{7, ITEM_EVENT_ACTIVATED, -1}});
    Click(150, 120);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
}

TEST_CASE("text button options: activate on focus, fire while disabled, hover reports, a faint selected look")
{
    MakeItemScene();
    Attributes onFocus;
    onFocus.Flag(LayoutAttr::LAYOUT_ATTR_ACTIVATE_ON_FOCUS);
    auto* tab = MakeItem<CTextButton>(0, 0, 100, 30, 1, onFocus.List());
    CApplication::GetInstance()->SetFocus(tab->GetWidget());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
    // Focus has already activated this tab, so clicking it while it has the focus adds no second
    // report.
    Click(20, 10);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);

    Attributes disabled;
    disabled.Flag(LayoutAttr::LAYOUT_ATTR_FIRE_WHEN_DISABLED).Flag(LayoutAttr::LAYOUT_ATTR_HOVER_EVENTS);
    auto* firing = MakeItem<CTextButton>(0, 100, 100, 30, 2, disabled.List());
    auto* silent = MakeItem<CTextButton>(0, 200, 100, 30, 3);
    for (CTextButton* button : {firing, silent}) {
        button->GetWidget()->SetEnabled(false);
        // Called directly, past the pointer and the keyboard, so only the button's own handling of
        // the disabled state decides.
        button->Activate();
    }
    // One from the tab above and one from the firing button; the silent one adds none.
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).back().userData == 2);

    firing->GetWidget()->SetEnabled(true);
    // Inside the firing button, which covers y 100 to 130; the next point lies outside all the
    // buttons.
    PointTo(20, 110);
    PointTo(500, 500);
    // The earlier click on the tab left no entry here, because only the firing button has the
    // hover flag.
    CHECK(ReportsOf(ITEM_EVENT_POINTER_ENTERED) == std::vector<Report>{{2, ITEM_EVENT_POINTER_ENTERED, 0}});
    CHECK(ReportsOf(ITEM_EVENT_POINTER_LEFT).back() == Report{2, ITEM_EVENT_POINTER_LEFT, 1});

    Attributes focusedLook;
    focusedLook.Number(LayoutAttr::LAYOUT_ATTR_BACKGROUND_FOCUSED, int32_t(0xFF204060));
    auto* selected = MakeItem<CTextButton>(0, 300, 100, 30, 4, focusedLook.List());
    selected->GetWidget()->SetScopeActive(true);
    selected->UpdateSelected();
    // The focused background keeps its colour 204060, while its alpha drops from FF to 14.
    CHECK(selected->GetWidget()->GetBackgroundColor() == 0x14204060);
}

TEST_CASE("a text that a fixed button turns away leaves the shown one intact")
{
    MakeItemScene();
    Attributes iconLeft;
    iconLeft.Number(LayoutAttr::LAYOUT_ATTR_ICON_LAYOUT, 1, 1);
    auto* button = MakeItem<CTextButton>(100, 100, 200, 40, 7, iconLeft.List());
    button->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    button->SetValue(PoolText(u"Save"), 10);
    // The button's own text is replaced and freed, yet the label goes on showing the value's text.
    button->SetText(u"A text that does not fit the fixed box");
    // Forces a new drawing, so a label still pointing at the freed text would be used here and not
    // pass unnoticed.
    button->GetWidget()->Invalidate();
    RunRounds(2);
    // The next line goes through this pointer, so the case must stop if there is no label.
    REQUIRE(button->GetLabel());
    CHECK(ViewOf(button->GetLabel()->text) == WideView{u"Save"});
}
