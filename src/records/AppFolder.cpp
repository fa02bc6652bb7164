/*
 * Chooses where the programs keep their files. If the program folder holds every template and can
 * be written, that folder is used; otherwise the files go in the user's XDG data folder, which is
 * filled from a folder of shipped files. ChooseAppFolder only reads the environment and the file
 * system. PrepareAppFolder then creates the chosen folder and copies in the files. GetAppDir
 * returns the path from the one-time choice unless a TAppDirOverride guard has put another path in
 * the process-wide override.
 */
#include "records/AppFolder.h"

#include "records/BuildConfig.h"
#include "records/Charset.h"
#include "records/Errors.h"
#include "records/FileUtil.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumo {

namespace {

// The function-local static holds the override, and an empty optional means there is none. An
// override set to an empty string is therefore still an override, distinct from having none.
std::optional<std::string>& AppDirOverride()
{
    static std::optional<std::string> dir;
    return dir;
}

/** path without trailing separators; "/" stays as it is. */
std::string WithoutTrailingSlashes(std::string path)
{
    // For example, "/a/b//" becomes "/a/b". The size test keeps "/" as it is.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeDir()
{
    // A non-empty HOME wins. Otherwise the password entry of the real user is used, and "/" is the
    // last resort.
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

/** An XDG base folder: the variable when it holds an absolute path, else HOME + fallback. */
std::string XdgBase(const char* variable, const char* fallback)
{
    const char* value = std::getenv(variable);
    // A relative value such as "data" is ignored, and the fallback under the home folder is used
    // instead.
    return WithoutTrailingSlashes(value && value[0] == '/' ? std::string(value) : JoinPath(HomeDir(), fallback));
}

bool HoldsTemplates(const std::string& dir)
{
    // Every name in kTemplateNames must be present; a folder holding only some of them does not
    // count.
    return std::all_of(std::begin(kTemplateNames), std::end(kTemplateNames),
                       [&](const char* name) { return FileExists(JoinPath(dir, name)); });
}

/** The names of the regular, non-executable files of dir, sorted; none when it cannot be read. */
std::vector<std::string> ShippedNames(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* handle = ::opendir(dir.c_str());
    if (!handle)
        return names;
    while (const dirent* entry = ::readdir(handle)) {
        const std::string name = entry->d_name;
        struct stat st = {};
        // Skips ".", "..", hidden files and entries that stat cannot read. stat follows symbolic
        // links, so a link to a regular file is listed.
        if (name[0] == '.' || ::stat(JoinPath(dir, name).c_str(), &st) != 0)
            continue;
        // Any one of the three execute bits excludes the file.
        if (S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) == 0)
            names.push_back(name);
    }
    ::closedir(handle);
    // readdir gives no fixed order, so sorting makes the copy order and the copied list go by
    // name.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string GetAppDir()
{
    if (AppDirOverride())
        return *AppDirOverride();
    return CurrentAppFolder().path;
}

// Saves the previous state, so nested guards restore their values in reverse order.
TAppDirOverride::TAppDirOverride(std::string dir)
    : m_previous(AppDirOverride().value_or(std::string()))
    , m_hadPrevious(AppDirOverride().has_value())
{
    AppDirOverride() = WithoutTrailingSlashes(std::move(dir));
}

TAppDirOverride::~TAppDirOverride()
{
    if (m_hadPrevious)
        AppDirOverride() = m_previous;
    else
        AppDirOverride().reset();
}

void CreateFolders(const std::string& dir)
{
    // The recursion stops at an empty path or an existing folder, so missing parents are made
    // first, from the outermost one down.
    if (dir.empty() || DirectoryExists(dir))
        return;
    CreateFolders(ExtractFileDir(dir));
    // EEXIST is accepted only when a folder now stands there, for instance one made by another
    // process after the check. A file in the way still raises.
    if (::mkdir(dir.c_str(), 0700) != 0 && !(errno == EEXIST && DirectoryExists(dir)))
        RaiseInOut(dir, errno);
}

std::string GetProgramDir()
{
    std::string path(PATH_MAX, '\0');
    // readlink does not add a terminator, so its returned length sizes the string. A failure
    // yields ".".
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0)
        return ".";
    path.resize(static_cast<size_t>(n));
    const std::string dir = ExtractFileDir(path);
    return dir.empty() ? "." : dir;
}

std::string XdgDataHome()
{
    return XdgBase("XDG_DATA_HOME", ".local/share");
}

std::string XdgConfigHome()
{
    return XdgBase("XDG_CONFIG_HOME", ".config");
}

TAppFolder ChooseAppFolder(const std::string& programDir)
{
    TAppFolder folder;
    const bool holdsTemplates = HoldsTemplates(programDir);
    // Both tests must pass. A folder with templates that cannot be written still uses the XDG
    // folder, with the program folder as the source of the shipped files.
    if (holdsTemplates && ::access(programDir.c_str(), W_OK) == 0) {
        folder.path = programDir;
        folder.portable = true;
        return folder;
    }
    folder.path = JoinPath(XdgDataHome(), "lumoview");
    // lexically_normal removes any ".." segments that the joined relative path produces, so
    // messages show a plain path.
    folder.shippedFiles = WithoutTrailingSlashes(
        holdsTemplates
            ? programDir
            : std::filesystem::path(JoinPath(programDir, kSharedFilesFromProgramDir)).lexically_normal().string());
    return folder;
}

TAppFolderPrepared PrepareAppFolder(const TAppFolder& folder)
{
    TAppFolderPrepared prepared;
    if (folder.portable)
        return prepared;
    // This is recorded before CreateFolders runs, so it reports the state found rather than the
    // state left.
    prepared.created = !DirectoryExists(folder.path);
    CreateFolders(folder.path);
    for (const std::string& name : ShippedNames(folder.shippedFiles)) {
        const std::string target = JoinPath(folder.path, name);
        // Existing files are skipped, so edits by the user survive repeated calls.
        if (FileExists(target))
            continue;
        // A failing read or write raises here. Files copied before it stay in place, and the
        // TAppFolderPrepared result is never returned.
        WriteFileAtomic(target, ReadFileBytes(JoinPath(folder.shippedFiles, name)));
        prepared.copied.push_back(name);
    }
    return prepared;
}

const TAppFolder& CurrentAppFolder()
{
    // The first call decides, and later changes to HOME or XDG_DATA_HOME do not alter the choice.
    static const TAppFolder folder = ChooseAppFolder(GetProgramDir());
    return folder;
}

std::string DescribeAppFolder(const TAppFolder& folder)
{
    return "Application folder: " + folder.path + "\n  "
        + (folder.portable ? "(the folder of the programs, which holds the templates)"
                           : "($XDG_DATA_HOME/lumoview, by default ~/.local/share/lumoview: the folder of the\n"
                             "   programs holds no templates or is read-only; the templates are copied from\n   "
                   + folder.shippedFiles + ")")
        + "\n";
}

std::string AppFolderCreatedMessage(const std::string& path)
{
    return FormatMessage("アプリケーションフォルダ %s を作成し、テンプレートをコピーしました。"
                         "レポートとログ、設定はここに置かれます。",
                         PathText(path));
}

} // namespace lumo
