#include "engine/forms/controls/popup_string_control.h"

#include "common/format.h"
#include "engine/exit_messages.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_state.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"
#include "generated/string_ids.h"

#include <algorithm>

namespace {

constexpr uint16_t WidestBox = 45;
constexpr uint8_t SelectedButton = 0x0F;
constexpr uint16_t ButtonLabelCells = 10;

POPUP_STRING_CONTROL& Popup(UI_OBJECT* object)
{
    return *static_cast<POPUP_STRING_CONTROL*>(object);
}

char16_t* Copy(WideView text)
{
    return WideString::Copy(text).Release();
}

uint8_t ColoursOf(uint8_t boxType)
{
    switch (boxType) {
    case 1:
        return 0x71;
    case 3:
        return 0x2F;
    case 4:
    case 5:
        return 0x4F;
    case 6:
    case 7:
        return 0x7F;
    default:
        return 0x1F;
    }
}

WideString ProgramText(EFI_STRING_ID id)
{
    return GetHiiString(OwnPackageList(), id);
}

uint16_t WidestLine(WideView text)
{
    uint32_t widest = 0;
    while (true) {
        const size_t end = text.find_first_of(u"\r\n");
        widest = std::max(widest, GetTextColumns(text.substr(0, end)));
        if (end == WideView::npos)
            break;
        text = text.substr(end + (text.substr(end).starts_with(u"\r\n") ? 2 : 1));
    }
    return static_cast<uint16_t>(std::min<uint32_t>(widest, UINT16_MAX));
}

bool HasButtons(const POPUP_STRING_CONTROL& popup)
{
    return (popup.buttonMode & 0x0F) != 0;
}

EFI_STATUS LoadPopup(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = LabelControlMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    POPUP_STRING_CONTROL& popup = Popup(object);
    const auto* text = reinterpret_cast<const EXIT_CONFIRM_MESSAGE*>(popup.record.questionOp);
    const uint8_t colours = ColoursOf(popup.boxType);
    popup.background = colours & 0xF0;
    popup.foreground = colours & 0x0F;
    popup.framed = 1;
    WideString title = ProgramText(text->title);
    FreePoolBuffer(popup.title);
    popup.title = Copy(title && !title.IsEmpty() ? title.View() : u" ");
    WideString message = ProgramText(text->message);
    FreePoolBuffer(popup.message);
    popup.message = Copy(message.View());
    if (!popup.title || !popup.message)
        return EFI_OUT_OF_RESOURCES;
    if (POST_STATUS == PostPhase::Booting)
        ClearTextScreen();

    uint16_t width = static_cast<uint16_t>(std::max(WidestLine(popup.message), WidestLine(popup.title)) + 4);
    if (!HasButtons(popup) && popup.footer)
        width = std::max<uint16_t>(width, static_cast<uint16_t>(GetTextColumns(popup.footer) + 8));
    width = std::min(width, WidestBox);
    uint16_t lines = 0;
    WrapText(popup.message, static_cast<uint16_t>(width - 2), lines);
    popup.messageLines = std::max<uint16_t>(lines, 1);
    popup.width = width;
    popup.height = static_cast<uint16_t>(popup.messageLines + 4);
    return EFI_SUCCESS;
}

void PaintButtons(POPUP_STRING_CONTROL& popup, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const uint8_t mode = popup.buttonMode & 0x0F;
    const uint8_t attribute = popup.Attribute();
    const int32_t separator = top + height - 3;
    const int32_t row = top + height - 2;
    DrawBoxLine(left, separator, width, u'\u251C', u'\u2524');
    const auto label = [&](EFI_STRING_ID id, int32_t column, uint8_t index, int32_t cells) {
        const WideString text = ProgramText(id);
        const WideView shown = text.View().substr(0, GetFittingLength(text, cells));
        WriteTextAt(column, row, shown, popup.selected == index ? SelectedButton : attribute);
    };
    if (mode == BoxOkCancel || mode == BoxYesNo) {
        const EFI_STRING_ID first = mode == BoxYesNo ? Str::ButtonYes : Str::ButtonOk;
        const EFI_STRING_ID second = mode == BoxYesNo ? Str::ButtonNo : Str::ButtonCancel;
        label(first, left + width / 3 - 2, 0, ButtonLabelCells);
        label(second, left + 2 * (width / 3) - 2, 1, ButtonLabelCells);
    } else if (mode == BoxButtonList && popup.buttonCount > 0) {
        const int32_t share = width / popup.buttonCount;
        for (uint16_t i = 0; i < popup.buttonCount; ++i) {
            const WideString text = ProgramText(popup.buttons[i]);
            const auto cells = static_cast<int32_t>(std::min<uint32_t>(GetTextColumns(text), share));
            label(popup.buttons[i], left + i * share + (share - cells) / 2, static_cast<uint8_t>(i), share);
        }
    } else {
        // One "Ok", also for a list without buttons.
        const WideString ok = ProgramText(Str::ButtonOk);
        label(Str::ButtonOk, left + (width - static_cast<int32_t>(GetTextColumns(ok))) / 2, popup.selected, width);
    }
}

EFI_STATUS PaintPopup(UI_OBJECT* object)
{
    POPUP_STRING_CONTROL& popup = Popup(object);
    // Limited to the screen before it is centred, so that a long message keeps its button row in sight.
    const int32_t width = std::min<int32_t>(popup.width, TextScreen.columns - 2);
    const int32_t height = std::min<int32_t>(popup.height, TextScreen.rows - 2);
    const int32_t left = (TextScreen.columns - width) / 2;
    const int32_t top = (TextScreen.rows - height) / 2;
    popup.left = static_cast<uint16_t>(left);
    popup.top = static_cast<uint16_t>(top);
    const uint8_t attribute = popup.Attribute();
    DrawWindow(left, top, width, height, attribute, popup.framed != 0, popup.shadow != 0);
    const WideString title = FormatText(u" %s ", popup.title);
    WriteAlignedText(left, left + width, top, 0, title, attribute);

    const int32_t textRows = height - 4 - (HasButtons(popup) ? 2 : 0);
    uint16_t count = 0;
    const WideString lines = WrapText(popup.message, static_cast<uint16_t>(std::max(width - 2, 1)), count);
    WideView rest = lines.View();
    for (int32_t i = 0; i < count && i < textRows; ++i) {
        const size_t end = rest.find(u'\n');
        WriteAlignedText(left + 1, left + width - 1, top + 2 + i, popup.buttonMode >> 4, rest.substr(0, end),
                         attribute);
        rest = rest.substr(end + 1);
    }
    if (HasButtons(popup))
        PaintButtons(popup, left, top, width, height);
    else if (popup.footer)
        WriteAlignedText(left, left + width, top + height - 1, 0, FormatText(u" %s ", popup.footer), attribute);
    MarkRowsDirty(static_cast<uint16_t>(std::max(top, 0)),
                  static_cast<uint16_t>(std::clamp(top + height, 0, TextScreen.rows - 1)));
    FlushScreenBuffer();
    return EFI_SUCCESS;
}

void Answer(POPUP_STRING_CONTROL& popup, uint8_t button)
{
    static BUTTON_CHOICE_CALLBACK_DATA choice{CALLBACK_BUTTON_CHOICE, sizeof(BUTTON_CHOICE_CALLBACK_DATA), 0};
    if (!popup.notify)
        return;
    choice.button = button;
    popup.notify(popup.container, &popup, popup.cookie ? popup.cookie : &choice);
}

EFI_STATUS ProcessPopupAction(UI_OBJECT* object, ACTION_OBJECT* actions)
{
    POPUP_STRING_CONTROL& popup = Popup(object);
    if (actions->current.kind != ACTION_KEY)
        return EFI_UNSUPPORTED;
    const uint8_t mode = popup.buttonMode & 0x0F;
    const bool twoButtons = mode == BoxOkCancel || mode == BoxYesNo;
    switch (MapKeyToAction(actions->current.key)) {
    case CONTROL_ACTION::Left:
        if (mode == BoxButtonList && popup.selected > 0)
            --popup.selected;
        else if (twoButtons)
            popup.selected = 0;
        PaintPopup(object);
        break;
    case CONTROL_ACTION::Right:
        if (mode == BoxButtonList && popup.selected + 1 < popup.buttonCount)
            ++popup.selected;
        else if (twoButtons)
            popup.selected = 1;
        PaintPopup(object);
        break;
    case CONTROL_ACTION::Select:
        if (popup.buttonMode != 0)
            Answer(popup, popup.selected);
        break;
    case CONTROL_ACTION::Escape:
        // Esc answers 1 even in a box of one button; callers rely on it.
        popup.selected = 1;
        Answer(popup, 1);
        break;
    default:
        break;
    }
    return EFI_SUCCESS;
}

EFI_STATUS ReleasePopup(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    POPUP_STRING_CONTROL& popup = Popup(object);
    FreePoolAndNull(popup.message);
    FreePoolAndNull(popup.buttons);
    return LabelControlMethods.Release(object, free);
}

// Buttons take two rows more: the separator and the button row.
EFI_STATUS SetButtonMode(UI_OBJECT* object, uint8_t mode)
{
    POPUP_STRING_CONTROL& popup = Popup(object);
    popup.buttonMode = mode;
    if ((mode & 0x0F) != 0)
        popup.height = static_cast<uint16_t>(popup.height + 2);
    return EFI_SUCCESS;
}

EFI_STATUS MeasureNone(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

} // namespace

POPUP_STRING_METHOD_TABLE PopupStringMethods{
    {{ConstructPopupString, ReleasePopup, LoadPopup, PaintPopup, ProcessPopupAction, SetObjectNotify},
     SetFocusFlag,
     ControlObjectMethods.MoveTo,
     ControlObjectMethods.Resize,
     ControlObjectMethods.SetColors,
     MeasureNone},
    SetButtonMode,
};

EFI_STATUS ConstructPopupString(UI_OBJECT** object)
{
    return ConstructDerived(object, sizeof(POPUP_STRING_CONTROL), ConstructLabel, &PopupStringMethods);
}

EFI_STATUS SetPopupFooter(POPUP_STRING_CONTROL& popup, WideView footer)
{
    return SetLabelFooter(popup, footer);
}

EFI_STATUS SetPopupButtons(POPUP_STRING_CONTROL& popup, const EFI_STRING_ID* buttons, uint16_t count)
{
    FreePoolAndNull(popup.buttons);
    popup.buttonCount = 0;
    if (count == 0)
        return EFI_SUCCESS;
    popup.buttons = static_cast<EFI_STRING_ID*>(AllocCopiedPool(buttons, count * sizeof(EFI_STRING_ID)));
    if (!popup.buttons)
        return EFI_OUT_OF_RESOURCES;
    popup.buttonCount = count;
    return EFI_SUCCESS;
}
