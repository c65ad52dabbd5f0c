// The placement driver against the fake host: the orthophoto's size from its
// name, the library it is copied into, its material, the storey level, the
// objects and their reports, and whole placements of small packages written
// here (3DS models, a base map, the side files and an orthophoto).
#include "import/orthophoto.hpp"
#include "import/placement_driver.hpp"

#include "generation_terrain/terrain_fixture.hpp"
#include "fake_host.hpp"
#include "quiet_output.hpp"
#include "sweep_stride.hpp"
#include "support/errors.hpp"
#include "support/host_calls.hpp"
#include "support/host_table.hpp"
#include "host/function_table.hpp"
#include "host/host_version.hpp"
#include "live_memory.hpp"
#include "map_package.hpp"
#include "sim/control.hpp"
#include "support/storey_level.hpp"
#include "xyz_master_lines.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

QZ::UniString text(const std::string& utf8) { return QZ::UniString(utf8.c_str(), CC_UTF8); }
QF::Location location_of(const std::filesystem::path& path) { return QF::Location(text(path.string())); }
// The returned string copies the characters before the temporary UniString and its converted text
// end with the statement.
std::string utf8_of(const char16_t* units) { return QZ::UniString(units).ToCStr(CC_UTF8).c_str(); }

// ---- the orthophoto's size from its name ----

struct size_case {
    const char* name;
    double x;
    double y;
    // Stays true for a row that leaves it out. A size of 0 because a marker is missing still
    // counts as readable; a marker whose number cannot be used makes this false.
    bool readable = true;
};

class OrthophotoSize : public ::testing::TestWithParam<size_case> {};

TEST_P(OrthophotoSize, IsReadInMillimetresAfterTheScaleMarker)
{
    // The name gives millimetres and the size comes out divided by 1000, so X250000MM is 250.0.
    // The number behind _SCALE_ takes no part: X1000MM after _SCALE_1 gives 1.0 by the same
    // division. A marker that is not found gives 0 for its own axis only.
    const orthophoto_size size = orthophoto_size_from_name(text(GetParam().name));
    EXPECT_DOUBLE_EQ(size.x, GetParam().x);
    EXPECT_DOUBLE_EQ(size.y, GetParam().y);
    EXPECT_EQ(size.readable, GetParam().readable);
}

// Two rows trace the search. In X250000_Y180000MM the text for x runs up to the only MM and is
// 250000_Y180000, of which the leading number counts. In Y2.5MM without an extension the name is
// cut at its last point, so _Y2 is left without an MM and y is 0, still readable.
INSTANTIATE_TEST_SUITE_P(Names, OrthophotoSize, ::testing::Values(
    size_case{"ORTOFOTO_SCALE_1000_X250000MM_Y180000MM.jpg", 250.0, 180.0},
    size_case{"ortofoto_scale_1000_x250000mm_y180000mm.JPG", 250.0, 180.0},
    size_case{"Ortofoto_Scale_1_X1500.5mm_Y2mm.jpg", 1.5005, 0.002},
    size_case{"ORTO_SCALE_1_X1000MM_Y2.5MM", 1.0, 0.0},                // the last point starts the extension
    size_case{"ORTOFOTO_X250000MM_Y180000MM.jpg", 0.0, 0.0},            // no "_SCALE_"
    size_case{"ORTO_X5MM_SCALE_1_Y2000MM.jpg", 0.0, 2.0},               // "_X" only before it
    size_case{"ORTO_SCALE_1_Y180000MM.jpg", 0.0, 180.0},               // no "_X"
    size_case{"ORTO_SCALE_1_X250000MM.jpg", 250.0, 0.0},               // no "_Y"
    size_case{"ORTO_SCALE_1_Y180000MM_X250000.jpg", 0.0, 180.0},       // no "MM" after "_X"
    size_case{"ORTO_SCALE_1_X250000_Y180000MM.jpg", 250.0, 180.0},     // the next "MM" ends both
    size_case{"ORTO_SCALE_1_X 2000MM_Y+3000MM.jpg", 2.0, 3.0},         // blank and sign skipped
    size_case{"ORTO_SCALE_1_XABCMM_Y-MM.jpg", 0.0, 0.0, false},        // no number
    size_case{"ORTO_SCALE_1_X1E400MM_YINFMM.jpg", 0.0, 0.0, false},    // not a finite double
    size_case{"ORTO_SCALE_1_X1000MM_YABCMM.jpg", 1.0, 0.0, false},      // one of the two
    size_case{"ORTO_SCALE_1_X-250000MM_Y180000MM.jpg", 0.0, 180.0, false},   // negative
    size_case{"ORTO_SCALE_1_X1000MM_Y2000MM.MM.jpg", 1.0, 2.0},        // only the extension is cut
    size_case{"", 0.0, 0.0}));

// ---- which library gets the copy ----

struct library_case {
    // Kinds in the order of the library list; of the numbers used here only 4 marks a library that
    // may be chosen.
    std::vector<std::int32_t> kinds;
    // Position in kinds of the library expected, or no value where none qualifies.
    std::optional<std::size_t> chosen;
};

TEST(OrthophotoLibrary, IsTheLastWritableProjectFolder)
{
    const library_case cases[] = {
        {{}, std::nullopt},
        {{1, 2}, std::nullopt},
        {{4}, 0},
        {{1, 4}, 1},
        {{4, 1, 4, 2}, 2},
    };
    for (const library_case& c : cases) {
        QZ::Array<API_LibraryInfo> libraries;
        for (const std::int32_t kind : c.kinds) {
            API_LibraryInfo info{};
            info.kind = kind;
            libraries.Push(info);
        }
        // The answer points into the list, so addresses are compared. For the kinds 4, 1, 4, 2 it
        // has to be entry 2: both entries of kind 4 qualify and the later one wins, although
        // another library follows it. The pointer holds only as long as the list is neither
        // changed nor destroyed.
        const API_LibraryInfo* chosen = orthophoto_library(libraries);
        if (!c.chosen) {
            EXPECT_EQ(chosen, nullptr) << c.kinds.size();
        } else {
            EXPECT_EQ(chosen, &libraries[*c.chosen]) << c.kinds.size();
        }
    }
}

// ---- the fixture of the host-facing tests ----

class Placement : public ::testing::Test {
protected:
    // The folder is named from the process id and the test, so tests that run side by side do not
    // meet in the temporary directory. The memory check is armed last, after the host is
    // configured. Tests with several cases call TearDown and SetUp themselves to start each case
    // fresh.
    void SetUp() override
    {
        sim::record::clear();
        // A parameterised test's name holds a '/'.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_');
        root_ = std::filesystem::temp_directory_path() / ("quorvik-place-" + std::to_string(::getpid()) + "-" + name);
        // A run that ended before its TearDown may have left a folder of this name, and old files
        // in it would change what the checks for existing files find.
        std::filesystem::remove_all(root_);
        // "QUORVIK Library" is not made here: the plug-in makes it.
        for (const char* folder : {"Builtin", "Project", "Kart/3D-modell/3ds", "Kart/3D-modell/Basiskart"})
            std::filesystem::create_directories(root_ / folder);
        configure_host();
        memory_.arm();
    }
    // A fresh fake host over the test's folders.
    void configure_host()
    {
        // The reset comes first because everything below is set on the host it leaves behind. Some
        // tests call this function again to get a fresh host while the files stay.
        host_table::set(fake_host::reset_table());
        fake_host::project& made = fake_host::made();
        made.libraries = {(root_ / "Builtin").string(), (root_ / "Project").string()};
        // These go index for index with the libraries: Project is the one Local library and also
        // the indexed one, so the orthophoto's copy and the library parts end up in the same place
        // unless a test changes it.
        made.library_kinds = {host_library_kind::BuiltIn, host_library_kind::Local};
        made.library_index = 1;
        made.copy_files_really = true;
        made.known_libparts["Quorvik_Geocoordinate"] = 900;
        made.libpart_params[900] = {};
        made.storey_levels = {0.0, 3.0};
        // Storey 1 is current and lies at 3.0, so a placed object has its own height less 3.0 as
        // its level.
        made.current_storey = 1;
        // Quarters are exact in binary, so the colour that reaches a material can be compared with
        // plain equality.
        made.pens[4] = {0.25, 0.5, 0.75};
    }
    // The order matters: the entries hold host memory and go first, then 0 switches off any
    // failure a test has set, and only after that is the memory checked and the folder removed.
    void TearDown() override
    {
        entries_.clear();
        sim::memory::fail_nth_request(0);
        memory_.expect_unchanged();
        std::filesystem::remove_all(root_);
    }

    std::filesystem::path package() const { return root_ / "Kart" / "3D-modell"; }
    std::filesystem::path plugin_folder() const { return root_ / "Project" / "QUORVIK Library"; }
    // Read as 250.0 by 180.0, the size many of the tests below expect.
    static constexpr const char* orthophoto_name = "Ortofoto_SCALE_1000_X250000MM_Y180000MM.jpg";

    void write(const std::filesystem::path& file, const std::string& bytes) const
    {
        std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }

    // The package's side files; the area is a square of 10 by 10.
    import_locations side_files(bool with_area = true) const
    {
        write(package() / "Lokalt nullpunkt.txt", map_package::origin_text);
        // The size comes from the name, so the file needs no image data.
        write(package() / orthophoto_name, "jpeg");
        import_locations locations;
        locations.local_origin_file = location_of(package() / "Lokalt nullpunkt.txt");
        locations.orthophoto_file = location_of(package() / orthophoto_name);
        locations.package_name = text("Kart");
        // Without an area the location stays empty. A selection with the terrain then gets
        // APIERR_BADPARS, and one without it is placed as usual.
        if (with_area) {
            write(package() / "Area.json",
                  R"({"type": "Polygon", "coordinates": [[[0, 0], [10, 0], [10, 10], [0, 10], [0, 0]]]})");
            locations.area_file = location_of(package() / "Area.json");
        }
        return locations;
    }

    // One entry per category: a model of two triangles over the area (the
    // base map a DXF of one line), attributes that tell the categories apart
    // and the shared placement.
    void add_entry(std::uint32_t category)
    {
        QZ::HostPtr<import_entry> entry = QZ::make_host<import_entry>();
        entry->category = category;
        std::filesystem::path file;
        if (category == import_category::base_map_2d) {
            file = package() / "Basiskart" / "Alle data.dxf";
            write(file, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n");
        } else {
            file = package() / "3ds" / ("model" + std::to_string(category) + ".3ds");
            // Four corners with heights from 1 to 4 and two triangles that share the edge between
            // corners 0 and 2. The box minimum and the sizes set below agree with this, z starting
            // at 1 and spanning 3.
            const QZ::HostVector<std::uint8_t> bytes = terrain_fixture::model_bytes(
                {{{{0, 0, 1}, {10, 0, 2}, {10, 10, 3}, {0, 10, 4}}, {{0, 1, 2}, {0, 2, 3}}}});
            write(file, std::string(bytes.begin(), bytes.end()));
        }
        entry->location = location_of(file);
        // Categories 0 to 6 get 10 to 70, and the other attributes take the numbers behind:
        // category 2 has pen 30, fill 31 and layer 35. For the base map 100 % 10 is 0, so it gets
        // the same 10 as the terrain and its lines share layer 15 with the mesh.
        const auto base = static_cast<std::uint16_t>(10 * (category % 10 + 1));
        entry->pen = base;
        entry->fill = static_cast<std::uint16_t>(base + 1);
        entry->fill_pen = static_cast<std::uint16_t>(base + 2);
        // Pen 4 is the one that configure_host gives a colour. The material takes the background
        // pen of the first entry, so a selection that begins with category 0 has a colour the
        // tests know.
        entry->background_pen = category == 0 ? 4 : static_cast<std::uint16_t>(base + 3);
        entry->surface = static_cast<std::uint16_t>(base + 4);
        entry->layer = static_cast<std::uint16_t>(base + 5);
        entry->box_minimum = {0.0, 0.0, 1.0};
        entry->sizes[0] = 10;
        entry->sizes[1] = 10;
        entry->sizes[2] = 3;
        entry->position = {7.0, 5.0, 0.0};   // y, x, z
        entry->angle = 0.5;
        entries_.push_back(std::move(entry));
    }
    void add_entries(std::initializer_list<std::uint32_t> categories)
    {
        for (const std::uint32_t category : categories) add_entry(category);
    }
    // A view into entries_, to be taken again whenever entries have been added or cleared.
    import_selection selection() const { return {entries_.data(), entries_.size()}; }

    // A reference to the host's live list, so clearing the reports on the host also empties what
    // is seen here.
    static const std::vector<std::string>& reports() { return fake_host::host().reports; }
    static std::vector<std::string> part_names()
    {
        std::vector<std::string> names;
        for (const fake_host::libpart_made& part : fake_host::made().libparts) names.push_back(part.name);
        return names;
    }
    // The type is needed beside the command because the objects and the drawing run under the same
    // title, and only the type tells an Object from a Line. The pointers lead into the host's own
    // list, so a test asks again after another placement instead of keeping them.
    static std::vector<const fake_host::element_made*> elements_of(std::int32_t type, const std::string& command)
    {
        std::vector<const fake_host::element_made*> found;
        for (const fake_host::element_made& element : fake_host::made().elements)
            if (element.record.header.type_id == type && element.command == command) found.push_back(&element);
        return found;
    }

    std::filesystem::path root_;
    std::vector<QZ::HostPtr<import_entry>> entries_;
    quorvik_test::LiveMemoryCheck memory_;
};

// Title of two commands in a placement: the one for the objects and, at the end, the one for the
// 2D drawing.
const std::string objects_command = "Placing QUORVIK elements";
const std::string mesh_command = "Placing QUORVIK mesh elements";
const std::string geocoordinate_command = "Placing QUORVIK Geocoordinate";

// ---- the storey level ----

struct storey_case {
    std::vector<double> levels;
    // Number of the storey that levels begins with: storey n has the level levels[n - first].
    std::int16_t first;
    std::int16_t current;
    double level;
};

TEST_F(Placement, StoreyLevelIsTheCurrentStoreysAndZeroWithAReportWhenItIsNotInTheList)
{
    const std::string not_listed =
        "The current storey could not be read (not in the storey list): the elements are placed from level 0";
    // With the levels -2.5, 0.0, 4.0 and -1 as the first storey, storey 1 is entry 1 - (-1) = 2
    // and lies at 4.0. A difference below 0 or past the end gives level 0 and the report.
    const storey_case cases[] = {
        {{0.0, 3.0}, 0, 1, 3.0},
        {{-2.5, 0.0, 4.0}, -1, -1, -2.5},
        {{-2.5, 0.0, 4.0}, -1, 1, 4.0},
        {{1.0}, 0, 5, 0.0},          // current past the list
        {{1.0}, 2, 1, 0.0},          // current before the first
        {{}, 0, 0, 0.0},
    };
    for (const storey_case& c : cases) {
        fake_host::made().storey_levels = c.levels;
        fake_host::made().first_storey = c.first;
        fake_host::made().current_storey = c.current;
        fake_host::host().reports.clear();
        EXPECT_DOUBLE_EQ(current_storey_level(), c.level) << c.first << " " << c.current;
        // The rule worked out a second time beside the call. The subtraction is done in int, and
        // the test for a negative difference comes before the cast to an unsigned type.
        const bool listed = c.current - c.first >= 0 && std::size_t(c.current - c.first) < c.levels.size();
        EXPECT_EQ(reports(), listed ? std::vector<std::string>{} : std::vector<std::string>{not_listed})
            << c.first << " " << c.current;
    }
    fake_host::host().reports.clear();
    // Here the request itself fails: the report names the error where it otherwise says that the
    // storey is not in the list, and the level is 0 again.
    fake_host::fail_request(host_request::Storeys, 1, APIERR_GENERAL);
    EXPECT_DOUBLE_EQ(current_storey_level(), 0.0);
    EXPECT_EQ(reports(), (std::vector<std::string>{"The current storey could not be read (APIERR_GENERAL): the "
                                                   "elements are placed from level 0"}));
}

// ---- the orthophoto and its material ----

TEST_F(Placement, OrthophotoIsCopiedRenamedAndRegisteredInTheLibrary)
{
    const import_locations locations = side_files();
    // The host's own list as configured; entry 1 is Project, the Local library.
    const QZ::Array<API_LibraryInfo> libraries = [] {
        QZ::Array<API_LibraryInfo> list;
        host_env_get_libraries(&list, nullptr);
        return list;
    }();
    // The file passes through two names. It is copied under its own and then renamed after the
    // package, so the folder may hold only the renamed one, and that path is the one registered
    // and returned.
    const orthophoto_image image = place_orthophoto(locations.orthophoto_file, text("Kart"), &libraries[1]);

    const std::filesystem::path renamed = plugin_folder() / "Quorvik_Ortofoto_Kart.jpg";
    ASSERT_EQ(fake_host::made().copies.size(), 1u);
    EXPECT_EQ(fake_host::made().copies[0].folder, plugin_folder().string());
    EXPECT_EQ(fake_host::made().copies[0].files, (std::vector<std::string>{(package() / orthophoto_name).string()}));
    EXPECT_TRUE(fake_host::made().copies[0].overwrite);
    EXPECT_TRUE(std::filesystem::exists(renamed));
    EXPECT_FALSE(std::filesystem::exists(plugin_folder() / orthophoto_name));
    EXPECT_TRUE(std::filesystem::exists(package() / orthophoto_name)) << "the package keeps its file";
    ASSERT_EQ(fake_host::made().registered.size(), 1u);
    EXPECT_EQ(fake_host::made().registered[0].kind, host_libpart_kind::RegisteredImage);
    EXPECT_EQ(fake_host::made().registered[0].path, renamed.string());
    QZ::UniString path;
    image.image.ToPath(&path);
    EXPECT_EQ(path.ToCStr(CC_UTF8).c_str(), renamed.string());
    EXPECT_DOUBLE_EQ(image.size.x, 250.0);
    EXPECT_DOUBLE_EQ(image.size.y, 180.0);
}

TEST_F(Placement, AFailedCopyIsReportedAndTheMaterialShowsThePackagesFile)
{
    const import_locations locations = side_files();
    // The fake then leaves the disk alone and answers the copy with the error set next.
    fake_host::made().copy_files_really = false;
    fake_host::made().copy_answer = APIERR_GENERAL;
    API_LibraryInfo library{};
    library.kind = host_library_kind::Local;
    library.location = location_of(root_ / "Project");
    const orthophoto_image image = place_orthophoto(locations.orthophoto_file, text("Kart"), &library);
    EXPECT_TRUE(image.image == locations.orthophoto_file) << "the copy that was not made is not named";
    EXPECT_DOUBLE_EQ(image.size.x, 250.0);
    EXPECT_DOUBLE_EQ(image.size.y, 180.0);
    // Nothing is registered after a failed copy. The size is still there, because it is read from
    // the name and not from the copy.
    EXPECT_TRUE(fake_host::made().registered.empty());
    EXPECT_EQ(reports(), (std::vector<std::string>{"The orthophoto could not be copied into " +
                                                   plugin_folder().string()}));
}

TEST_F(Placement, AnUnreadableSizeInTheNameIsReported)
{
    // Both axes are unusable, x negative and y without a number, yet the name is reported once. No
    // other report comes, so the copy and the registration went through in spite of it.
    const std::string name = "Ortofoto_SCALE_1000_X-5MM_YabcMM.jpg";
    write(package() / name, "jpeg");
    API_LibraryInfo library{};
    library.kind = host_library_kind::Local;
    library.location = location_of(root_ / "Project");
    const orthophoto_image image = place_orthophoto(location_of(package() / name), text("Kart"), &library);
    EXPECT_DOUBLE_EQ(image.size.x, 0.0);
    EXPECT_DOUBLE_EQ(image.size.y, 0.0);
    EXPECT_EQ(reports(), (std::vector<std::string>{"The size of the orthophoto cannot be read from its name " + name +
                                                   ": the texture gets the size 0"}));
}

TEST_F(Placement, AFailedRegistrationIsReported)
{
    const import_locations locations = side_files();
    // The number is the call at which the refusal begins; later calls of the same slot are refused
    // too, until the failures are cleared or the host is reset.
    fake_host::fail_slot(host_slot::libpart_register, 1, APIERR_GENERAL);
    API_LibraryInfo library{};
    library.kind = host_library_kind::Local;
    library.location = location_of(root_ / "Project");
    place_orthophoto(locations.orthophoto_file, text("Kart"), &library);
    EXPECT_EQ(reports(), (std::vector<std::string>{"The orthophoto " +
                                                   (plugin_folder() / "Quorvik_Ortofoto_Kart.jpg").string() +
                                                   " could not be registered"}));
}

TEST_F(Placement, WithoutAnOrthophotoTheLibraryFolderIsNotMoved)
{
    // The folder exists with a file in it before the call. An empty location has no file name to
    // copy or rename, and the kept file shows that the folder itself stayed where it was.
    std::filesystem::create_directories(plugin_folder());
    write(plugin_folder() / "kept.txt", "kept");
    API_LibraryInfo library{};
    library.kind = host_library_kind::Local;
    library.location = location_of(root_ / "Project");
    const orthophoto_image image = place_orthophoto(QF::Location(), text("Kart"), &library);
    EXPECT_TRUE(std::filesystem::exists(plugin_folder() / "kept.txt"));
    EXPECT_FALSE(std::filesystem::exists(plugin_folder() / "Quorvik_Ortofoto_Kart.jpg"));
    EXPECT_DOUBLE_EQ(image.size.x, 0.0);
    EXPECT_DOUBLE_EQ(image.size.y, 0.0);
    EXPECT_TRUE(image.image.IsEmpty());
    EXPECT_TRUE(fake_host::made().copies.empty()) << "a package without an orthophoto has nothing to copy";
    EXPECT_EQ(reports(),
              (std::vector<std::string>{"The map package has no orthophoto: the terrain gets no texture"}));
    // The material then has no texture.
    create_orthophoto_material(image, text("Kart"), 4);
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    const host_texture& texture = fake_host::made().materials[0].record.material.texture;
    // Without an image the texture is left unset in all three fields; a material with an image has
    // the flags 0x1000 and a name.
    EXPECT_EQ(texture.image, nullptr);
    EXPECT_EQ(texture.flags, 0);
    EXPECT_EQ(utf8_of(texture.name), "");
}

TEST_F(Placement, WithoutALibraryTheMaterialShowsThePackagesFile)
{
    const import_locations locations = side_files();
    // A null library means that there is none to copy into. The size is then 0 even though the
    // name would give 250 by 180, while after a failed copy the size is kept.
    const orthophoto_image image = place_orthophoto(locations.orthophoto_file, text("Kart"), nullptr);
    EXPECT_TRUE(image.image == locations.orthophoto_file);
    EXPECT_DOUBLE_EQ(image.size.x, 0.0);
    EXPECT_DOUBLE_EQ(image.size.y, 0.0);
    EXPECT_TRUE(fake_host::made().copies.empty());
    EXPECT_TRUE(fake_host::made().registered.empty());
}

TEST_F(Placement, MaterialRecordCarriesTheFixedValuesThePensColourAndTheTexture)
{
    orthophoto_image image;
    image.image = location_of(plugin_folder() / "Quorvik_Ortofoto_Kart.jpg");
    image.size = {250.0, 180.0};
    // The fake host numbers the materials it makes from 300, so the first is 300 and the next one
    // 301.
    EXPECT_EQ(create_orthophoto_material(image, text("Kart"), 4), 300u);

    // The pen is looked up once, under the index that belongs to pen 4, to get the colour for the
    // surface.
    ASSERT_EQ(fake_host::made().attribute_gets.size(), 1u);
    EXPECT_EQ(fake_host::made().attribute_gets[0].header.kind, host_attribute_kind::Pen);
    EXPECT_EQ(fake_host::made().attribute_gets[0].header.index, fake_host::attribute_index_of(4));
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    const fake_host::material_made& made = fake_host::made().materials[0];
    const host_attribute_record& r = made.record;
    EXPECT_EQ(r.header.kind, host_attribute_kind::Material);
    EXPECT_STREQ(r.header.name, "Quorvik_Ortophoto_Kart");
    EXPECT_EQ(r.header.flags, 0u);
    EXPECT_EQ(r.material.mode, 0);
    EXPECT_EQ(r.material.ambient, 70);
    EXPECT_EQ(r.material.diffuse, 70);
    EXPECT_EQ(r.material.surface_colour.red, 0.25);
    EXPECT_EQ(r.material.surface_colour.green, 0.5);
    EXPECT_EQ(r.material.surface_colour.blue, 0.75);
    EXPECT_EQ(r.material.fill, fake_host::attribute_index_of(2));
    EXPECT_EQ(r.material.shine, 5);
    EXPECT_EQ(r.material.texture.flags, 0x1000);
    EXPECT_EQ(r.material.texture.x_size, 250.0);
    EXPECT_EQ(r.material.texture.y_size, 180.0);
    EXPECT_EQ(r.material.texture.rotation, 0.0);
    EXPECT_EQ(utf8_of(r.material.texture.name), "Quorvik_Ortophoto_Kart");
    EXPECT_EQ(made.image, (plugin_folder() / "Quorvik_Ortofoto_Kart.jpg").string());
    EXPECT_EQ(r.material.texture.status, 0);
    EXPECT_TRUE(made.with_defs);
    // The definitions that go with the record are released once for each create, and the next test
    // expects the same after a create that failed.
    EXPECT_EQ(fake_host::made().defs_disposals, 1);
}

TEST_F(Placement, MaterialOfAnUnreadablePenIsBlackAndAFailedCreateIsReportedWithIndexZero)
{
    fake_host::fail_slot(host_slot::attribute_create, 1, APIERR_GENERAL);
    // The 0 stands for no material. The unknown pen 99 brings no report of its own; it only leaves
    // the colour black, which the second create below shows.
    EXPECT_EQ(create_orthophoto_material(orthophoto_image{}, text("Kart"), 99), 0u);
    EXPECT_EQ(fake_host::made().defs_disposals, 1);
    EXPECT_EQ(reports(), (std::vector<std::string>{"The material Quorvik_Ortophoto_Kart could not be created"}));
    // The refusal would otherwise hold for the second create as well, and there would be no record
    // to look at.
    fake_host::host().failures.clear();
    fake_host::host().reports.clear();
    create_orthophoto_material(orthophoto_image{}, text("Kart"), 99);
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    const host_colour& colour = fake_host::made().materials[0].record.material.surface_colour;
    EXPECT_EQ(colour.red + colour.green + colour.blue, 0.0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Placement, AMaterialNameTooLongIsCutToItsField)
{
    orthophoto_image image;
    image.image = location_of(plugin_folder() / "Quorvik_Ortofoto_Kart.jpg");
    create_orthophoto_material(image, text(std::string(300, 'k')), 4);
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    const host_attribute_record& r = fake_host::made().materials[0].record;
    // The prefix has 18 characters, so 237 of the 300 letters fit into the 255. The texture's name
    // is made of 16-bit units and the header's of plain characters, but both are cut at the same
    // place.
    EXPECT_EQ(std::string(r.header.name), ("Quorvik_Ortophoto_" + std::string(300, 'k')).substr(0, 255));
    EXPECT_EQ(utf8_of(r.material.texture.name), ("Quorvik_Ortophoto_" + std::string(300, 'k')).substr(0, 255));
}

// ---- the objects command ----

struct object_failure {
    const char* name;
    host_slot slot;
    // The report up to the error number, which the test adds.
    const char* report;
};

// Placement is a plain fixture without a parameter, so WithParamInterface is mixed in to give
// TEST_P its GetParam.
class ObjectFailures : public Placement, public ::testing::WithParamInterface<object_failure> {};

TEST_P(ObjectFailures, AreReportedForEachObjectAndTheNextIsPlaced)
{
    fake_host::made().next_libpart_index = 10;   // parts 1 to 9 have (empty) parameter lists
    std::vector<ObjectGenerationInfo> objects(2);
    objects[0].libpart.index = 3;
    objects[1].libpart.index = 4;
    // The refusal begins with the first call and goes on, so both objects meet it. Two equal
    // reports then prove that the loop did not end at the first object.
    fake_host::fail_slot(GetParam().slot, 1, APIERR_REFUSEDCMD);
    // The objects are placed inside an undoable command as in a whole placement. A refused object
    // is only reported: the command still answers NoError.
    const host_error answer = QLAPI_CallUndoableCommand(text(objects_command), [&] {
        return place_generated_objects(objects, selection_placement{}, 0.0);
    });
    EXPECT_EQ(answer, NoError);
    const std::string report = std::string(GetParam().report) + std::to_string(APIERR_REFUSEDCMD);
    EXPECT_EQ(reports(), (std::vector<std::string>{report, report}));
    EXPECT_EQ(fake_host::host().calls[GetParam().slot], 2) << "the second object is tried too";
    // One memo is released for each object, also where the defaults or the parameters were refused
    // and no element was made.
    EXPECT_EQ(fake_host::made().memo_disposals, 2);
}

// Each row refuses one host call on the way of an object into the project, and each of the calls
// has a report text of its own.
INSTANTIATE_TEST_SUITE_P(Placement, ObjectFailures, ::testing::Values(
    object_failure{"Defaults", host_slot::element_defaults_get,
                   "Error while getting default settings of QUORVIK geometries: "},
    object_failure{"Parameters", host_slot::libpart_params_get,
                   "Error while getting parameters of QUORVIK geometries: "},
    object_failure{"Creation", host_slot::element_create, "Error while placing QUORVIK geometries: "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- whole placements ----

TEST_F(Placement, AllCategoriesAreBuiltInTheirOrder)
{
    add_entries({0, 1, 2, 3, 4, 5, 6, 100});
    EXPECT_EQ(place_import_selection(selection(), side_files()), NoError);
    EXPECT_TRUE(reports().empty()) << ::testing::PrintToString(reports());

    // The drawing runs last and under the title of the objects, so the same text stands second and
    // fourth.
    EXPECT_EQ(fake_host::made().commands, (std::vector<std::string>{geocoordinate_command, objects_command,
                                                                     mesh_command, objects_command}));
    const std::vector<std::string> parts = part_names();
    const std::vector<std::string> generated{"Kart_Terreng", "Kart_Bygning", "Kart_Veg", "Kart_Gjerder",
                                             "Kart_Objekter", "Kart_Vann", "Kart_Vegetasjon"};
    // One more than the categories with a model, because Quorvik_XYZ is made ahead of them. The
    // terrain has a part too, although only its mesh is placed.
    ASSERT_EQ(parts.size(), generated.size() + 1);
    EXPECT_EQ(parts[0], "Quorvik_XYZ");
    EXPECT_EQ(std::vector<std::string>(parts.begin() + 1, parts.end()), generated);

    // Every part but the terrain's is placed, at the placement and its level
    // above the current storey (3.0).
    const auto objects = elements_of(host_element_type::Object, objects_command);
    ASSERT_EQ(objects.size(), 6u);
    const std::uint32_t placed[] = {1, 2, 3, 4, 5, 6};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        const host_element_record& r = objects[i]->record;
        const std::uint32_t category = placed[i];
        // Kart_Veg and Kart_Vann are raised by 0.1, which makes their level 0.1 - 3.0 = -2.9,
        // while the other parts get -3.0.
        const double offset = category == 2 || category == 5 ? 0.1 : 0.0;
        EXPECT_DOUBLE_EQ(r.object.level, offset - 3.0);
        // The entry's position was set as y 7 and x 5, so two coordinates that changed places
        // would show here.
        EXPECT_EQ(r.object.position.x, 5.0);
        EXPECT_EQ(r.object.position.y, 7.0);
        EXPECT_EQ(r.object.angle, 0.5);
        // Parts are numbered as saved: "Quorvik_XYZ" 1, the terrain's 2.
        EXPECT_EQ(r.object.libpart_index, static_cast<std::int32_t>(category + 2));
        EXPECT_EQ(r.header.layer, fake_host::attribute_index_of(10 * (category + 1) + 5));
        EXPECT_EQ(r.object.settings[0], 1);
        EXPECT_EQ(r.object.settings[1], 1);
        EXPECT_EQ(r.object.pen, 3) << "the host's default stays";
    }

    // The terrain mesh has the orthophoto material and the terrain's layer.
    const auto meshes = elements_of(host_element_type::Mesh, mesh_command);
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    EXPECT_EQ(meshes[0]->record.mesh.surface_material, 300u);
    EXPECT_EQ(meshes[0]->record.header.layer, fake_host::attribute_index_of(15));
    EXPECT_EQ(meshes[0]->record.mesh.contour_pen, 61);
    EXPECT_EQ(fake_host::made().materials[0].record.material.surface_colour.red, 0.25) << "the first entry's pen";

    // The orthophoto went into the project folder, and the list went back.
    EXPECT_TRUE(std::filesystem::exists(plugin_folder() / "Quorvik_Ortofoto_Kart.jpg"));
    // The list goes back to the host once, in its full length and with the BuiltIn folder still in
    // front.
    ASSERT_EQ(fake_host::made().libraries_set.size(), 1u);
    EXPECT_EQ(fake_host::made().libraries_set[0].size(), fake_host::made().libraries.size());
    EXPECT_EQ(fake_host::made().libraries_set[0][0].kind, host_library_kind::BuiltIn);

    // The base map's line, on the layer of its entry.
    const auto lines = elements_of(host_element_type::Line, objects_command);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->record.header.layer, fake_host::attribute_index_of(10 * (100 % 10 + 1) + 5));
}

TEST_F(Placement, OnlyTheBaseMapMakesNoPartAndNoTerrain)
{
    add_entry(import_category::base_map_2d);
    entries_[0]->background_pen = 0;   // as the import leaves it for the base map
    EXPECT_EQ(place_import_selection(selection(), side_files(false)), NoError);
    EXPECT_EQ(part_names(), (std::vector<std::string>{"Quorvik_XYZ"}));
    // The objects command runs even when there is nothing to place, while the mesh command is left
    // out without a terrain.
    EXPECT_EQ(fake_host::made().commands, (std::vector<std::string>{geocoordinate_command, objects_command,
                                                                     objects_command}));
    EXPECT_TRUE(elements_of(host_element_type::Object, objects_command).empty());
    // The material does not wait for a terrain: it is made here from the base map's background
    // pen, 0, so that a terrain of the same package imported later can use it.
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    EXPECT_EQ(fake_host::made().attribute_gets.at(0).header.index, fake_host::attribute_index_of(0));
    EXPECT_EQ(elements_of(host_element_type::Line, objects_command).size(), 1u);
    EXPECT_TRUE(reports().empty()) << ::testing::PrintToString(reports());
}

TEST_F(Placement, TheGeolocationPartTakesTheOriginFileOrZerosWithoutIt)
{
    using quorvik_test::xyz_master_lines;
    const struct {
        const char* name;
        bool origin_file;
        std::vector<std::string> master;
    } cases[] = {
        // Line 3 gives y, line 4 x.
        {"Read", true, xyz_master_lines("262000.000000", "6649000.000000", "NN2000", "UTM", "32")},
        {"Missing", false, xyz_master_lines("0.000000", "0.000000", "", "", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp has already run once for the test, so each case first ends that state and then
        // begins with an empty folder and a fresh host.
        TearDown();
        SetUp();
        add_entry(import_category::base_map_2d);
        const import_locations locations = side_files(false);
        // The location still names the file, so the reader meets a path with nothing behind it and
        // the script gets zeros and empty texts.
        if (!c.origin_file) std::filesystem::remove(package() / "Lokalt nullpunkt.txt");
        place_import_selection(selection(), locations);
        // The test has to end here if no part was made, because the next line takes the first one.
        ASSERT_FALSE(fake_host::made().libparts.empty());
        const fake_host::libpart_made& xyz = fake_host::made().libparts[0];
        EXPECT_EQ(xyz.name, "Quorvik_XYZ");
        ASSERT_EQ(xyz.sections.size(), 1u);
        EXPECT_EQ(xyz.sections[0].writes, c.master);
        EXPECT_TRUE(xyz.saved);
        EXPECT_EQ(fake_host::made().commands.front(), geocoordinate_command);
    }
}

TEST_F(Placement, TerrainChosenOrNot)
{
    struct terrain_case {
        const char* name;
        std::initializer_list<std::uint32_t> categories;
        bool with_area;
        host_error answer;
        std::vector<std::string> reports;
        std::size_t meshes;
    };
    const terrain_case cases[] = {
        // Not chosen: no area is read (a missing file would be reported)
        // and no terrain command runs.
        {"NotChosen", {1, 100}, false, NoError, {}, 0},
        {"Chosen", {0, 1, 100}, true, NoError, {}, 1},
        // The builder refuses an outline it cannot have; the drawing still
        // comes after.
        {"Failing", {0, 1, 100}, false, APIERR_BADPARS, {}, 0},
    };
    for (const terrain_case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        add_entries(c.categories);
        // A terrain that fails gives the placement its answer, even though the drawing after it is
        // placed.
        EXPECT_EQ(place_import_selection(selection(), side_files(c.with_area)), c.answer);
        EXPECT_EQ(elements_of(host_element_type::Mesh, mesh_command).size(), c.meshes);
        // The rows give category 0 first where the terrain is chosen, so looking at the first one
        // is enough.
        const bool terrain = *c.categories.begin() == 0;
        // The failing row counts one mesh command too: the command ran, although it left no mesh
        // behind.
        EXPECT_EQ(std::count(fake_host::made().commands.begin(), fake_host::made().commands.end(), mesh_command),
                  terrain ? 1 : 0);
        EXPECT_EQ(elements_of(host_element_type::Line, objects_command).size(), 1u);
        EXPECT_EQ(std::count(reports().begin(), reports().end(), "Error creating mesh: Terrain"),
                  c.answer != NoError ? 1 : 0);
        if (c.answer == NoError) {
            EXPECT_TRUE(reports().empty()) << ::testing::PrintToString(reports());
        }
    }
}

TEST_F(Placement, WithoutTerrainTheResultIsTheObjectsCommands)
{
    add_entries({1, 2});
    // Call 1 passes and the refusal starts at the objects' command, whose error becomes the answer
    // because there is no terrain to give one.
    fake_host::fail_slot(host_slot::call_undoable_command, 2, APIERR_REFUSEDCMD);   // after the geocoordinate's
    EXPECT_EQ(place_import_selection(selection(), side_files(false)), APIERR_REFUSEDCMD);
}

// The host refusing an undoable command: each refused command is reported
// (the terrain's with its own text), the steps after it still run, and the
// project location is the import's, not the placement's.
TEST_F(Placement, RefusedCommandsAreReportedAndTheNextStepsRun)
{
    // The same ending for each refused command, with the code, its name and its description
    // between the stars.
    const std::string refused = std::string(" was refused *") + std::to_string(APIERR_REFUSEDCMD) + ":" +
                                error_code_name(APIERR_REFUSEDCMD) + ":" +
                                error_description_text(APIERR_REFUSEDCMD) + "*";
    const auto refused_report = [&](const std::string& title) { return "The command \"" + title + "\"" + refused; };
    const struct {
        const char* name;
        // The refusal begins here and holds to the last command: 4 hits the drawing alone, 3 the
        // terrain and the drawing, and 1 all four.
        int first_refused;   // commands in order: geocoordinate, objects, terrain, drawing
        std::vector<std::string> reports;
        std::size_t objects;
        std::size_t lines;
    } cases[] = {
        {"Drawing", 4, {refused_report(objects_command)}, 6, 0},
        {"TerrainAndDrawing", 3, {"Error creating mesh: Terrain", refused_report(objects_command)}, 6, 0},
        {"Geocoordinate", 1,
         {refused_report(geocoordinate_command), refused_report(objects_command), "Error creating mesh: Terrain",
          refused_report(objects_command)},
         0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        add_entries({0, 1, 2, 3, 4, 5, 6, 100});
        fake_host::fail_slot(host_slot::call_undoable_command, c.first_refused, APIERR_REFUSEDCMD);
        place_import_selection(selection(), side_files());
        EXPECT_EQ(reports(), c.reports);
        EXPECT_EQ(elements_of(host_element_type::Object, objects_command).size(), c.objects);
        EXPECT_EQ(elements_of(host_element_type::Line, objects_command).size(), c.lines);
        EXPECT_EQ(fake_host::host().calls[host_slot::call_undoable_command], 4) << "every step tried its command";
    }
}

// The memory requests of a placement are shared among this many tests, each
// failing every placement_slices-th request, so that the test runner can run
// them side by side.
constexpr std::size_t placement_slices = 8;
// Under the address sanitizer each slice takes every fifth of its requests,
// as the import's sweep does.
constexpr std::size_t placement_stride = sweep_stride(5);

// Where each undoable command of a placement begins and ends among its
// memory requests (geocoordinate, objects, terrain, drawing).
struct command_span {
    // Numbers of the first and the last request inside the command, counted from 1 like the
    // argument of fail_nth_request, so a loop over a span can pass them on directly. A command
    // that asks for no memory has a last that is one below its first.
    std::size_t first = 0;
    std::size_t last = 0;
};
// The host calls marked_command through its table as a plain function, with no fixture to go with
// it, so what it needs is kept in these three variables. Null means that no spans are recorded.
std::vector<command_span>* command_spans = nullptr;
// Number of requests counted when the measured placement began; the spans are relative to it.
std::size_t spans_base = 0;
// The fake host's own command, to which marked_command passes each call on. It has to be set
// before the marked table is installed.
host_slot_signature<host_slot::call_undoable_command>::type fake_command = nullptr;

host_error marked_command(void* token, const QZ::UniString* title, host_undoable_body_fn body, void* context)
{
    // With a base of 100 and 140 requests counted so far, the next request has the number 41. If
    // the command then makes 10, the count is 150 and its last is 50.
    const std::size_t first = sim::memory::counts().requests - spans_base + 1;
    const host_error answer = fake_command(token, title, body, context);
    if (command_spans != nullptr) command_spans->push_back({first, sim::memory::counts().requests - spans_base});
    return answer;
}

// Placements of every category and the base map, one with each memory request
// failing in turn.
class PlacementSweep : public Placement, public ::testing::WithParamInterface<std::size_t> {
protected:
    // The files are written once, and the complete placement counts the
    // requests; each run after it takes copies of the entries and the side
    // files' locations.
    void SetUp() override
    {
        Placement::SetUp();
        add_entries({0, 1, 2, 3, 4, 5, 6, 100});
        written_ = side_files();
        // The measured run below works on entries_ itself, so the copies are made before it and
        // keep the state from which each later run starts.
        for (const QZ::HostPtr<import_entry>& entry : entries_) kept_.push_back(QZ::make_host<import_entry>(*entry));
        // Copied before the count begins, so the requests of the copy itself do not shift the
        // numbers of the placement's own.
        import_locations first = written_;
        mark_commands();
        spans_base = sim::memory::counts().requests;
        command_spans = &commands_;
        place_import_selection(selection(), std::move(first));
        // Later runs must not add spans, and the global must not keep pointing at commands_ when
        // the fixture is gone.
        command_spans = nullptr;
        // The sweep picks its failing requests from 1 up to this number.
        requests_ = sim::memory::counts().requests - spans_base;
        // A report would mean that a step broke off, and the count would not stand for a complete
        // placement.
        ASSERT_TRUE(reports().empty()) << ::testing::PrintToString(reports());
        // The spans are read by position, 1 for the objects and 2 for the terrain, which is only
        // right when all four commands ran.
        ASSERT_EQ(commands_.size(), 4u);
    }
    // The fake host as configured, its undoable command marking where it runs.
    void mark_commands()
    {
        // Takes over the table as configured and swaps a single slot. The host then reads from
        // table_, which is why that is a member and not a local array. The runs of the sweep do
        // not use it, since configure_host installs the fake's own table again.
        for (std::size_t k = 0; k < table_.size(); ++k) table_[k] = host_table::slot(static_cast<host_slot>(k));
        fake_command = reinterpret_cast<decltype(fake_command)>(table_[std::size_t(host_slot::call_undoable_command)]);
        table_[std::size_t(host_slot::call_undoable_command)] = reinterpret_cast<void*>(&marked_command);
        host_table::set(table_.data());
    }
    void TearDown() override
    {
        // The copies hold host memory as well and have to be gone before the base TearDown checks
        // what is left.
        kept_.clear();
        written_ = import_locations{};
        Placement::TearDown();
    }

    // The steps reported out of memory when the n-th request fails; the
    // steps after a failed one still ran.
    std::set<std::string> steps_failing_request(std::size_t n)
    {
        SCOPED_TRACE(n);
        // Entries and host are made new for each run, so neither reports nor elements of an
        // earlier one are counted. The files on disk stay.
        entries_.clear();
        configure_host();
        for (const QZ::HostPtr<import_entry>& entry : kept_) entries_.push_back(QZ::make_host<import_entry>(*entry));
        import_locations locations = written_;
        // Set only after the entries and the locations are copied, so that request n is counted
        // from the start of the placement, as it was in SetUp.
        sim::memory::fail_nth_request(n);
        try {
            // Each step has to deal with its own lack of memory. An exception that reaches this
            // point would have skipped the steps that follow.
            place_import_selection(selection(), std::move(locations));
        } catch (const std::bad_alloc&) {
            ADD_FAILURE() << "out of memory ended the placement";
        }
        // Switched off before the results are read, so the checks below cannot run into the
        // failure.
        sim::memory::fail_nth_request(0);
        const std::string prefix = "The import was not finished: out of memory while ";
        std::set<std::string> steps;
        for (const std::string& report : reports()) {
            // With position 0 rfind looks at the beginning only. Reports of another kind are
            // passed over here.
            if (report.rfind(prefix, 0) != 0) continue;
            const std::string step = report.substr(prefix.size());
            steps.insert(step);
            // When the drawing itself ran out of memory its line need not be there; after a
            // failure in another step it has to be.
            if (step != drawing_step) {
                EXPECT_EQ(elements_of(host_element_type::Line, objects_command).size(), 1u) << step;
            }
        }
        return steps;
    }

    // True when failing some request from `first` to `last` is reported as
    // out of memory in that step.
    bool failure_reported_in(std::size_t first, std::size_t last, const char* step)
    {
        // Stops at the first request that brings the report, so the whole span is walked only when
        // none does.
        for (std::size_t n = first; n <= last; ++n)
            if (steps_failing_request(n).contains(step)) return true;
        return false;
    }

    // The words that follow the prefix in steps_failing_request; they have to match the report to
    // the letter.
    static constexpr const char* drawing_step = "placing the 2D drawing";
    static constexpr const char* objects_step = "placing the objects";
    const QuietOutput quiet_;
    std::array<void*, host_build::function_table_entries> table_{};
    std::vector<command_span> commands_;
    import_locations written_;
    std::vector<QZ::HostPtr<import_entry>> kept_;
    std::size_t requests_ = 0;
};

// Out of memory inside a step of the placement: the step is reported by
// name and the steps after it run, so the drawing is placed after each.
TEST_P(PlacementSweep, OutOfMemoryInAStepIsReportedAndTheNextStepsRun)
{
    std::set<std::string> steps;
    // Slice p begins at 1 + p * stride and goes on in steps of 8 * stride. With a stride of 1,
    // slice 2 takes 3, 11, 19 and the eight slices together fail every request. With a stride of 5
    // it takes 11, 51, 91 and together they fail every fifth.
    for (std::size_t n = 1 + GetParam() * placement_stride; n <= requests_; n += placement_slices * placement_stride)
        steps.merge(steps_failing_request(n));
    // Each of the steps of many requests met the failure in each slice that
    // fails every request of its share; the objects and the drawing of one
    // line make too few for that (below).
    steps.erase(objects_step);
    steps.erase(drawing_step);
    const std::set<std::string> many{"placing the geolocation object", "copying the orthophoto",
                                     "creating the library parts", "handing back the libraries",
                                     "placing the terrain mesh"};
    // All five steps are demanded only when no request is skipped. With a larger stride a slice
    // may miss one, so it is enough that each step found is in the list. std::includes needs
    // sorted ranges, which a set gives.
    if (placement_stride == 1) {
        EXPECT_EQ(steps, many);
    } else {
        EXPECT_TRUE(std::includes(many.begin(), many.end(), steps.begin(), steps.end()))
            << ::testing::PrintToString(steps);
    }
}

// The end of the range is left out, so the parameters run from 0 to 7, one for each slice.
INSTANTIATE_TEST_SUITE_P(Slices, PlacementSweep, ::testing::Range(std::size_t{0}, placement_slices),
                         [](const auto& info) { return "slice_" + std::to_string(info.param); });

// The objects are placed in the second undoable command, the drawing after
// the terrain's (the third): a failure there is reported by its step.
TEST_F(PlacementSweep, OutOfMemoryWhilePlacingTheObjectsOrTheDrawingIsReported)
{
    EXPECT_TRUE(failure_reported_in(commands_.at(1).first, commands_.at(1).last, objects_step));
    // The stretch begins right behind the terrain's command and not at the drawing's own, so
    // requests made before that command opens are tried as well.
    EXPECT_TRUE(failure_reported_in(commands_.at(2).last + 1, requests_, drawing_step));
}

TEST_F(Placement, AnUnreadableLibraryListIsNotHandedBack)
{
    // The driver's own request of the list is the last one when only the
    // base map is placed: count the requests before it in a first run.
    add_entry(import_category::base_map_2d);
    place_import_selection(selection(), side_files(false));
    // The number of list requests in a complete run is also the number of the last one, which the
    // second run then has refused.
    const int requests = fake_host::host().request_calls[host_request::GetLibraries];
    // The host's counters start again with the reset, so the number found in the first run fits
    // the second.
    TearDown();
    SetUp();
    add_entry(import_category::base_map_2d);
    fake_host::fail_request(host_request::GetLibraries, requests, APIERR_GENERAL);
    place_import_selection(selection(), side_files(false));

    // Handing the list back would give the host one that could not be read.
    EXPECT_TRUE(fake_host::made().libraries_set.empty());
    EXPECT_TRUE(fake_host::made().copies.empty());
    EXPECT_TRUE(fake_host::made().registered.empty());
    ASSERT_EQ(fake_host::made().materials.size(), 1u);
    const fake_host::material_made& material = fake_host::made().materials[0];
    // With no list there is no library to copy into, so the material falls back to the package's
    // file and the size 0, just as with a null library.
    EXPECT_EQ(material.image, (package() / orthophoto_name).string());
    EXPECT_EQ(material.record.material.texture.x_size, 0.0);
    EXPECT_EQ(material.record.material.texture.y_size, 0.0);
}

TEST_F(Placement, AListWithoutAProjectFolderIsHandedBackWithoutACopy)
{
    // Neither kind is Local, so nothing can take the copy. The list was read all the same and goes
    // back with both of its entries.
    fake_host::made().library_kinds = {host_library_kind::BuiltIn, host_library_kind::Server};
    add_entry(import_category::base_map_2d);
    place_import_selection(selection(), side_files(false));
    EXPECT_TRUE(fake_host::made().copies.empty());
    ASSERT_EQ(fake_host::made().libraries_set.size(), 1u);
    EXPECT_EQ(fake_host::made().libraries_set[0][1].kind, host_library_kind::Server);
    EXPECT_EQ(fake_host::made().materials.at(0).image, (package() / orthophoto_name).string());
}

TEST_F(Placement, ACopyGoesIntoTheLastProjectFolderWhichIsMadeForIt)
{
    // Only the indexed library ("Project") gets its folder from the library
    // parts; the second writable one has none before the import.
    std::filesystem::create_directories(root_ / "Second");
    fake_host::made().libraries.push_back((root_ / "Second").string());
    // All three may be written to, and the last one wins although library_index still points at
    // Project. The library parts follow that index and the orthophoto follows the list, so the two
    // end up in different folders.
    fake_host::made().library_kinds = {host_library_kind::Local, host_library_kind::Local, host_library_kind::Local};
    add_entry(import_category::base_map_2d);
    place_import_selection(selection(), side_files(false));
    ASSERT_EQ(fake_host::made().copies.size(), 1u);
    EXPECT_EQ(fake_host::made().copies[0].folder, (root_ / "Second" / "QUORVIK Library").string());
    EXPECT_TRUE(std::filesystem::exists(root_ / "Second" / "QUORVIK Library" / "Quorvik_Ortofoto_Kart.jpg"));
    EXPECT_EQ(fake_host::made().materials.at(0).image,
              (root_ / "Second" / "QUORVIK Library" / "Quorvik_Ortofoto_Kart.jpg").string());
    EXPECT_TRUE(reports().empty());
}

TEST_F(Placement, TwoImportsIntoOneProjectTextureEachTheirOwnMesh)
{
    add_entries({0});
    import_locations first = side_files();
    place_import_selection(selection(), first);
    import_locations second = side_files();
    // The package's name goes into the image file and into the material, which keeps the second
    // import from taking over those of the first.
    second.package_name = text("Fjell");
    place_import_selection(selection(), second);

    // A reference to the host's own list, so the size checked after the third import is the
    // current one.
    const auto& materials = fake_host::made().materials;
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_STREQ(materials[0].record.header.name, "Quorvik_Ortophoto_Kart");
    EXPECT_STREQ(materials[1].record.header.name, "Quorvik_Ortophoto_Fjell");
    EXPECT_EQ(materials[1].image, (plugin_folder() / "Quorvik_Ortofoto_Fjell.jpg").string());
    const auto meshes = elements_of(host_element_type::Mesh, mesh_command);
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->record.mesh.surface_material, 300u);
    EXPECT_EQ(meshes[1]->record.mesh.surface_material, 301u) << "the second mesh gets its own material";
    EXPECT_TRUE(reports().empty());

    // The same package a second time takes the material its first import made.
    place_import_selection(selection(), side_files());
    EXPECT_EQ(materials.size(), 2u);
    EXPECT_TRUE(reports().empty());
    // Collected anew, because the list taken above holds only the meshes that were there after two
    // imports.
    const auto again = elements_of(host_element_type::Mesh, mesh_command);
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[2]->record.mesh.surface_material, 300u) << "the first import's material";
}

// A package name too long for the record gives up its end, never the
// category word: every part keeps a name of its own, at most 255 units, and
// a character of two units is not cut in half.
TEST_F(Placement, ALongPackageNameIsShortenedBeforeTheCategoryWord)
{
    add_entries({0, 1, 2, 3, 4, 5, 6});
    // In the order of the categories, so names[2] ends in Veg and names[6] in Vegetasjon, two
    // words that begin alike.
    const std::vector<std::string> words = {"Terreng", "Bygning", "Veg", "Gjerder", "Objekter", "Vann", "Vegetasjon"};
    // 251 letters; then a character of two units where "Veg" would cut it.
    const std::string map = "\xF0\x9F\x97\xBA";
    for (const std::string& name : {std::string(251, 'n'), std::string(250, 'n') + map + "nnn"}) {
        SCOPED_TRACE(name.size());
        // The host stays the same for both names, and the parts of the first round would otherwise
        // be counted in the second.
        fake_host::made().libparts.clear();
        import_locations locations = side_files();
        locations.package_name = text(name.c_str());
        place_import_selection(selection(), locations);
        std::vector<std::string> names = part_names();
        names.erase(std::remove(names.begin(), names.end(), "Quorvik_XYZ"), names.end());
        ASSERT_EQ(names.size(), words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::string& part = names[i];
            EXPECT_EQ(part.substr(part.size() - words[i].size() - 1), "_" + words[i]);
            // Measured in the host's units and not in bytes: the character of four bytes counts as
            // two.
            EXPECT_LE(QZ::UniString(part.c_str(), CC_UTF8).GetLength(), 255u) << part;
            EXPECT_EQ(part.substr(0, 200), name.substr(0, 200));
        }
        // The first name fits whole, 251 + 4 = 255. The second has room for 251 units as well, but
        // the 251st would be the first half of the two-unit character, so that goes as a whole and
        // 250 letters are left.
        EXPECT_EQ(names[2], std::string(name.size() == 251 ? 251 : 250, 'n') + "_Veg");
        // The ending takes 11 of the 255 units and leaves 244, which in both rounds lies within
        // the leading letters.
        EXPECT_EQ(names[6], std::string(244, 'n') + "_Vegetasjon");
        // adjacent_find compares neighbours only, so equal names have to be brought together
        // first. Cutting the finished names at 255 would have made Veg and Vegetasjon the same for
        // the name of 251 letters.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << "two parts of one name";
    }
}

TEST_F(Placement, ATerrainImportedAfterTheOtherPartsTakesThePackagesMaterial)
{
    add_entries({1, 100});
    // Though it has no terrain, this import already makes the package's material, and the second
    // one has to find it.
    place_import_selection(selection(), side_files());
    entries_.clear();
    add_entries({0});
    place_import_selection(selection(), side_files());
    const auto& materials = fake_host::made().materials;
    ASSERT_EQ(materials.size(), 1u);
    EXPECT_EQ(materials[0].image, (plugin_folder() / "Quorvik_Ortofoto_Kart.jpg").string());
    const auto meshes = elements_of(host_element_type::Mesh, mesh_command);
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->record.mesh.surface_material, materials[0].record.header.index);
    // A create that fails returns 0, so being equal to the material's index would not be enough to
    // show that the mesh has a real one.
    EXPECT_NE(meshes[0]->record.mesh.surface_material, 0u);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Placement, APartThatCannotBeMadeIsStillPlacedAndFailsWithTheParameterReport)
{
    add_entries({1});
    fake_host::fail_slot(host_slot::libpart_create, 2, APIERR_GENERAL);   // the first is "Quorvik_XYZ"
    place_import_selection(selection(), side_files(false));
    // The placing step still tries the part that was not made. It has no valid index, so the
    // request for its parameters is answered with APIERR_BADINDEX and the object is reported
    // there.
    EXPECT_EQ(reports(), (std::vector<std::string>{"Error creating libpart",
                                                   "Error while getting parameters of QUORVIK geometries: " +
                                                       std::to_string(APIERR_BADINDEX)}));
}

TEST_F(Placement, AnXyzPartWithoutItsScriptDoesNotStopTheLaterParts)
{
    add_entries({1});
    // From the master script of "Quorvik_XYZ" on, every section open is refused.
    fake_host::fail_slot(host_slot::libpart_section_new, 1, APIERR_GENERAL);
    place_import_selection(selection(), side_files(false));
    // The refusal goes on into Kart_Bygning, which reports its own section. Both parts are saved
    // nevertheless, and the object is placed from the second.
    EXPECT_EQ(reports(), (std::vector<std::string>{
                             "Error creating section in libpart", "Error while setting global geolocation object",
                             "Library part Kart_Bygning could not be written: the host refused a section open "
                             "(APIERR_GENERAL)"}));
    EXPECT_EQ(part_names(), (std::vector<std::string>{"Quorvik_XYZ", "Kart_Bygning"}));
    for (const fake_host::libpart_made& part : fake_host::made().libparts) EXPECT_TRUE(part.saved) << part.name;
    EXPECT_EQ(elements_of(host_element_type::Object, objects_command).size(), 1u);
}

// A file chosen in the list and gone by the time the import reads it is
// reported, whatever its kind; the rest of the import is made.
TEST_F(Placement, AChosenFileThatIsGoneIsReported)
{
    const QuietOutput quiet;
    const struct {
        const char* what;
        std::filesystem::path file;   // in the package
    } cases[] = {
        {"2D drawing", std::filesystem::path("Basiskart") / "Alle data.dxf"},
        {"origin file", "Lokalt nullpunkt.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Entries and host start anew but the folder stays, so add_entries and side_files write
        // the file that the case before removed.
        entries_.clear();
        configure_host();
        std::filesystem::create_directories(package() / "Basiskart");
        add_entries({1, 100});
        import_locations locations = side_files();
        const std::filesystem::path gone = package() / c.file;
        std::filesystem::remove(gone);
        place_import_selection(selection(), std::move(locations));
        EXPECT_EQ(reports(), (std::vector<std::string>{"The " + std::string(c.what) + " (" + gone.string() +
                                                       ") could not be read: " +
                                                       error_code_name(QF_FileNotFound)}));
        // The model of category 1 is placed whichever of the two files is gone.
        EXPECT_EQ(elements_of(host_element_type::Object, objects_command).size(), 1u);
    }
}

TEST_F(Placement, AnEmptySelectionPlacesNothing)
{
    // Refused before the first step: not even the geolocation command runs, which a lone base map
    // already gets.
    EXPECT_EQ(place_import_selection(selection(), side_files()), APIERR_BADPARS);
    EXPECT_TRUE(fake_host::made().commands.empty());
    EXPECT_TRUE(fake_host::made().materials.empty());
}

} // namespace
