#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumo {

// Text files are bytes: lines end at CR, LF or CR LF when read, and every line is written
// with CR LF. Files that hold the user's data are written beside their target and renamed
// into place, so a crash or a full disk never leaves one half-written.

/**
 * The line of text that starts at pos, without its break (CR, LF or CR LF); pos moves past
 * the break. False when pos is at the end of text. Every line splitter here goes through it.
 */
bool NextLine(std::string_view text, size_t& pos, std::string_view& line);

/** Splits text into lines at CR, LF or CR LF; the breaks are not part of the lines. */
void SplitLines(std::string_view text, std::vector<std::string>& lines);

/** The whole file as bytes; raises the file-open error when it cannot be read. */
std::string ReadFileBytes(const std::string& path);

/** The whole file as lines; raises the file-open error when it cannot be read. */
std::vector<std::string> ReadLines(const std::string& path);

/**
 * Reads a file line by line through a buffer, for files too large to hold twice.
 * Lines end as for SplitLines. Every byte is looked at once, however long the line.
 */
class TLineReader
{
public:
    /**
     * Opens path; raises the file-open error when it cannot. A line longer than
     * maxLineBytes (0: no limit) is skipped without being held whole.
     */
    explicit TLineReader(const std::string& path, size_t maxLineBytes = 0);
    ~TLineReader();
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    /** The next line into line; false at the end of the file. Raises on a read error. */
    bool Next(std::string& line);

    /**
     * The next block of whole lines, about minSize bytes or more (less at the end of the
     * file), ending with the break of its last line; split it with NextLine. The view stays
     * valid until the next call. False at the end of the file. Raises on a read error.
     */
    bool NextBlock(std::string_view& lines, size_t minSize = size_t {1} << 24);

    /** Bytes consumed so far, for progress reports. */
    unsigned long long Position() const { return m_consumed; }

    /** Lines skipped so far for being longer than the limit. */
    unsigned long long SkippedLines() const { return m_skippedLines; }

private:
    bool Fill();

    std::FILE* m_file = nullptr;
    std::string m_path;
    std::string m_buffer;
    size_t m_maxLine = 0;
    size_t m_pos = 0; // start of the current line in m_buffer
    size_t m_scan = 0; // where the search for its end goes on
    bool m_eof = false;
    bool m_pendingCr = false;
    bool m_skipping = false; // the current line passed the limit; its bytes are dropped
    unsigned long long m_consumed = 0;
    unsigned long long m_skippedLines = 0;
    unsigned long long m_fileSize = 0; // as it was when opened; 0 when not known
    unsigned long long m_read = 0;
};

/** Whether a file renamed into place is first synced to the disk. */
enum class TDurability {
    /** Synced before the rename: the user's data survives a crash. */
    kSynced,
    /** Renamed only: for files that can always be made again, such as report pages. */
    kRenameOnly,
};

/**
 * A file written beside its target and renamed into place by Commit. Until then the
 * target is untouched; a writer destroyed without Commit removes its temporary file.
 * Raises the file-create error when the file cannot be created, written or renamed, and
 * the read-only error, before anything is written, when the target is read-only.
 *
 * The temporary file has no name while it is written (where the file system allows), so
 * a process killed halfway leaves nothing behind; it is given a name only for the rename.
 * Named temporaries ("target.tmp-XXXXXX") are locked while their writer lives; the first
 * writer into a folder removes the ones whose writer is gone.
 */
struct TFileIdentity;

class TAtomicFile
{
public:
    explicit TAtomicFile(std::string target, TDurability durability = TDurability::kSynced);
    ~TAtomicFile();
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    void Write(std::string_view bytes);
    /** Writes line followed by CR LF. */
    void WriteLine(std::string_view line);
    /**
     * Flushes, syncs (unless renamed only) and renames the file into place; identity, when
     * given, receives the identity of the file written, once it is in place.
     */
    void Commit(TFileIdentity* identity = nullptr);

    const std::string& Target() const { return m_target; }

private:
    [[noreturn]] void Fail(int err);

    std::string m_target;
    std::string m_temp; // the temporary's name, empty while it has none
    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_buffer;
    TDurability m_durability;
    bool m_committed = false;
};

/**
 * Raises the read-only error naming path when it is an existing file that its owner made
 * read-only (or that this process may not write); nothing when it may be replaced.
 */
void CheckWritable(const std::string& path);

/** Writes temporaries with a name from the start (as on file systems without unnamed files): for tests. */
void UseNamedTemporaries(bool named);

/**
 * Removes this program's temporaries in dir ("name.tmp-XXXXXX", regular files of this
 * user) whose writer is gone; anything else stays. Returns how many were removed.
 */
int RemoveStaleTemporaries(const std::string& dir);

/** Writes bytes to path through TAtomicFile. */
void WriteFileAtomic(const std::string& path, std::string_view bytes);

/** What tells one file from another and from its own earlier state, as stat sees it. */
struct TFileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1; // -1: no file
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    /** The identity of the regular file at path; false (and size -1) when there is none. */
    bool Take(const std::string& path);
    /** The identity of the open file fd. */
    bool TakeOpen(int fd);
    bool operator==(const TFileIdentity&) const = default;
};

/**
 * Writes bytes to path through TAtomicFile, renamed only, unless the file there already
 * holds exactly these bytes: then it is left alone. True when it wrote. When identity is
 * given, it receives the identity of the file that holds the bytes (the one written, or
 * the one compared), taken from the file itself, not from whatever path names later.
 */
bool WriteFileIfChanged(const std::string& path, std::string_view bytes, TFileIdentity* identity = nullptr);

/**
 * True when the file at path holds exactly bytes (false when it cannot be read); then
 * identity, when given, receives that file's identity.
 */
bool FileHolds(const std::string& path, std::string_view bytes, TFileIdentity* identity = nullptr);

/** Writes the lines, each followed by CR LF, to path through TAtomicFile. */
void WriteLines(const std::string& path, const std::vector<std::string>& lines);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

/** Creates one directory level when it does not exist; raises the input/output error on failure. */
void ForceDirectory(const std::string& path);

/** The folder part of path, without a trailing separator ("" when there is none). */
std::string ExtractFileDir(const std::string& path);
/** The name part of path. */
std::string ExtractFileName(const std::string& path);
/** The extension: from the last "." of the name part to its end, "" when there is none. */
std::string ExtractFileExt(const std::string& path);

/** dir + "/" + name. */
std::string JoinPath(const std::string& dir, const std::string& name);

} // namespace lumo
