#pragma once

#include "archive/TArchiveFile.h"

#include <string>

namespace lumo {

/**
 * Turns a log archive into the text file the loader reads. One object lives as long as
 * the program: its TArchiveFile keeps the type the last recognised archive name selected,
 * so a later name with an unknown extension is read as that type.
 */
class TLogArchive
{
public:
    TLogArchive() = default;

    /** The archive to extract; set by the caller, never changed by ExtractLog. */
    const std::string& ArchiveName() const { return m_archiveName; }
    void SetArchiveName(std::string value) { m_archiveName = std::move(value); }

    TArchiveFile& ArchiveFile() { return m_archiveFile; }

    /**
     * Extracts the log of ArchiveName into <appdir>/Logs and returns its full path:
     * <appdir>/Logs/ followed by the entry name as stored.
     *
     * Returns "" and writes nothing (Logs is not even created) when the archive fails the
     * full check or does not hold exactly one entry, or when that entry is not a plain
     * file whose name ends in ".txt" (byte for byte) and stays inside Logs: an absolute
     * name, a ".." component or a link is refused, and so is the continuous log's name in
     * any folder.
     *
     * The entry is written beside its target and renamed into place, replacing an older
     * file of that name; a failed extraction leaves neither the file nor the folders made
     * for it (Logs included). Raises the archive error when no type can be chosen, for a
     * ".gca" name or a type that cannot be read, or when the entry cannot be read in
     * full; the input/output error when a folder cannot be created; the file-create error
     * when the file cannot be written.
     */
    std::string ExtractLog();

    /** True when the last ExtractLog gave "" because the archive failed its check (damaged, or no archive). */
    bool CheckFailed() const { return m_checkFailed; }

private:
    std::string m_archiveName;
    TArchiveFile m_archiveFile;
    bool m_checkFailed = false;
};

/** The continuous log's name in <appdir>/Logs; no archive entry may replace it. */
inline constexpr const char* kContinuousLogName = "AllLog.txt";

/**
 * True for an entry that could end up as the continuous log: one whose last name is
 * "AllLog.txt" in any letter case, in any folder ("AllLog.txt", "./AllLog.txt",
 * "sub/AllLog.txt"; opening copies a log out of its subfolder into Logs).
 */
bool IsContinuousLogEntry(const std::string& name);

/** <appdir>/Logs, where every log the program reads is kept. */
std::string LogsDir();

/**
 * The extension of an entry name: from its last "." to the end, where only a "." after
 * the last "/", "\" or ":" counts (the second byte of a two-byte character is never taken
 * for one of them); "" when there is none.
 */
std::string EntryExtension(const std::string& name);

/**
 * True when an entry name can only land inside the folder it is extracted into: not
 * empty, not absolute (no leading "/" or "\", no drive letter) and without a ".."
 * component.
 */
bool IsContainedEntryName(const std::string& name);

/** The message for an archive that does not hold exactly one .txt log (Shift-JIS). */
std::string NoSingleLogMessage(const std::string& archivePath);

// DamagedArchiveMessage (TArchiveFile.h) is the message for an archive that fails its check.

/** The message for an archive from which arc's last ExtractLog gave no log. */
std::string RefusedArchiveMessage(const TLogArchive& arc, const std::string& archivePath);

} // namespace lumo
