/*
 * Supplies the date part of the shared editor: it moves day, month and year between the value and
 * the fields and steps them, each wrapping within its own range.
 */
#include "toolkit/widgets/date_editor.h"

#include "toolkit/widgets/calendar.h"

namespace {

constexpr uint32_t FirstYear = 1990;
constexpr uint32_t LastYear = 2100;

enum : size_t { Day, Month, Year };

} // namespace

void CDateEditor::ReadFields(const EFI_TIME& time)
{
    fields[Day] = time.Day;
    fields[Month] = time.Month;
    fields[Year] = time.Year;
}

void CDateEditor::WriteFields(EFI_TIME& time) const
{
    time.Day = static_cast<uint8_t>(fields[Day]);
    time.Month = static_cast<uint8_t>(fields[Month]);
    time.Year = static_cast<uint16_t>(fields[Year]);
}

// A wrap carries nothing over: a day up from 31 January gives 1 January. The month's length is
// looked up again after a month or year step, so 29 February 2024 a year on becomes 28 February
// 2025.
void CDateEditor::StepField(size_t index, bool up)
{
    uint32_t& day = fields[Day];
    uint32_t& month = fields[Month];
    uint32_t& year = fields[Year];
    const uint32_t last = DaysInMonth(year, month);
    switch (index) {
    case Day:
        day = up ? (day >= last ? 1 : day + 1) : (day <= 1 ? last : day - 1);
        return;
    case Month:
        month = up ? (month >= 12 ? 1 : month + 1) : (month <= 1 ? 12 : month - 1);
        break;
    default:
        year = up ? (year >= LastYear ? FirstYear : year + 1) : (year <= FirstYear ? LastYear : year - 1);
        break;
    }
    // 31 January a month on is 28 or 29 February, not 31.
    day = std::min<uint32_t>(day, DaysInMonth(year, month));
}
