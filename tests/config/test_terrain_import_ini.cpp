// The import settings: loading the shipped and the user's file, the value
// formats, saving, and copying between two settings objects.
#include "config_fixture.hpp"
#include "hex_text.hpp"

#include "config/terrain_import_ini.hpp"

#include "host/error_codes.hpp"
#include "host/memory.hpp"
#include "sim/control.hpp"

#include <filesystem>
#include <new>
#include <ostream>
#include <string>

namespace {

using settings_ptr = QZ::HostPtr<terrain_import_ini>;

// The check is an EXPECT because gtest's ASSERT macros only compile in functions that return void.
// A failed allocation is therefore recorded here, but the caller still goes on with the null
// pointer.
settings_ptr make_settings()
{
    settings_ptr settings = QZ::make_host<terrain_import_ini>();
    EXPECT_TRUE(settings);
    return settings;
}

// Gives the UTF-8 bytes as a std::string, so that comparisons go by content and a failure prints
// the text.
std::string text_of(const QZ::UniString& text) { return std::string(text.ToCStr(CC_UTF8)); }

// Places the two settings files for the tests. They share one file name and differ only in folder:
// the shipped one lies beside the plug-in, the user's one in a Quorvik folder under the documents
// folder.
class SettingsTest : public ConfigFixture {
protected:
    std::filesystem::path shipped_file() const { return plugin_dir() / "terrainsettings.txt"; }
    std::filesystem::path user_file() const { return documents_dir() / "Quorvik" / "terrainsettings.txt"; }
    // Makes the settings folder first, since a file can't be written into a folder that isn't
    // there. Tests that check who creates that folder must not call this before the code under
    // test has run.
    void write_user_file(const std::string& content)
    {
        std::filesystem::create_directories(user_file().parent_path());
        write_file(user_file(), content);
    }
    std::string default_import_folder() const { return (import_parent_dir() / "Quorvik").string(); }
};

// The values the built-in defaults give, for one settings object.
void expect_built_in_defaults(const terrain_import_ini& s)
{
    // The index is streamed into each check, so a failure tells which category is off.
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        EXPECT_EQ(s.ini_import[c], 0) << c;
        EXPECT_EQ(s.pen[c], 1) << c;
        EXPECT_EQ(s.fill[c], 1) << c;
        EXPECT_EQ(s.fillpen[c], 1) << c;
        EXPECT_EQ(s.bckgrnd[c], 0) << c;
        EXPECT_EQ(s.surface[c], 0) << c;
        EXPECT_EQ(s.layer[c], 1) << c;
    }
    EXPECT_EQ(s.include_customs_2d, 0);
    EXPECT_EQ(s.customs_2d_pen, 1);
    EXPECT_EQ(s.customs_2d_layer, 1);
}

// The constructor alone gives usable values without reading a file. The import folder is still
// empty at this point; it is init that fills it in.
TEST_F(SettingsTest, ConstructionGivesTheBuiltInDefaults)
{
    const settings_ptr s = make_settings();
    expect_built_in_defaults(*s);
    EXPECT_TRUE(s->user_import_folder.IsEmpty());
}

TEST_F(SettingsTest, ShippedFileCompletedByTheBuiltInDefaults)
{
    // A key is a field's prefix followed by a category's name, and the category gives the array
    // index: roads is 2, water 5 and vegetation 6. The customs_2d keys go to single fields instead
    // of array elements.
    write_file(shipped_file(), "[pen_roads=7]\r\n[fill_water=3]\r\n[include_vegetation=1]\r\n[customs_2d_layer=4]\r\n");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1) << s->message;
    EXPECT_EQ(s->pen[2], 7);
    EXPECT_EQ(s->fill[5], 3);
    EXPECT_EQ(s->ini_import[6], 1);
    EXPECT_EQ(s->customs_2d_layer, 4);
    // Fields the file doesn't name keep what the constructor gave them.
    EXPECT_EQ(s->pen[0], 1);
    EXPECT_EQ(s->layer[6], 1);
    // No folder in the files: the default import folder, which init creates,
    // as it creates the settings folder.
    EXPECT_EQ(text_of(s->user_import_folder), default_import_folder());
    EXPECT_TRUE(std::filesystem::is_directory(default_import_folder()));
    EXPECT_TRUE(std::filesystem::is_directory(documents_dir() / "Quorvik"));
}

TEST_F(SettingsTest, MissingShippedFileFailsInit)
{
    const settings_ptr s = make_settings();
    EXPECT_EQ(s->init(), 0);
    const std::string message = s->message;
    // rfind with position 0 matches only at the very start, so this is a prefix test. It stops at
    // the asterisk that opens the host's error details, which leaves the code and its description
    // unpinned.
    EXPECT_EQ(message.rfind("terrain_import_ini::init_loader() / MiniIniConfigRead# QF::File::GetDataLength *", 0), 0u)
        << message;
}

// The two files are not merged: once a user copy loads, a key it lacks takes the built-in default
// and not the shipped value. Here pen_roads is 7 in the shipped file and still ends as 1.
TEST_F(SettingsTest, UserCopyReplacesTheShippedDefaultsWhole)
{
    // The folder value is hex text; 2F73686970 is "/ship". It must not survive either, so the
    // default import folder is expected below.
    write_file(shipped_file(), "[pen_roads=7][include_houses=1][user_import_folder=2F73686970]");
    write_user_file("[include_terrain=1]");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(s->ini_import[0], 1);
    EXPECT_EQ(s->ini_import[1], 0);
    EXPECT_EQ(s->pen[2], 1);
    EXPECT_EQ(text_of(s->user_import_folder), default_import_folder());
}

TEST_F(SettingsTest, UnreadableUserCopyLeavesTheBuiltInDefaults)
{
    // An empty file, and a folder where the file should be: both are there,
    // so their load is tried, fails and leaves the built-in defaults.
    const std::string illegal_length =
        "terrain_import_ini::init_loader() / MiniIniConfigRead# QF::File::GetDataLength - Illegal file length (0 bytes)";
    // Both texts come from the length query, the loader's first step that can tell a bad file. The
    // empty file gets a fixed text, the folder a host error with code, name and description.
    const std::string not_a_file =
        host_error_text("terrain_import_ini::init_loader() / MiniIniConfigRead# QF::File::GetDataLength", QF_NotAFile);
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "folder" : "empty file");
        // Clears what the previous round left. The empty file of the first round would otherwise
        // stand in the way of the folder made in the second.
        std::filesystem::remove_all(user_file());
        write_file(shipped_file(), "[pen_roads=7]");
        if (folder) {
            std::filesystem::create_directories(user_file());
        } else {
            write_user_file("");
        }
        const settings_ptr s = make_settings();
        // An unreadable user copy doesn't fail init, unlike a missing shipped file. The caller
        // learns of it through message and user_copy_unreadable, while the values are the built-in
        // ones and not the shipped pen_roads=7.
        ASSERT_EQ(s->init(), 1);
        expect_built_in_defaults(*s);
        EXPECT_EQ(std::string(s->message), folder ? not_a_file : illegal_length);
        EXPECT_TRUE(s->user_copy_unreadable);
    }
}

// A save would overwrite a user copy that could not be read, so its bytes are first put aside
// under the name with ".unreadable" added. The flag set by init is what tells save to do this.
TEST_F(SettingsTest, SaveKeepsAnUnreadableUserCopyBesideItFirst)
{
    write_file(shipped_file(), "[pen_roads=7]");
    write_user_file("");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    ASSERT_TRUE(s->user_copy_unreadable);
    ASSERT_EQ(s->save(), 1) << s->message;
    const std::filesystem::path kept = user_file().parent_path() / "terrainsettings.txt.unreadable";
    EXPECT_EQ(read_file(kept), "");
    EXPECT_NE(read_file(user_file()).find("[include_terrain="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(user_file().parent_path() / "terrainsettings.txt.tmp"));

    // A readable copy keeps no such copy, and the kept one stays as it was.
    write_file(kept, "older");
    // The first save has written a readable user copy, so this second object loads it with the
    // flag clear. Its save must then leave the kept file alone; the text "older" would show any
    // overwrite.
    const settings_ptr again = make_settings();
    ASSERT_EQ(again->init(), 1);
    EXPECT_FALSE(again->user_copy_unreadable);
    ASSERT_EQ(again->save(), 1);
    EXPECT_EQ(read_file(kept), "older");
}

// A user copy that reads but gives no known key is unreadable too: it is
// reported and kept, byte for byte, when the next save replaces it.
TEST_F(SettingsTest, AUserCopyWithoutAKnownKeyIsUnreadableAndKeptOnSave)
{
    // Builds little-endian UTF-16: the bytes FF FE, then each character followed by a zero byte.
    // This holds for ASCII input only, which is all the cases use.
    const auto utf16 = [](std::string_view text) {
        std::string bytes = "\xFF\xFE";
        for (const char c : text) bytes += std::string{c, '\0'};
        return bytes;
    };
    // Each content has a length above zero, so these cases get past the length check and fail only
    // because no known key is found. The binary case passes its length explicitly, since a string
    // built from the bare literal would end at the leading zero byte.
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"UTF-16 with a byte-order mark", utf16("[pen_roads=7]\r\n[include_water=1]\r\n")},
        {"keys without brackets", "pen_roads=7\ninclude_water=1\n"},
        {"binary junk", std::string("\x00\x01[\x02=\x03]\xFF", 9)},
        {"unknown keys only", "[pen_mountain=7]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the whole settings folder and not just the file, so that the ".unreadable" copy
        // of one case can't satisfy the check of the next.
        std::filesystem::remove_all(user_file().parent_path());
        write_file(shipped_file(), "[pen_roads=7]");
        write_user_file(c.content);
        const settings_ptr s = make_settings();
        ASSERT_EQ(s->init(), 1);
        expect_built_in_defaults(*s);
        EXPECT_TRUE(s->user_copy_unreadable);
        EXPECT_EQ(std::string(s->message),
                  "terrain_import_ini::init_loader() / MiniIniConfigRead# no known key in " + user_file().string());
        ASSERT_EQ(s->save(), 1) << s->message;
        // Compares all bytes, zero bytes included, because read_file returns a std::string and not
        // a C string.
        EXPECT_EQ(read_file(user_file().parent_path() / "terrainsettings.txt.unreadable"), c.content);
    }
}

// Save writes a temporary file and then renames it over the user's copy. An exception in the
// rename passes through to the caller, but the temporary file must be removed on the way and the
// old copy must still hold its bytes.
TEST_F(SettingsTest, ASaveThatThrowsInItsRenameLeavesNoTemporaryFileAndTheOldCopy)
{
    write_file(shipped_file(), "[pen_roads=7]");
    write_user_file("[include_terrain=1]");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    // Armed only after init, so that the fault meets the save and nothing before it.
    sim::faults::throw_in_move(1);
    EXPECT_THROW(s->save(), std::bad_alloc);
    sim::faults::reset();
    EXPECT_FALSE(std::filesystem::exists(user_file().parent_path() / "terrainsettings.txt.tmp"));
    EXPECT_EQ(read_file(user_file()), "[include_terrain=1]");
}

TEST_F(SettingsTest, AChosenImportFolderElsewhereIsNotCreated)
{
    // Inside the test's own folder, so a folder created by mistake would be removed with it and
    // could not touch the machine's files.
    const std::string chosen = (root() / "Mine").string();
    write_file(shipped_file(), "[user_import_folder=" + hex_of(chosen) + "]");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    EXPECT_EQ(text_of(s->user_import_folder), chosen);
    EXPECT_FALSE(std::filesystem::exists(chosen));
    // The default import folder is made only when it is the one in use; with a chosen folder, init
    // creates neither.
    EXPECT_FALSE(std::filesystem::exists(default_import_folder()));
}

// One key's text and the number it must become. The accessor is a plain function pointer, to which
// a lambda without captures converts, so one table can cover array elements and single fields
// alike.
struct value_case {
    const char* name;
    const char* content;
    // Field read back, as a function of the object.
    int (*field)(const terrain_import_ini&);
    int expected;
};

// gtest finds this overload through the type's namespace and prints the case's name with it.
// Without it, a failure would show the struct's raw bytes.
void PrintTo(const value_case& c, std::ostream* out) { *out << c.name; }

// Include values collapse to 0 or 1, so 5 and -1 both read as 1. The other numbers are cut to
// signed 16 bits: 40000 becomes 40000 - 65536 = -25536. A number too large to parse stops at the
// largest value, whose low 16 bits are all ones, and so reads as -1. Text without digits leaves
// the default in place.
const value_case value_cases[] = {
    {"include_of_5_is_on", "[include_roads=5]", [](const terrain_import_ini& s) { return int(s.ini_import[2]); }, 1},
    {"include_of_minus_1_is_on", "[include_roads=-1]", [](const terrain_import_ini& s) { return int(s.ini_import[2]); }, 1},
    {"include_of_0_is_off", "[include_customs_2d=0]", [](const terrain_import_ini& s) { return int(s.include_customs_2d); }, 0},
    {"include_2d_of_3_is_on", "[include_customs_2d=3]", [](const terrain_import_ini& s) { return int(s.include_customs_2d); }, 1},
    {"leading_blanks_and_trailing_text", "[pen_water=  12xyz]", [](const terrain_import_ini& s) { return int(s.pen[5]); }, 12},
    {"plus_sign", "[fill_fences=+4]", [](const terrain_import_ini& s) { return int(s.fill[3]); }, 4},
    {"negative_pen", "[bckgrnd_houses=-1]", [](const terrain_import_ini& s) { return int(s.bckgrnd[1]); }, -1},
    {"pen_beyond_16_bits_wraps", "[pen_terrain=40000]", [](const terrain_import_ini& s) { return int(s.pen[0]); }, -25536},
    {"huge_number_saturates_then_wraps", "[layer_water=99999999999999999999]", [](const terrain_import_ini& s) { return int(s.layer[5]); }, -1},
    {"no_digits_keeps_the_default", "[fillpen_customobj=abc]", [](const terrain_import_ini& s) { return int(s.fillpen[4]); }, 1},
    {"no_digits_keeps_the_include_default", "[include_terrain=on]", [](const terrain_import_ini& s) { return int(s.ini_import[0]); }, 0},
    {"last_occurrence_wins", "[surface_vegetation=3][surface_vegetation=9]", [](const terrain_import_ini& s) { return int(s.surface[6]); }, 9},
    {"keys_match_case", "[PEN_TERRAIN=5]", [](const terrain_import_ini& s) { return int(s.pen[0]); }, 1},
    {"unknown_keys_are_ignored", "[pen_mountain=5][customs_2d_pen=6]", [](const terrain_import_ini& s) { return int(s.customs_2d_pen); }, 6},
};

class SettingsValues : public SettingsTest, public ::testing::WithParamInterface<value_case> {};

TEST_P(SettingsValues, ReadWithTheFormatOfTheKey)
{
    write_file(shipped_file(), GetParam().content);
    const settings_ptr s = make_settings();
    // Calls the loader by itself instead of init, so the result depends on this one file's text
    // and not on init's choice between two files.
    ASSERT_TRUE(s->init_loader(QZ::UniString("terrainsettings.txt", CC_UTF8), false)) << s->message;
    EXPECT_EQ(GetParam().field(*s), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(cases, SettingsValues, ::testing::ValuesIn(value_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsHex, FolderTextRoundTrip)
{
    char hex[64];
    bytes_to_hex("D:\\Kart", hex);
    // Two uppercase digits per byte: "D" is 44, ":" is 3A and the backslash is 5C.
    EXPECT_STREQ(hex, "443A5C4B617274");
    char bytes[32];
    hex_to_bytes(hex, bytes);
    EXPECT_STREQ(bytes, "D:\\Kart");
    // Bytes above 0x7F (UTF-8 of "ø") and an odd last digit, which is dropped.
    bytes_to_hex("\xC3\xB8", hex);
    EXPECT_STREQ(hex, "C3B8");
    hex_to_bytes("41424", bytes);
    // 41 and 42 give "AB"; the lone 4 has no partner and yields no byte.
    EXPECT_STREQ(bytes, "AB");
    // A full output stops the decoding.
    char small[3];
    // Three bytes of output hold two characters and the terminator, so the pair 43 is left out and
    // the text still ends properly.
    hex_to_bytes("414243", small);
    EXPECT_STREQ(small, "AB");
}

TEST_F(SettingsTest, SaveOfTheDefaultsIsTheShippedFile)
{
    // The shipped file holds the built-in defaults in the order of the keys;
    // saving a fresh object must give exactly it.
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->save(), 1) << s->message;
    // An exact comparison, so a changed default, a new key or another key order has to be made in
    // the shipped file as well as in the code.
    EXPECT_EQ(read_file(user_file()), read_file(std::filesystem::path(QUORVIK_PACKAGE_DIR) / "terrainsettings.txt"));
}

TEST_F(SettingsTest, SaveWritesEveryFieldAndInitReadsItBack)
{
    write_file(shipped_file(), "[pen_roads=7]");
    const settings_ptr s = make_settings();
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        // Each array gets its own range, so swapped arrays or shifted indices show up. Category 3,
        // for example, gets pen 13, fill 23, fillpen 33, bckgrnd -3, surface 53 and layer 63. The
        // negative values also prove that the sign survives the file.
        const auto n = static_cast<std::int16_t>(c);
        s->ini_import[c] = c % 2;
        s->pen[c] = std::int16_t(10 + n);
        s->fill[c] = std::int16_t(20 + n);
        s->fillpen[c] = std::int16_t(30 + n);
        s->bckgrnd[c] = std::int16_t(-n);
        s->surface[c] = std::int16_t(50 + n);
        s->layer[c] = std::int16_t(60 + n);
    }
    s->include_customs_2d = 1;
    s->customs_2d_pen = 77;
    s->customs_2d_layer = 88;
    // Blanks at both ends and a tab, one blank inside, and a letter outside ASCII. Save trims the
    // ends in the object itself, as the check after it shows, and keeps the inner blank.
    s->user_import_folder = QZ::UniString("  /data/kart \xC3\xB8st \t", CC_UTF8);
    ASSERT_EQ(s->save(), 1) << s->message;
    EXPECT_EQ(text_of(s->user_import_folder), "/data/kart \xC3\xB8st");

    const std::string written = read_file(user_file());
    // The include flags were set to c % 2, so terrain (0) is written as 0 and houses (1) as 1.
    EXPECT_EQ(written.rfind("[include_terrain=0]\r\n[include_houses=1]\r\n", 0), 0u);
    // In the hex text, 20 is the inner blank and C3B8 the two UTF-8 bytes of "ø"; nothing of the
    // trimmed ends is left.
    EXPECT_NE(written.find("\r\n[customs_2d_layer=88]\r\n[user_import_folder=2F646174612F6B61727420C3B87374]\r\n"),
              std::string::npos)
        << written;

    // A second object, so the values can only come from the file. The shipped file still says
    // pen_roads=7, while the saved copy holds 12 for it, and the saved one must win.
    const settings_ptr loaded = make_settings();
    ASSERT_EQ(loaded->init(), 1);
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        EXPECT_EQ(loaded->ini_import[c], s->ini_import[c]) << c;
        EXPECT_EQ(loaded->pen[c], s->pen[c]) << c;
        EXPECT_EQ(loaded->fill[c], s->fill[c]) << c;
        EXPECT_EQ(loaded->fillpen[c], s->fillpen[c]) << c;
        EXPECT_EQ(loaded->bckgrnd[c], s->bckgrnd[c]) << c;
        EXPECT_EQ(loaded->surface[c], s->surface[c]) << c;
        EXPECT_EQ(loaded->layer[c], s->layer[c]) << c;
    }
    EXPECT_EQ(loaded->include_customs_2d, 1);
    EXPECT_EQ(loaded->customs_2d_pen, 77);
    EXPECT_EQ(loaded->customs_2d_layer, 88);
    EXPECT_EQ(text_of(loaded->user_import_folder), "/data/kart \xC3\xB8st");
}

TEST_F(SettingsTest, IncludeValuesAreSavedAs0Or1)
{
    // Both values are on but neither is 1. Loading already turns them into 1, so a load and save
    // rewrites the user's odd numbers.
    write_file(shipped_file(), "[include_water=5][include_customs_2d=-1]");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    ASSERT_EQ(s->save(), 1) << s->message;
    const std::string written = read_file(user_file());
    EXPECT_NE(written.find("[include_water=1]\r\n"), std::string::npos);
    EXPECT_NE(written.find("[include_customs_2d=1]\r\n"), std::string::npos);
}

TEST_F(SettingsTest, BlankFolderIsSavedEmptyAndBecomesTheDefaultAgain)
{
    write_file(shipped_file(), "[pen_roads=7]");
    const settings_ptr s = make_settings();
    // Trimming leaves nothing, so save writes the key with an empty value rather than putting in
    // the default path. It is the next init that takes an empty folder to mean the default one.
    s->user_import_folder = QZ::UniString("   ", CC_UTF8);
    ASSERT_EQ(s->save(), 1) << s->message;
    EXPECT_NE(read_file(user_file()).find("[user_import_folder=]\r\n"), std::string::npos);

    const settings_ptr loaded = make_settings();
    ASSERT_EQ(loaded->init(), 1);
    EXPECT_EQ(text_of(loaded->user_import_folder), default_import_folder());
}

TEST_F(SettingsTest, SaveCreatesTheSettingsFolder)
{
    // Guards the test's premise: if the folder were there already, the checks below would prove
    // nothing.
    ASSERT_FALSE(std::filesystem::exists(documents_dir() / "Quorvik"));
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->save(), 1) << s->message;
    EXPECT_TRUE(std::filesystem::is_regular_file(user_file()));
}

TEST_F(SettingsTest, SaveWithoutDocumentsFolderFails)
{
    // Save makes its own Quorvik folder but not the documents folder above it, and reports the
    // missing parent with a text of its own.
    std::filesystem::remove_all(documents_dir());
    const settings_ptr s = make_settings();
    EXPECT_EQ(s->save(), 0);
    EXPECT_EQ(std::string(s->message),
              "terrain_import_ini::save() / QF::FileSystem::CommonDocuments path does not exist ???");
}

TEST_F(SettingsTest, SaveReportsASettingsFolderThatCannotBeMade)
{
    // A file where the folder should be.
    write_file(documents_dir() / "Quorvik", "not a folder");
    const settings_ptr s = make_settings();
    // The path exists but is no folder, so it can't be created either. This ends in a different
    // text from the missing documents folder, which lets a user tell the two apart.
    EXPECT_EQ(s->save(), 0);
    EXPECT_EQ(std::string(s->message),
              "terrain_import_ini::save() / QF::FileSystem::CommonDocuments + def_terrain_import_foldername_app path "
              "does not exist and cannot be created.");
}

TEST_F(SettingsTest, SaveReportsTheWriterText)
{
    write_file(shipped_file(), "[pen_roads=7]");
    // The writer cannot open its file: the user's copy stays as it was.
    write_user_file("[pen_roads=7]");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    // Armed after init, because init opens files too and would otherwise meet the fault first.
    sim::faults::fail_file_open(QF_AccessDenied);
    EXPECT_EQ(s->save(), 0);
    // The fault is state outside the test object, so it is taken back before the checks and can't
    // reach a later test.
    sim::faults::reset();
    const std::string message = s->message;
    EXPECT_EQ(message.rfind("terrain_import_ini::save() / MiniIniConfigWrite# QF::File::Open *", 0), 0u) << message;
    EXPECT_EQ(read_file(user_file()), "[pen_roads=7]");
}

TEST_F(SettingsTest, AFailedWriteLeavesTheUserCopyWhole)
{
    write_file(shipped_file(), "[pen_roads=7]");
    write_user_file("[pen_roads=7]");
    const settings_ptr s = make_settings();
    ASSERT_EQ(s->init(), 1);
    // Here the open succeeds and the write fails, so a temporary file may already exist. The
    // user's copy stays whole because the new bytes go to that file first, and a failed save must
    // also clear it away.
    sim::faults::fail_file_write(QF_CreationError);
    EXPECT_EQ(s->save(), 0);
    sim::faults::reset();
    const std::string message = s->message;
    EXPECT_EQ(message.rfind("terrain_import_ini::save() / MiniIniConfigWrite# QF::File::WriteBin *", 0), 0u)
        << message;
    EXPECT_EQ(read_file(user_file()), "[pen_roads=7]");
    EXPECT_FALSE(std::filesystem::exists(user_file().parent_path() / "terrainsettings.txt.tmp"));
}

// With true as the last argument, values are copied whatever the include flags say: layer[6]
// arrives although category 6 is not included in either object. The flags are copied too, and only
// the import folder stays the destination's own.
TEST(SettingsCopy, AllTakesEveryAttributeButTheFolder)
{
    const settings_ptr source = make_settings();
    const settings_ptr destination = make_settings();
    source->ini_import[3] = 1;
    source->pen[3] = 9;
    source->layer[6] = 8;
    source->include_customs_2d = 1;
    source->customs_2d_pen = 5;
    source->customs_2d_layer = 6;
    source->user_import_folder = QZ::UniString("/src", CC_UTF8);
    destination->user_import_folder = QZ::UniString("/dst", CC_UTF8);
    terrain_import_ini::copy_values(*destination, *source, true);
    EXPECT_EQ(destination->ini_import[3], 1);
    EXPECT_EQ(destination->pen[3], 9);
    EXPECT_EQ(destination->layer[6], 8);
    EXPECT_EQ(destination->include_customs_2d, 1);
    EXPECT_EQ(destination->customs_2d_pen, 5);
    EXPECT_EQ(destination->customs_2d_layer, 6);
    EXPECT_EQ(text_of(destination->user_import_folder), "/dst");
}

TEST(SettingsCopy, ResetTakesOnlyTheIncludedCategories)
{
    const settings_ptr source = make_settings();
    const settings_ptr destination = make_settings();
    // Source and destination differ in each category and also from the default of pen, so a value
    // copied or left by mistake can be seen.
    for (std::size_t c = 0; c < terrain_import_ini::category_count; ++c) {
        source->pen[c] = 9;
        source->surface[c] = 4;
        destination->pen[c] = 2;
        destination->surface[c] = 3;
    }
    source->customs_2d_pen = 5;
    // Sets the flag for category 1 in the destination only and for category 2 in the source only.
    // With false as the last argument the destination's flags decide, so category 1 is copied and
    // category 2 keeps its 2 and 3.
    destination->ini_import[1] = 1;
    source->ini_import[2] = 1;
    terrain_import_ini::copy_values(*destination, *source, false);
    EXPECT_EQ(destination->pen[1], 9);
    EXPECT_EQ(destination->surface[1], 4);
    EXPECT_EQ(destination->pen[2], 2);
    EXPECT_EQ(destination->surface[2], 3);
    // The include flags themselves are not taken over in this mode, or the source's flag for
    // category 2 would appear here.
    EXPECT_EQ(destination->ini_import[2], 0);
    EXPECT_EQ(destination->customs_2d_pen, 1);

    // The customs_2d fields follow a flag of their own: the pen stayed at 1 while it was off, and
    // the same call now brings the source's 5.
    destination->include_customs_2d = 1;
    terrain_import_ini::copy_values(*destination, *source, false);
    EXPECT_EQ(destination->customs_2d_pen, 5);
}

} // namespace
