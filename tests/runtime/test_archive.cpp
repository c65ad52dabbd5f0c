/*
 * Builds zip archives in memory, unpacks them with QAExtractArchive and checks the returned code
 * together with what is on disk afterwards. The fixture lays out one scratch folder with the
 * archive, the target and a folder outside the target, so that an entry that escapes can be seen.
 * Damaged and hostile archives come from a table of builders run by a single test, while links and
 * limited disk space have tests of their own. The simulator's records and its free space are
 * shared by the whole process, so they are reset around each test.
 */
#include "host/archive.hpp"
#include "sim/control.hpp"

#include "scratch_folder.hpp"
#include "package/damaged_zip.hpp"
#include "package/zip_writer.hpp"
#include "folder_link.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;

using qpkg::file_entry;
using qpkg::folder_entry;
using qpkg::link_entry;
using Entries = std::vector<qpkg::PackageEntry>;
using Bytes = std::vector<std::uint8_t>;

QF::Location location(const stdfs::path& path) { return QF::Location(QZ::UniString(path.string(), CC_UTF8)); }

// Only "3D-modell/" has a folder entry. The folders 3ds and Ortofoto appear just as parts of file
// names, so the extraction has to create them itself.
Entries honest_entries()
{
    return Entries{
        folder_entry("3D-modell/"),
        file_entry("3D-modell/Area.json", R"({"area": [0, 0, 100, 100]})"),
        file_entry("3D-modell/3ds/Terreng.3ds", std::string(3000, 't')),
        file_entry("3D-modell/Lisensvilk\xc3\xa5r.txt", "lisens"),
        file_entry("3D-modell/Ortofoto/ortofoto_scale_1000_x2000mm_y3000mm_\xc3\xb8.jpg", std::string(2000, 'j')),
    };
}

// Every entry below `folder`, links included, as paths relative to it.
std::vector<std::string> listing(const stdfs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overloads a missing folder gives an empty list instead of an exception.
    // The iterator does not descend into linked folders by default, so a link shows up as one
    // name.
    for (auto it = stdfs::recursive_directory_iterator(folder, error); !error && it != stdfs::recursive_directory_iterator();
         it.increment(error)) {
        names.push_back(it->path().lexically_relative(folder).generic_string());
    }
    // Directory order is unspecified, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

class Archive : public ::testing::Test {
protected:
    // The target's parent Import is created along with it. The free space is cleared here as well
    // as in TearDown, so a limit set elsewhere cannot change a result.
    void SetUp() override
    {
        sim::record::clear();
        sim::fs::set_free_space(std::nullopt);
        stdfs::create_directories(target());
        stdfs::create_directories(outside());
    }
    void TearDown() override
    {
        sim::record::clear();
        sim::fs::set_free_space(std::nullopt);
    }

    stdfs::path target() const { return scratch_.path() / "Import" / "Kart"; }
    stdfs::path outside() const { return scratch_.path() / "elsewhere"; }
    stdfs::path archive() const { return scratch_.path() / "Kart.zip"; }
    void write(const Bytes& bytes) const
    {
        scratch_.write("Kart.zip", std::string(bytes.begin(), bytes.end()));
    }
    host_error extract() const { return QAExtractArchive(location(archive()), location(target())); }

    // What lies in the scratch folder apart from the archive and the two
    // (empty) folders the test made.
    std::vector<std::string> left_over() const
    {
        std::vector<std::string> names = listing(scratch_.path());
        // Whole names are matched, so a stray "Import/up.txt" or a file below "Import/Kart" stays
        // in the list.
        std::erase_if(names, [](const std::string& n) { return n == "Kart.zip" || n == "Import" || n == "Import/Kart" || n == "elsewhere"; });
        return names;
    }

    ScratchFolder scratch_;
};

TEST_F(Archive, AnHonestArchiveUnpacksWholeNonAsciiNamesIncluded)
{
    write(qpkg::write_zip(honest_entries()));
    // Counted after the archive is written, so a difference at the end comes from the extraction
    // alone.
    const std::size_t blocks = sim::memory::counts().live_blocks;
    ASSERT_EQ(extract(), NoError);
    for (const qpkg::PackageEntry& e : honest_entries()) {
        if (e.kind != qpkg::EntryKind::file) continue;
        EXPECT_EQ(scratch_.read("Import/Kart/" + e.path), std::string(e.bytes.begin(), e.bytes.end())) << e.path;
    }
    EXPECT_EQ(listing(target()),
              (std::vector<std::string>{"3D-modell", "3D-modell/3ds", "3D-modell/3ds/Terreng.3ds", "3D-modell/Area.json",
                                        "3D-modell/Lisensvilk\xc3\xa5r.txt", "3D-modell/Ortofoto",
                                        "3D-modell/Ortofoto/ortofoto_scale_1000_x2000mm_y3000mm_\xc3\xb8.jpg"}))
        << "no temporary name is left";
    EXPECT_TRUE(sim::record::debug_prints().empty());
    EXPECT_EQ(sim::memory::counts().live_blocks, blocks);
}

// The archive is held as a function, so each one is built when its turn comes and they are not all
// in memory at once.
struct HostileCase {
    const char* name;
    std::function<Bytes()> archive;
    host_error answer;
};

Bytes honest_zip() { return qpkg::write_zip(honest_entries()); }

Bytes cut_at(double share) { return qpkg::cut_short(honest_zip(), share); }

// With `first` set, the extra entries precede the honest ones, so a link is met before the files
// that might be written through it.
Bytes with_entries(Entries extra, bool first = false)
{
    Entries entries = honest_entries();
    entries.insert(first ? entries.begin() : entries.end(), extra.begin(), extra.end());
    return qpkg::write_zip(entries);
}

// Zeros compress to very little, so the archive stays small while the entry unpacks to `size`
// bytes.
Bytes zeros(std::size_t size)
{
    qpkg::PackageEntry big{"3D-modell/3ds/Bygning.3ds", Bytes(size, 0)};
    return with_entries({big});
}

// Each row pairs one kind of damage with its own answer. ParentPath, for example, climbs two
// levels from Import/Kart/3D-modell and would land in Import/up.txt. NameNotUtf8 swaps X for the
// byte E5, which in UTF-8 must be followed by continuation bytes and not by "k"; the length stays
// the same, so the zip's offsets still hold.
const HostileCase hostile_cases[] = {
    {"CutAtAQuarter", [] { return cut_at(0.25); }, QF_ArchiveUnreadable},
    {"CutAtHalf", [] { return cut_at(0.5); }, QF_ArchiveUnreadable},
    {"CutAtNineTenths", [] { return cut_at(0.9); }, QF_ArchiveUnreadable},
    {"CutByOneByte", [] { Bytes b = honest_zip(); b.pop_back(); return b; }, QF_ArchiveUnreadable},
    {"ChecksumMismatch",
     [] {
         qpkg::PackageEntry stored = file_entry("3D-modell/Lokalt nullpunkt.txt", "Global lat: 59.91\n");
         // Stored without compression, the text appears literally in the archive and can be
         // replaced there. The new text has the same length, so only the checksum stops matching.
         stored.stored = true;
         return qpkg::replaced(with_entries({stored}), "59.91", "59.19");
     },
     QF_ArchiveUnreadable},
    {"LinkChain",
     [] { return with_entries(qpkg::link_chain(), true); },
     QF_ArchiveEntryRefused},
    {"LinkInside", [] { return with_entries({link_entry("3D-modell/copy.json", "Area.json")}); }, QF_ArchiveEntryRefused},
    {"LinkFirst", [] { return with_entries({link_entry("here", ".")}, true); }, QF_ArchiveEntryRefused},
    {"ParentPath", [] { return with_entries({file_entry("3D-modell/../../up.txt", "up")}); }, QF_ArchiveEntryRefused},
    {"AbsolutePath", [] { return with_entries({file_entry("/abs.txt", "abs")}); }, QF_ArchiveEntryRefused},
    {"NameNotUtf8",
     [] { return qpkg::replaced(with_entries({file_entry("3D-modell/Xk.txt", "x")}), "/Xk.txt", "/\xe5k.txt"); },
     QF_ArchiveNameUnreadable},
    {"PastTheCeilingSmall", [] { return zeros(std::size_t{4} << 20); }, QF_ArchiveTooLarge},
    {"PastTheCeilingLarge", [] { return zeros(std::size_t{32} << 20); }, QF_ArchiveTooLarge},
};

// Each hostile archive leaves the target as empty as it was, nothing outside
// it, and nothing live in host memory; the answer says why.
TEST_F(Archive, AHostileArchiveLeavesNothingBehind)
{
    for (const HostileCase& c : hostile_cases) {
        SCOPED_TRACE(c.name);
        write(c.archive());
        const std::size_t blocks = sim::memory::counts().live_blocks;
        EXPECT_EQ(extract(), c.answer);
        EXPECT_EQ(left_over(), std::vector<std::string>{});
        // An absolute path would land outside the scratch folder, where left_over() cannot see it.
        EXPECT_FALSE(stdfs::exists("/abs.txt"));
        EXPECT_EQ(sim::memory::counts().live_blocks, blocks);
        // The target is made anew so that files left by a failing case are not blamed on the next
        // one.
        stdfs::remove_all(target());
        stdfs::create_directory(target());
    }
}

// The limit is first 64 MiB, exactly the margin, which leaves nothing for the files. The 100000
// bytes added next are ample for the 5032 bytes the honest entries unpack to. The second run
// starts clean because the refused one left the target empty.
TEST_F(Archive, TheFreeSpaceOfTheDiskIsACeilingToo)
{
    write(honest_zip());
    sim::fs::set_free_space(std::uint64_t{64} << 20);
    EXPECT_EQ(extract(), QF_ArchiveTooLarge) << "the margin alone is left";
    EXPECT_EQ(listing(target()), std::vector<std::string>{});
    sim::fs::set_free_space((std::uint64_t{64} << 20) + 100000);
    EXPECT_EQ(extract(), NoError);
}

TEST_F(Archive, NothingIsWrittenIntoATargetThatIsALink)
{
    write(honest_zip());
    // The target is still empty, so a plain remove is enough to free its name for the link.
    stdfs::remove(target());
    if (!make_folder_link(outside(), target())) GTEST_SKIP() << no_folder_links;
    EXPECT_EQ(extract(), QF_FolderNotFound);
    EXPECT_EQ(listing(outside()), std::vector<std::string>{});
    // A trailing slash makes many systems resolve the link before looking at it, so this spelling
    // needs its own check.
    EXPECT_EQ(QAExtractArchive(location(archive()), location(target().string() + "/")), QF_FolderNotFound);
    EXPECT_EQ(listing(outside()), std::vector<std::string>{});
}

// Here the target is a real folder and the link sits one level down, where the archive's own
// "3D-modell" should go. The answer is therefore a creation error and not a missing folder, and
// the link that was there before has to survive the cleanup.
TEST_F(Archive, AFolderOnTheWayThatIsALinkIsNotFollowed)
{
    write(honest_zip());
    if (!make_folder_link(outside(), target() / "3D-modell")) GTEST_SKIP() << no_folder_links;
    EXPECT_EQ(extract(), QF_CreationError);
    EXPECT_EQ(listing(outside()), std::vector<std::string>{});
    EXPECT_EQ(listing(target()), std::vector<std::string>{"3D-modell"}) << "what was there stays";
}

TEST_F(Archive, UnreadableArchiveAndMissingPlaces)
{
    scratch_.write("garbage.zip", "this is not a zip archive at all");
    EXPECT_EQ(QAExtractArchive(location(scratch_.path() / "garbage.zip"), location(target())), QF_ArchiveUnreadable);
    EXPECT_EQ(QAExtractArchive(location(scratch_.path() / "none.zip"), location(target())), QF_FileNotFound);
    write(honest_zip());
    EXPECT_EQ(QAExtractArchive(location(archive()), location(scratch_.path() / "nowhere")), QF_FolderNotFound);
    // "nowhere" would be listed here if the failed call had created it.
    EXPECT_EQ(left_over(), std::vector<std::string>{"garbage.zip"});
}

} // namespace
