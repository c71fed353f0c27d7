// Question values between the variable cache and their real storage: NVRAM, the form sets' drivers through HII
// configuration, and the real-time clock.
#pragma once

#include "common/vector.h"
#include "engine/setup_records.h"

// `width` bytes of the variable at `offset`, from its driver; exactly that many, zero-extended.
EFI_STATUS ReadVariableViaConfig(const SETUP_VARIABLE_RECORD& variable, uint32_t offset, uint32_t width, Bytes& value);
// The whole variable, to its driver.
EFI_STATUS WriteVariableViaConfig(const SETUP_VARIABLE_RECORD& variable, ByteSpan data);

// Reads the question's value from its storage into the cache; a value that cannot be read leaves the cache alone.
EFI_STATUS LoadControlValue(const SETUP_CONTROL_RECORD& control);

EFI_STATUS GetDateTimeValue(const SETUP_CONTROL_RECORD& control, EFI_TIME& time);
EFI_STATUS SetDateTimeValue(const SETUP_CONTROL_RECORD& control, const EFI_TIME& time);

// A driver's form submit and discard: the page and its sub-pages not visited yet, each variable written once.
EFI_STATUS SavePageValues(size_t pageIndex);
EFI_STATUS DiscardPageValues(size_t pageIndex);
bool IsPageVisited(size_t pageIndex);
void AddVisitedPage(size_t pageIndex);
// The front end empties the list after every browser action request.
void ClearVisitedPages();

// Passwords of the engine's own variables are stored encoded.
bool IsEncodedPassword(const SETUP_CONTROL_RECORD& control);

// The reset button: every question of the page takes its default of the store.
EFI_STATUS ApplyDefaultStore(const SETUP_CONTROL_RECORD& control, uint16_t defaultStoreId);
// The value of the question's default expression, in the control's value width; 0 when there is none.
uint16_t EvaluateDefaultExpression(const SETUP_CONTROL_RECORD& control, uint64_t& value);

// The bytes a question occupies in its variable: an ordered list by its containers.
uint16_t QuestionWidth(const SETUP_CONTROL_RECORD& control);
