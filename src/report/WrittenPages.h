#pragma once

#include "report/Fingerprint.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumo {

/** What tells one file from another and from its own earlier state, as stat sees it. */
struct TFileIdentity
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    /** The identity of the regular file at path; false when there is none. */
    bool Take(const std::string& path);
    bool operator==(const TFileIdentity&) const = default;
};

/**
 * The pages the last report wrote into a folder, kept in the application folder's
 * "ReportPages.txt" (not among the pages, which a user may publish as they are): each
 * page's name, the fingerprint of what it was made of and the identity of the file then. A
 * page whose fingerprint is the same and whose file is still that file (same inode, size,
 * modification and change times) holds the bytes it would be written with, so the next
 * report need not build it. A page deleted, edited or replaced by hand fails the identity
 * and is built again; so does every page when the list is missing or unreadable. The list
 * is only a shortcut: losing it costs time, never a wrong page.
 */
class TWrittenPages
{
public:
    static constexpr const char* kFileName = "ReportPages.txt";

    /** Reads the list at listPath of the pages in pagesDir; a missing, oversized or foreign list reads as empty. */
    TWrittenPages(std::string listPath, std::string pagesDir);

    /** Whether the page name in the folder is the one the list holds with fingerprint. */
    bool Holds(const std::string& name, const std::string& fingerprint) const;

    /** What the list holds of a page. */
    struct TEntry
    {
        std::string fingerprint;
        TFileIdentity identity;
    };
    /**
     * Replaces the list by entries (name to fingerprint and identity) and the entries read
     * for other names, beside and renamed.
     */
    void Save(const std::unordered_map<std::string, TEntry>& entries) const;

private:
    std::string m_listPath;
    std::string m_dir;
    std::unordered_map<std::string, TEntry> m_entries;
};

} // namespace lumo
