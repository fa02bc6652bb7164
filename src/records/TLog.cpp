#include "records/TLog.h"

#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/Limits.h"
#include "records/SjisString.h"
#include "records/Workers.h"

#include <algorithm>
#include <charconv>
#include <limits>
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

void AppendNumber(std::string& out, long long value)
{
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

} // namespace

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

void TLog::Assign(FieldIndex index, std::string_view text)
{
    const std::uint32_t start = m_offsets[index];
    const std::uint32_t end = m_offsets[index + 1];
    const auto delta = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(end - start);
    if (end == m_data.size()) {
        // The common case while parsing: fields are set in order, so this one is last.
        m_data.resize(start);
        m_data.append(text);
    } else {
        m_data.replace(start, end - start, text);
    }
    for (int i = index + 1; i <= kFieldCount; ++i)
        m_offsets[i] = static_cast<std::uint32_t>(m_offsets[i] + delta);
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
    m_data.clear();
    m_offsets.fill(0);
}

std::chrono::year_month_day TLog::AccessDate() const
{
    return year_month_day(floor<days>(m_accessTime));
}

std::string TLog::AccessTimeText() const
{
    const auto day = floor<days>(m_accessTime);
    const year_month_day ymd(day);
    const hh_mm_ss<seconds> time(m_accessTime - day);
    std::string out;
    out.reserve(20);
    AppendNumber(out, static_cast<int>(ymd.year()));
    out += '-';
    AppendNumber(out, static_cast<unsigned>(ymd.month()));
    out += '-';
    AppendNumber(out, static_cast<unsigned>(ymd.day()));
    out += ' ';
    AppendNumber(out, time.hours().count());
    out += ':';
    AppendNumber(out, time.minutes().count());
    out += ':';
    AppendNumber(out, time.seconds().count());
    return out;
}

void TlumoLog::ParseLine(std::string_view line)
{
    Reset();
    if (line.empty()) {
        m_error = true;
        return;
    }
    // Walk the TAB-separated items as SplitToList yields them: a TAB at the very end
    // of the line adds no item.
    int i = 0;
    std::string_view rest = line;
    while (!rest.empty() && i <= kExtra + 1) {
        const auto tab = rest.find('\t');
        const std::string_view item = rest.substr(0, tab);
        rest = tab == std::string_view::npos ? std::string_view() : rest.substr(tab + 1);
        switch (i) {
        case 0:
            SetAccessTime(item);
            break;
        case 1:
            SetNumber(item);
            break;
        case 2:
            SetUserID(item);
            break;
        case 3:
            SetIP(item);
            break;
        case 4:
            SetHostName(item);
            break;
        case 5:
            SetAnalysisPage(item);
            break;
        case 6:
            SetReferer(item);
            break;
        case 7:
            SetBrowser(item);
            break;
        case 8:
            SetScreenWidth(item);
            break;
        case 9:
            SetScreenHeight(item);
            break;
        case 10:
            SetColorBits(item);
            break;
        default:
            SetExtra(item);
            return; // items after the twelfth are ignored
        }
        if (m_error)
            return;
        ++i;
    }
    // A line that ends before the colour depth lacks a checked field.
    if (i <= 10)
        m_error = true;
}

const TLog& TLogs::Get(int index) const
{
    if (index < 0 || index >= Count())
        RaiseListIndex(index);
    return m_items[static_cast<size_t>(index)];
}

namespace {

/** An independent copy of record, with the screen fields written without leading zeros. */
TLog NormalisedCopy(const TLog& record)
{
    TLog copy = record;
    // Numbers written back through their setters lose any leading zeros (0800 -> 800).
    char buf[16];
    auto normalise = [&](std::string_view text, void (TLog::*setter)(std::string_view)) {
        const auto value = TLog::ToInt32(text);
        const auto res = std::to_chars(buf, buf + sizeof buf, value);
        const std::string_view normal(buf, static_cast<size_t>(res.ptr - buf));
        if (normal != text)
            (copy.*setter)(normal);
    };
    normalise(record.ScreenWidth(), &TLog::SetScreenWidth);
    normalise(record.ScreenHeight(), &TLog::SetScreenHeight);
    normalise(record.ColorBits(), &TLog::SetColorBits);
    return copy;
}

/**
 * Parses every line of lines and appends the kept records to out, in order; a line longer
 * than maxLine (0: no limit) is skipped as invalid.
 */
void ParseLines(std::string_view lines, size_t maxLine, std::vector<TLog>& out)
{
    TlumoLog work;
    size_t pos = 0;
    std::string_view line;
    while (NextLine(lines, pos, line)) {
        if (maxLine != 0 && line.size() > maxLine)
            continue;
        work.ParseLine(line);
        if (!work.Error())
            out.push_back(NormalisedCopy(work));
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
    m_items.push_back(NormalisedCopy(record));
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
    const unsigned count = WorkerCount(workers);
    std::vector<std::vector<TLog>> parsed(count);
    std::string_view block;
    while (reader.NextBlock(block)) {
        const unsigned used = block.size() < kSmallBlock ? 1 : count;
        const auto ranges = DivideAtLines(block, used);
        const auto errors = RunWorkers(used, [&](unsigned k) { ParseLines(ranges[k], maxLine, parsed[k]); });
        for (unsigned k = 0; k < used; ++k) {
            for (auto& record : parsed[k])
                m_items.push_back(std::move(record));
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
