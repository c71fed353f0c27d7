#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/horizontal_list_container.h"
#include "toolkit/widgets/option_list.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/text_edit.h"
#include "toolkit/widgets/theme.h"
#include "toolkit/widgets/toggle_switch.h"
#include "toolkit/widgets/vertical_list_container.h"

namespace {

enum class Look { Normal, Focused, Hovered, Disabled };

constexpr int32_t ColumnWidth = 240;
constexpr int32_t RowHeight = 40;

OPTION_ARRAY* Options()
{
    static const char16_t* const texts[] = {u"Auto", u"Enabled", u"Disabled"};
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    auto* entries = static_cast<OPTION_ENTRY*>(AllocZeroedPool(3 * sizeof(OPTION_ENTRY)));
    for (size_t i = 0; i < 3; ++i)
        entries[i] = {LayoutKind::OptionEntry, 0, ItemValueKind::Text, texts[i]};
    *array = {LayoutKind::OptionArray, 3, entries, nullptr};
    return array;
}

void Show(CSetupItemWidget* item, Look look)
{
    switch (look) {
    case Look::Focused:
        item->OnFocusIn();
        break;
    case Look::Hovered:
        item->OnPointerEnter({});
        break;
    case Look::Disabled:
        item->SetItemState(ItemState::Disabled);
        break;
    default:
        break;
    }
    item->RefreshColors();
}

template <typename Item>
Item* Place(CWidget* page, int row, Look look, int32_t width = 200, int32_t height = 32)
{
    // As the widget factory does it: geometry and looks from the attributes.
    static std::vector<Attributes> kept;
    kept.emplace_back();
    const int32_t x = 16 + ColumnWidth * int32_t(look);
    const int32_t y = 48 + RowHeight * row;
    kept.back()
        .Number(LayoutAttr::X, x)
        .Number(LayoutAttr::Y, y)
        .Number(LayoutAttr::Width, width)
        .Number(LayoutAttr::Height, height)
        .Flag(LayoutAttr::Fill)
        .Flag(LayoutAttr::Border);
    return MakeItem<Item>(x, y, width, height, 1, kept.back().List(), page);
}

} // namespace

TEST_CASE("every item class in its normal, focused, hovered and disabled look")
{
    MakeItemScene();
    auto* page = MakeItem<CPageContainer>(0, 0, 1024, 768, 1);
    page->GetWidget()->SetBackgroundColor(Theme::Background);
    for (const Look look : {Look::Normal, Look::Focused, Look::Hovered, Look::Disabled}) {
        int row = 0;
        auto* text = Place<CStaticText>(page->GetContentWidget(), row++, look);
        text->SetValueKind(ItemValueKind::Text);
        text->SetValue(PoolText(u"Static text"), 24);
        Show(text, look);

        auto* button = Place<CTextButton>(page->GetContentWidget(), row++, look);
        button->SetValueKind(ItemValueKind::Text);
        button->SetValue(PoolText(u"Text button"), 24);
        Show(button, look);

        auto* selector = Place<COptionSelector>(page->GetContentWidget(), row++, look);
        selector->SetLayoutKind(LayoutKind::OptionArray);
        selector->SetLayoutData(Options());
        selector->SetValueKind(ItemValueKind::Option);
        selector->SetValue(PoolValue(uint16_t{1}), 2);
        Show(selector, look);

        auto* toggle = Place<CToggleSwitch>(page->GetContentWidget(), row++, look, 96, 32);
        toggle->SetValue(PoolValue(uint8_t(look != Look::Normal)), 1);
        Show(toggle, look);

        auto* edit = Place<CTextEdit>(page->GetContentWidget(), row++, look);
        edit->SetLayoutKind(LayoutKind::UnsignedRange16);
        edit->SetLayoutData(
            PoolValue(NUMERIC_RANGE_16{LayoutKind::UnsignedRange16, 0, 9999, 1, NumericFormat::UnsignedDecimal}));
        edit->SetValueKind(ItemValueKind::Uint16);
        edit->SetValue(PoolValue(uint64_t{1600}), 8);
        Show(edit, look);

        auto* list = Place<COptionList>(page->GetContentWidget(), row++, look, 200, 90);
        list->SetLayoutKind(LayoutKind::OptionArray);
        list->SetLayoutData(Options());
        list->SetValueKind(ItemValueKind::Option);
        list->SetValue(PoolValue(uint16_t{0}), 2);
        Show(list, look);
    }
    RunFor(50);
    CHECK(MatchesReference("widgets_states"));
}
