#include "host/archive.hpp"
#include "sim/control.hpp"

#include "scratch_folder.hpp"
#include "package/zip_writer.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using qpkg::file_entry;
using qpkg::folder_entry;
using qpkg::link_entry;
using qpkg::write_zip_file;
using Entries = std::vector<qpkg::PackageEntry>;

QF::Location location(const std::string& path) { return QF::Location(QZ::UniString(path, CC_UTF8)); }

TEST(Archive, WritesTheSafeEntriesAndRefusesThoseLeadingOutside)
{
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch.path() / "Import");
    std::filesystem::create_directory(scratch.path() / "Import" / "Bergen");
    write_zip_file(scratch / "Kart.zip", Entries{
                                             folder_entry("Bergen/"),
                                             file_entry("Bergen/terrain.3ds", "3ds bytes"),
                                             file_entry("../evil.txt", "evil"),
                                             file_entry("/abs.txt", "abs"),
                                             file_entry("Bergen/../../up.txt", "up"),
                                             link_entry("out", "../../outside"),
                                             link_entry("rooted", "/etc/passwd"),
                                             link_entry("inside", "Bergen/terrain.3ds"),
                                             file_entry("Area.json", "{}"),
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
    write_zip_file(scratch / "links.zip", Entries{
                                              link_entry("here", "."),
                                              file_entry("here/file.txt", "through"),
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
    write_zip_file(scratch / "clean.zip", Entries{file_entry("a/b/c.txt", "c")});
    EXPECT_EQ(QAExtractArchive(location(scratch / "clean.zip"), location(scratch / "out")), NoError);
    EXPECT_EQ(scratch.read("out/a/b/c.txt"), "c") << "folders on the way are made";

    scratch.write("garbage.zip", "this is not a zip archive at all");
    EXPECT_EQ(QAExtractArchive(location(scratch / "garbage.zip"), location(scratch / "out")), QF_ArchiveUnreadable);
    EXPECT_EQ(QAExtractArchive(location(scratch / "none.zip"), location(scratch / "out")), QF_FileNotFound);
    EXPECT_EQ(QAExtractArchive(location(scratch / "clean.zip"), location(scratch / "nowhere")), QF_FolderNotFound);
}

} // namespace
