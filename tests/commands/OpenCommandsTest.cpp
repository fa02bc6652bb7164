/*
 * Tests the commands that turn a chosen log file or archive into a report: OpenLogFile, driven by
 * a file dialog, OpenLogPath, given a path, and ReportNewestArchive. Each test works in a
 * temporary application folder with the real templates. The fixture holds the logs, the archive
 * reader, the settings, a recording shell standing in for the browser and a scripted dialog, and
 * Context bundles them for each call. The tests check where the chosen file ends up in Logs, which
 * records are loaded, how many day pages are written, what the shell was asked to open and what
 * OPENDIR remembers. They also check that every failure leaves all of these as they were.
 */
#include "commands/OpenCommands.h"
#include "ArchiveBuilder.h"
#include "ReportTestSupport.h"
#include "archive/LogArchive.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

using namespace lumo;
using namespace lumo::test;

namespace {

/** A log of one record per given day of July 2005, for user. */
std::string Log(const std::vector<unsigned>& days, const std::string& user = "guest")
{
    std::string text;
    for (const unsigned day : days) {
        text += LogLine({std::to_string(JstSeconds(2005, 7, day, 9, 5, 0)), "1", user, "192.168.0.1", "h.example.jp",
                         "http://www.example.com/a.html", "", "Mozilla/5.0", "1024", "768", "32", ""});
        text += "\r\n";
    }
    return text;
}

/** An application folder with the real templates, and the objects the tray program holds. */
class OpenCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Only the two template files are copied, so the application folder starts without html,
        // Logs or a settings file.
        std::filesystem::create_directories(App());
        for (const char* name : {"tablehtml.ini", "newpage.html"})
            std::filesystem::copy_file(std::string(LUMO_APP_DIR) + "/" + name, App() + "/" + name);
        // The settings object is loaded under the tray program's name before any test reads or
        // writes OPENDIR.
        m_ini.Loaded(kTrayProgramName);
    }

    std::string App() const { return m_dir / "app"; }
    std::string Logs() const { return m_dir / "app/Logs"; }
    std::string Data() const { return m_dir / "data"; }
    // "(unset)" as the default lets a test tell a missing key apart from any stored folder.
    std::string OpenDir() const { return m_ini.ReadString("LOG", "OPENDIR", "(unset)"); }
    // openAfter decides whether the newest page goes to m_shell; the last member is left
    // default-initialised.
    TOpenContext Context(bool openAfter = true) { return {m_logs, m_arc, m_ini, openAfter, m_shell, {}}; }
    /** The day pages in html (the overview beside them not counted). */
    size_t Pages() const
    {
        const std::string html = App() + "/html";
        if (!DirectoryExists(html))
            return 0;
        // Counts every entry except index.html, so a log of three days gives 3.
        return static_cast<size_t>(std::count_if(std::filesystem::directory_iterator(html), {}, [](const auto& entry) {
            return entry.path().filename() != "index.html";
        }));
    }
    /** Loads a first log so that keeping or replacing the records shows. */
    void LoadPrevious()
    {
        // One record by user "previous" on the 1st. Tests check for Count() 1 and that user ID to
        // show the earlier load survived.
        WriteFile(m_dir / "previous.txt", Log({1}, "previous"));
        m_logs.LoadFromFile(m_dir / "previous.txt");
    }

    TTempDir m_dir;
    TAppDirOverride m_app {m_dir / "app"};
    TIniFile m_ini;
    TlumoLogs m_logs;
    TLogArchive m_arc;
    TRecordingShell m_shell;
    TScriptedFileDialog m_dialog;
};

TEST_F(OpenCommandsTest, CancellingChangesNothing)
{
    LoadPrevious();
    // The dialog has no answer queued, which OpenLogFile treats as a cancel and answers with
    // false.
    EXPECT_FALSE(OpenLogFile(m_dialog, Context()));
    // shownWith lists the folder each dialog was opened in.
    EXPECT_EQ(m_dialog.shownWith, std::vector<std::string> {Logs()}); // the first dialog starts in Logs
    EXPECT_EQ(m_logs.Count(), 1);
    // Cancelling does not even create the settings file.
    EXPECT_FALSE(FileExists(m_ini.Path()));
    EXPECT_EQ(Pages(), 0u);
}

TEST_F(OpenCommandsTest, TextLogFromElsewhereIsCopiedReportedAndRemembered)
{
    WriteFile(Data() + "/a.txt", Log({1, 2, 3}));
    m_dialog.nextAnswer = Data() + "/a.txt";
    TOpenResult result;
    ASSERT_TRUE(OpenLogFile(m_dialog, Context(), &result));

    // A log from outside Logs is copied into Logs under its own name, and the report is made from
    // that copy.
    EXPECT_EQ(result.loadedPath, Logs() + "/a.txt");
    EXPECT_EQ(ReadFile(Logs() + "/a.txt"), Log({1, 2, 3}));
    EXPECT_EQ(m_logs.Count(), 3);
    EXPECT_EQ(result.summary.pagesWritten, 3);
    EXPECT_EQ(Pages(), 3u);
    EXPECT_EQ(m_shell.opened, std::vector<std::string> {App() + "/html/2005-7-3.html"});
    // OPENDIR keeps the folder the log came from, not Logs.
    EXPECT_EQ(OpenDir(), Data());

    // The next dialog starts where the last log came from.
    m_dialog.nextAnswer.clear();
    // The answer is cleared, so this dialog is cancelled, but it still records the folder it
    // started in.
    OpenLogFile(m_dialog, Context());
    EXPECT_EQ(m_dialog.shownWith.back(), Data());
}

TEST_F(OpenCommandsTest, WhichFileInLogsIsLoaded)
{
    struct TCase
    {
        const char* why;
        std::string inLogs; // "a.txt" already in Logs, "" for none
        std::string chosenIn; // folder of the chosen a.txt: "data" or "Logs"
        std::string expected; // name loaded from Logs
    };
    const TCase cases[] = {
        {"a log in Logs is used where it stands", Log({1, 2}), "Logs", "a.txt"},
        {"the same log already in Logs is not copied again", Log({1, 2}), "data", "a.txt"},
        {"a different log of that name stays, the chosen one gets a free name", Log({9}), "data", "a(2).txt"},
    };
    for (const auto& c : cases) {
        // Each case starts from empty Logs and data folders, so no copy from an earlier case
        // interferes.
        std::filesystem::remove_all(Logs());
        std::filesystem::remove_all(Data());
        WriteFile(Logs() + "/a.txt", c.inLogs);
        if (c.chosenIn == "data")
            WriteFile(Data() + "/a.txt", Log({1, 2}));
        // A log chosen inside Logs is loaded in place; one chosen in data goes through the
        // copy-or-reuse path.
        const std::string chosen = (c.chosenIn == "data" ? Data() : Logs()) + "/a.txt";

        const TOpenResult result = OpenLogPath(chosen, Context());
        // A name taken by different content gets the next free numbered name: a.txt, then
        // a(2).txt.
        EXPECT_EQ(result.loadedPath, Logs() + "/" + c.expected) << c.why;
        EXPECT_EQ(m_logs.Count(), 2) << c.why << ": the chosen log is the one reported";
        EXPECT_EQ(ReadFile(Logs() + "/a.txt"), c.inLogs) << c.why << ": nothing in Logs is replaced";
        // Logs holds one file when the chosen log was used in place or matched the existing one,
        // and two when a numbered copy was added.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Logs()), {}), c.expected == "a.txt" ? 1 : 2)
            << c.why;
    }

    // Opening the same outside log again reuses its numbered copy.
    EXPECT_EQ(OpenLogPath(Data() + "/a.txt", Context()).loadedPath, Logs() + "/a(2).txt");
    // The outside log now differs from a(2).txt as well, so a(3).txt is taken rather than either
    // copy being overwritten.
    WriteFile(Data() + "/a.txt", Log({5}));
    EXPECT_EQ(OpenLogPath(Data() + "/a.txt", Context()).loadedPath, Logs() + "/a(3).txt");
}

TEST_F(OpenCommandsTest, ArchivesAreExtractedAndUpperCaseTxtIsText)
{
    // The archive's only .txt entry is extracted into Logs under the entry's name, and OPENDIR
    // remembers the archive's folder.
    WriteArchive(Data() + "/check.zip", "log.txt", Log({2, 3}));
    TOpenResult result = OpenLogPath(Data() + "/check.zip", Context());
    EXPECT_EQ(result.loadedPath, Logs() + "/log.txt");
    EXPECT_EQ(m_logs.Count(), 2);
    EXPECT_EQ(OpenDir(), Data());

    // Not every archive is called .zip: the type comes from the name or the content.
    WriteArchive(m_dir / "other/log.tgz", "tar.txt", Log({4}), TArchiveFormat::TarGz);
    EXPECT_EQ(OpenLogPath(m_dir / "other/log.tgz", Context()).loadedPath, Logs() + "/tar.txt");
    EXPECT_EQ(OpenDir(), m_dir / "other");

    // The upper-case .TXT extension is treated as plain text, not as an archive.
    WriteFile(Data() + "/UPPER.TXT", Log({1, 2, 3, 4}));
    result = OpenLogPath(Data() + "/UPPER.TXT", Context());
    EXPECT_EQ(result.loadedPath, Logs() + "/UPPER.TXT");
    EXPECT_EQ(m_logs.Count(), 4);
}

TEST_F(OpenCommandsTest, FailuresKeepRecordsPagesAndFolder)
{
    WriteArchive(Data() + "/two.zip", {{"log.txt", Log({1})}, {"readme.txt", "hello"}});
    WriteFile(Data() + "/text.zip", Log({1}));
    WriteFile(Data() + "/lying.zip", LyingZip(0xC0000000));
    WriteArchive(Data() + "/sub.zip", "sub/AllLog.txt", Log({1}));
    // One valid line followed by a line whose first field is out of range; this file is only used
    // after the loop.
    WriteFile(Data() + "/bad.txt", Log({1}) + "99999999999\t1\tguest\t1.2.3.4\t\t\t\t\t1\t1\t1\t\r\n");
    // OPENDIR is set beforehand so the checks can see that no failure overwrites it.
    m_ini.WriteString("LOG", "OPENDIR", "/before");

    struct TCase
    {
        const char* name;
        const char* archiveMessage; // the archive error's message; nullptr: the file-open error
    };
    // The expected messages are built before the cases array; these strings outlive it, so the
    // c_str() pointers stay valid.
    const std::string two = NoSingleLogMessage(Data() + "/two.zip");
    const std::string text = DamagedArchiveMessage(Data() + "/text.zip");
    const std::string lying = DamagedArchiveMessage(Data() + "/lying.zip");
    const std::string sub = NoSingleLogMessage(Data() + "/sub.zip");
    const TCase cases[] = {
        {"two.zip", two.c_str()}, // two entries
        {"text.zip", text.c_str()}, // no archive at all behind a .zip name
        {"lying.zip", lying.c_str()}, // claims 3 GiB that are not there
        {"sub.zip", sub.c_str()}, // would be copied out of its folder onto the continuous log
        {"missing.txt", nullptr}, // file-open error
        {"missing.zip", nullptr},
    };
    for (const auto& c : cases) {
        // The previous log is reloaded before each case, so every failure has a known set of
        // records to keep.
        LoadPrevious();
        const std::string chosen = Data() + "/" + c.name;
        // Each case expects exactly one of the two exception types; a null archiveMessage selects
        // EFOpenError.
        try {
            OpenLogPath(chosen, Context());
            ADD_FAILURE() << c.name << ": no error";
        } catch (const EArchiveError& e) {
            ASSERT_TRUE(c.archiveMessage) << c.name;
            EXPECT_EQ(e.what(), std::string(c.archiveMessage));
        } catch (const EFOpenError& e) {
            EXPECT_FALSE(c.archiveMessage) << c.name;
            EXPECT_NE(std::string(e.what()).find(chosen), std::string::npos) << e.what();
        }
        // After every failure the earlier record is still loaded, no pages exist, OPENDIR is
        // unchanged and nothing was left in Logs.
        EXPECT_EQ(m_logs.Count(), 1) << c.name;
        EXPECT_EQ(m_logs.Get(0).UserID(), "previous") << c.name;
        EXPECT_EQ(Pages(), 0u) << c.name;
        EXPECT_EQ(OpenDir(), "/before") << c.name;
        EXPECT_TRUE(!DirectoryExists(Logs()) || std::filesystem::is_empty(Logs())) << c.name;
    }

    // A value out of range stops the load: no report and the folder is not remembered.
    EXPECT_THROW(OpenLogPath(Data() + "/bad.txt", Context()), EConvertError);
    EXPECT_EQ(Pages(), 0u);
    EXPECT_EQ(OpenDir(), "/before");

    // A log without a valid line keeps the log loaded before: nothing written, nothing remembered.
    LoadPrevious();
    // The generation is unchanged only if the loaded records were not replaced.
    const unsigned generation = m_logs.Generation();
    // A file with no valid record line; it loads 0 records and the call returns normally.
    WriteFile(Data() + "/empty.txt", "header\tline\r\n");
    const TOpenResult result = OpenLogPath(Data() + "/empty.txt", Context());
    EXPECT_EQ(result.recordsLoaded, 0);
    EXPECT_EQ(m_logs.Count(), 1);
    EXPECT_EQ(m_logs.Generation(), generation);
    EXPECT_EQ(result.summary.pagesWritten, 0);
    EXPECT_EQ(OpenDir(), "/before");
}

TEST_F(OpenCommandsTest, BrowserOnlyWhenAsked)
{
    WriteFile(Data() + "/a.txt", Log({1, 2}));
    // With openAfter false the pages are still written, but the shell is asked to open nothing.
    const TOpenResult result = OpenLogPath(Data() + "/a.txt", Context(false));
    EXPECT_EQ(result.summary.pagesWritten, 2);
    EXPECT_TRUE(m_shell.opened.empty());
}

TEST_F(OpenCommandsTest, NewestArchiveIsReportedWithoutTouchingTheFolder)
{
    WriteArchive(Data() + "/2005-07-03.zip", "log.txt", Log({3}));
    WriteArchive(Data() + "/two.zip", {{"a.txt", "a"}, {"b.txt", "b"}});
    m_ini.WriteString("LOG", "OPENDIR", "/before");

    // ReportNewestArchive extracts and reports like an open, but leaves OPENDIR at "/before".
    const TOpenResult result = ReportNewestArchive(Data() + "/2005-07-03.zip", Context());
    EXPECT_EQ(result.loadedPath, Logs() + "/log.txt");
    EXPECT_EQ(m_logs.Count(), 1);
    EXPECT_EQ(m_shell.opened, std::vector<std::string> {App() + "/html/2005-7-3.html"});
    EXPECT_EQ(OpenDir(), "/before");

    try {
        // An archive with two entries fails with the same message as when it is opened.
        ReportNewestArchive(Data() + "/two.zip", Context());
        FAIL() << "no error";
    } catch (const EArchiveError& e) {
        EXPECT_EQ(e.what(), NoSingleLogMessage(Data() + "/two.zip"));
    }
    EXPECT_THROW(ReportNewestArchive(Data() + "/gone.zip", Context()), EFOpenError);
    // Neither failure replaced the record loaded by the first call.
    EXPECT_EQ(m_logs.Count(), 1);
}

} // namespace
