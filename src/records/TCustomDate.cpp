/*
 * Builds, checks and splits local date-times, and supplies the present time through a clock that
 * tests can swap. TCustomDate keeps m_dateTime and its decoded part fields in step: each change
 * produces a new value through EncodeDateTime or SetDateTime and then runs Decode. SetInstance
 * stores the pointer without owning it, so an installed clock must outlive its use.
 */
#include "records/TCustomDate.h"

#include "records/Errors.h"

#include <ctime>

namespace lumo {

using namespace std::chrono;

namespace {

const TClock*& CurrentClock()
{
    // Shared by Instance and SetInstance; null selects the system clock.
    static const TClock* clock = nullptr;
    return clock;
}

std::string PartsText(int year, int month, int day, int hour, int minute, int second)
{
    // Parts are joined unpadded and without milliseconds: year 5, month 13, day 1 reads "5-13-1
    // 0:0:0".
    return std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) + " " + std::to_string(hour)
        + ":" + std::to_string(minute) + ":" + std::to_string(second);
}

} // namespace

bool IsValidDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    // Ranges are checked before the casts to unsigned; ok() then refuses days past the month's
    // end, such as day 29 of month 2 outside a leap year. Second 60 is refused.
    if (year < 1 || year > 9999 || hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || millisecond < 0 || millisecond > 999 || month < 1 || month > 12 || day < 1 || day > 31)
        return false;
    return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                       std::chrono::day(static_cast<unsigned>(day)))
        .ok();
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond)
{
    if (!IsValidDateTime(year, month, day, hour, minute, second, millisecond))
        RaiseNotDateTime(PartsText(year, month, day, hour, minute, second));
    const auto date = local_days(std::chrono::year_month_day(std::chrono::year(year),
                                                             std::chrono::month(static_cast<unsigned>(month)),
                                                             std::chrono::day(static_cast<unsigned>(day))));
    return date + hours(hour) + minutes(minute) + seconds(second) + milliseconds(millisecond);
}

TDateTime LocalFromUnix(std::int64_t unixSeconds)
{
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm {};
    ::localtime_r(&t, &tm);
    // tm_year counts from 1900 and tm_mon from 0; the result has whole seconds only.
    return local_days(std::chrono::year(tm.tm_year + 1900) / (tm.tm_mon + 1) / tm.tm_mday) + hours(tm.tm_hour)
        + minutes(tm.tm_min) + seconds(tm.tm_sec);
}

TDateTime TClock::Now() const
{
    const auto now = system_clock::now();
    // floor keeps the milliseconds within 0-999 before the epoch too; they are added after
    // LocalFromUnix, which would drop them.
    const auto secs = floor<seconds>(now);
    const auto ms = duration_cast<milliseconds>(now - secs);
    return LocalFromUnix(secs.time_since_epoch().count()) + ms;
}

const TClock& TClock::Instance()
{
    static const TClock system;
    return CurrentClock() ? *CurrentClock() : system;
}

void TClock::SetInstance(const TClock* clock)
{
    CurrentClock() = clock;
}

TCustomDate::TCustomDate()
    : TCustomDate(TClock::Instance().Now())
{
}

TCustomDate::TCustomDate(TDateTime value)
    : m_dateTime(value)
{
    Decode();
}

void TCustomDate::SetDateTime(TDateTime value)
{
    m_dateTime = value;
    Decode();
}

void TCustomDate::Decode()
{
    const auto day = floor<days>(m_dateTime);
    const std::chrono::year_month_day ymd(day);
    const hh_mm_ss<milliseconds> time(m_dateTime - day);
    m_year = static_cast<std::uint16_t>(static_cast<int>(ymd.year()));
    m_month = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.month()));
    m_day = static_cast<std::uint16_t>(static_cast<unsigned>(ymd.day()));
    m_hour = static_cast<std::uint16_t>(time.hours().count());
    m_minute = static_cast<std::uint16_t>(time.minutes().count());
    m_second = static_cast<std::uint16_t>(time.seconds().count());
    m_millisecond = static_cast<std::uint16_t>(time.subseconds().count());
}

void TCustomDate::Encode(int year, int month, int day, int hour, int minute, int second)
{
    // The millisecond carries over; an invalid combination raises before m_dateTime changes,
    // leaving value and parts as they were.
    m_dateTime = EncodeDateTime(year, month, day, hour, minute, second, m_millisecond);
    Decode();
}

void TCustomDate::SetYear(int value)
{
    Decode();
    Encode(value, m_month, m_day, m_hour, m_minute, m_second);
}

void TCustomDate::SetMonth(int value)
{
    Decode();
    // On month 1 day 31, SetMonth(4) raises, so the day must be set to 30 first.
    Encode(m_year, value, m_day, m_hour, m_minute, m_second);
}

void TCustomDate::SetDay(int value)
{
    Decode();
    Encode(m_year, m_month, value, m_hour, m_minute, m_second);
}

void TCustomDate::SetHour(int value)
{
    Decode();
    Encode(m_year, m_month, m_day, value, m_minute, m_second);
}

void TCustomDate::SetMinute(int value)
{
    Decode();
    Encode(m_year, m_month, m_day, m_hour, value, m_second);
}

void TCustomDate::SetSecond(int value)
{
    Decode();
    Encode(m_year, m_month, m_day, m_hour, m_minute, value);
}

} // namespace lumo
