/*
 * Unpacks a zip archive from memory with libarchive, taking one header at a time and then all data
 * of that entry, because the reader only moves forward. Any failure is thrown as
 * std::runtime_error, so no partial list is returned.
 */
#include "zip_reading.hpp"

#include <memory>
#include <stdexcept>

#include <archive.h>
#include <archive_entry.h>

std::vector<qpkg::PackageEntry> read_zip(std::span<const std::uint8_t> archive_bytes)
{
    // The deleter frees the reader on the throwing paths too.
    const std::unique_ptr<archive, decltype(&archive_read_free)> a(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(a.get());
    if (archive_read_open_memory(a.get(), archive_bytes.data(), archive_bytes.size()) != ARCHIVE_OK)
        throw std::runtime_error("not a zip archive");
    std::vector<qpkg::PackageEntry> entries;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    while ((status = archive_read_next_header(a.get(), &entry)) == ARCHIVE_OK) {
        qpkg::PackageEntry e;
        e.path = archive_entry_pathname(entry);
        std::uint8_t buffer[4096];
        la_ssize_t got = 0;
        while ((got = archive_read_data(a.get(), buffer, sizeof buffer)) > 0) e.bytes.insert(e.bytes.end(), buffer, buffer + got);
        // Zero ends the entry's data; a negative count is an error.
        if (got < 0) throw std::runtime_error("damaged entry " + e.path);
        entries.push_back(std::move(e));
    }
    // The loop stops at any status but ARCHIVE_OK, and only ARCHIVE_EOF means that the last entry
    // was reached.
    if (status != ARCHIVE_EOF) throw std::runtime_error("damaged zip archive");
    return entries;
}

std::vector<std::string> paths_of(const std::vector<qpkg::PackageEntry>& entries)
{
    std::vector<std::string> paths;
    for (const qpkg::PackageEntry& e : entries) paths.push_back(e.path);
    return paths;
}
