#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/date_editor.h"
#include "toolkit/widgets/pack_layout.h"
#include "toolkit/widgets/time_editor.h"

namespace {

EFI_TIME Date(uint16_t year, uint8_t month, uint8_t day)
{
    EFI_TIME time{};
    time.Year = year;
    time.Month = month;
    time.Day = day;
    return time;
}

template <typename Editor>
Editor* MakeEditor(const EFI_TIME& time, ItemValueKind kind)
{
    auto* editor = MakeItem<Editor>(100, 100, 300, 40, 13);
    editor->SetValueKind(kind);
    editor->SetValue(PoolValue(time), sizeof(time));
    CApplication::GetInstance()->SetFocus(editor->GetWidget());
    return editor;
}

} // namespace

TEST_CASE("the date popup steps its fields by the Gregorian calendar and keeps the day inside the month")
{
    MakeItemScene();
    const struct {
        EFI_TIME date;
        uint16_t key;
        size_t field;
        uint32_t expected;
    } cases[] = {
        {Date(2000, 2, 28), SCAN_UP, 0, 29},  {Date(2000, 2, 29), SCAN_UP, 0, 1},
        {Date(2001, 2, 28), SCAN_UP, 0, 1},   {Date(2024, 3, 1), SCAN_DOWN, 0, 31},
        {Date(2100, 2, 1), SCAN_DOWN, 0, 28}, {Date(2024, 12, 5), SCAN_UP, 1, 1},
        {Date(2100, 5, 5), SCAN_UP, 2, 1990}, {Date(1990, 5, 5), SCAN_DOWN, 2, 2100},
    };
    for (const auto& c : cases) {
        auto* editor = MakeEditor<CDateEditor>(c.date, ItemValueKind::ITEM_VALUE_DATE);
        Key(u'\r');
        REQUIRE(editor->IsPopupOpen());
        for (size_t i = 0; i < c.field; ++i)
            Key(SCAN_RIGHT);
        CHECK(editor->SelectedField() == c.field);
        Key(c.key);
        CHECK(editor->Field(c.field) == c.expected);
        Key(SCAN_ESC);
        PageLayer()->RemoveChild(editor->GetWidget());
    }

    // 31 January a month on is 29 February 2024; "Set" writes it and reports it.
    auto* editor = MakeEditor<CDateEditor>(Date(2024, 1, 31), ItemValueKind::ITEM_VALUE_DATE);
    CHECK(editor->GetTitle() == u"01/31/2024");
    Key(u'\r');
    CHECK(ReportsOf(ITEM_EVENT_PAGE_TIMER).back().value == CDateTimeEditor::PopupOpened);
    CHECK(editor->FieldText(0) == u" 31 ");
    Key(SCAN_LEFT);
    Key(SCAN_LEFT);
    Key(SCAN_UP);
    CHECK(editor->Field(0) == 29);
    Key(u'\r');
    CHECK_FALSE(editor->IsPopupOpen());
    CHECK(ReportsOf(ITEM_EVENT_PAGE_TIMER).back().value == CDateTimeEditor::PopupClosed);
    const auto* value = reinterpret_cast<const EFI_TIME*>(editor->GetValueData());
    CHECK(value->Month == 2);
    CHECK(value->Day == 29);
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).size() == 1);
}

TEST_CASE("the time popup wraps its fields, and Cancel changes nothing")
{
    MakeItemScene();
    EFI_TIME time{};
    time.Hour = 23;
    time.Minute = 0;
    time.Second = 59;
    auto* editor = MakeEditor<CTimeEditor>(time, ItemValueKind::ITEM_VALUE_TIME);
    CHECK(editor->GetTitle() == u"23:00:59");
    Key(u'\r');
    CHECK(editor->FieldText(0) == u" 23 ");
    CHECK(editor->FieldText(2) == u"59");
    Key(SCAN_UP);
    CHECK(editor->Field(0) == 0);
    Key(SCAN_RIGHT);
    Key(SCAN_DOWN);
    CHECK(editor->Field(1) == 59);
    Key(SCAN_RIGHT);
    Key(SCAN_UP);
    CHECK(editor->Field(2) == 0);
    const CWidget* cancel = editor->GetCancelButton()->GetWidget();
    Click(cancel->GetScreenX() + 5, cancel->GetScreenY() + 5);
    CHECK_FALSE(editor->IsPopupOpen());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED) == std::vector<Report>{{13, ITEM_EVENT_ACTIVATED, -1}});
    CHECK(reinterpret_cast<const EFI_TIME*>(editor->GetValueData())->Hour == 23);
}

TEST_CASE("a click elsewhere closes the popup, a click on a spinner does not")
{
    MakeItemScene();
    auto* editor = MakeEditor<CDateEditor>(Date(2024, 5, 5), ItemValueKind::ITEM_VALUE_DATE);
    Key(u'\r');
    const CWidget* up = editor->GetSpinner(0, true)->GetWidget();
    Click(up->GetScreenX() + 5, up->GetScreenY() + 5);
    CHECK(editor->IsPopupOpen());
    CHECK(editor->Field(0) == 6);
    Click(900, 700);
    CHECK_FALSE(editor->IsPopupOpen());
    CHECK(ReportsOf(ITEM_EVENT_ACTIVATED).empty());
}

TEST_CASE("the pack layout fills rows in reading order, and mode 3 from the bottom right")
{
    MakeItemScene();
    auto* container = new CWidget(PageLayer());
    container->SetWidth(300);
    container->SetHeight(200);
    auto* layout = new CPackLayout;
    container->SetLayoutManager(layout);
    layout->Release();
    for (int i = 0; i < 4; ++i) {
        auto* child = new CWidget(container);
        child->SetWidth(100);
        child->SetHeight(50);
        container->NotifyChildAdded(child);
    }
    const int32_t expected[][2] = {{0, 0}, {100, 0}, {200, 0}, {0, 50}};
    int i = 0;
    for (CWidget* child = container->GetFirstChild(); child; child = child->GetNextSibling(), ++i) {
        CHECK(child->GetX() == expected[i][0]);
        CHECK(child->GetY() == expected[i][1]);
    }
    CHECK(layout->GetContentHeight() == 100);

    layout->SetMode(CPackLayout::FromBottomRight);
    layout->Layout(container);
    const CWidget* last = container->GetLastChild();
    CHECK(last->GetX() + last->GetWidth() == 290);
    CHECK(last->GetY() + last->GetHeight() == 200);
}
