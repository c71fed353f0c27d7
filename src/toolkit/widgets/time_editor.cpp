/*
 * Copies the time of day between an EFI_TIME and the editor's fields and steps one field at a
 * time, without carrying into its neighbours.
 */
#include "toolkit/widgets/time_editor.h"

namespace {

enum : size_t { Hour, Minute, Second };

// With last 23, up from 23 gives 0; down from 0, or from an out-of-range 75, gives 23.
uint32_t Wrap(uint32_t value, uint32_t last, bool up)
{
    return up ? (value >= last ? 0 : value + 1) : (value == 0 || value > last ? last : value - 1);
}

} // namespace

void CTimeEditor::ReadFields(const EFI_TIME& time)
{
    fields[Hour] = time.Hour;
    fields[Minute] = time.Minute;
    fields[Second] = time.Second;
}

void CTimeEditor::WriteFields(EFI_TIME& time) const
{
    time.Hour = static_cast<uint8_t>(fields[Hour]);
    time.Minute = static_cast<uint8_t>(fields[Minute]);
    time.Second = static_cast<uint8_t>(fields[Second]);
}

void CTimeEditor::StepField(size_t index, bool up)
{
    fields[index] = Wrap(fields[index], index == Hour ? 23 : 59, up);
}
