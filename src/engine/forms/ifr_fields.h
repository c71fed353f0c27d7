// The fields of IFR ops that the engine reads, each from the ops that carry it.
#pragma once

#include "engine/forms/ifr_ops.h"
#include "engine/setup_records.h"

// Offsets of the statement and question headers.
namespace IfrOffset {
constexpr size_t Prompt = 2;
constexpr size_t Help = 4;
constexpr size_t QuestionId = 6;
constexpr size_t VarStoreId = 8;
constexpr size_t VarStoreInfo = 10;
constexpr size_t QuestionFlags = 12;
constexpr size_t Flags = 13;
constexpr size_t FormId = 2;
constexpr size_t FormTitle = 4;
constexpr size_t FormSetGuid = 2;
constexpr size_t FormSetTitle = 18;
constexpr size_t FormSetHelp = 20;
constexpr size_t FormSetClassGuids = 23;
constexpr size_t RefFormId = 13;
constexpr size_t RefQuestionId = 15;
constexpr size_t RefFormSetGuid = 17;
constexpr size_t RefDevicePath = 33;
constexpr size_t ActionConfig = 13;
} // namespace IfrOffset

enum QuestionFlag : uint8_t {
    QuestionReadOnly = 0x01,
    QuestionCallback = 0x04,
    QuestionResetRequired = 0x10,
};

enum DateTimeStorage : uint8_t {
    StoredInVariable = 0x00,
    StoredInClock = 0x10,
    StoredAsWakeup = 0x20,
    StorageMask = 0x30,
};

EFI_STRING_ID GetHelpToken(const IfrOp* op);
EFI_STRING_ID GetPromptToken(const IfrOp* op);
EFI_STRING_ID GetTitleToken(const IfrOp* op);

uint64_t GetQuestionMinimum(const IfrOp* op);
uint64_t GetQuestionMaximum(const IfrOp* op);
uint64_t GetQuestionStep(const IfrOp* op);
uint16_t GetQuestionStorageWidth(const IfrOp* op);

// The byte offset in the control's variable; 0 for a name/value variable, where the op names the value instead.
uint16_t GetQuestionVarOffset(const SETUP_CONTROL_RECORD& control);

// By control type; an ordered list by its MaxContainers.
uint16_t GetControlValueWidth(const SETUP_CONTROL_RECORD& control);

inline EFI_QUESTION_ID QuestionIdOf(const IfrOp* op)
{
    return op && IsQuestionOp(op->OpCode) && op->OpCode != EFI_IFR_RESET_BUTTON_OP
               ? OpField<EFI_QUESTION_ID>(op, IfrOffset::QuestionId)
               : 0;
}

inline uint8_t QuestionFlagsOf(const IfrOp* op)
{
    return op && IsQuestionOp(op->OpCode) ? OpField<uint8_t>(op, IfrOffset::QuestionFlags) : 0;
}

// Bits 4-5 of a date or time op, or of a REF's question flags; 0 for other ops.
uint8_t DateTimeStorageOf(const IfrOp* op);
