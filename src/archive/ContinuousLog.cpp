#include "archive/ContinuousLog.h"

#include "archive/LogArchive.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

namespace lumo {

namespace {

const char* const kPeriodMessage = "所得ログ期間が不適切です。継続ログへの追記を省略します。";

// The key of a record line: its first TAB-separated field when that is all digits.
bool RecordKey(std::string_view line, std::string_view& key)
{
    key = line.substr(0, line.find('\t'));
    return IsNumeric(key);
}

// Compares two digit strings as numbers of any length.
int CompareKeys(std::string_view a, std::string_view b)
{
    while (a.size() > 1 && a.front() == '0')
        a.remove_prefix(1);
    while (b.size() > 1 && b.front() == '0')
        b.remove_prefix(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

std::string ContinuousLogPath()
{
    return JoinPath(LogsDir(), kContinuousLogName);
}

std::string AppendContinuousLog(const std::string& newLog, TMessenger& messenger)
{
    const std::string allPath = ContinuousLogPath();
    if (!FileExists(allPath)) {
        // The first download starts the continuous log, unless it holds no record: a log
        // without one could never be continued. A new log that cannot be read is left for
        // the loader to report.
        std::string bytes;
        try {
            bytes = ReadFileBytes(newLog);
        } catch (const EFOpenError&) {
            return newLog;
        }
        std::vector<std::string> lines;
        SplitLines(bytes, lines);
        std::string_view key;
        if (std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return RecordKey(line, key); }))
            WriteFileAtomic(allPath, bytes);
        return newLog;
    }

    const std::vector<std::string> added = ReadLines(newLog);
    std::string_view newFirst = "9999999999";
    for (const auto& line : added) {
        std::string_view key;
        if (RecordKey(line, key)) {
            newFirst = key;
            break;
        }
    }

    // The continuous log's last record line decides what is appended; nothing is written
    // until that is known.
    std::string lastRecord;
    bool haveRecord = false;
    {
        TLineReader reader(allPath);
        std::string line;
        std::string_view key;
        while (reader.Next(line)) {
            if (RecordKey(line, key)) {
                lastRecord = line;
                haveRecord = true;
            }
        }
    }

    std::vector<const std::string*> append;
    if (!haveRecord) {
        // A continuous log without a record (left by an earlier installation) goes on with
        // the whole new log.
        if (newFirst == std::string_view("9999999999")) {
            messenger.ShowInfo(kPeriodMessage);
            return newLog;
        }
        for (const auto& line : added)
            append.push_back(&line);
    } else {
        std::string_view allLast;
        RecordKey(lastRecord, allLast);
        if (CompareKeys(allLast, newFirst) < 0) {
            messenger.ShowInfo(kPeriodMessage);
            return newLog;
        }
        size_t join = 0;
        while (join < added.size() && added[join] != lastRecord)
            ++join;
        if (join < added.size()) {
            for (size_t i = join + 1; i < added.size(); ++i)
                append.push_back(&added[i]);
        } else {
            // The last stored line is not in the new log (edited, or different line ends
            // inside): take the records that are later than it, each line once.
            std::unordered_set<std::string_view> taken;
            std::string_view key;
            for (const auto& line : added) {
                if (RecordKey(line, key) && CompareKeys(key, allLast) > 0 && taken.insert(line).second)
                    append.push_back(&line);
            }
        }
    }

    TAtomicFile out(allPath);
    {
        TLineReader reader(allPath);
        std::string line;
        while (reader.Next(line))
            out.WriteLine(line);
    }
    for (const std::string* line : append)
        out.WriteLine(*line);
    out.Commit();
    return allPath;
}

} // namespace lumo
