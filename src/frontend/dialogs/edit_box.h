// The edit box: a title, a prompt and a one-line text field over the page below. Other drivers reach it through
// the setup services; the caller's buffer gets the text only when the field is confirmed.
#pragma once

#include "frontend/page_tree.h"

enum : uint32_t {
    EditBoxRootId = 36864,
    EditBoxTitleId = 36868,
    EditBoxPromptId = 36869,
    EditBoxFieldId = 36870,
    EditBoxOkId = 36871,
    EditBoxCancelId = 36872,
};

constexpr uint32_t EditBoxFieldLookup = 40966;
constexpr EFI_STRING_ID EditBoxTitleString = 503;
constexpr EFI_STRING_ID EditBoxPromptString = 504;

extern PAGE_NODE* EditBoxPage;
// The caller's buffer and the most characters it takes (it has room for one more, the terminator).
extern char16_t* EditBoxBuffer;
extern uint64_t EditBoxLength;

EFI_STATUS BuildEditBoxPage();
void FreeEditBoxPage();
EFI_STATUS ShowEditBox(EFI_HII_HANDLE handle, EFI_STRING_ID title, EFI_STRING_ID prompt, char16_t* buffer,
                       uint64_t length);
// The field's confirmed text into the caller's buffer, cut at its length.
void CommitEditBoxText(const char16_t* text);
void CloseEditBox(PAGE_ITEM* item);
// The field's confirmation, with its text.
void OnEditBoxText(PAGE_ITEM* item, void* text);
void OnEditBoxConfirm(PAGE_ITEM* item);
