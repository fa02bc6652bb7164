#include "records/TLog.h"

#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/Limits.h"
#include "records/SjisString.h"
#include "records/Workers.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <stdexcept>
#include <sys/stat.h>

namespace lumo {

using namespace std::chrono;

namespace {

bool IsDottedAddress(std::string_view text)
{
    // Split at "." as SplitToList does: a trailing dot adds no piece.
    int pieces = 0;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto dot = rest.find('.');
        const std::string_view piece = rest.substr(0, dot);
        if (!IsNumeric(piece))
            return false;
        ++pieces;
        if (dot == std::string_view::npos)
            break;
        rest.remove_prefix(dot + 1);
    }
    return pieces == 4;
}

} // namespace

bool TLog::IsPlainNumber(std::string_view text)
{
    if (text.empty() || text.size() > 9 || (text[0] == '0' && text.size() > 1))
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

std::int32_t TLog::ToInt32(std::string_view text)
{
    std::int64_t value = 0;
    bool negative = false;
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (!IsNumeric(digits))
        RaiseNotInteger(text);
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1); // "00000000800" is 800
    if (digits.size() > 10)
        RaiseNotInteger(text);
    for (const char c : digits)
        value = value * 10 + (c - '0');
    if (negative)
        value = -value;
    if (value > std::numeric_limits<std::int32_t>::max() || value < std::numeric_limits<std::int32_t>::min())
        RaiseNotInteger(text);
    return static_cast<std::int32_t>(value);
}

/** Access to the buffers of records, for the lists that keep their text in blocks. */
struct TRecordText
{
    static constexpr size_t kEndsBytes = sizeof(TLog::TEnds);
    // A buffer a record owns starts with its capacity and the ends of the fields.
    static constexpr size_t kOwnedHeader = sizeof(size_t) + kEndsBytes;
    // The longest text whose ends fit a list's record itself.
    static constexpr std::uint32_t kShortText = std::numeric_limits<std::uint16_t>::max();

    static void CopyBytes(char* to, const char* from, size_t size)
    {
        if (size != 0)
            std::memcpy(to, from, size);
    }

    /**
     * The bytes record takes in a list's block. sharedBrowser: its browser text is stored
     * already and not copied again.
     */
    static size_t StoredSize(const TLog& record, bool sharedBrowser)
    {
        const size_t size = record.Ends().back();
        if (size > kShortText)
            return kEndsBytes + size;
        return sharedBrowser ? size - record.Browser().size() : size;
    }

    /**
     * A record of a list: record's time, outcome and text, the text copied to at (StoredSize
     * bytes). browser: a stored copy of its browser text, or null to copy it too.
     */
    static TLog Stored(const TLog& record, char* at, const char* browser)
    {
        TLog out;
        out.m_accessTime = record.m_accessTime;
        out.m_error = record.m_error;
        const TLog::TEnds ends = record.Ends();
        const size_t size = ends.back();
        if (size > kShortText) {
            std::memcpy(at, ends.data(), kEndsBytes);
            out.m_text = at + kEndsBytes;
            out.m_storage = TLog::kEndsBeforeText;
            record.WriteText(out.m_text);
            return out;
        }
        // The fields before the browser text, those after it, then the browser text unless
        // it is shared.
        const std::string_view browserText = record.Browser();
        const std::uint32_t browserSize = static_cast<std::uint32_t>(browserText.size());
        const std::uint32_t before = ends[TLog::kBrowser - 1];
        for (int i = 0; i < TLog::kBrowser; ++i)
            out.m_ends[i] = static_cast<std::uint16_t>(ends[i]);
        for (int i = TLog::kBrowser + 1; i < TLog::kFieldCount; ++i)
            out.m_ends[i - 1] = static_cast<std::uint16_t>(ends[i] - browserSize);
        out.m_ends[TLog::kBrowserSize] = static_cast<std::uint16_t>(browserSize);
        const size_t mainSize = size - browserSize;
        const std::string_view text = record.m_text ? std::string_view(record.m_text, size) : std::string_view();
        if (record.m_storage & TLog::kEndsBeforeText) {
            CopyBytes(at, text.data(), before);
            CopyBytes(at + before, text.data() + before + browserSize, mainSize - before);
        } else {
            CopyBytes(at, record.m_text, mainSize);
        }
        if (!browser && browserSize != 0) {
            browser = at + mainSize;
            CopyBytes(at + mainSize, browserText.data(), browserSize);
        }
        out.m_text = mainSize != 0 ? at : nullptr;
        out.m_browser = browserSize != 0 ? browser : nullptr;
        return out;
    }

    /** Points record at the moved block where its text was in the block's old place. */
    static void Rebase(TLog& record, const TTextBlocks::TMove& move)
    {
        record.m_text = Rebased(record.m_text, move);
        record.m_browser = Rebased(record.m_browser, move);
    }

    template <typename T> static T* Rebased(T* at, const TTextBlocks::TMove& move)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(at);
        if (address >= move.from && address < move.from + move.size)
            return move.to + (address - move.from);
        return at;
    }
};

// A million records in a list cost this much each beside their text.
static_assert(sizeof(TLog) <= 48);

TLog::TLog(const TLog& other)
    : m_accessTime(other.m_accessTime)
    , m_error(other.m_error)
{
    TakeText(other);
}

TLog::TLog(TLog&& other) noexcept
    : m_text(other.m_text)
    , m_browser(other.m_browser)
    , m_accessTime(other.m_accessTime)
    , m_ends(other.m_ends)
    , m_storage(other.m_storage)
    , m_error(other.m_error)
{
    other.m_text = nullptr;
    other.m_browser = nullptr;
    other.m_storage = 0;
    other.m_ends.fill(0);
}

TLog& TLog::operator=(const TLog& other)
{
    if (this != &other) {
        TakeText(other);
        m_accessTime = other.m_accessTime;
        m_error = other.m_error;
    }
    return *this;
}

TLog& TLog::operator=(TLog&& other) noexcept
{
    if (this != &other) {
        Release();
        m_text = other.m_text;
        m_browser = other.m_browser;
        m_accessTime = other.m_accessTime;
        m_ends = other.m_ends;
        m_storage = other.m_storage;
        m_error = other.m_error;
        other.m_text = nullptr;
        other.m_browser = nullptr;
        other.m_storage = 0;
        other.m_ends.fill(0);
    }
    return *this;
}

TLog::~TLog()
{
    Release();
}

TLog::TEnds TLog::Ends() const
{
    TEnds ends;
    if (m_storage & kEndsBeforeText) {
        std::memcpy(ends.data(), m_text - TRecordText::kEndsBytes, TRecordText::kEndsBytes);
        return ends;
    }
    const std::uint32_t browserSize = m_ends[kBrowserSize];
    for (int i = 0; i < kBrowser; ++i)
        ends[i] = m_ends[i];
    ends[kBrowser] = m_ends[kBrowser - 1] + browserSize;
    for (int i = kBrowser + 1; i < kFieldCount; ++i)
        ends[i] = m_ends[i - 1] + browserSize;
    return ends;
}

void TLog::WriteText(char* out) const
{
    if (m_storage & kEndsBeforeText) {
        TRecordText::CopyBytes(out, m_text, Ends().back());
        return;
    }
    const size_t before = m_ends[kBrowser - 1];
    const size_t browserSize = m_ends[kBrowserSize];
    TRecordText::CopyBytes(out, m_text, before);
    TRecordText::CopyBytes(out + before, m_browser, browserSize);
    TRecordText::CopyBytes(out + before + browserSize, m_text + before, m_ends[kBrowserSize - 1] - before);
}

std::array<std::uint32_t, TLog::kTextFields> TLog::FieldEnds() const
{
    static_assert(kTextFields == kFieldCount);
    return Ends();
}

void TLog::TextPieces(std::string_view& before, std::string_view& after, std::string_view& browser) const
{
    if (m_storage & kEndsBeforeText) {
        const TEnds ends = Ends();
        const std::uint32_t start = ends[kBrowser - 1], end = ends[kBrowser];
        before = std::string_view(m_text, start);
        browser = std::string_view(m_text + start, end - start);
        after = std::string_view(m_text + end, ends.back() - end);
        return;
    }
    const std::uint32_t split = m_ends[kBrowser - 1];
    before = std::string_view(m_text, split);
    after = split == 0 ? std::string_view(m_text, m_ends[kBrowserSize - 1])
                       : std::string_view(m_text + split, m_ends[kBrowserSize - 1] - split);
    browser = std::string_view(m_browser, m_ends[kBrowserSize]);
}

std::string_view TLog::FieldBeforeText(FieldIndex index) const
{
    const char* ends = m_text - TRecordText::kEndsBytes;
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    if (index != 0)
        std::memcpy(&start, ends + sizeof start * (index - 1), sizeof start);
    std::memcpy(&end, ends + sizeof end * index, sizeof end);
    return std::string_view(m_text + start, end - start);
}

size_t TLog::Capacity() const
{
    size_t capacity = 0;
    std::memcpy(&capacity, m_text - TRecordText::kOwnedHeader, sizeof capacity);
    return capacity;
}

void TLog::Release() noexcept
{
    if (m_storage & kOwned)
        std::free(m_text - TRecordText::kOwnedHeader);
    m_text = nullptr;
    m_browser = nullptr;
    m_storage = 0;
    m_ends.fill(0);
}

namespace {

/** A buffer of capacity bytes for a record of its own; its start, where the text goes. */
char* NewOwnedText(size_t capacity)
{
    auto* buffer = static_cast<char*>(std::malloc(TRecordText::kOwnedHeader + capacity));
    if (!buffer)
        throw std::bad_alloc();
    std::memcpy(buffer, &capacity, sizeof capacity);
    return buffer + TRecordText::kOwnedHeader;
}

} // namespace

void TLog::TakeText(const TLog& other)
{
    const TEnds ends = other.Ends();
    const size_t size = ends.back();
    if (!(m_storage & kOwned) || Capacity() < size) {
        if (size == 0) {
            // No text needs no buffer.
            Release();
            return;
        }
        char* buffer = NewOwnedText(size);
        Release();
        m_text = buffer;
        m_storage = kOwned | kEndsBeforeText;
    }
    other.WriteText(m_text);
    std::memcpy(m_text - TRecordText::kEndsBytes, ends.data(), TRecordText::kEndsBytes);
}

void TLog::Assign(FieldIndex index, std::string_view text)
{
    TEnds ends = Ends();
    const size_t size = ends.back();
    const size_t start = index == 0 ? 0 : ends[index - 1];
    const size_t end = ends[index];
    const size_t newSize = size - (end - start) + text.size();
    if (newSize > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("record too long");
    for (int i = index; i < kFieldCount; ++i)
        ends[i] = static_cast<std::uint32_t>(ends[i] - end + start + text.size());
    // The text may be a field of this record itself: then it is copied to a new buffer.
    const std::less_equal<const char*> notAfter;
    const bool ownBytes = m_text && notAfter(m_text, text.data()) && notAfter(text.data(), m_text + size);
    if ((m_storage & kOwned) && !ownBytes && newSize <= Capacity()) {
        // The common case while parsing: fields are set in order, so this one is last and
        // nothing moves.
        if (end != size)
            std::memmove(m_text + start + text.size(), m_text + end, size - end);
        TRecordText::CopyBytes(m_text + start, text.data(), text.size());
    } else {
        // A working record grows by doubling, to be filled line after line without new buffers.
        const size_t capacity = std::max({newSize, size, (m_storage & kOwned) ? 2 * Capacity() : 0, size_t {64}});
        char* buffer = NewOwnedText(capacity);
        WriteText(buffer);
        if (end != size)
            std::memmove(buffer + start + text.size(), buffer + end, size - end);
        // The old text is still there, should text be a part of it.
        TRecordText::CopyBytes(buffer + start, text.data(), text.size());
        Release();
        m_text = buffer;
        m_storage = kOwned | kEndsBeforeText;
    }
    std::memcpy(m_text - TRecordText::kEndsBytes, ends.data(), TRecordText::kEndsBytes);
}

void TLog::AssignFields(const std::string_view* texts, int count)
{
    TEnds ends {};
    size_t size = 0;
    for (int i = 0; i < kFieldCount; ++i) {
        if (i < count)
            size += texts[i].size();
        if (size > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("record too long");
        ends[static_cast<size_t>(i)] = static_cast<std::uint32_t>(size);
    }
    if (!(m_storage & kOwned) || size > Capacity()) {
        // A working record grows by doubling, to be filled line after line without new buffers.
        const size_t capacity = std::max({size, (m_storage & kOwned) ? 2 * Capacity() : 0, size_t {64}});
        char* buffer = NewOwnedText(capacity);
        Release();
        m_text = buffer;
        m_storage = kOwned | kEndsBeforeText;
    }
    char* at = m_text;
    for (int i = 0; i < count; ++i) {
        TRecordText::CopyBytes(at, texts[i].data(), texts[i].size());
        at += texts[i].size();
    }
    std::memcpy(m_text - TRecordText::kEndsBytes, ends.data(), TRecordText::kEndsBytes);
}

void TLog::SetDigits(FieldIndex index, std::string_view text)
{
    m_error = false;
    if (IsNumeric(text))
        Assign(index, text);
    else
        m_error = true;
}

void TLog::SetIP(std::string_view text)
{
    m_error = false;
    if (IsDottedAddress(text))
        Assign(kIP, text);
    else
        m_error = true;
}

void TLog::SetAccessTime(std::string_view text)
{
    m_error = false;
    if (!IsNumeric(text)) {
        m_error = true;
        return;
    }
    // Digits only, so the value is never negative; ToInt32 refuses what is too large.
    m_accessTime = kTimeBase + seconds(ToInt32(text));
}

void TLog::Reset()
{
    m_error = false;
    m_accessTime = kTimeBase;
    if (m_storage & kOwned) {
        // A working record keeps its buffer for the next line.
        const TEnds none {};
        std::memcpy(m_text - TRecordText::kEndsBytes, none.data(), TRecordText::kEndsBytes);
    } else {
        Release();
    }
}

std::chrono::year_month_day TLog::AccessDate() const
{
    return year_month_day(floor<days>(m_accessTime));
}

std::string TLog::AccessTimeText() const
{
    char text[kAccessTimeTextMax];
    return std::string(text, PutAccessTimeText(text));
}

char* TLog::PutAccessTimeText(char* out) const
{
    const auto day = floor<days>(m_accessTime);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(m_accessTime - day);
    auto number = [&](long long value, char after) {
        out = std::to_chars(out, out + 12, value).ptr;
        if (after)
            *out++ = after;
    };
    number(static_cast<int>(ymd.year()), '-');
    number(static_cast<unsigned>(ymd.month()), '-');
    number(static_cast<unsigned>(ymd.day()), ' ');
    number(time.hours().count(), ':');
    number(time.minutes().count(), ':');
    number(time.seconds().count(), 0);
    return out;
}

void TlumoLog::ParseLine(std::string_view line)
{
    Reset();
    if (line.empty()) {
        m_error = true;
        return;
    }
    // The TAB-separated items as SplitToList yields them (a TAB at the very end of the line
    // adds no item); items after the twelfth are ignored.
    std::array<std::string_view, kFieldCount + 1> items;
    int count = 0;
    std::string_view rest = line;
    while (!rest.empty() && count <= kExtra + 1) {
        const auto tab = rest.find('\t');
        items[static_cast<size_t>(count++)] = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
    }
    SetAccessTime(items[0]);
    if (m_error)
        return;
    // The fields in order, each checked as its setter checks it: the first refused ends the
    // line, and the fields before it are kept. All are then set at once.
    int kept = 0;
    for (; kept < count - 1; ++kept) {
        const std::string_view text = items[static_cast<size_t>(kept) + 1];
        bool valid = true;
        switch (kept) {
        case kNumber:
        case kScreenWidth:
        case kScreenHeight:
        case kColorBits:
            valid = IsNumeric(text);
            break;
        case kIP:
            valid = IsDottedAddress(text);
            break;
        default:
            break;
        }
        if (!valid) {
            m_error = true;
            break;
        }
    }
    AssignFields(items.data() + 1, kept);
    // A line that ends before the colour depth lacks a checked field.
    if (count <= kColorBits + 1)
        m_error = true;
}

void TTextBlocks::TFree::operator()(char* block) const
{
    std::free(block);
}

char* TTextBlocks::Take(size_t size, size_t blockSize)
{
    if (size == 0)
        return nullptr;
    if (m_blocks.empty() || m_size - m_used < size) {
        const size_t bytes = std::max(size, blockSize);
        std::unique_ptr<char, TFree> block(static_cast<char*>(std::malloc(bytes)));
        if (!block)
            throw std::bad_alloc();
        m_blocks.push_back(std::move(block));
        m_used = 0;
        m_size = bytes;
    }
    char* at = m_blocks.back().get() + m_used;
    m_used += size;
    return at;
}

TTextBlocks::TMove TTextBlocks::ShrinkOpenBlock()
{
    TMove move;
    if (m_blocks.empty() || m_used == m_size)
        return move;
    char* block = m_blocks.back().release();
    move.from = reinterpret_cast<std::uintptr_t>(block);
    move.size = m_used;
    if (m_used == 0) {
        // Nothing was taken from it, so nothing points into it.
        std::free(block);
        m_blocks.pop_back();
        m_used = m_size = 0;
        return move;
    }
    char* shrunk = static_cast<char*>(std::realloc(block, m_used));
    if (!shrunk)
        shrunk = block; // it stays as it was, still valid
    m_blocks.back().reset(shrunk);
    m_size = m_used;
    if (reinterpret_cast<std::uintptr_t>(shrunk) != move.from)
        move.to = shrunk;
    return move;
}

void TTextBlocks::Adopt(TTextBlocks&& other)
{
    for (auto& block : other.m_blocks)
        m_blocks.push_back(std::move(block));
    m_used = other.m_used;
    m_size = other.m_size;
    other.Clear();
}

void TTextBlocks::Clear()
{
    m_blocks.clear();
    m_used = m_size = 0;
}

TLogs::TLogs(const TLogs& other)
    : m_generation(other.m_generation)
{
    for (const TLog& record : other)
        Append(record);
}

TLogs& TLogs::operator=(const TLogs& other)
{
    if (this != &other) {
        TLogs copy(other);
        copy.m_generation = m_generation + 1;
        *this = std::move(copy);
    }
    return *this;
}

const TLog& TLogs::Get(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndex(index);
    return m_items[static_cast<size_t>(index)];
}

void TLogs::Append(const TLog& record)
{
    char* at = m_text.Take(TRecordText::StoredSize(record, false));
    m_items.push_back(TRecordText::Stored(record, at, nullptr));
}

namespace {

/** Numbers written back through their setters lose any leading zeros (0800 -> 800). */
class TNormalNumber
{
public:
    explicit TNormalNumber(std::string_view text)
    {
        if (TLog::IsPlainNumber(text)) {
            m_text = text;
            return;
        }
        const auto res = std::to_chars(m_buf, m_buf + sizeof m_buf, TLog::ToInt32(text));
        m_text = std::string_view(m_buf, static_cast<size_t>(res.ptr - m_buf));
        m_changed = m_text != text;
    }
    bool Changed() const { return m_changed; }
    std::string_view Text() const { return m_text; }

private:
    char m_buf[16];
    std::string_view m_text;
    bool m_changed = false;
};

/** Writes the screen fields of record without leading zeros; raises like ToInt32. */
void Normalise(TLog& record)
{
    const TNormalNumber width(record.ScreenWidth());
    if (width.Changed())
        record.SetScreenWidth(width.Text());
    const TNormalNumber height(record.ScreenHeight());
    if (height.Changed())
        record.SetScreenHeight(height.Text());
    const TNormalNumber bits(record.ColorBits());
    if (bits.Changed())
        record.SetColorBits(bits.Text());
}

bool NeedsNormalising(const TLog& record)
{
    // Each is read in turn, so that the first bad field is the one that raises.
    if (TNormalNumber(record.ScreenWidth()).Changed())
        return true;
    if (TNormalNumber(record.ScreenHeight()).Changed())
        return true;
    return TNormalNumber(record.ColorBits()).Changed();
}

/**
 * The browser texts a worker stored last, so that the next records with the same text
 * point at that copy rather than take one of their own: a log holds few browser texts,
 * each on many lines.
 */
class TBrowserTexts
{
public:
    /** A stored copy of text, or null. */
    const char* Find(std::string_view text, size_t hash) const
    {
        const TEntry& entry = m_entries[hash % kEntries];
        if (entry.hash == hash && std::string_view(entry.text, entry.size) == text)
            return entry.text;
        return nullptr;
    }
    /** Remembers the copy of text stored at stored, in place of the text remembered under its hash. */
    void Remember(std::string_view stored, size_t hash)
    {
        m_entries[hash % kEntries] = {hash, stored.data(), stored.size()};
    }
    /** Follows a block that moved. */
    void Rebase(const TTextBlocks::TMove& move)
    {
        for (auto& entry : m_entries)
            entry.text = TRecordText::Rebased(entry.text, move);
    }

private:
    static constexpr size_t kEntries = 1024;
    struct TEntry
    {
        size_t hash = 0;
        const char* text = nullptr;
        size_t size = 0;
    };
    std::vector<TEntry> m_entries = std::vector<TEntry>(kEntries);
};

/**
 * Parses every line of lines and appends the kept records to out, in order, their text to
 * text; a line longer than maxLine (0: no limit) is skipped as invalid.
 */
void ParseLines(std::string_view lines, size_t maxLine, std::vector<TLog>& out, TTextBlocks& text,
                TBrowserTexts& browsers)
{
    TlumoLog work;
    size_t pos = 0;
    std::string_view line;
    const std::hash<std::string_view> hashText;
    while (NextLine(lines, pos, line)) {
        if (maxLine != 0 && line.size() > maxLine)
            continue;
        work.ParseLine(line);
        if (work.Error())
            continue;
        Normalise(work);
        const std::string_view browser = work.Browser();
        const size_t hash = hashText(browser);
        const char* shared = browser.empty() ? nullptr : browsers.Find(browser, hash);
        // A record's text is shorter than its line, so one block of the rest of the range
        // holds the text of all its records (a few long ones aside).
        const auto rest = lines.size() - static_cast<size_t>(line.data() - lines.data());
        char* at = text.Take(TRecordText::StoredSize(work, shared != nullptr), rest);
        out.push_back(TRecordText::Stored(work, at, shared));
        if (!shared && !browser.empty() && browser.size() <= TRecordText::kShortText)
            browsers.Remember(out.back().Browser(), hash);
    }
}

/**
 * block divided at line breaks into count ranges of about equal size; a CR LF pair stays
 * in one range. Later ranges may be empty.
 */
std::vector<std::string_view> DivideAtLines(std::string_view block, unsigned count)
{
    std::vector<std::string_view> ranges;
    size_t start = 0;
    for (unsigned k = 1; k < count; ++k) {
        // The range ends after the line break that follows its share of the block.
        size_t end = std::max(start, block.size() / count * k);
        std::string_view lineEnd;
        NextLine(block, end, lineEnd);
        ranges.push_back(block.substr(start, end - start));
        start = end;
    }
    ranges.push_back(block.substr(start));
    return ranges;
}

// Below this a block is parsed by one thread: starting another costs more than it saves.
constexpr size_t kSmallBlock = 1 << 18;

} // namespace

void TLogs::AddCopy(const TLog& record)
{
    if (!NeedsNormalising(record)) {
        Append(record);
        return;
    }
    TLog copy = record;
    Normalise(copy);
    Append(copy);
}

void TlumoLogs::LoadFromFile(const std::string& path, const TProgressFn& progress, unsigned workers)
{
    // Raises before anything changes when the file cannot be opened. A line longer than the
    // limit is skipped like any other invalid line.
    const auto maxLine = static_cast<size_t>(ReadLimits().lineMaxBytes);
    TLineReader reader(path, maxLine);
    std::uint64_t total = 0;
    if (progress) {
        struct stat st = {};
        if (::stat(path.c_str(), &st) == 0)
            total = static_cast<std::uint64_t>(st.st_size);
    }
    Clear();
    // The file is read in blocks of whole lines; each block is divided into line ranges
    // that the workers parse at once, and their records are appended in the file's order.
    // Each range's text goes into blocks of its own, which the list then keeps.
    const unsigned count = WorkerCount(workers);
    std::vector<std::vector<TLog>> parsed(count);
    std::vector<TTextBlocks> texts(count);
    std::vector<TBrowserTexts> browsers(count);
    std::string_view block;
    while (reader.NextBlock(block)) {
        const unsigned used = block.size() < kSmallBlock ? 1 : count;
        const auto ranges = DivideAtLines(block, used);
        const auto errors
            = RunWorkers(used, [&](unsigned k) { ParseLines(ranges[k], maxLine, parsed[k], texts[k], browsers[k]); });
        for (unsigned k = 0; k < used; ++k) {
            const auto move = texts[k].ShrinkOpenBlock();
            if (move.to)
                browsers[k].Rebase(move);
            m_text.Adopt(std::move(texts[k]));
            for (auto& record : parsed[k]) {
                if (move.to)
                    TRecordText::Rebase(record, move);
                m_items.push_back(std::move(record));
            }
            parsed[k].clear();
            // A failed range ends the load after the records before the failing line.
            if (errors[k])
                std::rethrow_exception(errors[k]);
        }
        if (progress)
            progress(reader.Position(), total);
    }
    if (progress)
        progress(reader.Position(), total);
}

bool TlumoLogs::HoldsRecord(const std::string& path)
{
    // The loader's line limit, so that both agree on what a record is and no line is held whole.
    TLineReader reader(path, static_cast<size_t>(ReadLimits().lineMaxBytes));
    TlumoLog work;
    std::string line;
    while (reader.Next(line)) {
        work.ParseLine(line);
        if (!work.Error())
            return true;
    }
    return false;
}

} // namespace lumo
