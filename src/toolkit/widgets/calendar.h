// The calendar rules that the date items share: the Gregorian leap years and the weekday of a date.
#pragma once

#include <cstdint>

constexpr bool IsLeapYear(uint32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

constexpr uint8_t DaysInMonth(uint32_t year, uint32_t month)
{
    constexpr uint8_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 31;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// 0 Sunday to 6 Saturday.
constexpr uint8_t Weekday(uint32_t year, uint32_t month, uint32_t day)
{
    constexpr uint8_t offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 1 || month > 12)
        return 0;
    if (month < 3)
        --year;
    return static_cast<uint8_t>((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7);
}

static_assert(Weekday(2026, 2, 4) == 3 && !IsLeapYear(2100) && IsLeapYear(2000) && DaysInMonth(2024, 2) == 29);
