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

} // namespace
} // namespace quorvik_test
