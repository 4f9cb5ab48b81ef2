// SPDX-License-Identifier: MIT
#pragma once
// Date values: a count of days since 30 December 1899 whose fraction is the time of day. Only
// whole days matter to the program; the calendar maths goes through std::chrono.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

using TDateTime = double;

// The whole day of a date value as a calendar date.
std::chrono::year_month_day DateToYmd(TDateTime value);
// A calendar date as a date value with no time of day. The date must be valid.
TDateTime YmdToDate(std::chrono::year_month_day ymd);
// True when y-m-d is a date of the years 1 to 9999.
bool IsValidDate(int year, int month, int day);
// A valid date as a date value; throws EConvertError for an invalid one.
TDateTime EncodeDate(int year, int month, int day);

// A calendar date as the number yyyymmdd (20240305 for 5 March 2024), which orders as the dates
// do and is kept as a number where a day is stored; and the date of such a number.
std::int32_t DayNumber(std::chrono::year_month_day day);
std::chrono::year_month_day DayOfNumber(std::int32_t number);

// Today as a whole day, and now with the time of day, from the local clock.
TDateTime Date();
TDateTime Now();

// Test seam: a fixed local date and time for Date, Now and every "current year"; nullopt restores
// the real clock.
void SetClockForTesting(std::optional<TDateTime> localNow);
// Test seam: the system clock's reading (seconds and nanoseconds since 1970, universal time) that
// Date and Now convert to local time through the zone rules; nullopt reads the clock again.
void SetSystemTimeForTesting(std::optional<timespec> systemTime);
