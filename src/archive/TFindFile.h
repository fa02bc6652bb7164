#pragma once

#include "records/TCustomDate.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace lumo {

/** Which files the time filter passes. */
enum class TTimeFunc : unsigned char { tmNone, tmOlder, tmNewer };

/** Which file time the time filter compares. */
enum class TTimeKind : unsigned char { tmCreate, tmLastWrite, tmLastAccess };

/** What the walk knows of a file it reports. */
struct TSearchRec
{
    std::string name;
    std::int64_t size = 0;
    /** Last-write time as the file system keeps it (seconds and nanoseconds since the epoch). */
    std::timespec lastWrite {};
    std::timespec lastAccess {};
    /** Birth time where the file system keeps one, else the status-change time. */
    std::timespec created {};
};

/**
 * Called for each file reported: its name, the folder it was found in with a trailing
 * "/", what the walk knows of it, and a flag the handler may set to stop the search.
 */
using TOnFindEvent
    = std::function<void(const std::string& fileName, const std::string& path, const TSearchRec& search, bool& cancel)>;

/**
 * Walks a folder tree, depth first, and reports the files that match its masks and pass
 * its time filter. Folders whose name begins with "." are not entered, and neither are
 * linked folders, so a link back into the tree cannot make the walk loop. A folder that
 * cannot be listed gives no entries and the walk goes on.
 */
class TFindFile
{
public:
    TFindFile();

    bool Cancel() const { return m_cancel; }
    /** Set while a search runs (from OnFind or the idle hook) to stop it at every level. */
    void SetCancel(bool value) { m_cancel = value; }

    const std::string& FolderName() const { return m_folderName; }
    void SetFolderName(std::string value) { m_folderName = std::move(value); }

    /** Name masks ("*.zip"); an empty list matches every file. See MatchesMask. */
    std::vector<std::string>& FileMask() { return m_fileMask; }
    const std::vector<std::string>& FileMask() const { return m_fileMask; }

    bool IsFindSub() const { return m_isFindSub; }
    void SetIsFindSub(bool value) { m_isFindSub = value; }

    TTimeFunc CheckTimeIs() const { return m_checkTimeIs; }
    void SetCheckTimeIs(TTimeFunc value) { m_checkTimeIs = value; }

    TTimeKind CheckTimeKind() const { return m_checkTimeKind; }
    void SetCheckTimeKind(TTimeKind value) { m_checkTimeKind = value; }

    /** The local time the filter compares against; the moment of creation by default. */
    TDateTime CheckedTime() const { return m_checkedTime; }
    void SetCheckedTime(TDateTime value) { m_checkedTime = value; }

    void SetOnFind(TOnFindEvent handler) { m_onFind = std::move(handler); }

    /**
     * Called before every entry the walk looks at; the tray program lets its pending
     * window messages run here so that it stays responsive during a long walk.
     */
    void SetOnIdle(std::function<void()> hook) { m_onIdle = std::move(hook); }

    /**
     * Runs the search and returns the number of files reported, or -1 without searching
     * when FolderName is empty. Resets Cancel first.
     */
    int Execute();

private:
    void Walk(const std::string& folder);
    bool Passes(const std::string& name, const TSearchRec& search) const;

    bool m_cancel = false;
    std::string m_folderName = "/";
    std::vector<std::string> m_fileMask;
    bool m_isFindSub = true;
    TTimeFunc m_checkTimeIs = TTimeFunc::tmNone;
    TTimeKind m_checkTimeKind = TTimeKind::tmLastWrite;
    TDateTime m_checkedTime;
    TOnFindEvent m_onFind;
    std::function<void()> m_onIdle;
    int m_count = 0;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_visited;
};

/**
 * Mask matching: name and mask are compared with ASCII letters folded to upper case, each
 * split at its last "." into a base and an extension (no "." means no extension). An
 * empty base on either side never matches. Base and extension each match their part of
 * the mask: "?" stands for any one byte; a part without "*" must match the whole text; a
 * part with "*" matches a text that begins with what stands before its first "*" and ends
 * with what stands after its last "*". So "*.zip" matches "a.ZIP" and "archive.tar.zip"
 * but not ".zip".
 */
bool MatchesMask(const std::string& name, const std::string& mask);

/** A file time as a local date-time, to the millisecond. */
TDateTime LocalFromFileTime(const std::timespec& time);

} // namespace lumo
