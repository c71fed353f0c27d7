#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"

TEST_CASE("a text button reports activation by Enter and by a click, and focus by the loop")
{
    MakeItemScene();
    auto* button = MakeItem<CTextButton>(100, 100, 200, 40, 7);
    button->SetValueKind(ItemValueKind::Text);
    button->SetValue(PoolText(u"Save"), 10);
    CApplication::GetInstance()->SetFocus(button->GetWidget());
    CHECK(button->IsFocused());
    CHECK(ReportsOf(ITEM_EVENT_FOCUS_GAINED) == std::vector<Report>{{7, ITEM_EVENT_FOCUS_GAINED, 1}});

    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{7, ITEM_EVENT_ACTIVATED, -1}});
    Click(150, 120);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 2);
}
