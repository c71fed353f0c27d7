/*
 * Draws item classes side by side on one page, a column for each Look, and compares the result
 * with the stored picture "widgets_states". PlaceAll builds a column: Place positions an item by
 * row and half, the calls after it give the item its value, and a last walk over the page's
 * children applies the look through Show. Data the items work from is kept in static vectors or
 * pool memory, so it outlasts the helper that made it. Positions, texts and values are all part of
 * the picture, so changing one changes what is compared.
 */
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "tests/host/widgets/item_scene.h"
#include "toolkit/widgets/animated_icon.h"
#include "toolkit/widgets/clock_item.h"
#include "toolkit/widgets/date_editor.h"
#include "toolkit/widgets/embedded_output_window.h"
#include "toolkit/widgets/fade_image.h"
#include "toolkit/widgets/fan_curve_graph.h"
#include "toolkit/widgets/fan_curve_preview.h"
#include "toolkit/widgets/flow_panel.h"
#include "toolkit/widgets/horizontal_list_container.h"
#include "toolkit/widgets/image_button.h"
#include "toolkit/widgets/labeled_state_image.h"
#include "toolkit/widgets/navigation_panel.h"
#include "toolkit/widgets/option_list.h"
#include "toolkit/widgets/option_selector.h"
#include "toolkit/widgets/page_container.h"
#include "toolkit/widgets/progress_bar.h"
#include "toolkit/widgets/reorder_panel.h"
#include "toolkit/widgets/shape_item.h"
#include "toolkit/widgets/sliding_bar.h"
#include "toolkit/widgets/sliding_page_container.h"
#include "toolkit/widgets/static_text.h"
#include "toolkit/widgets/text_button.h"
#include "toolkit/widgets/text_edit.h"
#include "toolkit/widgets/theme.h"
#include "toolkit/widgets/tick_scale.h"
#include "toolkit/widgets/time_editor.h"
#include "toolkit/widgets/toggle_switch.h"
#include "toolkit/widgets/tree_map_item.h"
#include "toolkit/widgets/tree_node_container.h"
#include "toolkit/widgets/velk_setup_page_container.h"
#include "toolkit/widgets/vertical_list_container.h"

namespace {

// The value doubles as the column number in Place and PlaceAll, so reordering the names moves
// whole columns of the picture.
enum class Look { Normal, Focused, Hovered, Disabled };

// Four columns of 256 fill the page's 1024.
constexpr int32_t ColumnWidth = 256;
constexpr int32_t RowHeight = 40;
// Two halves with their margins take 8 + 116 + 8 + 116 = 248, which leaves 8 before the next
// column.
constexpr int32_t HalfWidth = 116;

// Each call builds a new array in pool memory, so the selector and the list in each column never
// share one.
OPTION_ARRAY* Options()
{
    // Static, because the entries keep pointers to these texts after the function has returned.
    static const char16_t* const texts[] = {u"Auto", u"Enabled", u"Disabled"};
    auto* array = static_cast<OPTION_ARRAY*>(AllocZeroedPool(sizeof(OPTION_ARRAY)));
    auto* entries = static_cast<OPTION_ENTRY*>(AllocZeroedPool(3 * sizeof(OPTION_ENTRY)));
    for (size_t i = 0; i < 3; ++i)
        entries[i] = {LayoutKind::OptionEntry, 0, ItemValueKind::ITEM_VALUE_TEXT, texts[i]};
    *array = {LayoutKind::OptionArray, 3, entries, nullptr};
    return array;
}

void Show(CSetupItemWidget* item, Look look)
{
    switch (look) {
    case Look::Focused:
        // The handler is called directly instead of moving the application's focus, so a whole
        // column can look focused at the same time. Hover below works the same way.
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
    // Comes last so that the colours are worked out from the state just set; for the normal look
    // it is the only step.
    item->RefreshColors();
}

// Makes an item at a grid position. The half is 0 for the left and 1 for the right side of the
// column; width and height default to one half of a normal row.
template <typename Item>
Item* Place(CWidget* page, int row, Look look, int32_t width = HalfWidth, int32_t height = 32, int half = 0)
{
    // As the widget factory does it: geometry and looks from the attributes.
    static std::vector<Attributes> kept;
    // The function is a template, so there is one such vector for each item class.
    kept.emplace_back();
    // For Hovered, column 2, in the right half: 8 + 512 + 124 = 644.
    const int32_t x = 8 + ColumnWidth * int32_t(look) + half * (HalfWidth + 8);
    const int32_t y = 8 + RowHeight * row;
    kept.back()
        .Number(LayoutAttr::LAYOUT_ATTR_X, x)
        .Number(LayoutAttr::LAYOUT_ATTR_Y, y)
        .Number(LayoutAttr::LAYOUT_ATTR_WIDTH, width)
        .Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, height)
        .Flag(LayoutAttr::LAYOUT_ATTR_FILL)
        .Flag(LayoutAttr::LAYOUT_ATTR_BORDER);
    return MakeItem<Item>(x, y, width, height, 1, kept.back().List(), page);
}

// Feeds the embedded output window a plain block of one colour, so its area of the picture is the
// same on each run.
class PictureClient final : public COutputWindowClient {
public:
    explicit PictureClient(int32_t left, int32_t top) : place{left, top, HalfWidth - 4, 16} {}
    Place GetPlace() override { return place; }
    // Moves the place only; its size stays 112 by 16 as the constructor set it.
    void SetPlace(int32_t left, int32_t top) override { place.left = left, place.top = top; }
    void CopyPixels(void* buffer, size_t size) override
    {
        // The size is in bytes and a pixel takes four of them.
        std::fill_n(static_cast<uint32_t*>(buffer), size / 4, Theme::Dim);
    }

private:
    Place place;
};

template <typename Item>
void WithText(Item* item, WideView text)
{
    item->SetValueKind(ItemValueKind::ITEM_VALUE_TEXT);
    // The size counts the terminating null and two bytes for each character: "Tab 1" gives (5 + 1)
    // * 2 = 12.
    item->SetValue(PoolText(text), (text.size() + 1) * 2);
}

// Adds a button with a text to a container's content widget. It sets no position, so where the
// button ends up is the container's doing.
void AddText(CSetupItemWidget* container, WideView text, int32_t width = 50)
{
    static std::vector<Attributes> kept;
    kept.emplace_back();
    kept.back().Number(LayoutAttr::LAYOUT_ATTR_WIDTH, width).Number(LayoutAttr::LAYOUT_ATTR_HEIGHT, 24);
    auto* item = new CTextButton(container->GetContentWidget());
    item->Release();
    item->ApplyAttributes(kept.back().List());
    WithText(item, text);
}

// A fixed time, so the date and time editors show the same digits on each run.
EFI_TIME PictureTime()
{
    EFI_TIME time{};
    time.Year = 2026;
    time.Month = 2;
    time.Day = 4;
    time.Hour = 9;
    time.Minute = 5;
    return time;
}

// Fills one column from top to bottom. The row is raised at the last item of a row, so items
// sharing a row must all come before that increment.
void PlaceAll(CWidget* page, Look look)
{
    int row = 0;
    WithText(Place<CStaticText>(page, row, look), u"Static text");
    WithText(Place<CTextButton>(page, row++, look, HalfWidth, 32, 1), u"Text button");

    auto* selector = Place<COptionSelector>(page, row, look);
    selector->SetLayoutKind(LayoutKind::OptionArray);
    selector->SetLayoutData(Options());
    selector->SetValueKind(ItemValueKind::ITEM_VALUE_OPTION);
    selector->SetValue(PoolValue(uint16_t{1}), 2);
    auto* toggle = Place<CToggleSwitch>(page, row++, look, 96, 32, 1);
    // Off in the normal column and on in the other three, so the picture shows both values.
    toggle->SetValue(PoolValue(uint8_t(look != Look::Normal)), 1);

    auto* edit = Place<CTextEdit>(page, row, look);
    edit->SetLayoutKind(LayoutKind::UnsignedRange16);
    edit->SetLayoutData(
        PoolValue(NUMERIC_RANGE_16{LayoutKind::UnsignedRange16, 0, 9999, 1, NumericFormat::UnsignedDecimal}));
    edit->SetValueKind(ItemValueKind::ITEM_VALUE_UINT16);
    edit->SetValue(PoolValue(uint64_t{1600}), 8);
    auto* date = Place<CDateEditor>(page, row++, look, HalfWidth, 32, 1);
    date->SetValueKind(ItemValueKind::ITEM_VALUE_DATE);
    date->SetValue(PoolValue(PictureTime()), sizeof(EFI_TIME));

    // The clock's time takes the width of both halves.
    Place<CClock>(page, row++, look, 2 * HalfWidth, 36)->ApplyAttributes(nullptr);

    auto* time = Place<CTimeEditor>(page, row, look);
    time->SetValueKind(ItemValueKind::ITEM_VALUE_TIME);
    time->SetValue(PoolValue(PictureTime()), sizeof(EFI_TIME));
    WithText(Place<CTreeMapItem>(page, row++, look, HalfWidth, 24, 1), u"Tree-map row");

    static std::vector<Attributes> branch;
    branch.emplace_back();
    branch.back().Flag(LayoutAttr::LAYOUT_ATTR_TREE_BRANCH);
    auto* node = Place<CTreeNodeContainer>(page, row, look, HalfWidth, CTreeNodeContainer::RowHeight);
    // A second list on top of the one from Place: it adds the branch flag and leaves the geometry
    // alone.
    node->ApplyAttributes(branch.back().List());
    WithText(node, u"Tree node");
    Place<CShapeItem>(page, row, look, HalfWidth, 20, 1)->ApplyAttributes(nullptr);
    row++;
    Place<CProgressBar>(page, row, look, HalfWidth, 12)->SetValue(PoolValue(uint32_t{60}), 100);

    auto* strip = Place<CHorizontalListContainer>(page, row++, look, HalfWidth, 32, 1);
    AddText(strip, u"Tab 1");
    AddText(strip, u"Tab 2");

    AddText(Place<CVerticalListContainer>(page, row, look), u"List row", 100);
    AddText(Place<CSlidingPageContainer>(page, row++, look, HalfWidth, 32, 1), u"Sliding", 80);

    AddText(Place<CPageContainer>(page, row, look), u"Page", 80);
    AddText(Place<CVelkSetupPageContainer>(page, row++, look, HalfWidth, 32, 1), u"Tab page", 80);

    AddText(Place<CNavigationPanel>(page, row, look), u"Card", 60);
    auto* flow = Place<CFlowPanel>(page, row++, look, HalfWidth, 32, 1);
    AddText(flow, u"A", 40);
    AddText(flow, u"B", 40);

    static std::vector<Attributes> across;
    across.emplace_back();
    across.back().Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1, 1).Number(LayoutAttr::LAYOUT_ATTR_PARAMETER_1 + 7, 8);
    auto* reorder = Place<CReorderPanel>(page, row, look);
    reorder->ApplyAttributes(across.back().List());
    AddText(reorder, u"1", 40);
    AddText(reorder, u"2", 40);
    Place<CStateImage>(page, row, look, 32, 32, 1)->RefreshColors();
    // The state image takes x 132 to 164 of the first column. The button, placed at 132 as well,
    // is moved to 188 so that both show.
    Place<CImageButton>(page, row++, look, 32, 32, 1)->GetWidget()->SetX(8 + ColumnWidth * int32_t(look) + 180);
    Place<CLabeledStateImage>(page, row, look, 48, 32)->SetValue(PoolText(u"42"), 6);

    // Moved from 8 to 68 in the first column, clear of the labelled image that ends at 56.
    Place<CFadeImage>(page, row, look, 48, 32)->GetWidget()->SetX(8 + ColumnWidth * int32_t(look) + 60);
    Place<CAnimatedIcon>(page, row, look, 32, 32, 1)->SetStillImage(2561);
    static std::vector<Attributes> arc;
    arc.emplace_back();
    arc.back().Number(static_cast<LayoutAttr>(518), 270);
    auto* dial = Place<CTickScale>(page, row++, look, 36, 36, 1);
    // Moved to 188 in the first column for the same reason: the animated icon already stands at
    // 132 to 164.
    dial->GetWidget()->SetX(8 + ColumnWidth * int32_t(look) + 180);
    dial->ApplyAttributes(arc.back().List());
    dial->SetValue(PoolValue(uint16_t{450}), 2);

    auto* preview = Place<CFanCurvePreview>(page, row, look, HalfWidth, 32);
    preview->settings[0] = 1;
    preview->block.presetIndex = 0;
    // One set of points serves both the preview and the graph, so the two draw from the same
    // curve.
    const FAN_CURVE_POINTS preset{{0, 20, 50, 80, 110}, {30, 26, 18, 10, 2}};
    preview->block.slots[0] = preset;
    auto* graph = Place<CFanCurveGraph>(page, row++, look, HalfWidth, 32, 1);
    graph->block.slots[0] = preset;
    graph->SetMode(0);

    auto* bar = Place<CSlidingBar>(page, row, look);
    AddText(bar, u"Bar", 60);
    // One output window exists at a time: its pixels are kept under one key.
    if (look == Look::Normal) {
        // Static because the window is given a pointer to the client and outlives this call. The
        // position has no column term, as the window appears in column 0 only.
        static PictureClient client{8 + HalfWidth + 10, 8 + RowHeight * row + 14};
        auto* window = new CEmbeddedOutputWindow(page, &client);
        window->Release();
        window->SyncWithClient(true);
    }
    // Stands outside the condition so that the rows below line up in all four columns.
    row++;

    // Taller than a row, so it goes last: row 14 starts at y 568 and the list ends at 658, inside
    // the page's 768.
    auto* options = Place<COptionList>(page, row, look, HalfWidth, 90);
    options->SetLayoutKind(LayoutKind::OptionArray);
    options->SetLayoutData(Options());
    options->SetValueKind(ItemValueKind::ITEM_VALUE_OPTION);
    options->SetValue(PoolValue(uint16_t{0}), 2);

    // Every item placed in this column takes the column's look.
    for (CWidget* child = page->GetFirstChild(); child; child = child->GetNextSibling()) {
        // Null for a child that belongs to no item, hence the test before it is used.
        CSetupItemWidget* item = CSetupItemWidget::ItemOf(child);
        // Undoes the sum in Place: an x of 644 gives 636 / 256 = 2, the hovered column. Items
        // moved by hand must stay within their column for this to hold.
        const int32_t column = (child->GetX() - 8) / ColumnWidth;
        // The page also holds the columns of earlier calls, which the column test leaves out. The
        // user flag marks children already done. Buttons inside containers are not direct children
        // of the page and are not visited here.
        if (item && column == int32_t(look) && child->GetUserFlag() == false) {
            child->SetUserFlag(true);
            Show(item, look);
        }
    }
}

} // namespace

TEST_CASE("every item class in its normal, focused, hovered and disabled look")
{
    MakeItemScene();
    auto* page = MakeItem<CPageContainer>(0, 0, 1024, 768, 1);
    page->GetWidget()->SetBackgroundColor(Theme::Background);
    for (const Look look : {Look::Normal, Look::Focused, Look::Hovered, Look::Disabled})
        PlaceAll(page->GetContentWidget(), look);
    // Gives the scene time to lay out and draw before the picture is taken.
    RunFor(50);
    CHECK(MatchesReference("widgets_states"));
}
