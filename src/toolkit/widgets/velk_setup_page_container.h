// The advanced mode's tab page: left and right go to its tab strip, and when the focus enters one of its pages it
// tells the front end which item took it.
#pragma once

#include "toolkit/widgets/page_container.h"

class CVelkSetupPageContainer : public CPageContainer {
public:
    static const ClassTag Tag[];

    explicit CVelkSetupPageContainer(CWidget* parent);

    // Keys are never handled here: they go on to the tab strip's handlers.
    bool OnKeyAction(CONTROL_ACTION) override { return false; }
    void OnWidthChanged() override { CFramedPanel::OnWidthChanged(); }
    void OnHeightChanged() override { CFramedPanel::OnHeightChanged(); }
    void OnWidgetEvent(uint32_t code) override;

protected:
    ~CVelkSetupPageContainer() override = default;
};
