#include "frontend/dialogs/edit_box.h"

#include "engine/forms/hii_access.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/page_display.h"
#include "frontend/style_list.h"
#include "toolkit/widget.h"
#include "toolkit/widgets/popup_state.h"
#include "toolkit/widgets/theme.h"

PAGE_NODE* EditBoxPage = nullptr;
char16_t* EditBoxBuffer = nullptr;
uint64_t EditBoxLength = 0;

namespace {

BuiltPage builtPage;

constexpr PAGE_LAYOUT_ROW Rows[] = {
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 2010, 0, EditBoxRootId, 40960},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, EditBoxRootId, 36865, 40961},
    {nullptr, 0, ItemValueKind::ITEM_VALUE_NONE, 1005, EditBoxRootId, 36866, 40962},
    {nullptr, EditBoxTitleString, ItemValueKind::ITEM_VALUE_TEXT, 1001, EditBoxRootId, EditBoxTitleId, 40964},
    {nullptr, EditBoxPromptString, ItemValueKind::ITEM_VALUE_TEXT, 1001, EditBoxRootId, EditBoxPromptId, 40965},
    {CloseEditBox, 0, ItemValueKind::ITEM_VALUE_TEXT, 1006, EditBoxRootId, EditBoxFieldId, EditBoxFieldLookup},
    {nullptr, 56, ItemValueKind::ITEM_VALUE_TEXT, 1002, EditBoxRootId, EditBoxOkId, 40967},
    {nullptr, 57, ItemValueKind::ITEM_VALUE_TEXT, 1002, EditBoxRootId, EditBoxCancelId, 40968},
};

using enum LayoutAttr;

constexpr STYLE_TABLE_ROW Styles[] = {
    StyleRow(40960, LAYOUT_ATTR_X, 0),
    StyleRow(40960, LAYOUT_ATTR_Y, 0),
    StyleRow(40960, LAYOUT_ATTR_WIDTH, 1024),
    StyleRow(40960, LAYOUT_ATTR_HEIGHT, 768),
    StyleRow(40960, LAYOUT_ATTR_BACKGROUND_COLOR, 0xA0000000u),
    StyleRow(40960, LAYOUT_ATTR_FILL, 1),
    StyleEnd(40960),
    StyleRow(40961, LAYOUT_ATTR_X, 262),
    StyleRow(40961, LAYOUT_ATTR_Y, 264),
    StyleRow(40961, LAYOUT_ATTR_WIDTH, 500),
    StyleRow(40961, LAYOUT_ATTR_HEIGHT, 220),
    StyleRow(40961, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Panel),
    StyleRow(40961, LAYOUT_ATTR_FILL, 1),
    StyleRow(40961, LAYOUT_ATTR_BORDER, 1),
    StyleRow(40961, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Line),
    StyleEnd(40961),
    StyleRow(40962, LAYOUT_ATTR_X, 262),
    StyleRow(40962, LAYOUT_ATTR_Y, 264),
    StyleRow(40962, LAYOUT_ATTR_WIDTH, 500),
    StyleRow(40962, LAYOUT_ATTR_HEIGHT, 44),
    StyleRow(40962, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(40962, LAYOUT_ATTR_FILL, 1),
    StyleEnd(40962),
    StyleRow(40964, LAYOUT_ATTR_X, 286),
    StyleRow(40964, LAYOUT_ATTR_Y, 264),
    StyleRow(40964, LAYOUT_ATTR_WIDTH, 452),
    StyleRow(40964, LAYOUT_ATTR_HEIGHT, 44),
    StyleRow(40964, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Text),
    StyleRow(40964, LAYOUT_ATTR_FONT_SIZE, Theme::TitleSize),
    StyleEnd(40964),
    StyleRow(40965, LAYOUT_ATTR_X, 286),
    StyleRow(40965, LAYOUT_ATTR_Y, 320),
    StyleRow(40965, LAYOUT_ATTR_WIDTH, 452),
    StyleRow(40965, LAYOUT_ATTR_HEIGHT, 28),
    StyleRow(40965, LAYOUT_ATTR_FOREGROUND_COLOR, Theme::Dim),
    StyleRow(40965, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(40965),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_X, 286),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_Y, 356),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_WIDTH, 452),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Background),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(EditBoxFieldLookup),
    StyleRow(40967, LAYOUT_ATTR_X, 520),
    StyleRow(40967, LAYOUT_ATTR_Y, 428),
    StyleRow(40967, LAYOUT_ATTR_WIDTH, 88),
    StyleRow(40967, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(40967, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(40967, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(40967, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(40967, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(40967, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(40967, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(40967, LAYOUT_ATTR_TEXT_FOCUSED, Theme::Background),
    StyleEnd(40967),
    StyleRow(40968, LAYOUT_ATTR_X, 416),
    StyleRow(40968, LAYOUT_ATTR_Y, 428),
    StyleRow(40968, LAYOUT_ATTR_WIDTH, 88),
    StyleRow(40968, LAYOUT_ATTR_HEIGHT, 36),
    StyleRow(40968, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleRow(40968, LAYOUT_ATTR_ALIGNMENT, 1u),
    StyleRow(40968, LAYOUT_ATTR_AUTO_SIZE, 0u),
    StyleRow(40968, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Raised),
    StyleRow(40968, LAYOUT_ATTR_BACKGROUND_FOCUSED, Theme::Accent),
    StyleRow(40968, LAYOUT_ATTR_BACKGROUND_HOVERED, Theme::Line),
    StyleRow(40968, LAYOUT_ATTR_TEXT_FOCUSED, Theme::Background),
    StyleEnd(40968),
    StyleEnd(0),
};

void CopyOver(EFI_HII_HANDLE source, EFI_STRING_ID from, EFI_STRING_ID to)
{
    WideString text = GetHiiString(source, from);
    if (text)
        SetDialogString(to, text.View().data());
}

} // namespace

EFI_STATUS BuildEditBoxPage()
{
    FreeEditBoxPage();
    builtPage = BuildPageFromRows(Rows, ItemClass::PlainText, nullptr);
    if (!builtPage.Root())
        return EFI_OUT_OF_RESOURCES;
    EditBoxPage = builtPage.Root();
    EditBoxPage->item->classCode = ItemClass::DialogFrame;
    EditBoxPage->actionFlag = 1;
    SetNodeClass(EditBoxPage, 36865, ItemClass::None);
    SetNodeClass(EditBoxPage, 36866, ItemClass::None);
    SetNodeClass(EditBoxPage, EditBoxFieldId, ItemClass::EditBoxText);
    SetNodeClass(EditBoxPage, EditBoxOkId, ItemClass::TextWithValue);
    SetNodeClass(EditBoxPage, EditBoxCancelId, ItemClass::TextWithValue);
    if (PAGE_NODE* field = FindNodeByOwnId(EditBoxPage, EditBoxFieldId)) {
        field->layoutKind = LayoutKind::TextLimits;
        field->item->Layout()->second = OnEditBoxText;
    }
    SetNodeValueAction(EditBoxPage, EditBoxOkId, [](PAGE_ITEM* item, void*) { OnEditBoxConfirm(item); });
    SetNodeValueAction(EditBoxPage, EditBoxCancelId, [](PAGE_ITEM* item, void*) { CloseEditBox(item); });
    for (uint32_t id : {EditBoxOkId, EditBoxCancelId})
        if (PAGE_NODE* button = FindNodeByOwnId(EditBoxPage, id))
            button->actionFlag = 1;
    ApplyStyleTable(EditBoxPage, Styles);
    return EFI_SUCCESS;
}

void FreeEditBoxPage()
{
    ReleaseDialogPage(EditBoxPage);
    FreeBuiltPage(builtPage);
    EditBoxPage = nullptr;
}

EFI_STATUS ShowEditBox(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID prompt, char16_t* buffer,
                       uint64_t length)
{
    EditBoxBuffer = buffer;
    EditBoxLength = length;
    ModalDialogActive = 1;
    FreeEditBoxPage();
    if (!handle) {
        handle = ProgramHiiHandle;
        title = EditBoxTitleString;
        prompt = EditBoxPromptString;
    }
    // Another driver's texts are copied as they are, never used as a format.
    if (handle != ProgramHiiHandle || title != EditBoxTitleString)
        CopyOver(handle, title, EditBoxTitleString);
    if (handle != ProgramHiiHandle || prompt != EditBoxPromptString)
        CopyOver(handle, prompt, EditBoxPromptString);
    BuildEditBoxPage();
    if (EditBoxPage) {
        PrepareDialogPage(EditBoxPage);
        ShowDialogPage(EditBoxPage);
        RunDialogLoop();
    }
    ModalDialogActive = 0;
    ReturnToPage(ReturnFocus::CurrentItem);
    EditBoxBuffer = nullptr;
    EditBoxLength = 0;
    return EFI_SUCCESS;
}

void CommitEditBoxText(const char16_t* text)
{
    if (!EditBoxBuffer || !text)
        return;
    uint64_t n = 0;
    for (; n < EditBoxLength && text[n]; ++n)
        EditBoxBuffer[n] = text[n];
    EditBoxBuffer[n] = 0;
}

void OnEditBoxText(PAGE_ITEM* item, void* text)
{
    CommitEditBoxText(static_cast<const char16_t*>(text));
    CloseEditBox(item);
}

void CloseEditBox(PAGE_ITEM*)
{
    if (ModalDialogActive == 1) {
        ModalDialogActive = 0;
        EndDialogLoop();
    }
    ReturnToPage(ReturnFocus::CurrentItem);
}

void OnEditBoxConfirm(PAGE_ITEM*)
{
    // The field hands its text over as on Enter, and its own callback closes the box.
    PAGE_NODE* field = FindNodeByOwnId(EditBoxPage, EditBoxFieldId);
    if (DialogScreen.confirmField)
        DialogScreen.confirmField(field);
    else if (CWidget* frame = NodeFrame(field))
        frame->OnKey(CONTROL_ACTION::Select);
    if (ModalDialogActive == 1)
        CloseEditBox(nullptr);
    else
        ReturnToPage(ReturnFocus::CurrentItem);
}
