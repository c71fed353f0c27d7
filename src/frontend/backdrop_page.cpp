#include "frontend/backdrop_page.h"

#include "frontend/control_binding.h"
#include "frontend/page_display.h"
#include "frontend/style_list.h"
#include "frontend/theme.h"

PAGE_NODE BackdropPage;

namespace {

constexpr uint32_t BackdropLookup = 0x1100;

constexpr STYLE_TABLE_ROW BackdropStyles[] = {
    StyleRow(BackdropLookup, LayoutAttr::LAYOUT_ATTR_X, 0),
    StyleRow(BackdropLookup, LayoutAttr::LAYOUT_ATTR_Y, 0),
    StyleRow(BackdropLookup, LayoutAttr::LAYOUT_ATTR_WIDTH, Theme::DesignWidth),
    StyleRow(BackdropLookup, LayoutAttr::LAYOUT_ATTR_HEIGHT, Theme::BackdropHeight),
    StyleRow(BackdropLookup, LayoutAttr::LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Black),
    StyleEnd(BackdropLookup),
    StyleEnd(0),
};

} // namespace

void BuildBackdropPage()
{
    if (!BackdropPage.HasItem()) {
        auto* item = static_cast<PAGE_ITEM*>(AllocZeroedPool(sizeof(PAGE_ITEM)));
        if (!item)
            return;
        item->origin = ItemOrigin::LayoutRow;
        BackdropPage.item = item;
    }
    BackdropPage.widgetType = WidgetPageContainer;
    BackdropPage.lookupId = BackdropLookup;
    // The widget of an earlier run goes, so that one backdrop stays on the page layer.
    DetachPageWidgets(&BackdropPage);
    FreeStyleList(BackdropPage.styleList);
    ApplyStyleTable(&BackdropPage, BackdropStyles);
}
