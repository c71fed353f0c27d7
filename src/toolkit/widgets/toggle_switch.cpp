/*
 * Shows a two-state switch and turns clicks and the Select key into requests for the other value.
 * A request goes from Activate through the callback holder to FireToggle, which hands the wanted
 * value to the item callback; nothing on that path writes the current value, which changes in
 * SetValue. ApplyAttributes fills the picture slots and the side label kind, and RefreshColors
 * chooses pictures and label colours from the item state, hover, focus and value. With no picture
 * in any slot, Paint draws the box itself.
 */
#include "toolkit/widgets/toggle_switch.h"

#include "toolkit/display_scale.h"
#include "toolkit/widgets/item_text.h"
#include "toolkit/widgets/theme.h"

#include <algorithm>
#include <cmath>

namespace {

// The three attribute codes that fill one ItemImage. The rows of Codes follow the order of the
// Slot enum, because ApplyAttributes uses one index for both Codes and images; a row moved alone
// would put pictures into the wrong state.
struct SlotCodes {
    uint32_t file, package, id;
};

// By slot: the codes of its file picture, its package and its image id.
constexpr SlotCodes Codes[] = {
    {501, 539, 549}, // normal, on
    {507, 547, 557}, // focused, on
    {502, 540, 550}, // normal, off
    {508, 548, 558}, // focused, off
    {503, 541, 551}, // disabled, on
    {504, 542, 552}, // disabled, off
    {505, 543, 555}, // hovered, on
    {506, 544, 556}, // hovered, off
    {509, 545, 553}, // hovered and focused, on
    {510, 546, 554}, // hovered and focused, off
};

constexpr auto SideLabelStyle = static_cast<LayoutAttr>(398);

} // namespace

CToggleSwitch::CToggleSwitch(CWidget* parent) : CSetupItemWidget{parent}
{
    SetContentInsets(0, 0);
    // Without pictures the switch draws its own track, whatever colours and border its style gives the frame.
    if (CWidget* frame = GetWidget())
        frame->SetDrawsContent(true);
    track = new CWidget(GetContent());
    for (size_t i = 0; i < 2 && track; ++i) {
        side[i] = new CTextLabel(track);
        if (!side[i])
            continue;
        // The class gives up its reference here but goes on using side[i] as a plain pointer, so
        // the destructor must not release it again.
        side[i]->Release();
        side[i]->fontSize = ScaleY(Theme::LabelSize);
        side[i]->multiLine = false;
        if (CWidget* widget = side[i]->GetWidget()) {
            widget->SetForegroundColor(Theme::Dim);
            widget->SetAutoSize(true);
            widget->SetAutoHeight(true);
        }
    }
    // A slot whose attributes give an image id but no package is looked up in this package.
    for (auto& image : images)
        image.package = SetupImagePackageGuid;
    textColours[VisualState::Normal] = Theme::Dim;
    textColours[VisualState::Focused] = Theme::Text;
    textColours[VisualState::Hovered] = Theme::Text;
    textColours[VisualState::HoveredFocused] = Theme::Text;
    holder = new CClickCallbackHolder(this, FireToggle);
}

CToggleSwitch::~CToggleSwitch()
{
    // The holder was given a raw pointer to this object, so it is detached before the reference is
    // dropped, in case something else still holds it.
    if (holder) {
        holder->Detach();
        holder->Release();
    }
}

CWidget* CToggleSwitch::SideWidget(size_t index) const
{
    return side[index] ? side[index]->GetWidget() : nullptr;
}

void CToggleSwitch::ApplyAttributes(const LAYOUT_ATTRIBUTE* list)
{
    CSetupItemWidget::ApplyAttributes(list);
    for (const auto& node : AttributeNodes{list}) {
        const auto code = static_cast<uint32_t>(node.code);
        if (node.code == SideLabelStyle)
            sideLabels = static_cast<SideLabels>(node.Byte());
        for (size_t slot = 0; slot < SlotCount; ++slot) {
            ItemImage& image = images[slot];
            if (code == Codes[slot].file) {
                // A node without a GUID leaves the slot as it was, so an earlier file stays in
                // force.
                if (const auto guid = node.Guid()) {
                    image.file = *guid;
                    image.hasFile = true;
                }
            } else if (code == Codes[slot].package) {
                if (const auto guid = node.Guid())
                    image.package = *guid;
            } else if (code == Codes[slot].id) {
                image.id = node.Word();
            }
        }
    }
    // Hovered and disabled pictures count only as complete pairs. Both flags are worked out again
    // from the slots on each call, and slots filled by an earlier list keep their pictures.
    hoverImages = images[HoveredOn].IsSet() && images[HoveredOff].IsSet();
    disabledImages = images[DisabledOn].IsSet() && images[DisabledOff].IsSet();
    if (sideLabels == SideLabels::None) {
        for (size_t i = 0; i < 2; ++i) {
            if (CWidget* widget = SideWidget(i))
                widget->SetVisible(false);
        }
        return;
    }
    // The texts come first because a label that sizes itself may change its width with its text,
    // and the calls below centre the labels by their measured sizes.
    MakeSideTexts(true);
    RefreshColors();
    OnXChanged();
    OnYChanged();
    // This and the height handler end by centring the labels again, so the positions match the
    // final sizes.
    OnWidthChanged();
    OnHeightChanged();
}

void CToggleSwitch::MakeSideTexts(bool fromAttributes)
{
    // A switch styled first says "On" and "Off"; one that only ever got a value says "ON" and "OFF".
    const bool pwm = sideLabels != SideLabels::OnOff;
    const auto make = [&](size_t side) {
        if (pwm)
            return side == 0 ? ItemText(Str::SwitchPwm, u"PWM") : ItemText(Str::SwitchDc, u"DC");
        if (fromAttributes)
            return side == 0 ? ItemText(Str::SwitchOn, u"On") : ItemText(Str::SwitchOff, u"Off");
        return side == 0 ? ItemText(Str::SwitchOnShort, u"ON") : ItemText(Str::SwitchOffShort, u"OFF");
    };
    for (size_t i = 0; i < 2; ++i) {
        // A text once made is kept, so a later call only hands the same string to the label again.
        if (!sideText[i])
            sideText[i] = make(i);
        if (side[i] && sideText[i])
            side[i]->SetText(sideText[i].CStr());
    }
}

void CToggleSwitch::SetValue(void* data, size_t length)
{
    // The base class has to take the value first, since it is read back through GetValueData
    // below.
    CSetupItemWidget::SetValue(data, length);
    // Null or empty data leaves the switch as it was. A nonzero first element means on, so 2
    // counts as on.
    if (data && length >= 1)
        on = GetValueData()[0] != 0;
    if (sideLabels != SideLabels::None) {
        MakeSideTexts(false);
        OnXChanged();
        OnYChanged();
    }
    RefreshColors();
    if (track)
        track->Invalidate();
}

void CToggleSwitch::OnClick(const PointerEvent& event)
{
    if (itemState != ItemState::Normal || !GetWidget())
        return;
    // In a frame 80 wide the middle is 40: while on, a click at 60 asks for off and one at 20 does
    // nothing; a click at exactly 40 does nothing in either state.
    const int32_t half = GetWidget()->GetWidth() / 2;
    if ((on && event.x > half) || (!on && event.x < half))
        Activate();
}

void CToggleSwitch::Activate()
{
    // The callback may lead to the item being released, so the item is held until the call
    // returns.
    ItemKeepAlive keep{this};
    if (holder)
        holder->Fire(on ? 0 : 1);
}

// Static so that the holder can call it with the plain owner pointer from the constructor. The
// index is the wanted value, 0 for off and 1 for on. The request is dropped without an item
// callback or with a disabled frame, and the callback gets the address of a local, which is valid
// only during the call.
void CToggleSwitch::FireToggle(void* owner, uint32_t index)
{
    auto* toggle = static_cast<CToggleSwitch*>(owner);
    if (toggle->HasItemCallback() && toggle->GetWidget() && toggle->GetWidget()->GetEnabled()) {
        uint32_t wanted = index;
        toggle->CallItem(ITEM_EVENT_ACTIVATED, &wanted);
    }
}

bool CToggleSwitch::OnKeyAction(CONTROL_ACTION action)
{
    if (action != CONTROL_ACTION::Select)
        return CSetupItemWidget::OnKeyAction(action);
    // Select counts as handled even if FireToggle then drops the request.
    Activate();
    return true;
}

void CToggleSwitch::OnPointerEnter(const PointerEvent& event)
{
    // A repeated enter event ends here, so the entry is reported once while hovered stays set.
    if (itemState != ItemState::Normal || hovered)
        return;
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnPointerEnter(event);
    // Set before the refresh, because RefreshColors reads it to choose the state.
    hovered = true;
    RefreshColors();
    uint32_t value = 0;
    if (CanReportToItem())
        CallItem(ITEM_EVENT_POINTER_ENTERED, &value);
}

void CToggleSwitch::OnPointerLeave(const PointerEvent& event)
{
    if (itemState != ItemState::Normal)
        return;
    ItemKeepAlive keep{this};
    CSetupItemWidget::OnPointerLeave(event);
    hovered = false;
    RefreshColors();
    uint32_t value = 1;
    if (CanReportToItem())
        CallItem(ITEM_EVENT_POINTER_LEFT, &value);
}

void CToggleSwitch::OnFocusIn()
{
    CSetupItemWidget::OnFocusIn();
    RefreshColors();
}

void CToggleSwitch::OnFocusOut()
{
    CSetupItemWidget::OnFocusOut();
    RefreshColors();
}

void CToggleSwitch::SetItemState(ItemState state)
{
    CSetupItemWidget::SetItemState(state);
    if (!track)
        return;
    track->SetVisible(state != ItemState::Hidden);
    // A hidden switch skips the refresh; the next state that shows it brings picture and colours
    // up to date.
    if (state != ItemState::Hidden)
        RefreshColors();
}

// Shows the picture of the current value, but only if both slots have one of the same kind; files
// win over image ids. An on slot with just a file and an off slot with just an id give false and
// leave the track untouched.
bool CToggleSwitch::ShowPair(Slot onSlot, Slot offSlot)
{
    const ItemImage& a = images[onSlot];
    const ItemImage& b = images[offSlot];
    const ItemImage& chosen = on ? a : b;
    if (a.hasFile && b.hasFile) {
        track->SetImageVisible(true);
        track->SetImage(chosen.file, 0);
        return true;
    }
    if (a.id != 0 && b.id != 0) {
        track->SetImageVisible(true);
        track->SetImage(chosen.package, chosen.id);
        return true;
    }
    return false;
}

bool CToggleSwitch::HasAnyImage() const
{
    for (const auto& image : images) {
        if (image.IsSet())
            return true;
    }
    return false;
}

// Takes the first state that fits: disabled or greyed, hovered and focused, hovered, focused, then
// normal. Outside the normal state an incomplete pair leaves the track's last picture in place,
// while the text colour still follows the state.
void CToggleSwitch::RefreshColors()
{
    if (!track)
        return;
    uint32_t colour = 0;
    if (itemState == ItemState::Disabled || greyed) {
        if (disabledImages)
            ShowPair(DisabledOn, DisabledOff);
        colour = textColours[VisualState::Disabled];
    } else if (hovered && focused) {
        ShowPair(HoveredFocusedOn, HoveredFocusedOff);
        colour = textColours[VisualState::HoveredFocused];
    } else if (hovered) {
        if (hoverImages)
            ShowPair(HoveredOn, HoveredOff);
        colour = textColours[VisualState::Hovered];
    } else if (focused) {
        ShowPair(FocusedOn, FocusedOff);
        colour = textColours[VisualState::Focused];
    } else {
        // Only the normal state falls back to a single picture, so a lone normal picture can still
        // be shown for its value.
        if (!ShowPair(NormalOn, NormalOff)) {
            const ItemImage& normal = on ? images[NormalOn] : images[NormalOff];
            if (normal.hasFile) {
                track->SetImageVisible(true);
                track->SetImage(normal.file, 0);
            } else if (normal.id != 0) {
                track->SetImageVisible(true);
                track->SetImage(normal.package, normal.id);
            }
        }
        colour = textColours[VisualState::Normal];
    }
    // The side under the knob reads in the text colour on the knob, whatever the state; a greyed switch stays grey.
    const bool lit = itemState != ItemState::Disabled && !greyed && !HasAnyImage();
    for (size_t i = 0; i < 2; ++i) {
        CWidget* widget = SideWidget(i);
        const uint32_t shown = lit && i == (on ? 0u : 1u) ? Theme::OnKnob : colour;
        // Zero stands for no colour given, and the label then keeps the one it has.
        if (widget && shown != 0 && shown != widget->GetForegroundColor()) {
            widget->SetForegroundColor(shown);
            widget->Invalidate();
        }
    }
    // The frame is repainted even if no label changed, because Paint draws value, hover and focus
    // itself.
    if (CWidget* frame = GetWidget())
        frame->Invalidate();
}

void CToggleSwitch::Paint(gfx::Canvas& canvas)
{
    // A board that gives no pictures gets the switch drawn: a track lit on the side of the current value.
    CWidget* frame = GetWidget();
    // One picture in any slot is enough to turn the drawn switch off.
    if (!frame || HasAnyImage() || itemState == ItemState::Hidden)
        return;
    const auto width = static_cast<float>(frame->GetWidth());
    const auto height = static_cast<float>(frame->GetHeight());
    // A height of at least 8 also makes the radius below 3, so the knob's radius of one less stays
    // positive.
    if (width < 8 || height < 8)
        return;
    const bool disabled = itemState == ItemState::Disabled || greyed;
    // Two halves in one outlined box, the half of the current value filled: "On" is the left half, "Off" the right.
    const float radius = std::min(3.0f, height / 2);
    gfx::Paint paint;
    paint.antiAlias = true;
    paint.color = Theme::Background;
    canvas.DrawRoundRect({0.5f, 0.5f, width - 0.5f, height - 0.5f}, radius, radius, paint);
    paint.color = disabled ? Theme::Line : (on ? Theme::Accent : Theme::Raised);
    // For a frame of 101 by 30 the middle is 50: on fills x 1 to 50, off fills x 50 to 100, both
    // from y 1 to 29.
    const float half = std::floor(width / 2);
    const gfx::Rect knob = on ? gfx::Rect{1, 1, half, height - 1} : gfx::Rect{half, 1, width - 1, height - 1};
    canvas.DrawRoundRect(knob, radius - 1, radius - 1, paint);
    // The same paint now strokes instead of fills. The outline comes last so that it lies over
    // both the box and the knob.
    paint.style = gfx::PaintStyle::Stroke;
    paint.strokeWidth = focused ? 2.0f : 1.0f;
    paint.color = disabled ? Theme::Line : (focused ? Theme::Accent : (hovered ? Theme::Dim : Theme::Line));
    // A stroke is centred on its path, so the path is moved in by half the stroke width, 1 when
    // focused and 0.5 otherwise, to keep the outline inside the frame.
    const float edge = paint.strokeWidth / 2;
    canvas.DrawRoundRect({edge, edge, width - edge, height - edge}, radius, radius, paint);
}

void CToggleSwitch::OnXChanged()
{
    if (!track)
        return;
    track->SetX(0);
    if (sideLabels == SideLabels::None)
        return;
    // The labels are centred on one quarter and three quarters of the track. With a track 200 wide
    // and labels 30 wide they start at 35 and 135.
    const int32_t width = track->GetWidth();
    if (CWidget* left = SideWidget(0))
        left->SetX(width / 4 - left->GetWidth() / 2);
    if (CWidget* right = SideWidget(1))
        right->SetX(3 * width / 4 - right->GetWidth() / 2);
}

void CToggleSwitch::OnYChanged()
{
    if (!track)
        return;
    track->SetY(0);
    if (sideLabels == SideLabels::None)
        return;
    for (size_t i = 0; i < 2; ++i) {
        if (CWidget* widget = SideWidget(i))
            widget->SetY(track->GetHeight() / 2 - widget->GetHeight() / 2);
    }
}

void CToggleSwitch::OnWidthChanged()
{
    CFramedPanel::OnWidthChanged();
    if (!track || !GetContent())
        return;
    // The track takes its new width before the labels get half of it, and centring runs last
    // because it needs both widths.
    track->SetWidth(GetContent()->GetWidth());
    if (sideLabels != SideLabels::None) {
        for (size_t i = 0; i < 2; ++i) {
            if (CWidget* widget = SideWidget(i))
                widget->SetWidth(track->GetWidth() / 2);
        }
    }
    OnXChanged();
}

void CToggleSwitch::OnHeightChanged()
{
    CFramedPanel::OnHeightChanged();
    if (track && GetContent())
        track->SetHeight(GetContent()->GetHeight());
    // The labels keep their own height; only their y is worked out again from the new track
    // height.
    OnYChanged();
}
