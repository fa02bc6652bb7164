/*
 * Tests TCustomDate against a fixed clock. A default-constructed date takes every part, down to
 * the millisecond, from the installed clock. Each part setter checks the whole resulting date,
 * throws EConvertError when it is invalid and leaves the value unchanged, so the order of part
 * writes decides whether a move between dates succeeds.
 */
#include "records/TCustomDate.h"
#include "records/Errors.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

class TFixedClock : public TClock
{
public:
    explicit TFixedClock(TDateTime now)
        : m_now(now)
    {
    }
    TDateTime Now() const override { return m_now; }

private:
    TDateTime m_now;
};

class TCustomDateTest : public testing::Test
{
protected:
    // Replaces any earlier fixed clock. The fixture owns the clock, while TClock is given only the
    // raw pointer.
    void UseNow(TDateTime now)
    {
        m_clock = std::make_unique<TFixedClock>(now);
        TClock::SetInstance(m_clock.get());
    }
    // Clearing the instance before the fixture frees m_clock leaves no later test holding a
    // pointer to a destroyed clock.
    void TearDown() override { TClock::SetInstance(nullptr); }

private:
    std::unique_ptr<TFixedClock> m_clock;
};

TEST_F(TCustomDateTest, StartsAtTheClocksPresent)
{
    UseNow(EncodeDateTime(2026, 12, 13, 9, 5, 7, 250));
    const TCustomDate date;
    EXPECT_EQ(date.Year(), 2026);
    EXPECT_EQ(date.Month(), 12);
    EXPECT_EQ(date.Day(), 13);
    EXPECT_EQ(date.Hour(), 9);
    EXPECT_EQ(date.Minute(), 5);
    EXPECT_EQ(date.Second(), 7);
    EXPECT_EQ(date.Millisecond(), 250);
}

TEST_F(TCustomDateTest, InvalidPartWriteFailsAndKeepsTheValue)
{
    TCustomDate date(EncodeDateTime(2005, 4, 10));
    EXPECT_THROW(date.SetDay(31), EConvertError); // April has 30 days
    EXPECT_EQ(date.DateTime(), EncodeDateTime(2005, 4, 10));

    TCustomDate leap(EncodeDateTime(2004, 2, 29));
    // 29 February exists in 2004 but not in 1970, so the year write alone is refused.
    EXPECT_THROW(leap.SetYear(1970), EConvertError);
    EXPECT_EQ(leap.Year(), 2004);

    EXPECT_THROW(date.SetMonth(13), EConvertError);
    EXPECT_THROW(date.SetHour(24), EConvertError);
    EXPECT_THROW(date.SetYear(0), EConvertError);
}

TEST_F(TCustomDateTest, OrderOfPartWritesMatters)
{
    // From 31 March, year-month-day towards a day in February fails at the month.
    TCustomDate date(EncodeDateTime(2005, 3, 31));
    date.SetYear(2005);
    EXPECT_THROW(date.SetMonth(2), EConvertError);
    // Lowering the day first keeps every step valid: 31 March becomes 1 March, then 1 February.
    date.SetDay(1);
    date.SetMonth(2);
    EXPECT_EQ(date.DateTime(), EncodeDateTime(2005, 2, 1));
}

TEST_F(TCustomDateTest, PartWritesKeepTheMilliseconds)
{
    TCustomDate date(EncodeDateTime(2005, 1, 1, 0, 0, 0, 123));
    date.SetMinute(30);
    EXPECT_EQ(date.DateTime(), EncodeDateTime(2005, 1, 1, 0, 30, 0, 123));
}

TEST(EncodeDateTime, MessageNamesTheAttemptedDate)
{
    try {
        EncodeDateTime(2005, 2, 29, 0, 0, 0);
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        // The message shows the attempted date without zero padding, as year-month-day
        // hour:minute:second.
        EXPECT_EQ(std::string(e.what()), "''2005-2-29 0:0:0'' は日付時刻ではありません");
    }
}

} // namespace
