// The fingerprint that decides whether a report's earlier work stands: inputs that differ
// anywhere must give different fingerprints.

#include "report/Fingerprint.h"
#include "records/Workers.h"
#include "report/RecordPrefixes.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace lumo;

namespace {

std::string Of(std::initializer_list<std::string_view> pieces)
{
    TFingerprint f;
    for (const auto piece : pieces)
        f.Add(piece);
    return f.Text();
}

TEST(FingerprintTest, EveryByteAndEveryBorderCounts)
{
    // Each length up to a few words, each byte changed in turn, and the text cut in two
    // at each place: all distinct, and the same text gives the same fingerprint.
    std::set<std::string> seen;
    size_t made = 0;
    for (size_t length = 0; length <= 40; ++length) {
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        ASSERT_EQ(Of({text}), Of({text}));
        seen.insert(Of({text}));
        ++made;
        for (size_t at = 0; at < length; ++at) {
            std::string changed = text;
            changed[at] = static_cast<char>(changed[at] ^ 0x80);
            seen.insert(Of({changed}));
            seen.insert(Of({std::string_view(text).substr(0, at), std::string_view(text).substr(at)}));
            made += 2;
        }
    }
    EXPECT_EQ(seen.size(), made);
    EXPECT_NE(Of({"ab", "c"}), Of({"a", "bc"}));
    EXPECT_NE(Of({""}), Of({}));
}

std::string OfRecord(const TLog& record)
{
    TFingerprint f;
    f.Add(record);
    return f.Text();
}

TEST(FingerprintTest, ARecordCountsByItsValuesWhereverItsTextIsKept)
{
    // A record parsed on its own, the same in a list, and a long one (whose field ends are
    // kept another way): equal values, equal fingerprints; any field changed, or a byte
    // moved across a border between fields, a different one.
    const std::string longPage = "http://www.example.com/" + std::string(70000, 'p');
    for (const std::string& page : {std::string("http://www.example.com/a.html"), longPage}) {
        const std::vector<std::string> fields
            = {"1700000000",        "7",           "user", "10.0.0.1", "h.example.jp", page,
               "http://r.example/", "Mozilla/5.0", "1920", "1080",     "24",           "extra"};
        std::string line;
        for (const auto& field : fields)
            line += (line.empty() ? "" : "\t") + field;
        TlumoLog alone;
        alone.ParseLine(line);
        ASSERT_FALSE(alone.Error());
        TLogs list;
        list.AddCopy(alone);
        const std::string expected = OfRecord(alone);
        EXPECT_EQ(OfRecord(list.Get(0)), expected) << page.size();
        std::set<std::string> seen = {expected};
        for (size_t k = 1; k < fields.size(); ++k) {
            for (const bool moveByte : {false, true}) {
                std::vector<std::string> changed = fields;
                if (moveByte && k + 1 < fields.size() && !changed[k].empty()) {
                    changed[k + 1].insert(0, 1, changed[k].back());
                    changed[k].pop_back();
                } else if (!moveByte) {
                    changed[k] += "0";
                } else {
                    continue;
                }
                std::string other;
                for (const auto& field : changed)
                    other += (other.empty() ? "" : "\t") + field;
                TlumoLog record;
                record.ParseLine(other);
                if (record.Error())
                    continue; // a checked field no longer passes
                EXPECT_TRUE(seen.insert(OfRecord(record)).second) << k << (moveByte ? " moved" : " changed");
            }
        }
    }
}

// The fingerprints of the records up to each change of day, which tell whether a day page
// or the overview's kept counts still stand.
class RecordPrefixesTest : public ::testing::Test
{
protected:
    // Days in runs: day 0 comes back after day 1, as in a log that is not sorted.
    static constexpr int kDays[] = {0, 0, 0, 1, 1, 0, 2, 2, 2, 2};
    static constexpr int kRunEnds[] = {2, 4, 5, 9};

    static TLogs Log(int count, int changedAt = -1)
    {
        TLogs logs;
        for (int i = 0; i < count; ++i)
            test::AddRecord(logs, 1700000000LL + kDays[i] * 86400LL + i,
                            i == changedAt ? "someone" : "user" + std::to_string(i % 3));
        return logs;
    }
    static bool IsRunEnd(int i) { return std::find(std::begin(kRunEnds), std::end(kRunEnds), i) != std::end(kRunEnds); }
    static std::vector<std::string> Ends(const TLogs& logs, int chunk, unsigned workers = 1)
    {
        TRecordPrefixes prefixes(logs, chunk);
        for (const auto& failure : RunWorkers(workers, [&](unsigned) { prefixes.Hash(); }))
            EXPECT_FALSE(failure);
        std::vector<std::string> ends;
        for (int i = -1; i <= logs.Count(); ++i) {
            const auto f = prefixes.Through(i);
            EXPECT_EQ(f.has_value(), IsRunEnd(i) && i < logs.Count()) << i;
            ends.push_back(f ? f->Text() : "");
        }
        return ends;
    }
};

TEST_F(RecordPrefixesTest, OneFingerprintAtEachChangeOfDayWhateverTheWorkers)
{
    const TLogs logs = Log(10);
    for (const int chunk : {1, 2, 3, 4, 100}) {
        const auto ends = Ends(logs, chunk);
        EXPECT_EQ(Ends(logs, chunk, 2), ends) << chunk;
        EXPECT_EQ(Ends(logs, chunk, 3), ends) << chunk;
        EXPECT_EQ(std::set<std::string>(ends.begin(), ends.end()).size(), std::size(kRunEnds) + 1) << chunk;
    }
}

TEST_F(RecordPrefixesTest, AFingerprintTellsEveryRecordUpToIt)
{
    for (const int chunk : {1, 3, 100}) {
        // A record changed: the fingerprints before it stay, those from it on change.
        const auto ends = Ends(Log(10), chunk);
        const auto changed = Ends(Log(10, 3), chunk);
        for (const int end : kRunEnds)
            EXPECT_EQ(changed[static_cast<size_t>(end + 1)] == ends[static_cast<size_t>(end + 1)], end < 3)
                << chunk << " " << end;
        // The same records followed by more: the same fingerprints up to where they end
        // (the last day of the shorter log ends there only when the next record's day differs).
        const auto shorter = Ends(Log(5), chunk);
        for (const int end : {2, 4})
            EXPECT_EQ(shorter[static_cast<size_t>(end + 1)], ends[static_cast<size_t>(end + 1)]) << chunk << " " << end;
    }
}

} // namespace
