#pragma once

#include "records/FileUtil.h"
#include "report/Fingerprint.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace lumo {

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

    /**
     * Whether the page name in the folder is the one the list holds with fingerprint;
     * identity receives the identity of the file there.
     */
    bool Holds(const std::string& name, const std::string& fingerprint, TFileIdentity& identity) const;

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
