#include "toolkit/widgets/focus_mark.h"

#include "toolkit/widget.h"
#include "toolkit/widgets/theme.h"

void CFocusMark::Show(CWidget* frame, bool on)
{
    if (!frame || (!on && !bar))
        return;
    if (!bar) {
        // A child of the row's own frame: it goes with the row.
        bar = new CWidget(frame);
        if (!bar)
            return;
        bar->SetBackgroundColor(Theme::Accent);
        bar->SetVisible(false);
    }
    bar->SetX(0);
    bar->SetY(0);
    bar->SetWidth(ScaleX(Width));
    bar->SetHeight(frame->GetHeight());
    if (bar->GetVisible() != on) {
        bar->SetVisible(on);
        bar->Invalidate();
    }
}
