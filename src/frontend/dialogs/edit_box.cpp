#include "frontend/dialogs/edit_box.h"

#include "engine/forms/hii_access.h"
#include "engine/startup.h"
#include "engine/text/strings.h"
#include "frontend/dialogs/dialog_host.h"
#include "frontend/page_display.h"
#include "frontend/style_groups.h"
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
    STYLE_BOX(40960, 0, 0, 1024, 768),
    STYLE_FILLED(40960, 0xA0000000u),
    StyleEnd(40960),
    STYLE_BOX(40961, 262, 264, 500, 220),
    STYLE_FRAMED(40961),
    StyleEnd(40961),
    STYLE_BOX(40962, 262, 264, 500, 44),
    STYLE_FILLED(40962, Theme::Raised),
    StyleEnd(40962),
    STYLE_BOX(40964, 286, 264, 452, 44),
    STYLE_TITLE(40964),
    StyleEnd(40964),
    STYLE_BOX(40965, 286, 320, 452, 28),
    STYLE_LABEL(40965, Theme::Dim, Theme::TextSize),
    StyleEnd(40965),
    STYLE_BOX(EditBoxFieldLookup, 286, 356, 452, 36),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_BACKGROUND_COLOR, Theme::Background),
    StyleRow(EditBoxFieldLookup, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    StyleEnd(EditBoxFieldLookup),
    STYLE_BOX(40967, 520, 428, 88, 36),
    StyleRow(40967, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(40967),
    StyleEnd(40967),
    STYLE_BOX(40968, 416, 428, 88, 36),
    StyleRow(40968, LAYOUT_ATTR_FONT_SIZE, Theme::TextSize),
    STYLE_PUSH_BUTTON(40968),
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
