// The chunk-name table and its lookup.
#include "readers/3ds/chunk_names_3ds.hpp"

#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// The lookup takes a whole header; the fields other than the id stay zero. The host string is
// released on return, so calls to this do not disturb the block counts compared below.
std::string name_of(std::uint16_t id)
{
    chunk_header_3ds header{};
    header.id = id;
    const QZ::HostString name = chunk_name(header);
    return std::string(name.data(), name.size());
}

class ChunkNames : public ::testing::Test {
protected:
    void SetUp() override { init_chunk_name_table(); }
    void TearDown() override { free_chunk_name_table(); }
};

TEST_F(ChunkNames, TableHas591AscendingUniqueIds)
{
    const auto table = chunk_name_table();
    // An assertion that stops the test, because front() and back() below need a table that is not
    // empty.
    ASSERT_EQ(table.size(), 591u);
    // Strictly rising neighbours prove both the order and that no id occurs twice.
    for (std::size_t i = 1; i < table.size(); ++i) {
        EXPECT_LT(table[i - 1].id, table[i].id) << "entry " << i;
    }
    EXPECT_EQ(table.front().id, 0x0000);
    EXPECT_EQ(table.back().id, 0xFFFF);
}

TEST_F(ChunkNames, EveryNameCarriesThePrefixButTheExtendedDataChunks)
{
    for (const chunk_name_entry& entry : chunk_name_table()) {
        const bool extended_data = entry.id >= 0x8000 && entry.id <= 0x80F0;
        // The comparison works both ways: a prefix inside the range fails the test just as a
        // missing one outside it does.
        EXPECT_EQ(entry.name.starts_with("CHUNK_"), !extended_data) << std::hex << entry.id;
    }
}

struct name_case {
    std::uint16_t id;
    const char* name;
};

// Covers the first and last ids of the table, both ends of the extended data range, and three ids
// between entries that have no name. The blank at the end of the name for 0xFFFF is part of the
// entry.
constexpr name_case name_cases[] = {
    {0x0000, "CHUNK_NULL_CHUNK"},
    {0x0010, "CHUNK_COLOR_F"},
    {0x0C3C, "CHUNK_C_SXP_SELFI_MASKDATA"},
    {0x3D3D, "CHUNK_MDATA"},
    {0x4D4D, "CHUNK_M3DMAGIC"},
    {0x4130, "CHUNK_MSH_MAT_GROUP"},
    {0x8000, "XDATA_SECTION"},
    {0x800F, "XDATA_RFU1"},
    {0x80F0, "PARENT_NAME"},
    {0xA041, "CHUNK_MAT_SHIN2PCT"},
    {0xAFFF, "CHUNK_MAT_ENTRY"},
    {0xC6E0, "CHUNK_C_FONTSEL"},
    {0xCE70, "CHUNK_C_NTH_SERIAL_NUM"},
    {0xF150, "CHUNK_SMOOTH_GROUP_ENTRY"},
    {0xFFFF, "CHUNK_DUMMY "},
    {0x2020, "***UNKNOWN***"},
    {0x0003, "***UNKNOWN***"},
    {0xFFFE, "***UNKNOWN***"},
};

TEST_F(ChunkNames, LookupGivesTheNameOrUnknown)
{
    for (const name_case& c : name_cases) {
        EXPECT_EQ(name_of(c.id), c.name) << std::hex << c.id;
    }
}

// A plain test without the fixture, since it calls init and free itself. It needs the table to be
// absent at the start, so tests run before it must have freed theirs.
TEST(ChunkNameTable, LivesFromInitToFree)
{
    const auto before = sim::memory::counts();
    EXPECT_EQ(name_of(0x4D4D), "***UNKNOWN***");
    init_chunk_name_table();
    EXPECT_GT(sim::memory::counts().live_blocks, before.live_blocks);
    EXPECT_EQ(name_of(0x4D4D), "CHUNK_M3DMAGIC");
    free_chunk_name_table();
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
    EXPECT_EQ(name_of(0x4D4D), "***UNKNOWN***");
    free_chunk_name_table();   // a second free is harmless

    sim::memory::fail_nth_request(1);
    EXPECT_THROW(init_chunk_name_table(), std::bad_alloc);
    sim::memory::fail_nth_request(0);
    // A failed init must leave the same state as no init: an empty table and no blocks held.
    EXPECT_TRUE(chunk_name_table().empty());
    EXPECT_EQ(sim::memory::counts().live_blocks, before.live_blocks);
}

} // namespace
