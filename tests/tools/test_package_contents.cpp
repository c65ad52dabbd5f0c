// The package as a whole: which entries it holds, in the zip archive and
// unpacked, and that the same options give the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/scratch_folder.hpp"
#include "chunk_tree_3ds.hpp"
#include "package/make_package_command.hpp"
#include "package/package_writer.hpp"
#include "zip_reading.hpp"

namespace {

// For size 16: 16 times 15 m is a width of 240 m, written as 240000 mm, and the height is three
// quarters of that, 180000 mm.
const std::string ortho16 = "3D-modell/Ortofoto/Ortofoto_scale_1000_X240000mm_Y180000mm.jpg";

// The order is part of the expectation, because whole path lists are compared; the orthophoto
// comes last, and other tests find it with back().
std::vector<std::string> side_files(const std::string& orthophoto)
{
    return {"3D-modell/Area.json", "3D-modell/Lokalt nullpunkt.txt", orthophoto};
}

// The first list is taken by value and becomes the result, so neither argument of the caller
// changes.
std::vector<std::string> join(std::vector<std::string> first, const std::vector<std::string>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

TEST(PackageContents, TheArchiveListsExactlyTheExpectedEntriesWithTheirBytes)
{
    const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(qpkg::PackageOptions{});
    const std::vector<qpkg::PackageEntry> read = read_zip(qpkg::write_zip(entries));
    const std::vector<std::string> expected = join(
        {"3D-modell/3ds/Terreng.3ds", "3D-modell/3ds/Bygning.3ds", "3D-modell/3ds/Veg.3ds", "3D-modell/3ds/Gjerder.3ds",
         "3D-modell/3ds/Objekter.3ds", "3D-modell/3ds/Vann.3ds", "3D-modell/3ds/Vegetasjon.3ds",
         "3D-modell/Basiskart/Alle data.dxf"},
        side_files(ortho16));
    EXPECT_EQ(paths_of(read), expected);
    // Equal sizes are asserted before the loop, which uses one index for both lists.
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < read.size(); ++i) EXPECT_EQ(read[i].bytes, entries[i].bytes) << read[i].path;
    // The first seven entries are the 3DS models; the eighth is the DXF, which the walk would
    // refuse.
    for (std::size_t i = 0; i < 7; ++i) {
        const WalkedModel walked = walk_3ds(read[i].bytes);
        EXPECT_TRUE(walked.ok) << read[i].path << ": " << walked.error;
    }
}

TEST(PackageContents, TheChosenCategoriesDecideTheModelsAndTheBaseMap)
{
    struct Case {
        std::vector<std::string_view> words;
        std::vector<std::string> models;
    };
    // The package keeps its own order, so "5,1" gives Bygning before Vann. --without-dxf wins over
    // a listed 100, and without --categories the seven models stay.
    const Case cases[] = {
        {{"--categories", "0,2,100"}, {"3D-modell/3ds/Terreng.3ds", "3D-modell/3ds/Veg.3ds", "3D-modell/Basiskart/Alle data.dxf"}},
        {{"--categories", "5,1"}, {"3D-modell/3ds/Bygning.3ds", "3D-modell/3ds/Vann.3ds"}},
        {{"--categories", "100"}, {"3D-modell/Basiskart/Alle data.dxf"}},
        {{"--categories", "6,100", "--without-dxf"}, {"3D-modell/3ds/Vegetasjon.3ds"}},
        {{"--without-dxf"},
         {"3D-modell/3ds/Terreng.3ds", "3D-modell/3ds/Bygning.3ds", "3D-modell/3ds/Veg.3ds", "3D-modell/3ds/Gjerder.3ds",
          "3D-modell/3ds/Objekter.3ds", "3D-modell/3ds/Vann.3ds", "3D-modell/3ds/Vegetasjon.3ds"}},
    };
    for (const Case& c : cases) {
        const qpkg::ParsedCommand parsed = qpkg::parse_make_package_command(c.words);
        ASSERT_TRUE(parsed.command) << parsed.error;
        // The side files are joined to each case, since no choice of categories leaves them out.
        EXPECT_EQ(paths_of(qpkg::build_package(parsed.command->package)), join(c.models, side_files(ortho16)))
            << c.words.back();
    }
}

TEST(PackageContents, EvilAddsARelativeEscapeAndAnAbsolutePathAtTheEnd)
{
    qpkg::PackageOptions options;
    options.evil = true;
    options.evil_absolute_path = "/some/workspace/absolute.txt";
    const std::vector<qpkg::PackageEntry> read = read_zip(qpkg::write_zip(qpkg::build_package(options)));
    // Eleven ordinary entries at 0 to 10, then the two extra ones at 11 and 12.
    ASSERT_EQ(read.size(), 13u);
    EXPECT_EQ(read[11].path, "../evil.txt");
    EXPECT_EQ(read[12].path, "/some/workspace/absolute.txt");
    EXPECT_FALSE(read[11].bytes.empty());

    // build_package refuses a relative path here by itself, without the command line's check.
    options.evil_absolute_path = "relative.txt";
    EXPECT_THROW(qpkg::build_package(options), std::invalid_argument);
}

TEST(PackageContents, ChosenEntriesStandInPlaceOfGeneratedFilesOrComeFirst)
{
    qpkg::PackageOptions options;
    options.models.fill(false);
    options.models[2] = true;
    options.orthophoto = false;
    // Area.json is listed before Veg.3ds but comes out after it: a chosen entry with a generated
    // path takes that file's place in the order, while the folder, which matches none, goes to the
    // front.
    options.chosen = {qpkg::folder_entry("3D-modell/"), qpkg::file_entry("3D-modell/Area.json", "{}"),
                      qpkg::file_entry("3D-modell/3ds/Veg.3ds", "roads")};
    const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(options);
    EXPECT_EQ(paths_of(entries), (std::vector<std::string>{"3D-modell/", "3D-modell/3ds/Veg.3ds",
                                                           "3D-modell/Basiskart/Alle data.dxf", "3D-modell/Area.json",
                                                           "3D-modell/Lokalt nullpunkt.txt"}));
    EXPECT_EQ(entries[0].kind, qpkg::EntryKind::folder);
    EXPECT_EQ(entries[1].bytes, qpkg::bytes_of("roads"));
    EXPECT_EQ(entries[3].bytes, qpkg::bytes_of("{}"));
    // Index 9 of the default package is the origin file: seven models, the base map and Area.json
    // come before it. Replacing its neighbours must not change its bytes.
    EXPECT_EQ(entries[4].bytes, qpkg::build_package(qpkg::PackageOptions{})[9].bytes) << "generated as ever";
}

TEST(PackageContents, TheSameOptionsGiveTheSameBytesAndTheSeedMovesTheBuildings)
{
    qpkg::PackageOptions options;
    options.seed = 42;
    const std::vector<std::uint8_t> first = qpkg::write_zip(qpkg::build_package(options));
    // Compares whole archives, so anything in the zip that varied between two runs, such as a time
    // of writing, would show up here.
    EXPECT_EQ(qpkg::write_zip(qpkg::build_package(options)), first);

    options.seed = 43;
    const std::vector<qpkg::PackageEntry> other = qpkg::build_package(options);
    options.seed = 42;
    const std::vector<qpkg::PackageEntry> same = qpkg::build_package(options);
    // The seed changes contents only; equal paths also make the indexes below stand for the same
    // files in both packages.
    EXPECT_EQ(paths_of(other), paths_of(same));
    EXPECT_NE(other[1].bytes, same[1].bytes) << "buildings";
    EXPECT_NE(other[0].bytes, same[0].bytes) << "terrain";
}

TEST(PackageContents, TheSizeScalesTheAreaAndTheOrthophotoName)
{
    qpkg::PackageOptions options;
    options.size = 8;
    const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(options);
    // Size 8 gives 8 times 15, or 120 m, and three quarters of it is 90 m.
    EXPECT_EQ(entries.back().path, "3D-modell/Ortofoto/Ortofoto_scale_1000_X120000mm_Y90000mm.jpg");
    EXPECT_EQ(qpkg::orthophoto_path(8), entries.back().path);
    // The nearest values outside the range, tried on build_package directly and not through the
    // command line.
    for (const int bad : {7, 65}) {
        options.size = bad;
        EXPECT_THROW(qpkg::build_package(options), std::invalid_argument) << bad;
    }
}

TEST(FolderWriter, WritesTheUnpackedPackageBelowItsFolder)
{
    ScratchFolder scratch;
    const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(qpkg::PackageOptions{});
    qpkg::write_folder(scratch.path() / "Kart", entries);
    for (const qpkg::PackageEntry& e : entries) {
        std::ifstream in(scratch.path() / "Kart" / e.path, std::ios::binary);
        // A file that was not written reads as empty and so fails against the bytes of its entry.
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_EQ(bytes, e.bytes) << e.path;
    }
}

TEST(FolderWriter, RefusesEveryPathThatIsNotPlainAndRelativeBeforeWritingAnything)
{
    // Covers parent steps, a leading slash, empty and single-dot segments, a slash at the end,
    // backslashes and the empty path.
    const char* refused[] = {"../evil.txt", "/tmp/abs.txt", "a/../../b", "a//b", "a/./b", "", "a/", "a\\..\\b", "."};
    for (const char* path : refused) {
        ScratchFolder scratch;
        // The good entry stands first on purpose: a writer that checked each path just before
        // writing it would leave first.txt behind, and the folder check below would fail.
        const std::vector<qpkg::PackageEntry> entries = {{"first.txt", {'x'}}, {path, {'y'}}};
        EXPECT_FALSE(qpkg::is_plain_relative_path(path)) << path;
        EXPECT_THROW(qpkg::write_folder(scratch.path() / "p", entries), std::invalid_argument) << path;
        EXPECT_FALSE(std::filesystem::exists(scratch.path() / "p")) << path;
    }
    // Two dots are refused only as a whole segment, so "c..d" and "..a" are ordinary names.
    for (const char* path : {"a", "3D-modell/Lokalt nullpunkt.txt", "a/b/c..d", "..a/b"})
        EXPECT_TRUE(qpkg::is_plain_relative_path(path)) << path;
}

} // namespace
