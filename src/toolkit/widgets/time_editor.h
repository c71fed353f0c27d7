// The time item: hour, minute and second in the popup of the date and time editors.
#pragma once

#include "toolkit/widgets/date_time_editor.h"

class CTimeEditor : public CDateTimeEditor {
public:
    explicit CTimeEditor(CWidget* parent) : CDateTimeEditor{parent} {}

protected:
    ~CTimeEditor() override = default;

    // Fields: hour, minute, second.
    void ReadFields(const EFI_TIME& time) override;
    void WriteFields(EFI_TIME& time) const override;
    void StepField(size_t index, bool up) override;
    const char16_t* FieldFormat(size_t index) const override { return index == 2 ? u"%02d" : u" %02d "; }
};
