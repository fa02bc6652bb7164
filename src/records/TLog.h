#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

namespace lumo {

/** An access time: Japan Standard Time wall clock, to the second. */
using TAccessTime = std::chrono::local_seconds;

/** The access time of the log's time value 0: the Unix epoch on Japan Standard Time. */
inline constexpr TAccessTime kTimeBase = TAccessTime(std::chrono::hours(9));

/**
 * One access record: one line of the service's log. Text fields are Shift-JIS bytes.
 *
 * The text fields of a record are kept in one buffer with their offsets, so that a list of
 * a million records costs little more than the log file itself.
 */
class TLog
{
public:
    TLog() = default;

    /** Outcome of the last validating setter: true when it refused its value. */
    bool Error() const { return m_error; }

    TAccessTime AccessTime() const { return m_accessTime; }
    /** Sets the time from Unix seconds in decimal digits; refuses other text. */
    void SetAccessTime(std::string_view text);
    void SetAccessTime(TAccessTime value) { m_accessTime = value; }

    std::string_view Number() const { return Field(kNumber); }
    std::string_view UserID() const { return Field(kUserID); }
    std::string_view IP() const { return Field(kIP); }
    std::string_view HostName() const { return Field(kHostName); }
    std::string_view AnalysisPage() const { return Field(kAnalysisPage); }
    std::string_view Referer() const { return Field(kReferer); }
    std::string_view Browser() const { return Field(kBrowser); }
    std::string_view ScreenWidth() const { return Field(kScreenWidth); }
    std::string_view ScreenHeight() const { return Field(kScreenHeight); }
    std::string_view ColorBits() const { return Field(kColorBits); }
    std::string_view Extra() const { return Field(kExtra); }

    void SetNumber(std::string_view text) { SetDigits(kNumber, text); }
    void SetIP(std::string_view text);
    void SetScreenWidth(std::string_view text) { SetDigits(kScreenWidth, text); }
    void SetScreenHeight(std::string_view text) { SetDigits(kScreenHeight, text); }
    void SetColorBits(std::string_view text) { SetDigits(kColorBits, text); }
    void SetUserID(std::string_view text) { Assign(kUserID, text); }
    void SetHostName(std::string_view text) { Assign(kHostName, text); }
    void SetAnalysisPage(std::string_view text) { Assign(kAnalysisPage, text); }
    void SetReferer(std::string_view text) { Assign(kReferer, text); }
    void SetBrowser(std::string_view text) { Assign(kBrowser, text); }
    void SetExtra(std::string_view text) { Assign(kExtra, text); }

    /** The screen fields read as 32-bit numbers; raise the conversion error for empty or too large text. */
    std::int32_t ScreenWidthValue() const { return ToInt32(ScreenWidth()); }
    std::int32_t ScreenHeightValue() const { return ToInt32(ScreenHeight()); }
    std::int32_t ColorBitsValue() const { return ToInt32(ColorBits()); }

    /** The access time as "2005-1-5 9:3:7": no leading zeros. Page names are cut from it. */
    std::string AccessTimeText() const;
    /** The date part of the access time. */
    std::chrono::year_month_day AccessDate() const;

    /** Decimal text as a 32-bit signed number; raises "'%s' は整数ではありません" otherwise. */
    static std::int32_t ToInt32(std::string_view text);

protected:
    enum FieldIndex : std::uint8_t {
        kNumber,
        kUserID,
        kIP,
        kHostName,
        kAnalysisPage,
        kReferer,
        kBrowser,
        kScreenWidth,
        kScreenHeight,
        kColorBits,
        kExtra,
        kFieldCount
    };

    std::string_view Field(FieldIndex index) const
    {
        return std::string_view(m_data).substr(m_offsets[index], m_offsets[index + 1] - m_offsets[index]);
    }
    void Assign(FieldIndex index, std::string_view text);
    void SetDigits(FieldIndex index, std::string_view text);
    /** Empties every field and clears Error; the time goes back to the time base. */
    void Reset();

    bool m_error = false;

private:
    TAccessTime m_accessTime {};
    std::string m_data;
    std::array<std::uint32_t, kFieldCount + 1> m_offsets {};
};

/** The working record into which the loader parses lines. */
class TlumoLog : public TLog
{
public:
    /**
     * Fills the record from one log line. Afterwards Error tells whether the line is kept.
     * Fields the line lacks are empty; a missing checked field fails its check.
     * Raises the conversion error for a time value above 2147483647.
     */
    void ParseLine(std::string_view line);
};

/** An ordered list of records that owns them; the order is that of the log's lines. */
class TLogs
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    /** The record at index, in place; raises the list-index error outside 0..Count-1. */
    const TLog& Get(int index) const;
    /** Appends an independent copy, with the screen fields written without leading zeros. */
    void AddCopy(const TLog& record);
    void Clear()
    {
        m_items.clear();
        ++m_generation;
    }
    /** Changes whenever the list is emptied, and so with every load, also one that failed halfway. */
    unsigned Generation() const { return m_generation; }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    std::deque<TLog> m_items;
    unsigned m_generation = 0;
};

/** Progress of a long job: done and total units (bytes or records); returns nothing. */
using TProgressFn = std::function<void(std::uint64_t done, std::uint64_t total)>;

/** The list type the program holds: a TLogs that can load a log file. */
class TlumoLogs : public TLogs
{
public:
    /**
     * Replaces the contents by the kept records of the file at path. A file that cannot be
     * opened raises the file-open error and leaves the list as it was. A time value out of
     * range raises the conversion error; the list then holds the records before it.
     * The lines are parsed by workers threads at once (0: as many as WorkerCount gives);
     * the result does not depend on their number.
     * A line longer than the limit LineMaxKiB (see TLimits, default 1 MiB) is skipped as
     * invalid, without being held whole.
     */
    void LoadFromFile(const std::string& path, const TProgressFn& progress = {}, unsigned workers = 0);

    /**
     * Whether the file at path holds at least one line that LoadFromFile would keep; reads
     * only up to that line. Raises like LoadFromFile.
     */
    static bool HoldsRecord(const std::string& path);
};

} // namespace lumo
