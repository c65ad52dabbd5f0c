// The command line of quorvik-make-package, and the tool itself run as a
// separate process.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "child_process.hpp"
#include "runtime/scratch_folder.hpp"
#include "package/make_package_command.hpp"
#include "zip_reading.hpp"

namespace {

// Checks the command-line parser through direct calls and the built tool by running it as a child
// process. The parser cases share one helper and look at the returned command or error text. The
// tool cases build a word list, write into a scratch folder of their own, then judge the exit code
// and the files found there.
qpkg::ParsedCommand parse(std::vector<std::string_view> words) { return qpkg::parse_make_package_command(words); }

TEST(MakePackageCommand, ReadsEveryOption)
{
    // The two category numbers reach different fields: 3 sets the fourth of the seven model flags,
    // while 100 turns on the base map.
    const qpkg::ParsedCommand parsed = parse({"--output", "out", "--name", "Kart_2023.v2", "--categories", "3,100",
                                              "--seed", "99", "--size", "64", "--evil", "--evil-path", "/w/abs.txt"});
    // Stops the test when parsing failed, because the next line dereferences the optional command.
    ASSERT_TRUE(parsed.command) << parsed.error;
    const qpkg::MakePackageCommand& c = *parsed.command;
    EXPECT_EQ(c.output, "out");
    EXPECT_EQ(c.package.name, "Kart_2023.v2");
    EXPECT_EQ(c.package.models, (std::array<bool, 7>{false, false, false, true, false, false, false}));
    EXPECT_TRUE(c.package.base_map);
    EXPECT_EQ(c.package.seed, 99u);
    EXPECT_EQ(c.package.size, 64);
    EXPECT_TRUE(c.package.evil);
    EXPECT_EQ(c.package.evil_absolute_path, "/w/abs.txt");
    EXPECT_FALSE(c.unpacked);

    // With no words at all the parser still yields a full command, so this pins the defaults.
    const qpkg::ParsedCommand defaults = parse({});
    ASSERT_TRUE(defaults.command);
    EXPECT_EQ(defaults.command->output, ".");
    EXPECT_EQ(defaults.command->package.name, "Kartpakke");
    EXPECT_TRUE(defaults.command->package.base_map);
    EXPECT_FALSE(defaults.command->package.evil);
}

TEST(MakePackageCommand, RefusesWordsItCannotUse)
{
    // Sizes 7 and 65 lie one step outside 8 and 64, which other tests here use with success. The
    // remaining rows each hold one fault, such as text after a number, a separator in a name or
    // two options that exclude each other.
    const std::vector<std::vector<std::string_view>> cases = {
        {"--size"},
        {"--size", "7"},
        {"--size", "65"},
        {"--size", "16x"},
        {"--seed", "-1"},
        {"--categories", "7"},
        {"--categories", "0,,2"},
        {"--categories", ""},
        {"--name", "../up"},
        {"--name", "a/b"},
        {"--name", ""},
        {"--evil-path", "relative.txt"},
        {"--unpacked", "--evil"},
        {"--colour"},
    };
    for (const auto& words : cases) {
        const qpkg::ParsedCommand parsed = parse(words);
        EXPECT_FALSE(parsed.command) << words.front() << " " << (words.size() > 1 ? words[1] : "");
        EXPECT_FALSE(parsed.error.empty());
    }
}

int run_tool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), QUORVIK_MAKE_PACKAGE);
    return run_program(arguments);
}

// Binary mode keeps line-end translation from altering the bytes. A file that cannot be opened
// yields an empty vector.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the output folder differs between the two runs, so byte-equal archives show that the
// content does not depend on the time or place of the run.
TEST(MakePackageTool, WritesTheSameArchiveTwiceAndNeverTheEvilFiles)
{
    ScratchFolder scratch;
    const std::string absolute = scratch / "absolute-evil.txt";
    const std::vector<std::string> words = {"--name", "Evil", "--size", "8", "--evil", "--evil-path", absolute};
    std::vector<std::string> first = words, second = words;
    first.insert(first.end(), {"--output", scratch / "a"});
    second.insert(second.end(), {"--output", scratch / "b"});
    ASSERT_EQ(run_tool(first), 0);
    ASSERT_EQ(run_tool(second), 0);
    const std::vector<std::uint8_t> archive = file_bytes(scratch.path() / "a" / "Evil.zip");
    EXPECT_EQ(archive, file_bytes(scratch.path() / "b" / "Evil.zip"));
    const std::vector<std::string> paths = paths_of(read_zip(archive));
    // Eleven regular entries come first; the two evil ones close the archive at indexes 11 and 12.
    ASSERT_EQ(paths.size(), 13u);
    EXPECT_EQ(paths[11], "../evil.txt");
    EXPECT_EQ(paths[12], std::filesystem::path(absolute).generic_string()) << "zip names separate with /";
    // The evil paths may exist as names inside the archive, but neither target may appear on disk.
    EXPECT_FALSE(std::filesystem::exists(absolute));
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "evil.txt"));
}

TEST(MakePackageTool, WritesTheUnpackedProjectFolderAndReportsBadWords)
{
    ScratchFolder scratch;
    ASSERT_EQ(run_tool({"--output", scratch / "import", "--name", "Prosjekt", "--unpacked", "--categories", "0,100"}), 0);
    const std::filesystem::path package = scratch.path() / "import" / "Prosjekt" / "3D-modell";
    EXPECT_TRUE(std::filesystem::is_regular_file(package / "3ds" / "Terreng.3ds"));
    EXPECT_FALSE(std::filesystem::exists(package / "3ds" / "Veg.3ds"));
    EXPECT_TRUE(std::filesystem::is_regular_file(package / "Basiskart" / "Alle data.dxf"));
    EXPECT_TRUE(std::filesystem::is_regular_file(package / "Lokalt nullpunkt.txt"));
    // The refused words must give code 2 before the output folder is created.
    EXPECT_EQ(run_tool({"--output", scratch / "x", "--unpacked", "--evil"}), 2);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() / "x"));
    EXPECT_EQ(run_tool({"--help"}), 0);
}

// Folder and name beyond ASCII (and beyond the ANSI code page of Windows)
// are written as given: the tool reads its command line as UTF-8 text.
TEST(MakePackageTool, WritesNamesBeyondAsciiAsGiven)
{
    ScratchFolder scratch;
    const std::string output = "\xd0\x9f\xd1\x80\xd0\xbe\xd0\xb5\xd0\xba\xd1\x82";   // Cyrillic "Project"
    const std::string name = "Kart \xc3\x86r\xc3\xb8y";
    ASSERT_EQ(run_tool({"--output", scratch / output, "--name", name, "--size", "8"}), 0);
    // Goes through from_utf8 because a path built straight from narrow text is read in the
    // system's code page on Windows.
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() / sim::paths::from_utf8(output + "/" + name + ".zip")));
    ASSERT_EQ(run_tool({"--output", scratch / output, "--name", name, "--unpacked", "--categories", "0"}), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(scratch.path() / sim::paths::from_utf8(output + "/" + name) / "3D-modell" /
                                                 "3ds" / "Terreng.3ds"));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path() / sim::paths::from_utf8(output))) {
        names.push_back(sim::paths::utf8(entry.path().filename()));
    }
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{name, name + ".zip"}));
}

} // namespace
