#include "engine/forms/controls/popup_string_control.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/exit_messages.h"
#include "engine/post/key_actions.h"
#include "engine/post/post_state.h"
#include "engine/text/display_width.h"
#include "engine/text/strings.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"
#include "generated/string_ids.h"

#include <algorithm>

namespace {

constexpr uint16_t WidestBox = 45;
constexpr uint8_t SelectedButton = 0x0F;
constexpr uint16_t ButtonLabelCells = 10;
constexpr char16_t Block = u'\u2588';

POPUP_STRING_CONTROL& Popup(UI_OBJECT* object)
{
    return *static_cast<POPUP_STRING_CONTROL*>(object);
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
    for (uint16_t i = 0, lines = CountTextLines(text); i < lines; ++i)
        widest = std::max(widest, GetTextColumns(TextLine(text, i)));
    return static_cast<uint16_t>(std::min<uint32_t>(widest, UINT16_MAX));
}

bool HasButtons(const POPUP_STRING_CONTROL& popup)
{
    return (popup.buttonMode & 0x0F) != 0;
}

// The SUBTITLE op that the message memo shows; the popup owns it.
MEMO_TEXT_OP* MessageOp(POPUP_STRING_CONTROL& popup)
{
    return static_cast<MEMO_TEXT_OP*>(popup.ownedData[0]);
}

EFI_STATUS ConstructPopup(UI_OBJECT** object)
{
    const EFI_STATUS status =
        ConstructDerived(object, sizeof(POPUP_STRING_CONTROL), ConstructLabel, &PopupStringMethods);
    if (EFI_ERROR(status))
        return status;
    UI_OBJECT* memo = nullptr;
    if (EFI_ERROR(ConstructMemo(&memo)))
        return EFI_OUT_OF_RESOURCES;
    Popup(*object).message = static_cast<MEMO_CONTROL*>(memo);
    return EFI_SUCCESS;
}

EFI_STATUS LoadPopup(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = LabelControlMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    POPUP_STRING_CONTROL& popup = Popup(object);
    if (!popup.message)
        return EFI_OUT_OF_RESOURCES;
    const auto* text = reinterpret_cast<const EXIT_CONFIRM_MESSAGE*>(popup.record.questionOp);
    const uint8_t colours = ColoursOf(popup.boxType);
    popup.background = colours & 0xF0;
    popup.foreground = colours & 0x0F;
    const WideString title = ProgramText(text->title);
    // A missing title is one space, so that the box still has its frame's gap.
    if (EFI_ERROR(SetLabelTitle(popup, title && !title.IsEmpty() ? title.View() : u" ")))
        return EFI_OUT_OF_RESOURCES;
    const WideString message = ProgramText(text->message);

    uint16_t width = static_cast<uint16_t>(std::max(WidestLine(message), WidestLine(popup.title)) + 4);
    if (!HasButtons(popup) && popup.footer)
        width = std::max<uint16_t>(width, static_cast<uint16_t>(GetTextColumns(popup.footer) + 8));
    popup.width = std::min(width, WidestBox);
    if (POST_STATUS == PostPhase::GraphicalSetup && !popup.savedScreen)
        popup.savedScreen = SaveTextScreen().release();
    else if (POST_STATUS == PostPhase::Booting)
        ClearTextScreen();

    FreePoolBuffer(popup.ownedData[0]);
    auto* op = static_cast<MEMO_TEXT_OP*>(AllocZeroedPool(sizeof(MEMO_TEXT_OP)));
    popup.ownedData[0] = op;
    if (!op)
        return EFI_OUT_OF_RESOURCES;
    *op = MemoTextOp(text->message);
    SETUP_CONTROL_RECORD memoRecord{};
    memoRecord.handle = popup.record.handle;
    memoRecord.flags = ControlLoadable;
    memoRecord.type = ControlType::Subtitle;
    memoRecord.questionOp = reinterpret_cast<EFI_IFR_OP_HEADER*>(op);
    UI_OBJECT* memo = popup.message;
    if (const EFI_STATUS status = memo->methods->LoadRecord(memo, &memoRecord); EFI_ERROR(status))
        return status;
    ControlMethods(memo).Resize(memo, static_cast<uint16_t>(popup.width - 2), 0);
    uint16_t lines = 0;
    if (EFI_ERROR(ControlMethods(memo).MeasureHeight(memo, nullptr, &lines)))
        lines = 0; // an empty message leaves the box its title
    popup.height = static_cast<uint16_t>(std::max<uint16_t>(lines, 1) + 4);
    ControlMethods(memo).SetColors(memo, popup.foreground, popup.background);
    if (EFI_ERROR(ControlMethods(memo).Resize(memo, static_cast<uint16_t>(popup.width - 2),
                                              static_cast<uint16_t>(popup.height - 3))))
        return EFI_OUT_OF_RESOURCES;
    return MemoControlMethods.SetTextAlignment(memo, 0);
}

void WriteLabel(POPUP_STRING_CONTROL& popup, EFI_STRING_ID id, int32_t column, int32_t row, uint8_t index,
                int32_t cells)
{
    const WideString text = ProgramText(id);
    const WideView shown = text.View().substr(0, GetFittingLength(text, cells));
    WriteTextAt(column, row, shown, popup.selected == index ? SelectedButton : popup.Attribute());
}

void PaintProgress(POPUP_STRING_CONTROL& popup, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const uint64_t percentage = std::min<uint64_t>(popup.percentage, 100);
    WriteAlignedText(left, left + width, top + height - 3, 0, FormatText(u"%d%%", static_cast<uint32_t>(percentage)),
                     popup.Attribute());
    const int32_t room = width - 2;
    const uint16_t cells = ProgressBarCells(room);
    const int32_t filled =
        percentage >= 100 ? room : static_cast<int32_t>(percentage / (100 / std::max<uint16_t>(cells, 1)));
    const auto attribute = static_cast<uint8_t>(popup.background | 0x03);
    for (int32_t i = 0; i < std::min(filled, room); ++i)
        WriteTextAt(left + 1 + i, top + height - 2, WideView{&Block, 1}, attribute);
    if (popup.footer) {
        const WideString footer = CutWithEllipsis(popup.footer, width - 4);
        WriteAlignedText(0, TextScreen.columns, top + height - 1, 0, FormatText(u" %s ", footer.CStr()),
                         popup.Attribute());
    }
}

void PaintButtons(POPUP_STRING_CONTROL& popup, int32_t left, int32_t top, int32_t width, int32_t height)
{
    const uint8_t mode = popup.buttonMode & 0x0F;
    DrawBoxLine(left, top + height - 3, width, u'\u251C', u'\u2524');
    if (mode == BoxProgress) {
        PaintProgress(popup, left, top, width, height);
        return;
    }
    const int32_t row = top + height - 2;
    if (mode == BoxOkCancel || mode == BoxYesNo) {
        const EFI_STRING_ID first = mode == BoxYesNo ? Str::ButtonYes : Str::ButtonOk;
        const EFI_STRING_ID second = mode == BoxYesNo ? Str::ButtonNo : Str::ButtonCancel;
        popup.buttonWidths[0] = static_cast<uint8_t>(std::min<uint32_t>(GetTextColumns(ProgramText(first)), 10));
        popup.buttonWidths[1] = static_cast<uint8_t>(std::min<uint32_t>(GetTextColumns(ProgramText(second)), 10));
        WriteLabel(popup, first, left + width / 3 - 2, row, 0, ButtonLabelCells);
        WriteLabel(popup, second, left + 2 * (width / 3) - 2, row, 1, ButtonLabelCells);
    } else if (mode == BoxButtonList && popup.buttonCount > 0) {
        const int32_t share = width / popup.buttonCount;
        for (uint16_t i = 0; i < popup.buttonCount; ++i) {
            const auto cells =
                static_cast<int32_t>(std::min<uint32_t>(GetTextColumns(ProgramText(popup.buttons[i])), share));
            WriteLabel(popup, popup.buttons[i], left + i * share + (share - cells) / 2, row, static_cast<uint8_t>(i),
                       share);
        }
    } else {
        // One "Ok", also for a list without buttons.
        const auto cells = static_cast<int32_t>(GetTextColumns(ProgramText(Str::ButtonOk)));
        WriteLabel(popup, Str::ButtonOk, left + (width - cells) / 2, row, popup.selected, width);
    }
}

EFI_STATUS PaintPopup(UI_OBJECT* object)
{
    POPUP_STRING_CONTROL& popup = Popup(object);
    // Limited to the screen before it is centred, so that a long message keeps its button row in sight.
    LabelControlMethods.Paint(object);
    const int32_t left = popup.left;
    const int32_t top = popup.top;
    const int32_t width = popup.width;
    const int32_t height = popup.height;
    if (HasButtons(popup))
        PaintButtons(popup, left, top, width, height);
    if (UI_OBJECT* memo = popup.message) {
        const int32_t rows = height - 3 - (HasButtons(popup) ? 2 : 0);
        ControlMethods(memo).Resize(memo, static_cast<uint16_t>(std::max(width - 2, 1)),
                                    static_cast<uint16_t>(std::max(rows, 0)));
        ControlMethods(memo).MoveTo(memo, static_cast<uint16_t>(left + 1), static_cast<uint16_t>(top + 2));
        MemoControlMethods.SetTextAlignment(memo, popup.buttonMode >> 4 <= 2 ? popup.buttonMode >> 4 : 0);
        memo->methods->Paint(memo);
    }
    if (!HasButtons(popup) && popup.footer) {
        const WideString footer = CutWithEllipsis(popup.footer, width - 4);
        WriteAlignedText(0, TextScreen.columns, top + height - 1, 0, FormatText(u" %s ", footer.CStr()),
                         popup.Attribute());
    }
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
    auto* record = popup.cookie ? static_cast<BUTTON_CHOICE_CALLBACK_DATA*>(popup.cookie) : &choice;
    if (record->kind == CALLBACK_BUTTON_CHOICE)
        record->button = button;
    popup.notify(popup.container, &popup, record);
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
        object->methods->Paint(object);
        break;
    case CONTROL_ACTION::Right:
        if (mode == BoxButtonList && popup.selected + 1 < popup.buttonCount)
            ++popup.selected;
        else if (twoButtons)
            popup.selected = 1;
        object->methods->Paint(object);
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
    if (popup.message)
        popup.message->methods->Release(popup.message, true);
    popup.message = nullptr;
    FreePoolAndNull(popup.buttons);
    if (popup.savedScreen)
        RestoreTextScreen(Owned<TEXT_SCREEN_BUFFER>{std::exchange(popup.savedScreen, nullptr)});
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
    {{ConstructPopup, ReleasePopup, LoadPopup, PaintPopup, ProcessPopupAction, SetObjectNotify},
     SetFocusFlag,
     ControlObjectMethods.MoveTo,
     ControlObjectMethods.Resize,
     ControlObjectMethods.SetColors,
     MeasureNone},
    SetButtonMode,
};

EFI_STATUS ConstructPopupString(UI_OBJECT** object)
{
    return PopupStringMethods.Construct(object);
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

void SetPopupMessage(POPUP_STRING_CONTROL& popup, EFI_STRING_ID message)
{
    if (MEMO_TEXT_OP* op = MessageOp(popup))
        op->prompt = message;
}

uint16_t ProgressBarCells(int32_t width)
{
    for (int32_t cells = std::min(width, 100); cells > 1; --cells) {
        if (100 % cells == 0 || 99 % cells == 0 || 98 % cells == 0)
            return static_cast<uint16_t>(cells);
    }
    return 1;
}
