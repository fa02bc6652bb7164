// View counts taken back from the counts a report kept must be those counted afresh, and
// kept counts that are not whole must be refused.

#include "report/ViewCounts.h"

#include "ReportTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace lumo;

namespace {

TLogs Users(std::initializer_list<const char*> users)
{
    TLogs logs;
    long long second = 1700000000;
    for (const char* user : users)
        test::AddRecord(logs, ++second, user);
    return logs;
}

std::vector<int> Counted(const TLogs& logs)
{
    TViewCounts counts;
    counts.Count(logs, -1);
    return counts.Views();
}

TEST(ViewCountsTest, CountsTakenBackGoOnAsIfCountedAfresh)
{
    const TLogs logs = Users({"a", "b", "a", "", "c", "a", "b", "", "a"});
    EXPECT_EQ(Counted(logs), (std::vector<int> {1, 1, 2, 1, 1, 3, 2, 2, 4}));
    for (int keep = 0; keep <= logs.Count(); ++keep) {
        TViewCounts first;
        first.Count(logs, keep);
        const std::string kept = first.Snapshot();
        ASSERT_FALSE(kept.empty()) << keep;
        TViewCounts next;
        ASSERT_TRUE(next.Restore(kept, keep)) << keep;
        EXPECT_EQ(next.Restored(), keep);
        next.Count(logs, -1);
        EXPECT_EQ(next.Views(), Counted(logs)) << keep;
        // Counts noted only on the way: not before what was taken back.
        TViewCounts again;
        ASSERT_TRUE(again.Restore(kept, keep));
        again.Count(logs, keep > 0 ? keep - 1 : -1);
        EXPECT_TRUE(again.Snapshot().empty()) << keep;
    }
}

TEST(ViewCountsTest, KeptCountsThatAreNotWholeAreRefused)
{
    const TLogs logs = Users({"a", "b", "a"});
    TViewCounts first;
    first.Count(logs, 3);
    const std::string kept = first.Snapshot();
    // Layout: record count, a view count per record, user count, then per user its ID
    // (size and bytes) and how many records it has.
    auto with = [&](size_t at, std::uint32_t value) {
        std::string bytes = kept;
        std::memcpy(bytes.data() + at, &value, sizeof value);
        return bytes;
    };
    auto withByte = [&](size_t at, char value) {
        std::string bytes = kept;
        bytes[at] = value;
        return bytes;
    };
    const size_t views = 8, users = views + 3 * 4, firstUser = users + 8;
    const struct
    {
        const char* why;
        std::string bytes;
        int records;
    } cases[] = {
        {"another number of records", kept, 2},
        {"a view count of 0", with(views + 4, 0), 3},
        {"a view count above the records up to it", with(views + 4, 3), 3},
        {"a user ID twice", withByte(firstUser + 8, 'b'), 3},
        {"records of the users not adding up", with(firstUser + 9, 3), 3},
        {"a byte more", kept + "x", 3},
        {"no bytes", "", 3},
    };
    for (const auto& c : cases) {
        TViewCounts next;
        EXPECT_FALSE(next.Restore(c.bytes, c.records)) << c.why;
        EXPECT_EQ(next.Restored(), 0) << c.why;
    }
    for (size_t size = 0; size < kept.size(); ++size)
        EXPECT_FALSE(TViewCounts().Restore(kept.substr(0, size), 3)) << size;
    TViewCounts whole;
    EXPECT_TRUE(whole.Restore(kept, 3));
}

} // namespace
