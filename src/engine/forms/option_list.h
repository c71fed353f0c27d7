// The choices of one-of, check-box and ordered-list questions, and finding a question's control on a page.
#pragma once

#include "common/vector.h"
#include "engine/setup_records.h"

#include <optional>

struct OptionList {
    EFI_HII_HANDLE strings = nullptr; // whose package list the ids belong to
    Vector<EFI_STRING_ID> ids;
    Vector<uint64_t> values;
    bool callback = false; // the question is interactive
    EFI_QUESTION_ID question = 0;

    size_t Count() const { return ids.size(); }
};

// The options that are not suppressed, in op order. A check box has the program's "Disabled" and "Enabled".
EFI_STATUS GetOptionList(const SETUP_CONTROL_RECORD& control, OptionList& list);

// The IFR value type and byte size of the first option that is not suppressed; nothing when there is none.
struct OptionValueType {
    uint8_t type;
    uint32_t size;
};
std::optional<OptionValueType> GetOptionValueType(const SETUP_CONTROL_RECORD& control);

// The option inside the suppress-if that is open at it is hidden.
bool IsOptionSuppressed(const SETUP_CONTROL_RECORD& control, const EFI_IFR_OP_HEADER* suppressIf,
                        const EFI_IFR_OP_HEADER* option);

// The value that the last suppress-if open at `position` compares a question with; 0xFFFF when none.
uint16_t GetSuppressIfValue(const EFI_IFR_OP_HEADER* suppressIf, const EFI_IFR_OP_HEADER* position);

EFI_STATUS FindControlByQuestionId(size_t pageIndex, EFI_QUESTION_ID question, size_t* controlIndex);

// The action's configuration string, handed to config routing.
EFI_STATUS RouteActionConfig(const SETUP_CONTROL_RECORD* control);

// The engine's strings of a check box.
enum : EFI_STRING_ID { CheckBoxEnabledString = 5, CheckBoxDisabledString = 6 };
