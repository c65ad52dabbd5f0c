#include "archive.hpp"
#include "sim/control.hpp"

#include "scratch_folder.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

struct ZipEntry {
    std::string path;
    std::string content;      // file content
    std::string link;         // symlink target, when not empty
    bool folder = false;
};

// Writes a zip archive of the given entries with libarchive's writer.
void write_zip(const std::string& file, const std::vector<ZipEntry>& entries)
{
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    ASSERT_EQ(archive_write_open_filename(writer, file.c_str()), ARCHIVE_OK);
    for (const ZipEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        if (!e.link.empty()) {
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_perm(entry, 0777);
            archive_entry_set_symlink(entry, e.link.c_str());
        } else if (e.folder) {
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
        } else {
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_perm(entry, 0644);
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        }
        archive_write_header(writer, entry);
        if (!e.content.empty()) archive_write_data(writer, e.content.data(), e.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

QF::Location location(const std::string& path) { return QF::Location(QZ::UniString(path, CC_UTF8)); }

TEST(Archive, WritesTheSafeEntriesAndRefusesThoseLeadingOutside)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.path() / "Import");
    std::filesystem::create_directory(scratch.path() / "Import" / "Bergen");
    write_zip(scratch / "Kart.zip", {
                                        {"Bergen/", "", "", true},
                                        {"Bergen/terrain.3ds", "3ds bytes", "", false},
                                        {"../evil.txt", "evil", "", false},
                                        {"/abs.txt", "abs", "", false},
                                        {"Bergen/../../up.txt", "up", "", false},
                                        {"out", "", "../../outside", false},
                                        {"rooted", "", "/etc/passwd", false},
                                        {"inside", "", "Bergen/terrain.3ds", false},
                                        {"Area.json", "{}", "", false},
                                    });
    sim::record::clear();
    const std::string target = scratch / "Import/Bergen";
    EXPECT_EQ(QAExtractArchive(location(scratch / "Kart.zip"), location(target)), QF_ArchiveEntryRefused);

    EXPECT_EQ(scratch.read("Import/Bergen/Bergen/terrain.3ds"), "3ds bytes");
    EXPECT_EQ(scratch.read("Import/Bergen/Area.json"), "{}");
    EXPECT_EQ(std::filesystem::read_symlink(scratch.path() / "Import/Bergen/inside"), "Bergen/terrain.3ds");
    for (const char* absent : {"Import/evil.txt", "evil.txt", "Import/Bergen/abs.txt", "Import/up.txt", "up.txt",
                               "Import/Bergen/out", "Import/Bergen/rooted"}) {
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(scratch.path() / absent))) << absent;
    }
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
    EXPECT_EQ(sim::record::debug_prints().size(), 5u) << "one print per refused entry";
    sim::record::clear();
}

TEST(Archive, NothingIsWrittenThroughALinkOfTheArchive)
{
    ScratchFolder outside;
    ScratchFolder scratch;
    // The link itself stays inside (it names the top folder), but a later entry
    // written through a link would be one way out if links were followed.
    write_zip(scratch / "links.zip", {
                                         {"here", "", ".", false},
                                         {"here/file.txt", "through", "", false},
                                     });
    std::filesystem::create_directory(scratch.path() / "out");
    EXPECT_EQ(QAExtractArchive(location(scratch / "links.zip"), location(scratch / "out")), QF_ArchiveEntryRefused);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "out" / "file.txt"));
    sim::record::clear();
}

TEST(Archive, CleanArchiveUnreadableArchiveAndMissingPlaces)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.path() / "out");
    write_zip(scratch / "clean.zip", {{"a/b/c.txt", "c", "", false}});
    EXPECT_EQ(QAExtractArchive(location(scratch / "clean.zip"), location(scratch / "out")), NoError);
    EXPECT_EQ(scratch.read("out/a/b/c.txt"), "c") << "folders on the way are made";

    scratch.write("garbage.zip", "this is not a zip archive at all");
    EXPECT_EQ(QAExtractArchive(location(scratch / "garbage.zip"), location(scratch / "out")), QF_ArchiveUnreadable);
    EXPECT_EQ(QAExtractArchive(location(scratch / "none.zip"), location(scratch / "out")), QF_FileNotFound);
    EXPECT_EQ(QAExtractArchive(location(scratch / "clean.zip"), location(scratch / "nowhere")), QF_FolderNotFound);
}

} // namespace
