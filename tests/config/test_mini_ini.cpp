// The bracketed key-value reader and writer, on files in a test folder.
#include "config_fixture.hpp"
#include "plugin_stand_in.hpp"

#include "config/mini_ini.hpp"

#include "host/error_codes.hpp"
#include "sim/control.hpp"

#include <array>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using entry_list = std::vector<std::pair<std::string, std::string>>;

// File names are passed as UTF-8, the encoding in which the tests write their paths.
QZ::UniString text_of(const std::string& text) { return QZ::UniString(text, CC_UTF8); }

// The reader's storage, sized as a caller chooses.
struct reader_storage {
    // The buffer size is also the largest file the reader accepts, so a test chooses it to reach
    // that limit. The default is larger than any of the scan cases.
    explicit reader_storage(std::size_t entry_count, std::size_t buffer_size = 4096)
        : entries(entry_count), buffer(buffer_size) {}
    std::vector<MiniIniEntry> entries;
    std::vector<char> buffer;
    std::array<char, 8192> error{};
};

// Gives the reader and writer tests a shared way to put a text beside the plug-in and read it in
// one step.
class MiniIniTest : public ConfigFixture {
protected:
    // Writes `content` next to the plug-in file and reads it back.
    bool read_next_to_plugin(const std::string& content, reader_storage& storage)
    {
        write_file(plugin_dir() / "url.txt", content);
        // With false the name is looked up in the plug-in file's folder; with true it is taken as
        // a full path.
        return MiniIniConfigRead(text_of("url.txt"), false, storage.entries, storage.buffer, storage.error);
    }
};

struct scan_case {
    const char* name;
    std::string content;
    entry_list expected;
};

// GoogleTest finds this by argument type and prints the name of a failing case instead of the raw
// bytes of the struct.
void PrintTo(const scan_case& c, std::ostream* out) { *out << c.name; }

// The longest key and value the reader keeps; one character more and the entry is skipped. They
// stand above the table because objects in one file are initialised from top to bottom.
const std::string key255(255, 'k');
const std::string value1791(1791, 'v');

// The rules behind the cases: a key runs from an opening bracket to the next equals sign, and the
// value from there to the next closing bracket, with nothing trimmed. So "[note] [open_main=x]"
// has the key "note] [open_main", and "[a=b=c]" the value "b=c". An entry with an empty or
// overlong part is skipped and the scan goes on after it. An entry that lacks its equals sign or
// closing bracket ends the scan, but what was found before stays and the read still succeeds.
const scan_case scan_cases[] = {
    {"one_entry", "[open_main=x]", {{"open_main", "x"}}},
    {"value_keeps_equals_signs", "[a=b=c]", {{"a", "b=c"}}},
    {"stray_bracket_joins_the_key", "[note] [open_main=x]", {{"note] [open_main", "x"}}},
    {"value_keeps_opening_brackets", "[a=[b]", {{"a", "[b"}}},
    {"blanks_stay", "[ a = b ]", {{" a ", " b "}}},
    {"text_between_entries_is_ignored", "# links\r\n[a=1]\r\nnote: none\r\n[b=2] tail", {{"a", "1"}, {"b", "2"}}},
    {"line_breaks_inside_an_entry_stay", "[a\r\nb=c\r\nd]", {{"a\r\nb", "c\r\nd"}}},
    {"empty_key_is_skipped", "[=x][a=1]", {{"a", "1"}}},
    {"empty_value_is_skipped", "[a=][b=2]", {{"b", "2"}}},
    {"longest_key_and_value_are_kept", "[" + key255 + "=" + value1791 + "]", {{key255, value1791}}},
    {"key_of_256_is_skipped", "[" + key255 + "k=1][b=2]", {{"b", "2"}}},
    {"value_of_1792_is_skipped", "[a=" + value1791 + "v][b=2]", {{"b", "2"}}},
    {"unclosed_entry_ends_the_scan", "[a=1][b=2", {{"a", "1"}}},
    {"bracket_without_equals_ends_the_scan", "[a=1][b", {{"a", "1"}}},
    {"bracket_at_the_end", "[a=1][", {{"a", "1"}}},
    {"equals_at_the_end", "[a=1][b=", {{"a", "1"}}},
    {"no_entry_at_all", "just a comment\r\n", {}},
};

class MiniIniScan : public MiniIniTest, public ::testing::WithParamInterface<scan_case> {};

TEST_P(MiniIniScan, FindsTheEntriesInFileOrder)
{
    reader_storage storage(40);
    // Entries left from an earlier use must all come back free.
    for (MiniIniEntry& entry : storage.entries) entry = make_entry("old", "stale");
    ASSERT_TRUE(read_next_to_plugin(GetParam().content, storage)) << storage.error.data();
    EXPECT_EQ(used_entries(storage.entries), GetParam().expected);
    // The slots after the last match must have both key and value cleared, since used_entries()
    // stops at the first free key and would not notice stale data behind it.
    for (std::size_t i = GetParam().expected.size(); i < storage.entries.size(); ++i) {
        EXPECT_EQ(storage.entries[i].key[0], '\0') << i;
        EXPECT_EQ(storage.entries[i].value[0], '\0') << i;
    }
    EXPECT_STREQ(storage.error.data(), "");
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(cases, MiniIniScan, ::testing::ValuesIn(scan_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// 41 entries meet 40 slots. The read still succeeds and drops k41 without a message, so a caller
// has to provide enough slots.
TEST_F(MiniIniTest, AFullArrayKeepsTheFirstEntries)
{
    std::string content;
    for (int i = 1; i <= 41; ++i) content += "[k" + std::to_string(i) + "=" + std::to_string(i) + "]\r\n";
    reader_storage storage(40);
    ASSERT_TRUE(read_next_to_plugin(content, storage));
    const entry_list found = used_entries(storage.entries);
    ASSERT_EQ(found.size(), 40u);
    EXPECT_EQ(found.front(), (std::pair<std::string, std::string>{"k1", "1"}));
    EXPECT_EQ(found.back(), (std::pair<std::string, std::string>{"k40", "40"}));
}

// The file lies outside the plug-in's folder, so it is found only if the path is used as given.
TEST_F(MiniIniTest, ReadsAFullPath)
{
    const auto path = root() / "elsewhere.txt";
    write_file(path, "[a=1]");
    reader_storage storage(4);
    ASSERT_TRUE(MiniIniConfigRead(text_of(path.string()), true, storage.entries, storage.buffer, storage.error));
    EXPECT_EQ(used_entries(storage.entries), (entry_list{{"a", "1"}}));
}

struct read_failure_case {
    const char* name;
    const char* content;        // nullptr: no file
    std::size_t buffer_size;
    const char* plugin_file;    // nullptr: the fixture's
    std::string expected;       // the whole message, or its start when it ends in a host error
    bool host_error;
    void (*fault)();            // nullptr: none
};

void PrintTo(const read_failure_case& c, std::ostream* out) { *out << c.name; }

// The length is checked before anything is read: "[a=1]xyz" has 8 bytes and is refused by a buffer
// of 7. For plugin_file, an empty text makes the location unknown, while nullptr keeps the
// fixture's path. The faults armed by the last two rows are lifted in TearDown.
const read_failure_case read_failures[] = {
    {"empty_file", "", 4096, nullptr,
     "MiniIniConfigRead# QF::File::GetDataLength - Illegal file length (0 bytes)", false, nullptr},
    {"file_larger_than_the_buffer", "[a=1]xyz", 7, nullptr,
     "MiniIniConfigRead# QF::File::GetDataLength - Illegal file length (8 bytes)", false, nullptr},
    {"missing_file", nullptr, 4096, nullptr, "MiniIniConfigRead# QF::File::GetDataLength *", true, nullptr},
    {"plugin_file_unknown", "[a=1]", 4096, "",
     host_error_text("MiniIniConfigRead# query QF::FileSystem::ApplicationFilePath", APIERR_NOTINIT), false, nullptr},
    {"open_fails", "[a=1]", 4096, nullptr, host_error_text("MiniIniConfigRead# QF::File::Open", QF_AccessDenied),
     false, [] { sim::faults::fail_file_open(QF_AccessDenied); }},
    {"read_fails", "[a=1]", 4096, nullptr, host_error_text("MiniIniConfigRead# QF::File::ReadBin", QF_AccessDenied),
     false, [] { sim::faults::fail_file_read(QF_AccessDenied); }},
};

class MiniIniReadFailure : public MiniIniTest, public ::testing::WithParamInterface<read_failure_case> {};

TEST_P(MiniIniReadFailure, ReportsAndLeavesTheEntries)
{
    const read_failure_case& c = GetParam();
    if (c.content != nullptr) write_file(plugin_dir() / "url.txt", c.content);
    if (c.plugin_file != nullptr) stand_in::set_plugin_file(c.plugin_file);
    if (c.fault != nullptr) c.fault();
    reader_storage storage(4, c.buffer_size);
    // A successful read frees all the slots first; a failed one must not touch them. This entry
    // would vanish if the clearing came too early.
    storage.entries[0] = make_entry("kept", "as before");
    EXPECT_FALSE(MiniIniConfigRead(text_of("url.txt"), false, storage.entries, storage.buffer, storage.error));
    const std::string message = storage.error.data();
    // The code for a file that is not there is left open, so just the start and the closing star
    // are compared.
    if (c.host_error) {
        EXPECT_EQ(message.rfind(c.expected, 0), 0u) << message;
        EXPECT_EQ(message.back(), '*') << message;
    } else {
        EXPECT_EQ(message, c.expected);
    }
    EXPECT_EQ(used_entries(storage.entries), (entry_list{{"kept", "as before"}}));
}

INSTANTIATE_TEST_SUITE_P(cases, MiniIniReadFailure, ::testing::ValuesIn(read_failures),
                         [](const auto& info) { return std::string(info.param.name); });

// "[a=1]" is 5 bytes long and so is the buffer. The reader may not demand room for a closing NUL.
TEST_F(MiniIniTest, AFileThatExactlyFillsTheBufferIsRead)
{
    reader_storage storage(4, 5);
    ASSERT_TRUE(read_next_to_plugin("[a=1]", storage)) << storage.error.data();
    EXPECT_EQ(used_entries(storage.entries), (entry_list{{"a", "1"}}));
}

// The configuration objects leave their buffers uninitialised: what a read
// finds there from before must not reach the entries.
TEST_F(MiniIniTest, BytesPastTheFileInTheBufferAreNotScanned)
{
    // The file fills 7 of the 64 bytes. Read past its end, "[b" would run into "ale][old=stale]"
    // and give the key "bale][old" with the value "stale".
    reader_storage storage(4, 64);
    const std::string stale = "[old=stale]";
    for (std::size_t i = 0; i < storage.buffer.size(); ++i) storage.buffer[i] = stale[i % stale.size()];
    // An unclosed entry at the end of the file: read on, it would close on the stale bytes.
    ASSERT_TRUE(read_next_to_plugin("[a=1][b", storage)) << storage.error.data();
    EXPECT_EQ(used_entries(storage.entries), (entry_list{{"a", "1"}}));
}

// The writer.

class MiniIniWrite : public MiniIniTest {
protected:
    std::filesystem::path target() const { return root() / "out.txt"; }
    // Keeps the buffer and the error text in the fixture, so a test can ask for error() after the
    // call. The second argument is the limit under test.
    bool write(std::span<const MiniIniEntry> entries, std::size_t buffer_size)
    {
        // Not zeroed, as the configuration objects' buffers: only the text may reach the file.
        buffer_.assign(buffer_size, 'x');
        return MiniIniConfigWrite(text_of(target().string()), true, entries, buffer_, error_);
    }
    std::string error() const { return error_.data(); }

private:
    std::vector<char> buffer_;
    std::array<char, 8192> error_{};
};

// "[a=1]" and its line break take 7 bytes, so two entries make 14. A buffer of 14 is refused and
// one of 15 is enough. The refusal comes before the file is opened, so no empty file is left
// behind.
TEST_F(MiniIniWrite, TheTextMustStayShorterThanTheBuffer)
{
    const MiniIniEntry entries[] = {make_entry("a", "1"), make_entry("b", "2")};
    EXPECT_FALSE(write(entries, 14));
    EXPECT_EQ(error(), "MiniIniConfigWrite# output buffer is not large enough to process data");
    EXPECT_FALSE(std::filesystem::exists(target()));

    ASSERT_TRUE(write(entries, 15)) << error();
    EXPECT_EQ(read_file(target()), "[a=1]\r\n[b=2]\r\n");
}

// A free entry in the middle does not end the list: b is written although a free slot comes before
// it. An empty key drops the entry even if it has a value. The empty value of a is written,
// although the reader would skip that line.
TEST_F(MiniIniWrite, LeavesOutFreeEntriesAndWritesEmptyValues)
{
    const MiniIniEntry entries[] = {make_entry("", "ignored"), make_entry("a", ""), MiniIniEntry{},
                                    make_entry("b", "x y")};
    ASSERT_TRUE(write(entries, 64)) << error();
    EXPECT_EQ(read_file(target()), "[a=]\r\n[b=x y]\r\n");
}

// The new text has 7 bytes and the old content 500; none of the old bytes may remain after it.
TEST_F(MiniIniWrite, CutsAnOlderLongerContent)
{
    write_file(target(), std::string(500, '#'));
    const MiniIniEntry entries[] = {make_entry("a", "1")};
    ASSERT_TRUE(write(entries, 64)) << error();
    EXPECT_EQ(read_file(target()), "[a=1]\r\n");
}

// The entry needs 106 bytes with its brackets, equals sign and line break, far more than 50. The
// text is built in full before the file is opened, so a text that does not fit costs nothing of
// the old file. A buffer of length zero is refused even when there is nothing to write.
TEST_F(MiniIniWrite, AFailureBeforeOpeningKeepsTheOldFile)
{
    write_file(target(), "[old=1]\r\n");
    const MiniIniEntry entries[] = {make_entry("a", std::string(100, 'x'))};
    EXPECT_FALSE(write(entries, 50));
    EXPECT_EQ(read_file(target()), "[old=1]\r\n");
    EXPECT_FALSE(write({}, 0));
    EXPECT_EQ(error(), "MiniIniConfigWrite# output buffer has zero length");
    EXPECT_EQ(read_file(target()), "[old=1]\r\n");
}

// The writer does not create folders, so the caller has to make sure that the target's folder
// exists.
TEST_F(MiniIniWrite, AMissingFolderFailsAtOpening)
{
    const MiniIniEntry entries[] = {make_entry("a", "1")};
    std::vector<char> buffer(64);
    std::array<char, 8192> error{};
    const auto path = root() / "no such folder" / "out.txt";
    EXPECT_FALSE(MiniIniConfigWrite(text_of(path.string()), true, entries, buffer, error));
    const std::string message = error.data();
    EXPECT_EQ(message.rfind("MiniIniConfigWrite# QF::File::Open *", 0), 0u) << message;
}

// Here the file opens and the write itself fails, so the message names WriteBin and carries the
// host's code.
TEST_F(MiniIniWrite, AFailedWriteIsReportedWithTheHostCode)
{
    sim::faults::fail_file_write(QF_AccessDenied);
    const MiniIniEntry entries[] = {make_entry("a", "1")};
    EXPECT_FALSE(write(entries, 64));
    EXPECT_EQ(error(), host_error_text("MiniIniConfigWrite# QF::File::WriteBin", QF_AccessDenied));
}

TEST_F(MiniIniWrite, WritesNextToThePluginFileOrReportsItsLocation)
{
    const MiniIniEntry entries[] = {make_entry("a", "1")};
    std::vector<char> buffer(64);
    std::array<char, 8192> error{};
    ASSERT_TRUE(MiniIniConfigWrite(text_of("side.txt"), false, entries, buffer, error)) << error.data();
    EXPECT_EQ(read_file(plugin_dir() / "side.txt"), "[a=1]\r\n");

    // The same call that just succeeded now fails, because a name without a path depends on the
    // plug-in's location.
    stand_in::set_plugin_file("");
    EXPECT_FALSE(MiniIniConfigWrite(text_of("side.txt"), false, entries, buffer, error));
    EXPECT_EQ(std::string(error.data()),
              host_error_text("MiniIniConfigWrite# query QF::FileSystem::ApplicationFilePath", APIERR_NOTINIT));
}

TEST_F(MiniIniWrite, LimitsKeysAndValuesAndReadsThemBack)
{
    // Fields without their NUL are cut at their limits.
    MiniIniEntry full{};
    // Fills the fields to the last byte, so there is no NUL to stop at. The writer must stop by
    // itself at 255 and 1791 characters, or it would run from the key into whatever follows it.
    std::fill(std::begin(full.key), std::end(full.key), 'k');
    std::fill(std::begin(full.value), std::end(full.value), 'v');
    const MiniIniEntry entries[] = {full, make_entry("b", "2")};
    ASSERT_TRUE(write(entries, 4096)) << error();

    reader_storage storage(4);
    ASSERT_TRUE(MiniIniConfigRead(text_of(target().string()), true, storage.entries, storage.buffer, storage.error));
    // The first line takes 2051 bytes and the second 7, so the text fits both buffers of 4096.
    // Reading it back shows that the writer's limits match the reader's: one character more and
    // the reader would skip the entry.
    EXPECT_EQ(used_entries(storage.entries), (entry_list{{key255, value1791}, {"b", "2"}}));
}

} // namespace
