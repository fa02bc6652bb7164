/*
 * Checks that ReadLimits takes each limit from the [Limits] section of Lumoview.ini in the app
 * folder, scaling KiB and MiB to bytes and seconds to durations. Any text that is not a positive
 * number that fits once scaled falls back to the value of a default-constructed TLimits.
 */
#include "records/Limits.h"
#include "records/AppFolder.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace lumo;
using namespace lumo::test;

namespace {

TEST(Limits, ComeFromTheSettingsFileWithDefaultsForWhatIsNotANumber)
{
    TTempDir dir;
    // The override points the app folder at the temporary directory, so ReadLimits reads only the
    // settings file this test writes.
    TAppDirOverride app(dir.Path());
    const TLimits defaults;
    struct TCase
    {
        const char* value;
        std::uint64_t pageMaxBytes;
    };
    // The no-file case must stay first, because later cases overwrite the file but never delete
    // it. "64" is scaled to 64 << 10 = 65536 bytes.
    const TCase cases[] = {
        {nullptr, defaults.pageMaxBytes}, // no file
        {"64", 64 << 10},
        {"0", defaults.pageMaxBytes},
        {"-5", defaults.pageMaxBytes},
        {"12x", defaults.pageMaxBytes},
        {"", defaults.pageMaxBytes},
        {"99999999999999999999", defaults.pageMaxBytes}, // does not fit
        {"18014398509481984", defaults.pageMaxBytes}, // fits, but not once scaled to bytes
    };
    for (const auto& c : cases) {
        if (c.value)
            WriteFile(dir / "Lumoview.ini", std::string("[Limits]\r\nPageMaxKiB=") + c.value + "\r\n");
        EXPECT_EQ(ReadLimits().pageMaxBytes, c.pageMaxBytes) << (c.value ? c.value : "no file");
    }

    WriteFile(dir / "Lumoview.ini",
              "[Limits]\r\nExtractMaxMiB=3\r\nExtractMaxRatio=7\r\nDiskReserveMiB=5\r\n"
              "DownloadMaxMiB=2\r\nPageSeconds=9\r\nDownloadSeconds=11\r\nLineMaxKiB=4\r\n");
    const TLimits limits = ReadLimits();
    EXPECT_EQ(limits.extractMaxBytes, 3u << 20);
    EXPECT_EQ(limits.extractMaxRatio, 7u);
    EXPECT_EQ(limits.diskReserveBytes, 5u << 20);
    EXPECT_EQ(limits.downloadMaxBytes, 2u << 20);
    EXPECT_EQ(limits.pageDeadline, std::chrono::seconds(9));
    EXPECT_EQ(limits.downloadDeadline, std::chrono::seconds(11));
    EXPECT_EQ(limits.lineMaxBytes, 4u << 10);
}

} // namespace
