// A picture that changes with the item's state: its normal picture, a disabled one, and a hover picture shown in
// a view over it.
#pragma once

#include "toolkit/widgets/setup_item_widget.h"

class CStateImage : public CSetupItemWidget {
public:
    explicit CStateImage(CWidget* parent);

    void OnPointerEnter(const PointerEvent& event) override { StatefulPointerEnter(event); }
    void OnPointerLeave(const PointerEvent& event) override { StatefulPointerLeave(event); }
    void OnWidthChanged() override;
    void OnHeightChanged() override;
    void ApplyAttributes(const LAYOUT_ATTRIBUTE* list) override;
    void SetItemState(ItemState state) override { SetItemStateRefreshing(state); }
    CWidget* GetContentWidget() override { return mainView; }
    void RefreshColors() override;

    CWidget* GetMainView() const { return mainView; }
    CWidget* GetHoverView() const { return hoverView; }

protected:
    ~CStateImage() override = default;

    static constexpr size_t NormalPicture = 0, FocusedPicture = 1, DisabledPicture = 2, HoverPicture = 3,
                            HoverFocusedPicture = 4;
    bool HasPicture(size_t k) const { return stateImages[k].IsSet(); }
    // The view shows the picture, by file when it has one, else by id.
    void ShowPicture(CWidget* view, size_t k);

    CWidget* mainView = nullptr;
    CWidget* hoverView = nullptr;
};
