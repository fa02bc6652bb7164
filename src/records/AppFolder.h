#pragma once

#include <string>
#include <vector>

namespace lumo {

/**
 * The application directory, without a trailing separator (except at the root, "/"): the
 * folder of the running executable when it is a portable application folder, else the
 * user's data folder (CurrentAppFolder below). Every file the program reads or writes is
 * named by appending "/" and a fixed name to it.
 */
std::string GetAppDir();

/**
 * Points GetAppDir somewhere else for as long as the guard lives (tests, and tools
 * that run the core against a copied application folder).
 */
class TAppDirOverride
{
public:
    explicit TAppDirOverride(std::string dir);
    ~TAppDirOverride();
    TAppDirOverride(const TAppDirOverride&) = delete;
    TAppDirOverride& operator=(const TAppDirOverride&) = delete;

private:
    std::string m_previous;
    bool m_hadPrevious;
};

// Where the programs keep their files. A folder that holds the programs together with the
// templates and may be written is a portable application folder and is used as it is.
// An installed program (templates under share/lumoview, programs in a folder the user may
// not write) keeps its files in $XDG_DATA_HOME/lumoview instead, which starts as a copy of
// the installed templates so that the user can edit them.

/** The file name of the tray program, beside which lumoview-cli lives. */
inline constexpr const char* kTrayProgramFile = "lumoview";

/** The templates whose presence beside the programs makes their folder the application folder. */
inline constexpr const char* kTemplateNames[] = {"tablehtml.ini", "newpage.html"};

/**
 * Creates dir and its missing parents, new ones readable by the user only (mode 0700, as
 * the XDG rules ask of folders a program creates). Raises the input/output error.
 */
void CreateFolders(const std::string& dir);

/** The choice of application folder for one program folder. */
struct TAppFolder
{
    /** The application folder, without a trailing separator. */
    std::string path;
    /** True when it is the program's own folder. */
    bool portable = false;
    /** Where the shipped files come from when it is not: the installed share/lumoview folder. */
    std::string shippedFiles;
};

/** The folder of the running executable, without a trailing separator (except "/"). */
std::string GetProgramDir();

/** $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share. */
std::string XdgDataHome();
/** $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config. */
std::string XdgConfigHome();

/**
 * Decides the application folder of programs living in programDir, reading the environment
 * and the file system but changing nothing: programDir when it holds every template and is
 * writable, else XdgDataHome()/lumoview. The shipped files are then programDir itself when
 * it holds the templates (a read-only copy of a portable folder), else the installed
 * folder found relative to programDir (../share/lumoview for an installation under /usr).
 */
TAppFolder ChooseAppFolder(const std::string& programDir);

/** What PrepareAppFolder did. */
struct TAppFolderPrepared
{
    /** The folder did not exist and was created. */
    bool created = false;
    /** The names of the shipped files copied into it. */
    std::vector<std::string> copied;
};

/**
 * Makes a non-portable application folder ready: creates it (and its parents, readable by
 * the user only, as the XDG rules ask) and copies into it every shipped file that is not
 * there yet, so a file the user edited is never replaced and a file added by a newer
 * version arrives. Programs (files with an execute bit) are not copied. Does nothing for a
 * portable folder. Raises the input/output error when the folder cannot be created and the
 * file errors when a copy fails.
 */
TAppFolderPrepared PrepareAppFolder(const TAppFolder& folder);

/** The choice for the running program, made once. GetAppDir() is its path unless overridden. */
const TAppFolder& CurrentAppFolder();

/**
 * For a usage text: "Application folder: PATH" and a line saying why it is that folder
 * (English; the path as the file system holds it).
 */
std::string DescribeAppFolder(const TAppFolder& folder);

/** "アプリケーションフォルダ PATH を作成しました。…": told once, when PrepareAppFolder created it. */
std::string AppFolderCreatedMessage(const std::string& path);

} // namespace lumo
