// The state of a control by the conditions that enclose it, the checks before a save, and the special controls
// that stand for run-time lists.
#pragma once

#include "engine/forms/expression.h"

enum ConditionResult : uint8_t {
    ControlActive = 0,
    ControlSuppressed = 1,
    ControlDisabled = 2,
    ControlGrayedOut = 3,
    ControlInconsistent = 4,
    ControlNoSubmit = 5,
};

// Who sits at the console: 0 nobody known, 1 user, 2 administrator.
extern uint8_t AccessLevel;

uint8_t EvaluateControlCondition(const SETUP_CONTROL_RECORD& control);

// True after showing the message of the first check that holds.
bool CheckInconsistentIf(const SETUP_PAGE_RECORD& page);
bool CheckNoSubmitIf();

// The read, write and default expressions of form-map questions; undefined (type 9 here) without a value.
constexpr uint8_t FormMapUndefined = 9;
void EvaluateQuestionExpression(const EFI_IFR_OP_HEADER* first, const SETUP_CONTROL_RECORD& control,
                                IFR_STACK_VALUE& result);

EFI_STATUS FindVariableByVarStoreId(uint32_t varStoreId, const SETUP_CONTROL_RECORD& control, uint32_t* variableId);

// The variable that the control's condition tests, 0 when none.
uint32_t GetConditionVariableId(const SETUP_CONTROL_RECORD& control);
// The equal-id op of the first condition whose tested variable is listed in the special-control list.
const EFI_IFR_OP_HEADER* FindConditionTest(const SETUP_CONTROL_RECORD& control, uint32_t& variableId,
                                           SPECIAL_CONTROL_RECORD** special);

constexpr uint16_t NotSpecialControl = 0xFFFE;
// The entry index that a special control stands for; NotSpecialControl for any other control.
uint16_t GetConditionTestValue(const SETUP_CONTROL_RECORD& control, SPECIAL_CONTROL_RECORD** special);
// A setting as the user meets it on its page: its conditions leave it active or only greyed out, and it stands for
// no run-time list. The change log and the settings report list only these.
bool IsListedSetting(const SETUP_CONTROL_RECORD& control);
