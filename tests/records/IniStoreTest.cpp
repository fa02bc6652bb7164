/*
 * Tests the settings store at two levels. IniStore reads and writes single keys in a file.
 * TIniFile adds a default file name and folder, fences that keep blanks around values, integer
 * parsing and numbered string lists. Reads fall back to the default when the file, section or key
 * is missing or cannot be read. Writes rewrite the whole file with CR LF line ends, keep its other
 * lines in order, and throw EIniFileException naming the file when it cannot be written.
 */
#include "records/IniStore.h"
#include "records/AppFolder.h"
#include "records/Errors.h"
#include "records/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace lumo;
using lumo::test::ReadFile;
using lumo::test::TTempDir;
using lumo::test::WriteFile;

namespace {

// Values are trimmed first, then one enclosing pair of double or single quotes is removed, and a
// lone quote is kept. A value such as [解析画面] does not start a section, because its line begins
// with a key.
TEST(IniStore, ReadsAFileEditedByHand)
{
    TTempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path,
              "; a comment\n"
              "[GetPrm]\n"
              "  accept =  text/html  \r\n"
              "Quoted=\"  padded  \"\n"
              "Single='x'\n"
              "Lone=\"\n"
              "Empty=\n"
              "[解析]\n"
              "解析画面=[解析画面]\n"
              "[GETPRM]\n"
              "Later=ignored, the first section of a name wins\n");
    const struct
    {
        const char *section, *key, *def, *expected;
    } cases[] = {
        {"GETPRM", "Accept", "d", "text/html"}, // names match without case, blanks dropped
        {"getprm", "quoted", "d", "  padded  "}, // one pair of quotes removed after trimming
        {"GETPRM", "Single", "d", "x"},          {"GETPRM", "Lone", "d", "\""},          {"GETPRM", "Empty", "d", ""},
        {"GETPRM", "Missing", "def  ", "def"}, // the default loses its trailing blanks
        {"Nowhere", "Accept", "  d", "  d"},     {"解析", "解析画面", "", "[解析画面]"}, {"GETPRM", "Later", "d", "d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IniStore::Read(path, c.section, c.key, c.def), c.expected) << c.section << "/" << c.key;
    // A file that does not exist reads as the default.
    EXPECT_EQ(IniStore::Read(dir / "none.ini", "s", "k", "d"), "d");
}

TEST(IniStore, NamesFoldOnlyAsciiLetters)
{
    // "ア" (83 41) and "ャ" (83 61) differ only by the case of their second byte.
    TTempDir dir;
    WriteFile(dir / "a.ini", "[s]\r\nア=1\r\n");
    // Only the second byte differs between the two kana, and the lookup still misses. Meanwhile
    // the section name s matches S.
    EXPECT_EQ(IniStore::Read(dir / "a.ini", "s", "ャ", "none"), "none");
    EXPECT_EQ(IniStore::Read(dir / "a.ini", "S", "ア", "none"), "1");
}

TEST(IniStore, ValuesAreCutTo2047Bytes)
{
    TTempDir dir;
    WriteFile(dir / "a.ini", "[s]\r\nk=" + std::string(3000, 'x') + "\r\n");
    // 3000 bytes are stored but only 2047 come back, so reads are capped at 2047 bytes whatever
    // the file holds.
    EXPECT_EQ(IniStore::Read(dir / "a.ini", "s", "k", "").size(), 2047u);
}

TEST(IniStore, WritesInPlaceAtSectionEndAndAtFileEnd)
{
    TTempDir dir;
    const std::string path = dir / "a.ini";
    // The input has LF line ends and the result has CR LF, so each write rewrites the whole file
    // while keeping its comments and blank lines.
    WriteFile(path, "; keep me\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
    IniStore::Write(path, "a", "X", "10"); // replaced in place, the file's spelling of the name changes
    IniStore::Write(path, "A", "w", "4"); // new key at the end of its section, before the blank line
    IniStore::Write(path, "C", "k", "日本"); // new section at the end
    EXPECT_EQ(ReadFile(path), "; keep me\r\n[A]\r\nX=10\r\ny=2\r\nw=4\r\n\r\n[B]\r\nz=3\r\n[C]\r\nk=日本\r\n");
}

// Writing into a folder that does not exist fails, and the message carries the path exactly as
// given.
TEST(IniStore, AFailedWriteNamesTheFile)
{
    TTempDir dir;
    const std::string path = dir / "missing-folder/a.ini";
    try {
        IniStore::Write(path, "s", "k", "v");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), path + " に書き込めません");
    }
}

// The file is mode 0 and the folder 0777, so a writer could replace the file without having read
// it. Root ignores file modes, so the test switches to uid 65534 to make the read really fail, and
// switches back to root before the chmod.
TEST(IniStore, AFileThatCannotBeReadIsNeverStartedOver)
{
    // Writing one key must not lose the others because the file could not be read.
    TTempDir dir;
    const std::string path = dir / "a.ini";
    const std::string before = "[LOG]\r\nOPENDIR=/data\r\n";
    WriteFile(path, before);
    ::chmod(path.c_str(), 0);
    ::chmod(dir.Path().c_str(), 0777);
    const bool root = ::geteuid() == 0;
    if (root && ::seteuid(65534) != 0)
        GTEST_SKIP() << "cannot act as another user";
    EXPECT_THROW(IniStore::Write(path, "List", "ANAL.Count", "0"), EIniFileException);
    // The unreadable file reads as the default, just as a missing one does.
    EXPECT_EQ(IniStore::Read(path, "LOG", "OPENDIR", "default"), "default");
    if (root) {
        ASSERT_EQ(::seteuid(0), 0);
    }
    ::chmod(path.c_str(), 0644);
    // With read access back, the file holds exactly the bytes it had before the failed write.
    EXPECT_EQ(ReadFile(path), before);
}

// The rewrite must keep mode 0600 and not give the file default permissions.
TEST(IniStore, WritingKeepsAPrivateFilePrivate)
{
    TTempDir dir;
    const std::string path = dir / "a.ini";
    WriteFile(path, "[s]\r\nk=v\r\n");
    ::chmod(path.c_str(), 0600);
    IniStore::Write(path, "s", "k", "w");
    struct stat st = {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The name is the program's base name with its extension replaced by .ini, its first letter
// upper-cased and the rest lower-cased. A leading digit stays as it is.
TEST(TIniFile, DefaultFileNameRule)
{
    const std::pair<const char*, const char*> cases[] = {
        {"AbcDef.EXE", "Abcdef.ini"},
        {"/opt/app/lumoview", "Lumoview.ini"},
        {"lumoView.exe", "Lumoview.ini"},
        {"1st.bin", "1st.ini"},
    };
    for (const auto& [exe, ini] : cases)
        EXPECT_EQ(TIniFile::DefaultFileName(exe), ini);
}

// Loaded with the tray program name picks Lumoview.ini in the overridden app folder. A bare name
// set by SetFileName also resolves there and survives a later Loaded. An absolute name under
// ddNone is used as it is.
TEST(TIniFile, ResolvesBareNamesInTheAppDir)
{
    TTempDir dir;
    const TAppDirOverride appDir(dir.Path());
    TIniFile ini;
    ini.Loaded(kTrayProgramName);
    EXPECT_EQ(ini.Path(), dir / "Lumoview.ini");
    ini.SetFileName("ConnectIndo.txt");
    EXPECT_EQ(ini.Path(), dir / "ConnectIndo.txt");
    ini.Loaded(kTrayProgramName); // a set name stays
    EXPECT_EQ(ini.FileName(), "ConnectIndo.txt");
    ini.SetFileName("/etc/x/a.ini");
    ini.SetDefaultDir(TIniDefaultDir::ddNone);
    EXPECT_EQ(ini.Path(), "/etc/x/a.ini");
}

class TIniFileTest : public testing::Test
{
protected:
    // Each test gets a fresh s.ini path in its own temporary folder. The file exists only once a
    // test writes it.
    void SetUp() override { m_ini.SetFileName(m_dir / "s.ini"); }
    TTempDir m_dir;
    TIniFile m_ini;
};

// Each mode writes " a " with its own fence, which is checked in the raw file, and then reads it
// back. With fnNone the blanks are trimmed away. fnParenthesis and fnVer11Mode store the same two
// fence bytes.
TEST_F(TIniFileTest, FencesKeepBlanks)
{
    const struct
    {
        TIniFence fence;
        const char* stored; // the raw line value
        const char* read;
    } cases[] = {
        {TIniFence::fnNone, " a ", "a"},
        {TIniFence::fnDoubleQuote, "\" a \"", " a "},
        {TIniFence::fnParenthesis, "\xA2 a \xA3", " a "},
        {TIniFence::fnVer11Mode, "\xA2 a \xA3", " a "},
    };
    for (const auto& c : cases) {
        m_ini.SetFence(c.fence);
        m_ini.WriteString("s", "k", " a ");
        EXPECT_NE(ReadFile(m_dir / "s.ini").find(std::string("k=") + c.stored + "\r\n"), std::string::npos);
        EXPECT_EQ(m_ini.ReadString("s", "k", ""), c.read);
    }
}

// The same file is read under each mode. Quotes are stripped in every case, while the \xA2 and
// \xA3 fence is stripped only by fnParenthesis and fnVer11Mode.
TEST_F(TIniFileTest, ReadingRemovesOnlyTheFencesOfItsMode)
{
    WriteFile(m_dir / "s.ini",
              "[s]\r\nq=\"abc\"\r\nc=\xA2"
              "abc\xA3\r\n");
    const struct
    {
        TIniFence fence;
        const char *quoted, *cornered;
    } cases[] = {
        // The store itself drops enclosing quotes in every mode.
        {TIniFence::fnNone, "abc",
         "\xA2"
         "abc\xA3"},
        {TIniFence::fnParenthesis, "abc", "abc"},
        {TIniFence::fnVer11Mode, "abc", "abc"},
        {TIniFence::fnDoubleQuote, "abc",
         "\xA2"
         "abc\xA3"},
    };
    for (const auto& c : cases) {
        m_ini.SetFence(c.fence);
        EXPECT_EQ(m_ini.ReadString("s", "q", ""), c.quoted);
        EXPECT_EQ(m_ini.ReadString("s", "c", ""), c.cornered);
    }
    m_ini.SetFence(TIniFence::fnDoubleQuote);
    EXPECT_EQ(m_ini.ReadString("s", "missing", " d "), " d "); // a fenced default keeps its blanks
}

// 0x1F reads as 31. Text that is not a number, including a bare 0x, falls back to the default, and
// a leading minus sign is accepted.
TEST_F(TIniFileTest, IntegersReadDecimalAndHex)
{
    WriteFile(m_dir / "s.ini", "[s]\r\na=12\r\nb=0x1F\r\nc=abc\r\nd=0x\r\ne=-3\r\n");
    EXPECT_EQ(m_ini.ReadInteger("s", "a", 0), 12);
    EXPECT_EQ(m_ini.ReadInteger("s", "b", 0), 31);
    EXPECT_EQ(m_ini.ReadInteger("s", "c", 7), 7);
    EXPECT_EQ(m_ini.ReadInteger("s", "d", 7), 7);
    EXPECT_EQ(m_ini.ReadInteger("s", "e", 7), -3);
    EXPECT_EQ(m_ini.ReadInteger("s", "none", 7), 7);
}

// Writing a shorter list over a longer one rewrites the count but leaves the higher-numbered keys
// in the file. Reading stops at the count, so the stale ANAL.2 to ANAL.4 are not returned.
TEST_F(TIniFileTest, StringListsRoundTripAndTheCountBoundsThem)
{
    const std::vector<std::string> five = {"U;a", "U;b", "I;1.2.3.4", "A;/日本", "H;h"};
    m_ini.WriteStrings("List", "ANAL", five);
    m_ini.WriteStrings("List", "ANAL", {"U;x", "U;y"});
    const std::string file = ReadFile(m_dir / "s.ini");
    EXPECT_NE(file.find("ANAL.4=H;h"), std::string::npos); // keys of the longer list stay
    std::vector<std::string> list;
    m_ini.ReadStrings("List", "ANAL", list);
    EXPECT_EQ(list, (std::vector<std::string> {"U;x", "U;y"}));
}

// ReadStrings updates the list passed in rather than replacing it. Each index below the count
// takes the file's value or keeps the old item, and reading stops at the first index that has
// neither. Key names fold case but the numbers must be written plainly, so anal.1 counts and
// ANAL.01 does not. A huge count simply stops at the first gap.
TEST_F(TIniFileTest, StringListCountsEditedByHand)
{
    const struct
    {
        const char* file;
        std::vector<std::string> before, after;
    } cases[] = {
        {"", {"a ", "b"}, {"a", "b"}}, // no count: the list stays (blanks go)
        {"", {}, {}}, // and an empty list stays empty
        {"[List]\r\nANAL.Count=0\r\nANAL.0=x\r\n", {"a"}, {}}, // a count of 0 empties
        {"[List]\r\nANAL.Count=-2\r\n", {"a"}, {}}, // so does a negative one
        {"[List]\r\nANAL.Count=3\r\nANAL.0=x\r\n", {"a", "b"}, {"x", "b"}}, // missing keys: defaults, no more
        {"[List]\r\nANAL.Count=3\r\nANAL.2=z\r\n", {"a"}, {"a"}}, // a gap ends the list
        {"[List]\r\nANAL.Count=0x3\r\nANAL.0=x\r\nANAL.1=y\r\nANAL.2=z\r\n", {}, {"x", "y", "z"}}, // hex
        {"[List]\r\nANAL.Count=0x3\r\n", {}, {}}, // a count without items reads none
        {"[List]\r\nANAL.Count=99999999\r\nANAL.0=x\r\nanal.1=y\r\nANAL.01=no\r\nANAL.99999990=no\r\n", {}, {"x", "y"}},
        {"[List]\r\nANAL.Count=2\r\nANAL.0=x\r\nANAL.0=no\r\nANAL.1=\"y \"\r\n[List]\r\nANAL.1=no\r\n",
         {},
         {"x", "y "}}, // the first key and the first section count, as for single values
        {"[List]\r\nANAL.Count=abc\r\nANAL.0=x\r\n", {"a"}, {"x"}}, // no number: the list's length
    };
    for (const auto& c : cases) {
        WriteFile(m_dir / "s.ini", c.file);
        std::vector<std::string> list = c.before;
        m_ini.ReadStrings("List", "ANAL", list);
        EXPECT_EQ(list, c.after) << c.file;
    }
}

// 20000 items replace a one-item list. The count line stays where it was in the section and all
// the items follow it, while the section after and the lines before are left untouched. A list for
// a new section is then appended at the end.
TEST_F(TIniFileTest, LongListsTakeOneReadAndOneWrite)
{
    // Each item once read or written through the whole file would take minutes here.
    std::vector<std::string> items;
    for (int i = 0; i < 20000; ++i)
        items.push_back("I;10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256));
    WriteFile(m_dir / "s.ini", "[LOG]\r\nOPENDIR=/data\r\n[List]\r\nANAL.Count=1\r\nANAL.0=old\r\n[Other]\r\nk=v\r\n");
    m_ini.WriteStrings("List", "ANAL", items);
    std::vector<std::string> read;
    m_ini.ReadStrings("List", "ANAL", read);
    EXPECT_EQ(read, items);
    const std::string file = ReadFile(m_dir / "s.ini");
    // 48 bytes cover the first four lines, so the new count is the first line of the section,
    // where the old count stood.
    EXPECT_EQ(file.substr(0, 48), "[LOG]\r\nOPENDIR=/data\r\n[List]\r\nANAL.Count=20000\r\n");
    EXPECT_NE(file.find("ANAL.19999=I;10.0.78.31\r\n[Other]\r\nk=v\r\n"), std::string::npos);
    m_ini.WriteStrings("Fresh", "L", {"a", "b"}); // a new section at the end
    EXPECT_EQ(ReadFile(m_dir / "s.ini"), file + "[Fresh]\r\nL.Count=2\r\nL.0=a\r\nL.1=b\r\n");
    EXPECT_EQ(m_ini.ReadString("Other", "k", ""), "v");
}

// Mode 0444 makes IniStore::Write and the list write and key delete of TIniFile all throw, and the
// file keeps its bytes.
TEST(IniStore, AReadOnlySettingsFileIsRefusedAndKept)
{
    TTempDir dir;
    const std::string path = dir / "Lumoview.ini";
    const std::string before = "[LOG]\r\nOPENDIR=/data\r\n";
    WriteFile(path, before);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    try {
        IniStore::Write(path, "LOG", "OPENDIR", "/other");
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), path + " に書き込めません");
    }
    TIniFile ini;
    ini.SetFileName(path);
    EXPECT_THROW(ini.WriteStrings("List", "ANAL", {"U;a"}), EIniFileException);
    EXPECT_THROW(ini.DeleteKey("LOG", "OPENDIR"), EIniFileException);
    EXPECT_EQ(ReadFile(path), before);
}

// WriteQuotedString encloses the value, so leading and trailing blanks, tabs, quotes and the empty
// string all read back exactly through plain ReadString.
TEST_F(TIniFileTest, QuotedValuesComeBackByteForByte)
{
    const char* const values[] = {" pw", "pw ", " ", "\"pw\"", "'pw'", "\"", "'", "\"\"", "a\"b'", "\tx\t", ""};
    for (const char* value : values) {
        m_ini.WriteQuotedString("UserInfo", "Password", value);
        EXPECT_EQ(m_ini.ReadString("UserInfo", "Password", "default"), value) << value;
    }
    // Values written bare before keep reading as they did.
    WriteFile(m_dir / "s.ini", "[UserInfo]\r\nPassword= pw \r\nOld=\"q\"\r\n");
    // Bare values written earlier are still trimmed and still lose their enclosing quotes.
    EXPECT_EQ(m_ini.ReadString("UserInfo", "Password", ""), "pw");
    EXPECT_EQ(m_ini.ReadString("UserInfo", "Old", ""), "q");
}

} // namespace
