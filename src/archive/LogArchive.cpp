#include "archive/LogArchive.h"

#include "records/AppFolder.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <cctype>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lumo {

namespace {

bool IsSeparatorAt(const std::string& name, size_t pos)
{
    return name[pos] == '/' || name[pos] == '\\';
}

/** The pieces of name between "/" and "\" separators; two-byte characters stay whole. */
std::vector<std::string> SplitEntryName(const std::string& name)
{
    std::vector<std::string> parts(1);
    for (size_t pos = 0; pos < name.size();) {
        const size_t size = CharSize(name, pos);
        if (size == 1 && IsSeparatorAt(name, pos))
            parts.emplace_back();
        else
            parts.back().append(name, pos, size);
        pos += size;
    }
    return parts;
}

/**
 * Creates the folders of a contained entry name below base, refusing linked folders, and
 * returns those it created, outermost first.
 */
std::vector<std::string> CreateEntryFolders(const std::string& base, const std::string& name)
{
    std::vector<std::string> created;
    std::string path = base;
    size_t start = 0;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', start)) {
        const std::string part = name.substr(start, slash - start);
        start = slash + 1;
        if (part.empty() || part == ".")
            continue;
        path = JoinPath(path, part);
        struct stat st
        {
        };
        const bool exists = ::lstat(path.c_str(), &st) == 0;
        if (exists && S_ISLNK(st.st_mode))
            RaiseInOut(path, ELOOP);
        ForceDirectory(path);
        if (!exists)
            created.push_back(path);
    }
    return created;
}

} // namespace

std::string LogsDir()
{
    return JoinPath(GetAppDir(), "Logs");
}

std::string EntryExtension(const std::string& name)
{
    size_t dot = std::string::npos;
    for (size_t pos = 0; pos < name.size();) {
        const size_t size = CharSize(name, pos);
        if (size == 1) {
            const char c = name[pos];
            if (c == '.')
                dot = pos;
            else if (c == '/' || c == '\\' || c == ':')
                dot = std::string::npos;
        }
        pos += size;
    }
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool IsContinuousLogEntry(const std::string& name)
{
    // Any folder counts: a log stored in Logs is copied out of its subfolder when it is
    // opened, so "sub/AllLog.txt" would land on the continuous log all the same. Letter
    // case is ignored for a Logs folder on a file system that ignores it.
    const std::vector<std::string> parts = SplitEntryName(name);
    return JSameText(parts.back(), kContinuousLogName);
}

bool IsContainedEntryName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\')
        return false;
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return false;
    for (const auto& part : SplitEntryName(name)) {
        if (part == "..")
            return false;
    }
    return true;
}

std::string TLogArchive::ExtractLog()
{
    m_archiveFile.SetFileName(m_archiveName);
    m_checkFailed = !m_archiveFile.CheckArchive();
    if (m_checkFailed)
        return {};
    // Two entries are enough to know there is not exactly one: a listing of millions is never held.
    const std::vector<TArchiveEntry> entries = m_archiveFile.List(2);
    if (entries.size() != 1)
        return {};
    const TArchiveEntry& entry = entries.front();
    if (entry.kind != TEntryKind::ekFile || EntryExtension(entry.name) != ".txt" || !IsContainedEntryName(entry.name)
        || IsContinuousLogEntry(entry.name))
        return {};

    const std::string logs = LogsDir();
    std::vector<std::string> created;
    if (!DirectoryExists(logs))
        created.push_back(logs);
    ForceDirectory(logs);
    const std::vector<std::string> inside = CreateEntryFolders(logs, entry.name);
    created.insert(created.end(), inside.begin(), inside.end());
    const std::string target = JoinPath(logs, entry.name);
    try {
        m_archiveFile.ExtractEntry(entry.name, target);
    } catch (...) {
        // A failed extraction leaves no trace: the folders made for it go as well.
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            ::rmdir(it->c_str());
        throw;
    }
    return target;
}

std::string RefusedArchiveMessage(const TLogArchive& arc, const std::string& archivePath)
{
    return arc.CheckFailed() ? DamagedArchiveMessage(archivePath) : NoSingleLogMessage(archivePath);
}

std::string NoSingleLogMessage(const std::string& archivePath)
{
    return FormatMessage("書庫 %s にはログファイル (.txt) がちょうど一つだけ入っていなければなりません。",
                         PathText(archivePath));
}

} // namespace lumo
