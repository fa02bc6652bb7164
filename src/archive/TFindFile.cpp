/*
 * Walks a folder tree and counts the regular files, links to them included, that pass the mask
 * list and the optional time test, reporting each one through m_onFind. Execute resets the count,
 * the cancel flag and the set of visited folders before Walk recurses. Walk calls m_onIdle once
 * per directory item. A cancel set by either callback stops the whole walk. The (device, inode)
 * set keeps a folder from being entered twice.
 */
#include "archive/TFindFile.h"

#include "records/FileUtil.h"
#include "records/SjisString.h"

#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace lumo {

namespace {

// Only single-byte letters are raised, stepping by CharSize, so the second byte of a two-byte
// character is never altered.
std::string UpperAscii(const std::string& s)
{
    std::string out = s;
    for (size_t pos = 0; pos < out.size();) {
        const size_t size = CharSize(out, pos);
        if (size == 1 && out[pos] >= 'a' && out[pos] <= 'z')
            out[pos] = static_cast<char>(out[pos] - 'a' + 'A');
        pos += size;
    }
    return out;
}

/** text and pattern of the same length, "?" standing for any byte. */
bool SameWithJokers(std::string_view text, std::string_view pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != text[i])
            return false;
    }
    return true;
}

// Only the text before the first "*" and after the last "*" is compared, and the stars must leave
// room for both. For example, mask "A*C" matches "ABBC": the head "A" and the tail "C" fit within
// its 4 bytes.
bool MatchesPart(std::string_view text, std::string_view mask)
{
    const size_t first = mask.find('*');
    if (first == std::string_view::npos)
        return SameWithJokers(text, mask);
    const std::string_view head = mask.substr(0, first);
    const std::string_view tail = mask.substr(mask.rfind('*') + 1);
    if (text.size() < head.size() + tail.size())
        return false;
    return SameWithJokers(text.substr(0, head.size()), head)
        && SameWithJokers(text.substr(text.size() - tail.size()), tail);
}

// The dot belongs to neither part, and a name without a dot has an empty extension. So mask "*"
// matches only dotless names, while "*.*" matches every name.
void SplitAtLastDot(const std::string& s, std::string_view& base, std::string_view& extension)
{
    const std::string_view view(s);
    const size_t dot = view.rfind('.');
    if (dot == std::string_view::npos) {
        base = view;
        extension = {};
    } else {
        base = view.substr(0, dot);
        extension = view.substr(dot + 1);
    }
}

std::timespec FromStatx(const struct statx_timestamp& t)
{
    std::timespec out {};
    out.tv_sec = static_cast<std::time_t>(t.tv_sec);
    out.tv_nsec = static_cast<long>(t.tv_nsec);
    return out;
}

} // namespace

bool MatchesMask(const std::string& name, const std::string& mask)
{
    const std::string upperName = UpperAscii(name);
    const std::string upperMask = UpperAscii(mask);
    std::string_view nameBase, nameExt, maskBase, maskExt;
    SplitAtLastDot(upperName, nameBase, nameExt);
    SplitAtLastDot(upperMask, maskBase, maskExt);
    // A name or mask starting with its only dot, such as ".profile", has an empty base and never
    // matches.
    if (nameBase.empty() || maskBase.empty())
        return false;
    return MatchesPart(nameBase, maskBase) && MatchesPart(nameExt, maskExt);
}

TDateTime LocalFromFileTime(const std::timespec& time)
{
    // Nanoseconds are truncated to whole milliseconds: 999999999 ns adds 999 ms.
    return LocalFromUnix(time.tv_sec) + std::chrono::milliseconds(time.tv_nsec / 1000000);
}

// The time test compares against the moment of construction unless the reference time is changed.
TFindFile::TFindFile()
    : m_checkedTime(TClock::Instance().Now())
{
}

int TFindFile::Execute()
{
    if (m_folderName.empty())
        return -1;
    m_count = 0;
    m_cancel = false;
    m_visited.clear();
    std::string folder = m_folderName;
    // A trailing "/" is dropped, except for "/" itself, so the prefix built in Walk never doubles
    // the separator.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    Walk(folder);
    return m_count;
}

void TFindFile::Walk(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    struct stat self
    {
    };
    // When fstat fails, the folder is still walked, just without being recorded.
    if (::fstat(::dirfd(dir), &self) == 0
        && !m_visited.emplace(static_cast<std::uint64_t>(self.st_dev), static_cast<std::uint64_t>(self.st_ino))
                .second) {
        ::closedir(dir);
        return;
    }
    const std::string prefix = folder == "/" ? folder : folder + "/";
    while (const dirent* item = ::readdir(dir)) {
        if (m_onIdle)
            m_onIdle();
        if (m_cancel)
            break;
        const std::string name = item->d_name;
        if (name == "." || name == "..")
            continue;
        struct statx stx
        {
        };
        // AT_SYMLINK_NOFOLLOW makes a link to a folder fail S_ISDIR, so it is never recursed into.
        if (::statx(::dirfd(dir), item->d_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
            continue;
        if (S_ISDIR(stx.stx_mode)) {
            // Folders whose names begin with "." are skipped. m_count keeps growing across the
            // recursion.
            if (m_isFindSub && name[0] != '.')
                Walk(prefix + name);
            if (m_cancel)
                break;
            continue;
        }
        // A link counts as what it leads to, but a linked folder is never entered.
        if (S_ISLNK(stx.stx_mode) && ::statx(::dirfd(dir), item->d_name, 0, STATX_BASIC_STATS | STATX_BTIME, &stx) != 0)
            continue;
        if (!S_ISREG(stx.stx_mode))
            continue;
        TSearchRec search;
        search.name = name;
        search.size = static_cast<std::int64_t>(stx.stx_size);
        search.lastWrite = FromStatx(stx.stx_mtime);
        search.lastAccess = FromStatx(stx.stx_atime);
        // Uses birth time when the file system reports it, otherwise the status-change time.
        search.created = FromStatx((stx.stx_mask & STATX_BTIME) ? stx.stx_btime : stx.stx_ctime);
        if (!Passes(name, search))
            continue;
        ++m_count;
        if (m_onFind) {
            // The handler sees the current flag and may set it; the break here and the check after
            // recursion unwind every level.
            bool cancel = m_cancel;
            m_onFind(name, prefix, search, cancel);
            m_cancel = cancel;
        }
        if (m_cancel)
            break;
    }
    ::closedir(dir);
}

bool TFindFile::Passes(const std::string& name, const TSearchRec& search) const
{
    // An empty mask list lets every name through to the time test.
    if (!m_fileMask.empty()) {
        bool matched = false;
        for (const auto& mask : m_fileMask) {
            if (MatchesMask(name, mask)) {
                matched = true;
                break;
            }
        }
        if (!matched)
            return false;
    }
    if (m_checkTimeIs == TTimeFunc::tmNone)
        return true;
    const std::timespec& time = m_checkTimeKind == TTimeKind::tmCreate ? search.created
        : m_checkTimeKind == TTimeKind::tmLastAccess                   ? search.lastAccess
                                                                       : search.lastWrite;
    const TDateTime local = LocalFromFileTime(time);
    // Both comparisons are strict, so a file with exactly the reference time fails either test.
    return m_checkTimeIs == TTimeFunc::tmOlder ? local < m_checkedTime : local > m_checkedTime;
}

} // namespace lumo
