#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lumo {

/** An access time: Japan Standard Time wall clock, to the second. */
using TAccessTime = std::chrono::local_seconds;

/** The access time of the log's time value 0: the Unix epoch on Japan Standard Time. */
inline constexpr TAccessTime kTimeBase = TAccessTime(std::chrono::hours(9));

/**
 * One access record: one line of the service's log. Text fields are Shift-JIS bytes.
 *
 * The text fields of a record lie one after the other in one buffer, with the ends of the
 * fields beside them. A record of its own (made by the program, or a copy) owns that buffer;
 * a record held in a TLogs points into the large text blocks of its list, so that a list of
 * a million records costs little more than the log file itself. There the browser text,
 * which repeats from line to line, lies apart and is shared by the records that have the
 * same. Copying any record gives an independent record that owns its text.
 */
class TLog
{
public:
    TLog() = default;
    TLog(const TLog& other);
    TLog(TLog&& other) noexcept;
    TLog& operator=(const TLog& other);
    TLog& operator=(TLog&& other) noexcept;
    ~TLog();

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

    /** How many text fields a record has. */
    static constexpr int kTextFields = 11;
    /**
     * Where each text field ends (Number, UserID, ... Extra), as if all lay one after the
     * other in that order, and the record's text in three pieces: the fields before the
     * browser text and those after it (each run one field after the other), and the browser
     * text. Together they tell every field; a fingerprint reads a record this way, in a few
     * long pieces rather than eleven short ones.
     */
    std::array<std::uint32_t, kTextFields> FieldEnds() const;
    void TextPieces(std::string_view& before, std::string_view& after, std::string_view& browser) const;

    /** The access time as "2005-1-5 9:3:7": no leading zeros. Page names are cut from it. */
    std::string AccessTimeText() const;
    /** The most bytes of AccessTimeText(). */
    static constexpr size_t kAccessTimeTextMax = 64;
    /** Writes AccessTimeText() to out, which has room for kAccessTimeTextMax bytes; returns its end. */
    char* PutAccessTimeText(char* out) const;
    /** The date part of the access time. */
    std::chrono::year_month_day AccessDate() const;

    /**
     * Whether text is a number of up to nine digits without leading zeros: what ToInt32
     * reads it as, written in plain decimal, is text itself.
     */
    static bool IsPlainNumber(std::string_view text);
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
        if (m_storage & kEndsBeforeText) [[unlikely]]
            return FieldBeforeText(index);
        if (index == kBrowser)
            return std::string_view(m_browser, m_ends[kBrowserSize]);
        // The browser text lies apart: the fields after it follow the one before it.
        const int main = index < kBrowser ? index : index - 1;
        const std::uint32_t start = main == 0 ? 0 : m_ends[main - 1];
        return std::string_view(m_text + start, m_ends[main] - start);
    }
    void Assign(FieldIndex index, std::string_view text);
    /**
     * Sets the first count fields to texts and empties the others, at once; texts must not
     * lie in the record's own text.
     */
    void AssignFields(const std::string_view* texts, int count);
    void SetDigits(FieldIndex index, std::string_view text);
    /** Empties every field and clears Error; the time goes back to the time base. */
    void Reset();

private:
    friend struct TRecordText;

    using TEnds = std::array<std::uint32_t, kFieldCount>;
    enum : std::uint8_t {
        // The buffer is the record's own; freed with it.
        kOwned = 1,
        // All fields lie in one piece, their ends kept as 32-bit numbers just before the
        // text: in every buffer a record owns, and in a list's block for a record too long
        // for m_ends.
        kEndsBeforeText = 2,
    };

    // In m_ends of a list's record, after the ends of the other fields.
    static constexpr int kBrowserSize = kFieldCount - 1;

    std::string_view FieldBeforeText(FieldIndex index) const;
    /** The end of every field, measured from the start of the text, as if all lay in one piece. */
    TEnds Ends() const;
    /** Writes the text of all fields, in one piece, to out (Ends().back() bytes). */
    void WriteText(char* out) const;
    /** Bytes the owned buffer can hold, not counting the ends. */
    size_t Capacity() const;
    /** Frees the owned buffer and leaves the record without text. */
    void Release() noexcept;
    /** Makes the fields a copy of those of other, in a buffer of the record's own. */
    void TakeText(const TLog& other);

    // The fields' bytes, one after the other; the first starts here.
    char* m_text = nullptr;
    // A list's record: the browser text, apart from the other fields.
    const char* m_browser = nullptr;
    TAccessTime m_accessTime {};
    // A list's record (kEndsBeforeText not set): the ends of the fields in m_text, the
    // browser left out, then the size of the browser text.
    std::array<std::uint16_t, kFieldCount> m_ends {};
    std::uint8_t m_storage = 0;

protected:
    bool m_error = false;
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

/**
 * Large blocks of bytes, freed all at once: the text of a list's records. A block stays
 * where it is, unless ShrinkOpenBlock moves it.
 */
class TTextBlocks
{
public:
    TTextBlocks() = default;
    TTextBlocks(TTextBlocks&&) noexcept = default;
    TTextBlocks& operator=(TTextBlocks&&) noexcept = default;

    /** Room for size bytes, in the open block or in a new one of at least blockSize bytes. */
    char* Take(size_t size, size_t blockSize = size_t {1} << 20);
    /** Where the open block was and how much of it was taken; to is where it went when it moved. */
    struct TMove
    {
        std::uintptr_t from = 0;
        size_t size = 0;
        char* to = nullptr;
    };
    /**
     * Gives the unused end of the open block back, so that the blocks hold only what was
     * taken. The block may move: what pointed into it must then follow.
     */
    TMove ShrinkOpenBlock();
    /** Adds the blocks of other to these; they stay where they are. */
    void Adopt(TTextBlocks&& other);
    void Clear();

private:
    struct TFree
    {
        void operator()(char* block) const;
    };
    std::vector<std::unique_ptr<char, TFree>> m_blocks;
    size_t m_used = 0; // in the open block, the last one
    size_t m_size = 0; // of the open block
};

/** An ordered list of records that owns them; the order is that of the log's lines. */
class TLogs
{
public:
    TLogs() = default;
    TLogs(const TLogs& other);
    TLogs(TLogs&&) = default;
    TLogs& operator=(const TLogs& other);
    TLogs& operator=(TLogs&&) = default;

    int Count() const { return static_cast<int>(m_items.size()); }
    /** The record at index, in place; raises the list-index error outside 0..Count-1. */
    const TLog& Get(int index) const;
    /** Appends an independent copy, with the screen fields written without leading zeros. */
    void AddCopy(const TLog& record);
    void Clear()
    {
        m_items.clear();
        m_text.Clear();
        ++m_generation;
    }
    /** Changes whenever the list is emptied, and so with every load, also one that failed halfway. */
    unsigned Generation() const { return m_generation; }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

protected:
    /** Appends record as it is, its text copied into the list's blocks. */
    void Append(const TLog& record);

    // The records point into m_text: declared first, it is freed after them.
    TTextBlocks m_text;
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
