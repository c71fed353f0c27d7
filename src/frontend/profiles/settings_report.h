// The settings report: every setting of the setup's own pages with its current value, one "prompt [value]" line
// each under a time line, as UTF-16LE text with a byte-order mark, ready to be written to a file.
#pragma once

#include "uefi/base.h"

extern char16_t** ReportLines;
extern size_t ReportLineCount;
// The text to write, byte-order mark first and no terminator, and its size in bytes.
extern char16_t* SettingsReportText;
extern size_t SettingsReportSize;

// Appends a line for each setting to ReportLines; with at least one line, makes SettingsReportText.
void BuildSettingsReport();
// Frees the lines and the text; the count goes back to 0.
void FreeSettingsReport();
