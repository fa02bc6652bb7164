#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lumo {

/** Where a bare settings-file name is placed. */
enum class TIniDefaultDir : unsigned char { ddApplication, ddSystem, ddNone };

/** How values are fenced so that blanks at their ends survive the store. */
enum class TIniFence : unsigned char { fnDoubleQuote, fnParenthesis, fnVer11Mode, fnNone };

/**
 * The component behind every settings file. It keeps no values: every read goes to the
 * file and every write goes to the file at once (see IniStore for the file's rules).
 */
class TIniFile
{
public:
    TIniFile() = default;

    TIniDefaultDir DefaultDir() const { return m_defaultDir; }
    /** Stores the value and resolves the current file name again. */
    void SetDefaultDir(TIniDefaultDir value);

    const std::string& FileName() const { return m_fileName; }
    /** Stores the name as given and resolves the path at once. */
    void SetFileName(const std::string& value);

    TIniFence Fence() const { return m_fence; }
    void SetFence(TIniFence value) { m_fence = value; }

    /** The resolved full path of the settings file. */
    const std::string& Path() const { return m_path; }

    /**
     * Supplies the default file name, from the executable's name, when none was set:
     * the program and its command-line companion both pass the tray program's name so
     * that they share one settings file.
     */
    void Loaded(const std::string& executableName);

    std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    void WriteString(std::string_view section, std::string_view ident, std::string_view value) const;

    /**
     * Replaces strings by the list stored under name; strings also serve as the defaults.
     * The file is read once. The stored count is not trusted: the list ends at the first
     * index that is neither stored nor among the defaults.
     */
    void ReadStrings(std::string_view section, std::string_view name, std::vector<std::string>& strings) const;
    /** Stores the whole list under name, with its count, in one write of the file. */
    void WriteStrings(std::string_view section, std::string_view name, const std::vector<std::string>& strings) const;

    /** Decimal, or hexadecimal after "0x"; anything else yields defaultValue. */
    int ReadInteger(std::string_view section, std::string_view ident, int defaultValue) const;
    void WriteInteger(std::string_view section, std::string_view ident, int value) const;

    std::string ReadRawString(std::string_view section, std::string_view ident, std::string_view defaultValue) const;
    void WriteRawString(std::string_view section, std::string_view ident, std::string_view value) const;

    /**
     * Writes value in enclosing double quotes, unfenced. The store takes off one pair of
     * enclosing quotes on reading, so ReadRawString (and ReadString under fnNone) gives
     * value back byte for byte, blanks and quotes at its ends included.
     */
    void WriteQuotedString(std::string_view section, std::string_view ident, std::string_view value) const;

    /** Removes a key from the file. */
    void DeleteKey(std::string_view section, std::string_view ident) const;

    /** The settings file name the default-name rule gives for an executable: AbcDef.EXE -> Abcdef.ini. */
    static std::string DefaultFileName(const std::string& executableName);

private:
    void Resolve();
    std::string Fenced(std::string_view value) const;
    std::string Unfenced(std::string value) const;

    TIniDefaultDir m_defaultDir = TIniDefaultDir::ddApplication;
    TIniFence m_fence = TIniFence::fnNone;
    std::string m_fileName;
    std::string m_path;
};

/** The name of the tray program's executable; its settings file is shared with the CLI. */
inline constexpr const char* kTrayProgramName = "lumoview";

} // namespace lumo
