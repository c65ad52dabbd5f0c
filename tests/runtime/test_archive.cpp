/*
 * Drives QAExtractArchive over real files: a zip is built in memory, written to the scratch folder
 * as Kart.zip, unpacked into Import/Kart, and judged by the answer code and by the tree left on
 * disk. One set of honest entries is the base; the refused cases add to it, cut it or change its
 * bytes, so a refusal comes from that one difference. The simulated prints and free space outlive
 * a test, so the fixture sets them back on both sides of it. Where block counts are compared, the
 * first is read after the zip is written, so a difference belongs to the extraction.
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
#include <fstream>
#include <functional>
#include <iterator>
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

// Spelled as UTF-8 bytes, so the encoding of this source plays no part. The last character takes
// four bytes, which is a surrogate pair in UTF-16; a conversion that treats 16-bit units one by
// one would fail on it.
const std::string beyond_latin1 =
    "3D-modell/Tegnforklaring \xe2\x80\x93 \xe2\x80\x99 \xe2\x82\xac \xc4\x8c \xe5\x9c\xb0\xe5\x9b\xb3 \xf0\x9f\x98\x80.txt";

// Built anew at each call, so a caller such as with_entries may change its copy freely.
Entries honest_entries()
{
    return Entries{
        folder_entry("3D-modell/"),
        file_entry("3D-modell/Area.json", R"({"area": [0, 0, 100, 100]})"),
        file_entry("3D-modell/3ds/Terreng.3ds", std::string(3000, 't')),
        file_entry("3D-modell/Lisensvilk\xc3\xa5r.txt", "lisens"),
        file_entry("3D-modell/Ortofoto/ortofoto_scale_1000_x2000mm_y3000mm_\xc3\xb8.jpg", std::string(2000, 'j')),
        // Beyond Latin-1: a dash, a quote, the euro, a C with caron, CJK, an emoji.
        file_entry(beyond_latin1, "tegnforklaring"),
    };
}

// Every entry below `folder`, links included, as paths relative to it.
std::vector<std::string> listing(const stdfs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    // The iterator does not follow folder links by default, so a link is listed as a name but not
    // entered. An error ends the loop quietly: a folder that cannot be read gives a short or empty
    // list.
    for (auto it = stdfs::recursive_directory_iterator(folder, error); !error && it != stdfs::recursive_directory_iterator();
         it.increment(error)) {
        // Forward slashes on Windows too, so one expected list serves both systems.
        names.push_back(it->path().lexically_relative(folder).generic_string());
    }
    // A directory is read in no particular order. Sorting by bytes puts a folder before its
    // contents and "3ds" before "Area.json".
    std::sort(names.begin(), names.end());
    return names;
}

// The system's own win.ini (Windows only; empty elsewhere), which an entry
// "C:windows/win.ini" would replace.
std::string windows_ini()
{
#ifdef _WIN32
    // A file that cannot be opened reads as empty text, which still compares equal before and
    // after.
    std::ifstream in("C:/windows/win.ini", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
#else
    return {};
#endif
}

class Archive : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim::record::clear();
        sim::fs::set_free_space(std::nullopt);
        // The target has to exist beforehand: extraction answers QF_FolderNotFound for a missing
        // one and does not make it.
        stdfs::create_directories(target());
        stdfs::create_directories(outside());
    }
    // Runs after a failed ASSERT and after a skip as well, so a free space set halfway through a
    // test does not reach the next one.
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
        // Whole names are compared, so a file that landed in "elsewhere" or in the target, such as
        // "Import/Kart/3D-modell", stays in the answer.
        std::erase_if(names, [](const std::string& n) { return n == "Kart.zip" || n == "Import" || n == "Import/Kart" || n == "elsewhere"; });
        return names;
    }

    // GoogleTest makes a new fixture object for each test, so each test has its own scratch
    // folder.
    ScratchFolder scratch_;
};

TEST_F(Archive, AnHonestArchiveUnpacksWholeNonAsciiNamesIncluded)
{
    write(qpkg::write_zip(honest_entries()));
    const std::size_t blocks = sim::memory::counts().live_blocks;
    ASSERT_EQ(extract(), NoError);
    for (const qpkg::PackageEntry& e : honest_entries()) {
        if (e.kind != qpkg::EntryKind::file) continue;
        EXPECT_EQ(scratch_.read("Import/Kart/" + e.path), std::string(e.bytes.begin(), e.bytes.end())) << e.path;
    }
    // The complete list is compared, not just the expected files, so one extra name in the target
    // fails the test.
    EXPECT_EQ(listing(target()),
              (std::vector<std::string>{"3D-modell", "3D-modell/3ds", "3D-modell/3ds/Terreng.3ds", "3D-modell/Area.json",
                                        "3D-modell/Lisensvilk\xc3\xa5r.txt", "3D-modell/Ortofoto",
                                        "3D-modell/Ortofoto/ortofoto_scale_1000_x2000mm_y3000mm_\xc3\xb8.jpg", beyond_latin1}))
        << "no temporary name is left";
    EXPECT_TRUE(sim::record::debug_prints().empty());
    EXPECT_EQ(sim::memory::counts().live_blocks, blocks);
}

struct HostileCase {
    const char* name;
    // A function rather than the bytes: the archive is built when its case runs, so the large ones
    // are not held in memory together from program start.
    std::function<Bytes()> archive;
    host_error answer;
};

Bytes honest_zip() { return qpkg::write_zip(honest_entries()); }

// A zip keeps its central directory and end record at the end of the file. A cut at any share used
// below loses them wholly or in part, and even one missing byte leaves the end record incomplete.
Bytes cut_at(double share) { return qpkg::cut_short(honest_zip(), share); }

// Extras normally follow the honest entries, so an extractor that wrote while it checked would
// have left files by the time it met the bad one. With `first` the bad entry is met before them.
Bytes with_entries(Entries extra, bool first = false)
{
    Entries entries = honest_entries();
    entries.insert(first ? entries.begin() : entries.end(), extra.begin(), extra.end());
    return qpkg::write_zip(entries);
}

// Zeros deflate to roughly a thousandth, so the archive stays small while the entry unpacks to
// `size` bytes: 4 << 20 is 4194304 bytes from a few kilobytes.
Bytes zeros(std::size_t size)
{
    qpkg::PackageEntry big{"3D-modell/3ds/Bygning.3ds", Bytes(size, 0)};
    return with_entries({big});
}

// The codes keep the reasons apart: damage, a refused name or link, an undecodable name, the
// entry's kind, encryption, method and size. NameNotUtf8 swaps X for the byte e5 at equal length,
// so the zip's offsets still hold; e5 opens a three-byte sequence, which the k after it breaks.
const HostileCase hostile_cases[] = {
    {"CutAtAQuarter", [] { return cut_at(0.25); }, QF_ArchiveUnreadable},
    {"CutAtHalf", [] { return cut_at(0.5); }, QF_ArchiveUnreadable},
    {"CutAtNineTenths", [] { return cut_at(0.9); }, QF_ArchiveUnreadable},
    {"CutByOneByte", [] { Bytes b = honest_zip(); b.pop_back(); return b; }, QF_ArchiveUnreadable},
    {"ChecksumMismatch",
     [] {
         qpkg::PackageEntry stored = file_entry("3D-modell/Lokalt nullpunkt.txt", "Global lat: 59.91\n");
         // Stored without compression, the text stands in the zip as it is and can be found and
         // changed there. "59.19" is as long as "59.91", so sizes and offsets stay right and the
         // checksum alone disagrees.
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
    // A part that starts with a drive replaces the whole path when joined on
    // Windows; every other name Windows refuses, drops or folds goes too.
    {"DriveInAnInnerPart", [] { return with_entries({file_entry("3D-modell/C:windows/win.ini", "[x]")}); }, QF_ArchiveEntryRefused},
    {"DriveRelativeFolder", [] { return with_entries({file_entry("3D-modell/C:quorvik-escape/new.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"DriveFirst", [] { return with_entries({file_entry("C:quorvik-escape.txt", "x")}, true); }, QF_ArchiveEntryRefused},
    {"DriveRoot", [] { return with_entries({file_entry("C:/quorvik-escape.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"BackslashRoot", [] { return with_entries({file_entry("\\quorvik-escape.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"ColonInAName", [] { return with_entries({file_entry("3D-modell/Area.json:stream", "x")}); }, QF_ArchiveEntryRefused},
    {"TrailingDotOfAFolder", [] { return with_entries({file_entry("3D-modell./Area.json", "x")}); }, QF_ArchiveEntryRefused},
    {"TrailingDotOfAFile", [] { return with_entries({file_entry("3D-modell/Area.json.", "x")}); }, QF_ArchiveEntryRefused},
    {"TrailingSpace", [] { return with_entries({file_entry("3D-modell /Area.json", "x")}); }, QF_ArchiveEntryRefused},
    {"OnlyDots", [] { return with_entries({file_entry("3D-modell/.../x.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"DeviceName", [] { return with_entries({file_entry("3D-modell/CON", "x")}); }, QF_ArchiveEntryRefused},
    {"DeviceNameWithExtension", [] { return with_entries({file_entry("3D-modell/nul.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"DeviceNameAsFolder", [] { return with_entries({file_entry("Com1/x.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"ForbiddenCharacters", [] { return with_entries({file_entry("3D-modell/a?b*c|d.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"ControlCharacter", [] { return with_entries({file_entry("3D-modell/a\x01.txt", "x")}); }, QF_ArchiveEntryRefused},
    {"DeviceEntry", [] { return qpkg::as_device(with_entries({file_entry("3D-modell/dev", "x")}), "3D-modell/dev"); }, QF_ArchiveEntryKind},
    {"Encrypted",
     [] { return qpkg::marked_encrypted(with_entries({file_entry("3D-modell/secret.txt", "x")}), "3D-modell/secret.txt"); },
     QF_ArchiveEncrypted},
    {"Bzip2", [] { return qpkg::with_method(with_entries({file_entry("3D-modell/b.txt", "bz")}), "3D-modell/b.txt", 12); }, QF_ArchiveMethodUnsupported},
    {"Lzma", [] { return qpkg::with_method(with_entries({file_entry("3D-modell/l.txt", "xz")}), "3D-modell/l.txt", 14); }, QF_ArchiveMethodUnsupported},
    {"PastTheCeilingSmall", [] { return zeros(std::size_t{4} << 20); }, QF_ArchiveTooLarge},
    {"PastTheCeilingLarge", [] { return zeros(std::size_t{32} << 20); }, QF_ArchiveTooLarge},
};

// Each hostile archive leaves the target as empty as it was, nothing outside
// it, and nothing live in host memory; the answer says why.
TEST_F(Archive, AHostileArchiveLeavesNothingBehind)
{
    const std::string windows_ini_before = windows_ini();
    // The checks in the loop are EXPECTs, so one failing case does not hide those after it.
    for (const HostileCase& c : hostile_cases) {
        SCOPED_TRACE(c.name);
        write(c.archive());
        const std::size_t blocks = sim::memory::counts().live_blocks;
        EXPECT_EQ(extract(), c.answer);
        EXPECT_EQ(left_over(), std::vector<std::string>{});
        EXPECT_FALSE(stdfs::exists("/abs.txt"));
        // Where drives mean nothing, "C:quorvik-escape" is a plain name in the working directory;
        // on Windows it is relative to the current folder of drive C. Both places are looked at.
        for (const char* escape : {"C:quorvik-escape", "C:quorvik-escape.txt", "C:/quorvik-escape", "C:/quorvik-escape.txt",
                                   "/quorvik-escape.txt"}) {
            EXPECT_FALSE(stdfs::exists(escape)) << escape;
        }
        EXPECT_EQ(windows_ini(), windows_ini_before);
        EXPECT_EQ(sim::memory::counts().live_blocks, blocks);
        // A fresh target for the next case, so that what one case left behind is not reported
        // again under another name.
        stdfs::remove_all(target());
        stdfs::create_directory(target());
    }
}

TEST_F(Archive, TheFreeSpaceOfTheDiskIsACeilingToo)
{
    write(honest_zip());
    // 64 << 20 is 67108864 bytes, just the margin kept free, so nothing remains for the archive.
    // The 100000 bytes added further down hold the 5046 bytes its files unpack to.
    sim::fs::set_free_space(std::uint64_t{64} << 20);
    EXPECT_EQ(extract(), QF_ArchiveTooLarge) << "the margin alone is left";
    EXPECT_EQ(listing(target()), std::vector<std::string>{});
    sim::fs::set_free_space((std::uint64_t{64} << 20) + 100000);
    EXPECT_EQ(extract(), NoError);
}

TEST_F(Archive, NothingIsWrittenIntoATargetThatIsALink)
{
    write(honest_zip());
    // The empty target gives up its name so that a link to `outside` can take it.
    stdfs::remove(target());
    if (!make_folder_link(outside(), target())) GTEST_SKIP() << no_folder_links;
    EXPECT_EQ(extract(), QF_FolderNotFound);
    EXPECT_EQ(listing(outside()), std::vector<std::string>{});
    // With a slash at the end, POSIX resolves the link before looking at it, so a check for links
    // could see a plain folder. This form must be refused as well.
    EXPECT_EQ(QAExtractArchive(location(archive()), location(target().string() + "/")), QF_FolderNotFound);
    EXPECT_EQ(listing(outside()), std::vector<std::string>{});
}

TEST_F(Archive, AFolderOnTheWayThatIsALinkIsNotFollowed)
{
    write(honest_zip());
    // The link stands exactly where the archive's own folder "3D-modell/" belongs, so the files
    // below it would land in `outside` if it were followed.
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
    // "nowhere" is not in the list either: a missing target is answered, not created.
    EXPECT_EQ(left_over(), std::vector<std::string>{"garbage.zip"});
}

} // namespace
