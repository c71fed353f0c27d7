#include "toolkit/text_bubble.h"

#include "common/text.h"
#include "toolkit/compositor.h"
#include "toolkit/display_scale.h"
#include "toolkit/image_cache.h"
#include "toolkit/text_label.h"
#include "toolkit/widget.h"

#include <cstring>

CTextBubble::CTextBubble(CWidget* parent)
{
    auto* box = new CWidget(parent);
    if (!box)
        return;
    box->SetOwner(this);
    box->SetAutoHeight(true);
    label = new CTextLabel(box);
    if (label) {
        label->Release();
        label->fontSize = int32_t(DisplayScaleY * 12);
        label->verticalAlignment = 1;
        if (CWidget* text = label->GetWidget()) {
            text->SetForegroundColor(0xFF000000);
            text->SetAutoHeight(true);
            text->SetWidth(300);
        }
    }
    box->SetWidth(100);
    box->SetHeight(100);
    box->SetBackgroundColor(0xFFFFFFFF);
    box->SetVisible(false);
}

CTextBubble::~CTextBubble()
{
    FreePoolBuffer(text);
}

void CTextBubble::SetText(const char16_t* newText)
{
    const size_t length = ViewOf(newText).size();
    auto* copy = static_cast<char16_t*>(AllocZeroedPool((length + 1) * sizeof(char16_t)));
    if (!copy)
        return; // the bubble keeps showing the text it has
    std::copy_n(newText, length, copy);
    FreePoolBuffer(std::exchange(text, copy));
    CWidget* box = GetWidget();
    if (!label || !box || !label->GetWidget())
        return;
    label->SetText(text);
    CWidget* labelWidget = label->GetWidget();
    box->SetWidth(labelWidget->GetWidth() + 6);
    box->SetHeight(labelWidget->GetHeight() + 6);
    CCompositor::GetInstance()->InvalidateWidget(labelWidget);
}

void CTextBubble::OnXChanged()
{
    if (label && label->GetWidget())
        label->GetWidget()->SetX(3);
}

void CTextBubble::OnYChanged()
{
    if (label && label->GetWidget())
        label->GetWidget()->SetY(3);
}

void CTextBubble::OnWidthChanged()
{
    if (label && label->GetWidget() && GetWidget())
        label->GetWidget()->SetWidth(GetWidget()->GetWidth() - 6);
}

CPointerCursor::CPointerCursor(CWidget* parent)
{
    auto* widget = new CWidget(parent);
    if (!widget)
        return;
    widget->SetOwner(this);
    widget->SetWidth(32);
    widget->SetHeight(32);
    widget->SetImage(CImageCache::FrontEndPackage, ArrowImage);
    widget->SetImageVisible(true);
}
