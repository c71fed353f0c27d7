// The date item: day, month and year in the popup of the date and time editors. Steps keep the day inside the
// month, so that "Set" never reports a day the month does not have.
#pragma once

#include "toolkit/widgets/date_time_editor.h"

class CDateEditor : public CDateTimeEditor {
public:
    explicit CDateEditor(CWidget* parent) : CDateTimeEditor{parent} {}

protected:
    ~CDateEditor() override = default;

    // Fields: day, month, year.
    void ReadFields(const EFI_TIME& time) override;
    void WriteFields(EFI_TIME& time) const override;
    void StepField(size_t index, bool up) override;
    const char16_t* FieldFormat(size_t index) const override { return index == 2 ? u"%04d" : u" %02d "; }
};
