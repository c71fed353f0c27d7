// A card of the simple mode page: its items placed by the pack layout, a highlight under them that shows focus
// and hover, and a report to its item callback when the focus enters or leaves it.
#pragma once

#include "toolkit/widgets/pack_layout.h"
#include "toolkit/widgets/setup_item_widget.h"

class CNavigationPanel : public CSetupItemWidget {
public:
    // What event 3 carries when the focus leaves the card.
    static constexpr uint32_t FocusLeft = 3;

    explicit CNavigationPanel(CWidget* parent);

    bool OnKeyAction(CONTROL_ACTION) override { return false; }
    void OnYChanged() override;
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void OnWidgetEvent(uint32_t code) override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetItemState(ItemState state) override;
    CWidget* GetContentWidget() override { return area; }

    CWidget* GetHighlight() const { return highlight; }
    bool IsCardFocused() const { return cardFocused; }

protected:
    ~CNavigationPanel() override = default;

private:
    void ShowHighlight(bool hover);
    void Walk(bool backward);

    CWidget* area = nullptr;
    CWidget* highlight = nullptr;
    CPackLayout* layout = nullptr;
    int32_t lastExtent = -1;
    int32_t mode = 0;
    bool cardHovered = false;
    bool cardFocused = false;
};
