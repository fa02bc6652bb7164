#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace lumo {

/** A wall-clock date and time to the millisecond, without a time zone attached. */
using TDateTime = std::chrono::local_time<std::chrono::milliseconds>;

/**
 * Builds a date-time from its parts; raises the date conversion error
 * ("''Y-M-D H:N:S'' は日付時刻ではありません") when they form no valid date and time
 * (years 1 to 9999).
 */
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0);

/** True when the parts form a valid date and time. */
bool IsValidDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

/** The present local date and time; tests put a clock of their own in its place. */
class TClock
{
public:
    virtual ~TClock() = default;
    virtual TDateTime Now() const;

    /** The clock in use. */
    static const TClock& Instance();
    /** Replaces the clock in use (nullptr restores the system clock). */
    static void SetInstance(const TClock* clock);
};

/** A local date-time given as Unix seconds, on the machine's time zone. */
TDateTime LocalFromUnix(std::int64_t unixSeconds);

/**
 * Reads and writes the parts of a date-time one at a time. Every part write checks the
 * whole new combination at once and leaves the value unchanged when it is invalid, so the
 * outcome of a series of writes depends on their order.
 */
class TCustomDate
{
public:
    /** The present local date and time of the clock. */
    TCustomDate();
    explicit TCustomDate(TDateTime value);

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    int Day() const { return m_day; }
    int Hour() const { return m_hour; }
    int Minute() const { return m_minute; }
    int Second() const { return m_second; }
    int Millisecond() const { return m_millisecond; }

    void SetYear(int value);
    void SetMonth(int value);
    void SetDay(int value);
    void SetHour(int value);
    void SetMinute(int value);
    void SetSecond(int value);

    TDateTime DateTime() const { return m_dateTime; }
    void SetDateTime(TDateTime value);

private:
    void Decode();
    void Encode(int year, int month, int day, int hour, int minute, int second);

    TDateTime m_dateTime;
    std::uint16_t m_year = 0, m_month = 0, m_day = 0, m_hour = 0, m_minute = 0, m_second = 0, m_millisecond = 0;
};

} // namespace lumo
