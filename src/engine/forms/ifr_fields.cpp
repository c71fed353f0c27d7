#include "engine/forms/ifr_fields.h"

#include "engine/forms/setup_model.h"

namespace {

bool HasStatementHelp(uint8_t opcode)
{
    return opcode == EFI_IFR_TEXT_OP || IsQuestionOp(opcode);
}

// 1, 2, 4 or 8 bytes, by bits 0-1 of a numeric or one-of op's flags.
size_t NumberSize(const IfrOp* op)
{
    return size_t{1} << (OpField<uint8_t>(op, IfrOffset::Flags) & 0x03);
}

uint64_t NumberAt(const IfrOp* op, size_t offset)
{
    switch (NumberSize(op)) {
    case 1:
        return OpField<uint8_t>(op, offset);
    case 2:
        return OpField<uint16_t>(op, offset);
    case 4:
        return OpField<uint32_t>(op, offset);
    default:
        return OpField<uint64_t>(op, offset);
    }
}

enum class Limit { Minimum, Maximum, Step };

uint64_t NumericLimit(const IfrOp* op, Limit limit)
{
    constexpr size_t First = 14;
    return NumberAt(op, First + static_cast<size_t>(limit) * NumberSize(op));
}

} // namespace

EFI_STRING_ID GetHelpToken(const IfrOp* op)
{
    return op && HasStatementHelp(op->OpCode) ? OpField<EFI_STRING_ID>(op, IfrOffset::Help) : 0;
}

EFI_STRING_ID GetPromptToken(const IfrOp* op)
{
    return op && IsQuestionOp(op->OpCode) ? OpField<EFI_STRING_ID>(op, IfrOffset::Prompt) : 0;
}

EFI_STRING_ID GetTitleToken(const IfrOp* op)
{
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_FORM_OP:
        return OpField<EFI_STRING_ID>(op, IfrOffset::FormTitle);
    case EFI_IFR_SUBTITLE_OP:
        return OpField<EFI_STRING_ID>(op, IfrOffset::Prompt);
    case EFI_IFR_FORM_SET_OP:
        return OpField<EFI_STRING_ID>(op, IfrOffset::FormSetTitle);
    default:
        return 0;
    }
}

uint64_t GetQuestionMinimum(const IfrOp* op)
{
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_NUMERIC_OP:
        return NumericLimit(op, Limit::Minimum);
    case EFI_IFR_PASSWORD_OP:
        return OpField<uint16_t>(op, 13);
    case EFI_IFR_STRING_OP:
        return OpField<uint8_t>(op, 13);
    default:
        return 0;
    }
}

uint64_t GetQuestionMaximum(const IfrOp* op)
{
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_NUMERIC_OP:
        return NumericLimit(op, Limit::Maximum);
    case EFI_IFR_PASSWORD_OP:
        return OpField<uint16_t>(op, 15);
    case EFI_IFR_STRING_OP:
        return OpField<uint8_t>(op, 14);
    default:
        return 0;
    }
}

uint64_t GetQuestionStep(const IfrOp* op)
{
    return IsOp(op, EFI_IFR_NUMERIC_OP) ? NumericLimit(op, Limit::Step) : 0;
}

uint16_t GetQuestionStorageWidth(const IfrOp* op)
{
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_ONE_OF_OP:
    case EFI_IFR_NUMERIC_OP:
        return static_cast<uint16_t>(NumberSize(op));
    case EFI_IFR_CHECKBOX_OP:
        return 1;
    case EFI_IFR_PASSWORD_OP:
    case EFI_IFR_STRING_OP:
        return static_cast<uint16_t>(2 * GetQuestionMaximum(op));
    case EFI_IFR_DATE_OP:
        return sizeof(EFI_HII_DATE);
    case EFI_IFR_TIME_OP:
        return sizeof(EFI_HII_TIME);
    default:
        return 0;
    }
}

uint16_t GetQuestionVarOffset(const SETUP_CONTROL_RECORD& control)
{
    const IfrOp* op = control.questionOp;
    if (!op || !IsQuestionOp(op->OpCode))
        return 0;
    const auto* variable = VariableRecord(control.variableId);
    if (variable && (variable->flags & VariableNameValue))
        return 0;
    return OpField<uint16_t>(op, IfrOffset::VarStoreInfo);
}

uint16_t GetControlValueWidth(const SETUP_CONTROL_RECORD& control)
{
    switch (control.type) {
    case ControlType::Text:
        return 2;
    case ControlType::Date:
        return sizeof(EFI_HII_DATE);
    case ControlType::Time:
        return sizeof(EFI_HII_TIME);
    case ControlType::OneOf:
    case ControlType::CheckBox:
    case ControlType::Switch:
    case ControlType::Numeric:
    case ControlType::Password:
    case ControlType::String:
        return GetQuestionStorageWidth(control.questionOp);
    case ControlType::OrderedList:
        return IsOp(control.questionOp, EFI_IFR_ORDERED_LIST_OP) ? OpField<uint8_t>(control.questionOp, 13) : 0;
    default:
        return 0;
    }
}

uint8_t DateTimeStorageOf(const IfrOp* op)
{
    switch (op ? op->OpCode : 0) {
    case EFI_IFR_DATE_OP:
    case EFI_IFR_TIME_OP:
        return OpField<uint8_t>(op, IfrOffset::Flags) & StorageMask;
    case EFI_IFR_REF_OP:
        return OpField<uint8_t>(op, IfrOffset::QuestionFlags) & StorageMask;
    default:
        return 0;
    }
}
