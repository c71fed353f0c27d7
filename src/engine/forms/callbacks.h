// The config-access callbacks of interactive questions: the driver that published a form set sees its questions
// change, is asked for their values, and hears when its forms open and close.
#pragma once

#include "common/text.h"
#include "engine/setup_records.h"

enum CallbackRequest : uint32_t {
    RequestChanging = 1,
    RequestRetrieve = 2,
    RequestFormOpen = 3,
    RequestFormClose = 4,
    RequestDefaultStandard = 0x1000,
    RequestDefaultManufacturing = 0x1001,
};

EFI_STATUS CallConfigAccessCallback(EFI_HII_HANDLE handle, EFI_QUESTION_ID question, uint8_t type,
                                    EFI_IFR_TYPE_VALUE* value, uint64_t action);

EFI_STATUS InvokeQuestionCallback(const SETUP_CONTROL_RECORD& control, EFI_QUESTION_ID question, uint32_t request);
EFI_STATUS InvokeActionCallback(const SETUP_CONTROL_RECORD& control, EFI_QUESTION_ID question);

// Keeps the cached value before an edit, or the typed text, for the next callback; null only frees.
void SaveValueForCallback(const SETUP_CONTROL_RECORD* control);
void SaveTextForCallback(const SETUP_CONTROL_RECORD* control, WideView text);

// One request to every interactive control of every page.
void InvokeAllCallbacks(uint32_t request);

EFI_STATUS SendChangedCallback(EFI_HII_HANDLE handle, EFI_QUESTION_ID question, uint64_t number);
