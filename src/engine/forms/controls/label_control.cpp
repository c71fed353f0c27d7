#include "engine/forms/controls/label_control.h"

#include "common/format.h"
#include "common/pool.h"
#include "engine/forms/ifr_ops.h"
#include "engine/text/display_width.h"
#include "engine/text/text_boxes.h"
#include "engine/text/text_output.h"
#include "engine/text/text_screen.h"

#include <algorithm>

namespace {

LABEL_CONTROL& Label(UI_OBJECT* object)
{
    return *static_cast<LABEL_CONTROL*>(object);
}

EFI_STATUS ReleaseLabel(UI_OBJECT* object, bool free)
{
    if (!object)
        return EFI_SUCCESS;
    LABEL_CONTROL& label = Label(object);
    FreePoolAndNull(label.title);
    FreePoolAndNull(label.footer);
    for (void*& data : label.ownedData)
        FreePoolAndNull(data);
    return ControlObjectMethods.Release(object, free);
}

EFI_STATUS LoadLabel(UI_OBJECT* object, const void* record)
{
    if (const EFI_STATUS status = ControlObjectMethods.LoadRecord(object, record); EFI_ERROR(status))
        return status;
    Label(object).framed = 1;
    return EFI_SUCCESS;
}

uint8_t OpCodeOf(const LABEL_CONTROL& label)
{
    return label.record.questionOp ? label.record.questionOp->OpCode : 0;
}

void PaintSeparated(LABEL_CONTROL& label, const LABEL_PLACEMENT& at)
{
    const uint8_t attribute = label.Attribute();
    // The boxes of a separated window are drawn whether or not it is framed.
    DrawWindow(at.left, at.firstRow, at.width, at.lastRow - at.firstRow + 1, attribute, true, label.shadow != 0);
    const auto centredOnScreen = [](int32_t row, WideView text, uint8_t colours) {
        WriteAlignedText(0, TextScreen.columns, row, 0, text, colours);
    };
    if (label.title) {
        DrawBoxLine(at.left, at.top, at.width, u'\u251C', u'\u2524');
        const WideString title = CutWithEllipsis(label.title, at.width - 4);
        centredOnScreen(at.firstRow + 1, FormatText(u" %s ", title.CStr()), attribute);
    }
    const uint16_t lines = CountTextLines(ViewOf(label.footer));
    if (lines == 0)
        return;
    const int32_t bottom = at.top + at.height - 1;
    DrawBoxLine(at.left, bottom, at.width, u'\u251C', u'\u2524');
    for (uint16_t i = 0; i < lines && bottom + 1 + i < at.lastRow; ++i) {
        const WideView line = TextLine(label.footer, i);
        const WideString shown = static_cast<int32_t>(GetTextColumns(line)) > at.width - 2
                                     ? CutWithEllipsis(line, at.width - 2)
                                     : WideString::Copy(line);
        centredOnScreen(bottom + 1 + i, shown, attribute);
    }
}

void PaintTitle(LABEL_CONTROL& label, const LABEL_PLACEMENT& at)
{
    if (!label.title || !*label.title)
        return;
    const uint8_t op = OpCodeOf(label);
    const uint8_t attribute = label.Attribute();
    WideString title = op == EFI_IFR_ONE_OF_OP || op == EFI_IFR_STRING_OP || op == EFI_IFR_REF_OP
                           ? StripColorCodes(label.title)
                           : WideString::Copy(label.title);
    if ((op == EFI_IFR_PASSWORD_OP || op == EFI_IFR_STRING_OP) &&
        static_cast<int32_t>(GetTextColumns(title)) > at.width - 4) {
        // A long prompt takes the rows it needs below the frame's top.
        uint16_t count = 0;
        const WideString lines = WrapText(title, static_cast<uint16_t>(std::max(at.width - 4, 1)), count);
        for (uint16_t i = 0; i < count && i + 1 < at.height - 1; ++i)
            WriteTextAt(at.left + 2, at.top + 1 + i, TextLine(lines, i), attribute);
        return;
    }
    const WideString shown = CutWithEllipsis(title, at.width - 4);
    WriteAlignedText(at.left, at.left + at.width, at.top, 0, FormatText(u" %s ", shown.CStr()), attribute);
}

EFI_STATUS PaintLabel(UI_OBJECT* object)
{
    LABEL_CONTROL& label = Label(object);
    const LABEL_PLACEMENT at = PlaceLabel(label);
    if (label.separated)
        PaintSeparated(label, at);
    else {
        DrawWindow(at.left, at.top, at.width, at.height, label.Attribute(), label.framed != 0, label.shadow != 0);
        PaintTitle(label, at);
    }
    MarkRowsDirty(static_cast<uint16_t>(std::max(at.firstRow, 0)),
                  static_cast<uint16_t>(std::clamp(at.lastRow + (label.shadow ? 1 : 0), 0, TextScreen.rows - 1)));
    return EFI_SUCCESS;
}

EFI_STATUS Refuse(UI_OBJECT*, ACTION_OBJECT*)
{
    return EFI_UNSUPPORTED;
}

EFI_STATUS TakeNoFocus(UI_OBJECT*, bool)
{
    return EFI_SUCCESS;
}

EFI_STATUS MeasureNone(UI_OBJECT*, UI_OBJECT*, uint16_t*)
{
    return EFI_UNSUPPORTED;
}

bool EndsLine(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

} // namespace

CONTROL_METHOD_TABLE LabelControlMethods{
    {ConstructLabel, ReleaseLabel, LoadLabel, PaintLabel, Refuse, SetObjectNotify},
    TakeNoFocus,
    ControlObjectMethods.MoveTo,
    ControlObjectMethods.Resize,
    ControlObjectMethods.SetColors,
    MeasureNone,
};

EFI_STATUS ConstructLabel(UI_OBJECT** object)
{
    return ConstructControl(object, sizeof(LABEL_CONTROL), &LabelControlMethods);
}

EFI_STATUS SetLabelTitle(LABEL_CONTROL& label, WideView title)
{
    FreePoolAndNull(label.title);
    if (title.empty())
        return EFI_SUCCESS;
    label.title = WideString::Copy(title).Release();
    return label.title ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

EFI_STATUS SetLabelFooter(LABEL_CONTROL& label, WideView footer)
{
    FreePoolAndNull(label.footer);
    if (footer.empty())
        return EFI_SUCCESS;
    label.footer = WideString::Copy(footer).Release();
    return label.footer ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

LABEL_PLACEMENT PlaceLabel(LABEL_CONTROL& label)
{
    const int32_t columns = TextScreen.columns;
    const int32_t rows = TextScreen.rows;
    // Limited to the screen before it is centred, so that no part of a large window lies off the screen. A window
    // never takes the last row or column.
    int32_t width = label.width;
    if (width > columns)
        width = columns - 10;
    width = std::clamp(width, 2, columns - 1);
    const int32_t above = label.separated && label.title ? 2 : 0;
    const uint16_t footerLines = label.separated ? CountTextLines(ViewOf(label.footer)) : 0;
    const int32_t below = footerLines ? footerLines + 1 : 0;
    const int32_t height = std::clamp<int32_t>(label.height, 1, std::max(rows - 1 - above - below, 1));

    LABEL_PLACEMENT at{};
    at.width = width;
    at.height = height;
    at.left = (columns - width) / 2;
    at.top = (rows - height) / 2;
    at.firstRow = at.top - above;
    at.lastRow = at.top + height - 1 + below;
    // Whole title and footer boxes stay on the screen.
    if (at.firstRow < 0) {
        at.top -= at.firstRow;
        at.lastRow -= at.firstRow;
        at.firstRow = 0;
    }
    if (at.lastRow > rows - 2) {
        const int32_t up = std::min(at.lastRow - (rows - 2), at.firstRow);
        at.top -= up;
        at.firstRow -= up;
        at.lastRow -= up;
    }
    label.left = static_cast<uint16_t>(at.left);
    label.top = static_cast<uint16_t>(at.top);
    label.width = static_cast<uint16_t>(at.width);
    label.height = static_cast<uint16_t>(at.height);
    return at;
}

WideString CutWithEllipsis(WideView text, int32_t cells)
{
    if (static_cast<int32_t>(GetTextColumns(text)) <= cells)
        return WideString::Copy(text);
    WideString cut = WideString::Copy(text.substr(0, GetFittingLength(text, std::max(cells - 3, 0))));
    return cut && cut.Append(u"...") ? std::move(cut) : WideString{};
}

uint16_t CountTextLines(WideView text)
{
    if (text.empty())
        return 0;
    uint16_t count = 1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!EndsLine(text[i]))
            continue;
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        if (i + 1 < text.size() && count < UINT16_MAX)
            ++count;
    }
    return count;
}

WideView TextLine(WideView text, uint16_t index)
{
    for (uint16_t line = 0; line < index; ++line) {
        const size_t end = std::find_if(text.begin(), text.end(), EndsLine) - text.begin();
        if (end >= text.size())
            return {};
        const size_t skip = text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1;
        text = text.substr(end + skip);
    }
    return text.substr(0, std::find_if(text.begin(), text.end(), EndsLine) - text.begin());
}
