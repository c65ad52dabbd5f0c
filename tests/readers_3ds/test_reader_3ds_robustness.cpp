// Real files, cut and damaged: the reader must answer without crash, hang,
// out-of-bounds read or leak, whatever it answers.
#include "reader_3ds_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

using namespace fixture_3ds;

QZ::HostVector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take the raw bytes, so whitespace values are kept. A path that
    // cannot be opened gives an empty vector.
    return QZ::HostVector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::filesystem::path> corpus_files()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(QUORVIK_CORPUS_DIR "/3ds")) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the seeded damage below tied to the same files
    // from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST_F(Reader3ds, EveryCorpusFileIsReadWhole)
{
    const auto files = corpus_files();
    // Without this, an empty folder would pass with nothing checked.
    ASSERT_FALSE(files.empty());
    for (const auto& path : files) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = file_bytes(path);
        const read_result r = read(bytes);
        // The corpus is well formed except for its empty file.
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.trace.empty(), bytes.empty());
    }
}

TEST_F(Reader3ds, CutCorpusFilesKeepAPrefixOfTheWholeModel)
{
    for (const auto& path : corpus_files()) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = file_bytes(path);
        const read_result whole = read(bytes);
        // About 400 cuts per file: 100000 bytes give a step of 250. Below 800 bytes the step is 1,
        // and the floor of 1 keeps the loop moving.
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 400);
        for (std::size_t size = 0; size < bytes.size(); size += step) {
            // An exact-size copy, so the rest of the file does not sit behind the cut and hide a
            // read past its end.
            const QZ::HostVector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            const read_result r = read(cut);
            // Whatever the answer, what was kept was also read from the whole file.
            ASSERT_LE(r.model.materials.size(), whole.model.materials.size()) << size;
            ASSERT_LE(r.model.meshes.size(), whole.model.meshes.size()) << size;
        }
    }
}

TEST_F(Reader3ds, DamagedCorpusFilesAreReadSafely)
{
    // Fixed seed, one sequence for all files: adding a file changes the damage done to those
    // sorted after it.
    std::mt19937 random(20240611);
    for (const auto& path : corpus_files()) {
        SCOPED_TRACE(path.filename().string());
        const auto bytes = file_bytes(path);
        // With no bytes, size() - 1 would wrap around to a huge upper bound.
        if (bytes.empty()) continue;
        std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
        std::uniform_int_distribution<int> value(0, 255);
        for (int variant = 0; variant < 300; ++variant) {
            QZ::HostVector<std::uint8_t> damaged = bytes;
            // One to four writes: variant 3 makes four, variant 4 one again. Positions may repeat
            // and a value may equal the old one.
            for (int flip = 0; flip < 1 + variant % 4; ++flip) {
                damaged[position(random)] = static_cast<std::uint8_t>(value(random));
            }
            // The result is not checked; returning normally is the test.
            const read_result r = read(damaged);
            (void)r;
        }
    }
}

} // namespace
