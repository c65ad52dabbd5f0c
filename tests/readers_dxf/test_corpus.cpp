// Real drawings written by other software: each is read without a crash or
// a sanitizer report, whatever the reader answers.
#include "dxf_test.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace quorvik_test {
namespace {

std::vector<std::uint8_t> fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Corpus : public DxfTest {};

TEST_F(Corpus, EveryDrawingIsReadSafely)
{
    const std::filesystem::path folder = std::filesystem::path(QUORVIK_CORPUS_DIR) / "dxf";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::size_t files = 0;
    std::size_t read = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const std::vector<std::uint8_t> bytes = fileBytes(entry.path());
        SimpleDxf::Reader reader;
        try {
            if (reader.read(bytes)) ++read;
        } catch (const SimpleDxf::ReaderError& error) {
            // A reference error is an answer like any other here.
            SCOPED_TRACE(entry.path().filename().string() + ": " + error.what());
        }
        // Every prefix cut at a line end somewhere in the middle fails safely too.
        SimpleDxf::Reader cut;
        EXPECT_FALSE(cut.read(std::span(bytes).first(bytes.size() / 2))) << entry.path();
    }
    EXPECT_GT(files, 0u);
    EXPECT_GT(read, 0u);
}

TEST_F(Corpus, SmallLineDrawingIsReadWhole)
{
    const std::vector<std::uint8_t> bytes =
        fileBytes(std::filesystem::path(QUORVIK_CORPUS_DIR) / "dxf" / "lineTest.dxf");
    SimpleDxf::Reader reader;
    ASSERT_TRUE(reader.read(bytes));
    ASSERT_TRUE(reader.header.has_value());
    EXPECT_EQ(textOf(reader.header->version), "AC1006");
    EXPECT_EQ(reader.header->extentsMax.x, 1000.0);
    EXPECT_FALSE(reader.entities.empty());
}

// Damaged drawings: bytes of a drawing that uses every record replaced by
// bytes that matter to the reader, and the drawing cut after them.
TEST_F(Corpus, DamagedDrawingsAreReadSafely)
{
    DxfWriter w;
    w.begin_section("HEADER")(9, "$ACADVER")(1, "AC1015")(9, "$INSBASE")(10, "1").end_section();
    w.begin_section("TABLES")(0, "TABLE")(2, "LAYER")(70, "1")(0, "LAYER")(2, "L")(62, "1")(0, "ENDTAB");
    w(0, "TABLE")(2, "LTYPE")(0, "LTYPE")(2, "D")(49, "1")(0, "ENDTAB").end_section();
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "A")(0, "INSERT")(2, "B")(0, "ENDBLK");
    w(0, "BLOCK")(2, "B")(0, "LINE")(8, "L")(31, "1")(0, "ENDBLK").end_section();
    w.begin_section("ENTITIES")(0, "INSERT")(2, "A")(0, "POLYLINE")(71, "2")(72, "1");
    w(0, "VERTEX")(10, "1")(0, "VERTEX")(0, "VERTEX")(0, "SEQEND")(0, "POLYLINE")(0, "VERTEX")(0, "SEQEND");
    w(0, "LWPOLYLINE")(90, "2")(10, "1")(20, "2")(42, "1")(10, "3")(20, "4")(0, "TEXT")(1, "t").end_section().end_of_file();
    const std::string original = w.result();
    constexpr char replacements[] = {'0', '1', '2', '7', '9', '\n', '\r', ' ', '\0', '-', 'A'};
    std::uint64_t state = 99;
    for (int i = 0; i < 4000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string damaged = original;
        for (int k = 0; k < 1 + i % 4; ++k) {
            const std::size_t at = (state >> (k * 8)) % damaged.size();
            damaged[at] = replacements[(state >> (40 + k)) % sizeof replacements];
        }
        if (i % 3 == 0) damaged.resize((state >> 20) % damaged.size());
        SimpleDxf::Reader reader;
        try {
            reader.read(asBytes(damaged));
        } catch (const SimpleDxf::ReaderError&) {
            // a damaged name may well refer to no block, or to its own
        }
    }
}

} // namespace
} // namespace quorvik_test
