/*
 * Exercises reading a file into a byte_vector, turning those bytes into a C string and cutting a
 * text buffer into lines. The fixture gives a test a fresh fake host and a folder of its own; a
 * test writes a file there, may arm a fault, calls read_file_bytes and compares the answer, the
 * bytes kept and the reports the fake host collected. The string and line tests need neither host
 * nor folder.
 */
#include "support/file_reading.hpp"

#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "fake_host.hpp"
#include "support/host_table.hpp"

namespace {

class FileReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The fake host starts afresh here, so the report lists compared below hold just the
        // reports of the running test. The process id keeps test processes that run side by side
        // out of each other's folder.
        host_table::set(fake_host::reset_table());
        folder_ = std::filesystem::temp_directory_path() / ("quorvik-read-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override
    {
        // An armed fault would otherwise stay in force for the next test.
        sim::faults::reset();
        std::filesystem::remove_all(folder_);
    }

    QF::Location write(const std::string& name, const std::string& content)
    {
        const auto path = folder_ / name;
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // file is complete before its location is returned. Binary mode keeps the size equal to
        // content.size().
        std::ofstream(path, std::ios::binary) << content;
        return QF::Location(QZ::UniString(path.string().c_str(), CC_UTF8));
    }

    std::filesystem::path folder_;
};

// The letters repeat every 26 bytes, which does not divide 256, so neighbouring blocks differ:
// byte 0 is 'a' and byte 256 is 'w' (256 % 26 = 22). A block that is swapped or read twice shows
// in the comparison.
std::string pattern(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
    return text;
}

TEST_F(FileReading, WholeFilesAcrossBlockBoundaries)
{
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{255}, std::size_t{256},
                                   std::size_t{257}, std::size_t{512}, std::size_t{10000}}) {
        SCOPED_TRACE(size);
        const std::string content = pattern(size);
        byte_vector bytes;
        EXPECT_EQ(read_file_bytes(bytes, write("f.bin", content)), NoError);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content);
    }
    EXPECT_TRUE(fake_host::host().reports.empty());
}

TEST_F(FileReading, NoLengthAnswersTheHostCodeWithoutReport)
{
    std::filesystem::create_directories(folder_ / "folder.3ds");
    // Both fail before a length is known, and the host's code comes back silently; a file that has
    // a length but cannot be opened is reported, as the "open" case below shows.
    const std::pair<const char*, host_error> cases[] = {{"none.3ds", QF_FileNotFound}, {"folder.3ds", QF_NotAFile}};
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        byte_vector bytes;
        EXPECT_EQ(read_file_bytes(bytes, QF::Location(QZ::UniString((folder_ / name).string().c_str(), CC_UTF8))),
                  expected);
        EXPECT_TRUE(bytes.empty());
    }
    EXPECT_TRUE(fake_host::host().reports.empty());
}

// Open and read failures from the file system, each made to answer
// QF_AccessDenied from one of its calls on.
struct failure_case {
    const char* name;
    std::size_t size;
    void (*fault)();
    host_error answer;
    std::size_t bytes_kept;
    const char* report;   // after "3ds (<path>) "; nullptr: none
};

// Makes the test framework print a case by its name instead of dumping the bytes of the struct.
void PrintTo(const failure_case& c, std::ostream* out) { *out << c.name; }

// The count in a report includes the request that failed, the bytes kept do not. With 600 bytes
// and the second read failing, the first 256 are kept while totalRead says 512. With 300 bytes the
// second read brings the count to the full 300, so its error is passed over and the answer is
// NoError.
const failure_case failure_cases[] = {
    {"open", 300, [] { sim::faults::fail_file_open(QF_AccessDenied); }, QF_AccessDenied, 0,
     "file error: -2130640638"},
    {"first_read", 300, [] { sim::faults::fail_file_read(QF_AccessDenied); }, QF_AccessDenied, 0,
     "file pre-read error: -2130640638, read: 256, totalRead: 0 out of 300"},
    {"later_read", 600, [] { sim::faults::fail_file_read(QF_AccessDenied, 2); }, QF_AccessDenied, 256,
     "file read error: -2130640638, read: 256, totalRead: 512 out of 600"},
    // Once the count has reached the length, a failing read does not count.
    {"read_after_the_whole_length", 300, [] { sim::faults::fail_file_read(QF_AccessDenied, 2); }, NoError, 300,
     nullptr},
    {"read_after_exactly_one_block", 256, [] { sim::faults::fail_file_read(QF_AccessDenied, 2); }, NoError, 256,
     nullptr},
};

class FileReadingFailure : public FileReading, public ::testing::WithParamInterface<failure_case> {};

TEST_P(FileReadingFailure, ReportsOnceAndKeepsTheBytesRead)
{
    const failure_case& c = GetParam();
    const std::string content = pattern(c.size);
    const QF::Location location = write("f.3ds", content);
    c.fault();
    byte_vector bytes;
    EXPECT_EQ(read_file_bytes(bytes, location), c.answer);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), content.substr(0, c.bytes_kept));
    const std::string prefix = "3ds (" + (folder_ / "f.3ds").string() + ") ";
    EXPECT_EQ(fake_host::host().reports,
              c.report == nullptr ? std::vector<std::string>{} : std::vector<std::string>{prefix + c.report});
}

INSTANTIATE_TEST_SUITE_P(Cases, FileReadingFailure, ::testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileReading, MoreBytesThanAnnouncedEndWithMinus39)
{
    // A file of the proc file system announces a length of 0 and yet gives
    // bytes: the count never meets the length.
    const std::filesystem::path proc = "/proc/self/status";
    if (!std::filesystem::exists(proc)) GTEST_SKIP() << "no " << proc;
    byte_vector bytes;
    EXPECT_EQ(read_file_bytes(bytes, QF::Location(QZ::UniString(proc.string().c_str(), CC_UTF8))), -39);
    // The size of this file is not known beforehand, so the expected report is built from the
    // bytes that actually arrived.
    ASSERT_FALSE(bytes.empty());
    ASSERT_EQ(fake_host::host().reports.size(), 1u);
    EXPECT_EQ(fake_host::host().reports[0], "3ds (/proc/self/status) file read error totalRead: " +
                                                std::to_string(bytes.size()) + " out of 0");
}

TEST_F(FileReading, NothingStaysAllocatedAfterARead)
{
    const auto before = sim::memory::counts();
    {
        // The inner scope destroys the vector before the second count is taken. 700 bytes take
        // more than two blocks, so the vector has to grow on the way.
        byte_vector bytes;
        read_file_bytes(bytes, write("g.bin", pattern(700)));
    }
    const auto after = sim::memory::counts();
    EXPECT_EQ(after.live_blocks, before.live_blocks);
    EXPECT_EQ(after.live_handles, before.live_handles);
}

TEST(CString, CopiesBytesAndClosesWithNul)
{
    // The third case has a NUL inside: as a string it shows one character, yet text[2] must still
    // be 'b', so the copy goes by the vector's size and not up to the first NUL.
    const std::pair<std::vector<std::uint8_t>, std::size_t> cases[] = {
        {{}, 0}, {{'a', 'b'}, 2}, {{'a', 0, 'b'}, 1}};
    for (const auto& [data, visible] : cases) {
        byte_vector bytes(data.begin(), data.end());
        char* text = bytes_to_cstring(bytes);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text).size(), visible);
        EXPECT_EQ(text[data.size()], '\0');
        if (data.size() == 3) {
            EXPECT_EQ(text[2], 'b');
        }
        QZ::MemoryManager::Free(text);
    }
}

struct line_case {
    const char* source;
    std::int32_t capacity;
    std::vector<std::string> lines;
};

// The capacity includes the closing NUL, so 3 gives pieces of two characters and 2 gives single
// ones. A line keeps its "\n", and a lone "\r" does not end one. The call answers the position of
// the NUL it wrote, or null once the source is used up, which ends the loop.
TEST(ReadLine, SplitsIntoLinesAndPieces)
{
    const line_case cases[] = {
        {"ab\r\ncd", 100, {"ab\r\n", "cd"}},
        {"abcdef", 3, {"ab", "cd", "ef"}},
        {"a\n\nb\n", 100, {"a\n", "\n", "b\n"}},
        {"", 100, {}},
        {"abc", 2, {"a", "b", "c"}},
        {"a\rb", 100, {"a\rb"}},
    };
    for (const line_case& c : cases) {
        SCOPED_TRACE(c.source);
        const char* cursor = c.source;
        std::vector<std::string> lines;
        char line[100];
        while (char* end = read_line_from_buffer(line, c.capacity, &cursor)) {
            EXPECT_EQ(*end, '\0');
            lines.emplace_back(line);
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(*cursor, '\0');
    }
}

TEST(ReadLine, CapacityBelowTwoChangesNothing)
{
    const char* source = "abc";
    const char* cursor = source;
    char line[4] = {'x', 'x', 'x', 0};
    EXPECT_EQ(read_line_from_buffer(line, 1, &cursor), nullptr);
    EXPECT_EQ(read_line_from_buffer(line, 0, &cursor), nullptr);
    EXPECT_EQ(cursor, source);
    EXPECT_STREQ(line, "xxx");
}

} // namespace
