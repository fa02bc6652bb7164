/*
 * Builds archives for the archive tests, mostly through libarchive's write API and, for LyingZip,
 * byte by byte. The libarchive writers follow one order: create a writer, choose the format and
 * filters, open the file, write a header and any data for each entry, then close and free. Check
 * turns a failing status at any of these steps into a runtime_error. Put16, Put32 and Put64 append
 * little-endian integers for the hand-made ZIP.
 */
#include "ArchiveBuilder.h"

#include "support/TestSupport.h"

#include <archive.h>
#include <archive_entry.h>

#include <filesystem>
#include <stdexcept>

namespace lumo::test {

namespace {

void Check(archive* a, int status, const char* what)
{
    // Statuses below ARCHIVE_WARN, that is failures and fatal errors, raise; a warning is
    // accepted.
    if (status < ARCHIVE_WARN)
        throw std::runtime_error(std::string(what) + ": " + (archive_error_string(a) ? archive_error_string(a) : "?"));
}

void Put16(std::string& out, unsigned value)
{
    // The low byte comes first, as ZIP stores its fields: 0x1234 becomes 0x34 followed by 0x12.
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(std::string& out, std::uint64_t value)
{
    Put32(out, static_cast<std::uint32_t>(value));
    Put32(out, static_cast<std::uint32_t>(value >> 32));
}

} // namespace

std::string LyingZip(std::uint64_t claimed, bool zip64)
{
    // The local header is 30 bytes, plus 7 for the name and 20 for the zip64 extra field, and a
    // 22-byte end record follows. That makes 59 bytes, or 79 with zip64, padded with zero bytes to
    // 99. Without zip64, claimed is cut to 32 bits.
    const std::string name = "log.txt";
    std::string zip = "PK\x03\x04";
    // 45 says zip64 support is needed; 20 is the plain version.
    Put16(zip, zip64 ? 45 : 20); // version needed
    Put16(zip, 0); // flags
    Put16(zip, 0); // stored
    Put32(zip, 0); // time and date
    Put32(zip, 0); // crc
    // 0xFFFFFFFF in both size fields tells the reader to take the sizes from the zip64 extra
    // field.
    Put32(zip, zip64 ? 0xFFFFFFFF : 0); // compressed size
    Put32(zip, zip64 ? 0xFFFFFFFF : static_cast<std::uint32_t>(claimed)); // size
    Put16(zip, static_cast<unsigned>(name.size()));
    Put16(zip, zip64 ? 20 : 0); // extra field length
    zip += name;
    if (zip64) {
        // Header id 1 with 16 bytes of data: the claimed uncompressed size, then a compressed size
        // of 0.
        Put16(zip, 1); // zip64 extended information
        Put16(zip, 16);
        Put64(zip, claimed);
        Put64(zip, 0);
    }
    zip += "PK\x05\x06"; // an end record whose directory lies far beyond the file
    // Disk numbers 0 and 0, one entry on this disk and one in total, a 46-byte directory at offset
    // 0x7FFFFFF0, and no comment.
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, 46);
    Put32(zip, 0x7FFFFFF0);
    Put16(zip, 0);
    zip.resize(99, '\0');
    return zip;
}

void WriteSparseTar(const std::string& path, std::int64_t claimed)
{
    archive* a = archive_write_new();
    Check(a, archive_write_set_format_pax_restricted(a), "tar");
    Check(a, archive_write_open_filename(a, path.c_str()), "open");
    archive_entry* e = archive_entry_new();
    archive_entry_set_pathname(e, "log.txt");
    archive_entry_set_filetype(e, AE_IFREG);
    archive_entry_set_perm(e, 0644);
    // The entry claims claimed bytes, but only the range from 0 to 1024 holds data, and only those
    // 1024 bytes of x are written.
    archive_entry_set_size(e, claimed);
    archive_entry_sparse_add_entry(e, 0, 1024);
    Check(a, archive_write_header(a, e), "header");
    const std::string data(1024, 'x');
    archive_write_data(a, data.data(), data.size());
    archive_entry_free(e);
    Check(a, archive_write_close(a), "close");
    archive_write_free(a);
}

void WriteArchive(const std::string& path, const std::vector<TEntrySpec>& entries, TArchiveFormat format)
{
    // Parent folders are created first, since opening the file does not create them. Every entry
    // gets the same fixed modification time and mode 0644, and folders get 0755. Only files get a
    // size and data, and data is written only when there is some. A hard link is written as a
    // regular entry that names its target.
    const auto parent = std::filesystem::path(path).parent_path();
    if (!parent.empty())
        std::filesystem::create_directories(parent);
    archive* a = archive_write_new();
    switch (format) {
    case TArchiveFormat::Zip:
        Check(a, archive_write_set_format_zip(a), "zip");
        break;
    case TArchiveFormat::StoredZip:
        Check(a, archive_write_set_format_zip(a), "zip");
        Check(a, archive_write_set_options(a, "zip:compression=store"), "store");
        break;
    case TArchiveFormat::Tar:
        Check(a, archive_write_set_format_pax_restricted(a), "tar");
        break;
    case TArchiveFormat::TarGz:
        Check(a, archive_write_set_format_pax_restricted(a), "tar");
        Check(a, archive_write_add_filter_gzip(a), "gzip");
        break;
    case TArchiveFormat::SevenZip:
        Check(a, archive_write_set_format_7zip(a), "7z");
        break;
    }
    Check(a, archive_write_open_filename(a, path.c_str()), "open");
    for (const auto& item : entries) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, item.name.c_str());
        archive_entry_set_perm(e, 0644);
        archive_entry_set_mtime(e, 1120349130, 0);
        switch (item.kind) {
        case TEntrySpec::File:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_size(e, static_cast<la_int64_t>(item.data.size()));
            break;
        case TEntrySpec::Folder:
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
            break;
        case TEntrySpec::Symlink:
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, item.linkTarget.c_str());
            break;
        case TEntrySpec::Hardlink:
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_hardlink(e, item.linkTarget.c_str());
            break;
        }
        Check(a, archive_write_header(a, e), "header");
        if (item.kind == TEntrySpec::File && !item.data.empty())
            archive_write_data(a, item.data.data(), item.data.size());
        archive_entry_free(e);
    }
    Check(a, archive_write_close(a), "close");
    archive_write_free(a);
}

void WriteArchive(const std::string& path, const std::string& entryName, const std::string& data, TArchiveFormat format)
{
    // The braces build a TEntrySpec of kind File from the name and the data.
    WriteArchive(path, std::vector<TEntrySpec> {{entryName, data}}, format);
}

void DamageFile(const std::string& path, const std::string& marker)
{
    std::string bytes = ReadFile(path);
    const auto at = bytes.find(marker);
    if (at == std::string::npos)
        throw std::runtime_error("marker not in " + path);
    // XOR with 0x20 flips one bit, so an ASCII letter changes case: x (0x78) becomes X (0x58). A
    // missing marker raises instead of leaving the file undamaged without notice.
    bytes[at] = static_cast<char>(bytes[at] ^ 0x20);
    WriteFile(path, bytes);
}

} // namespace lumo::test
