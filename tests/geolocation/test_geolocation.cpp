// The geolocation object: the plug-in's library folder, the object library
// added once, the "Quorvik_XYZ" master script line by line, and the object
// placed in its own undoable command.
#include "import/geolocation_object.hpp"
#include "support/library_folder.hpp"

#include "fake_host.hpp"
#include "import/folder_scan.hpp"
#include "support/host_calls.hpp"
#include "support/host_table.hpp"
#include "support/platform.hpp"
#include "live_memory.hpp"
#include "sim/control.hpp"
#include "xyz_master_lines.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using fake_host::libpart_made;

// The string passes through c_str(), so an embedded NUL would end the text there.
QZ::UniString text(const std::string& utf8) { return QZ::UniString(utf8.c_str(), CC_UTF8); }

// Turns a location back into a UTF-8 path that can be compared with std::filesystem results. The
// std::string is built before the temporary from ToCStr goes away, so the result owns its bytes.
std::string path_of(const QF::Location& location)
{
    QZ::UniString path;
    location.ToPath(&path);
    return path.ToCStr(CC_UTF8).c_str();
}

// Gives each test a freshly reset fake host and two real directories on disk that act as its
// libraries. The folder code under test really creates directories, so the tests look at the file
// system as well as at the host's records.
class Geolocation : public ::testing::Test {
protected:
    void SetUp() override
    {
        host_table::set(fake_host::reset_table());
        // The process id keeps test processes running at the same time out of each other's
        // directories.
        root_ = std::filesystem::temp_directory_path() / ("quorvik-geo-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "Builtin");
        std::filesystem::create_directories(root_ / "Project");
        // Index 1 selects "Project", the second of two entries. An implementation that took the
        // first library would put its folder in "Builtin" and fail the path checks.
        fake_host::made().libraries = {(root_ / "Builtin").string(), (root_ / "Project").string()};
        fake_host::made().library_index = 1;
        // Memory is compared between here and expect_unchanged() in TearDown, so a test that
        // receives a location must delete it.
        memory_.arm();
    }
    void TearDown() override
    {
        // Switches off a failure that is still armed, so that neither the cleanup nor the next
        // test meets it. TearDown also runs after a fatal assertion has ended the test body.
        sim::memory::fail_nth_request(0);
        memory_.expect_unchanged();
        std::filesystem::remove_all(root_);
    }

    // The folder expected inside the indexed library. SetUp does not create it, so its existence
    // shows that the code under test did.
    std::string plugin_folder() const { return (root_ / "Project" / "QUORVIK Library").string(); }
    static const std::vector<std::string>& reports() { return fake_host::host().reports; }

    std::filesystem::path root_;
    quorvik_test::LiveMemoryCheck memory_;
};

// ---- the plug-in's library folder ----

TEST_F(Geolocation, LibraryFolderIsMadeInTheIndexedLibrary)
{
    for (int round = 0; round < 2; ++round) {   // the second time the folder exists already
        SCOPED_TRACE(round);
        QF::Location* folder = nullptr;
        // On success the caller owns the location and gives it back with HostDelete, as at the end
        // of this loop.
        ASSERT_EQ(find_library_folder(&folder, true), NoError);
        ASSERT_NE(folder, nullptr);
        EXPECT_EQ(path_of(*folder), plugin_folder());
        EXPECT_TRUE(std::filesystem::is_directory(plugin_folder()));
        QZ::HostDelete<QF::Location>()(folder);
    }
}

// One way for the folder search to fail: a bad library index, or a library list that the host
// refuses to give. A list_error of NoError leaves the list readable, so that the index alone
// decides.
struct FolderFailure {
    const char* name;
    std::int32_t index;
    host_error list_error;
    host_error expected;
};

// WithParamInterface is used instead of TestWithParam because Geolocation already derives from
// ::testing::Test, and a second Test base would be ambiguous.
class LibraryFolderFailures : public Geolocation, public ::testing::WithParamInterface<FolderFailure> {};

TEST_P(LibraryFolderFailures, LeaveNoLocation)
{
    fake_host::made().library_index = GetParam().index;
    if (GetParam().list_error != NoError)
        fake_host::fail_request(host_request::GetLibraries, 1, GetParam().list_error);
    // Starts as a non-null pointer that is never dereferenced. With nullptr here, the check below
    // would pass even if the function left its output untouched.
    QF::Location* folder = reinterpret_cast<QF::Location*>(&root_);   // must be cleared
    EXPECT_EQ(find_library_folder(&folder, true), GetParam().expected);
    EXPECT_EQ(folder, nullptr);
    EXPECT_FALSE(std::filesystem::exists(plugin_folder()));
    // The search itself stays silent. The message "Error in finding QZM location" is expected only
    // in the tests that go through create_xyz_libpart or the whole placing step.
    EXPECT_TRUE(reports().empty());
}

// SetUp lists two libraries, so indexes 0 and 1 are valid, 2 is the first one past the end and -1
// stands for no index. An unreadable list passes the host's own error on, while a bad index gives
// APIERR_GENERAL.
INSTANTIATE_TEST_SUITE_P(Geolocation, LibraryFolderFailures, ::testing::Values(
    FolderFailure{"ListUnreadable", 1, APIERR_REFUSEDCMD, APIERR_REFUSEDCMD},
    FolderFailure{"NoIndex", -1, NoError, APIERR_GENERAL},
    FolderFailure{"IndexPastTheList", 2, NoError, APIERR_GENERAL}),
    [](const auto& info) { return std::string(info.param.name); });

// Fails the first memory request, then the second, and so on, until a run finishes without
// reaching the armed one. Each request the function makes is thus refused once, without the test
// knowing how many there are.
TEST_F(Geolocation, LibraryFolderWithoutMemoryAnswersMemFull)
{
    for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        const std::size_t start = sim::memory::counts().requests;
        sim::memory::fail_nth_request(n);
        QF::Location* folder = nullptr;
        const host_error answer = find_library_folder(&folder, true);
        // Tells whether the armed request took place. If a call makes 4 requests, n = 1 to 4 are
        // reached and must answer APIERR_MEMFULL; n = 5 is not, so that call must succeed and the
        // loop ends.
        const bool reached = sim::memory::counts().requests - start >= n;
        sim::memory::fail_nth_request(0);
        if (!reached) {
            EXPECT_EQ(answer, NoError);
            QZ::HostDelete<QF::Location>()(folder);
            break;
        }
        EXPECT_EQ(answer, APIERR_MEMFULL);
        EXPECT_EQ(folder, nullptr);
        // Stops the loop should the function keep making requests without end.
        ASSERT_LT(n, 1000u);
    }
}

// ---- the object library ----

TEST_F(Geolocation, ObjectLibraryIsAddedWhenMissingAndNotTwice)
{
    // This path is not created on disk. The test relies only on the host's library list and on
    // what the host was asked to add.
    const QF::Location library(text((root_ / "plugin" / "QuorvikLib").string()));
    EXPECT_EQ(ensure_object_library_loaded(library), NoError);
    EXPECT_EQ(ensure_object_library_loaded(library), NoError);
    // Two calls, one entry: the second call must notice what the first one added.
    EXPECT_EQ(fake_host::made().libraries_added, (std::vector<std::string>{path_of(library)}));
    EXPECT_TRUE(reports().empty());
}

TEST_F(Geolocation, ObjectLibraryAlreadyListedIsNotAdded)
{
    // "Builtin" is already in the list from SetUp, so success here must come without an add
    // request.
    EXPECT_EQ(ensure_object_library_loaded(QF::Location(text((root_ / "Builtin").string()))), NoError);
    EXPECT_TRUE(fake_host::made().libraries_added.empty());
}

// The two failures differ in what the user sees: an unreadable list is answered without a report,
// a refused add is answered and reported. In the first case nothing may be added, since it is
// unknown whether the library is already there.
TEST_F(Geolocation, ObjectLibraryFailures)
{
    const QF::Location library(text((root_ / "QuorvikLib").string()));
    fake_host::fail_request(host_request::GetLibraries, 1, APIERR_REFUSEDCMD);
    EXPECT_EQ(ensure_object_library_loaded(library), APIERR_REFUSEDCMD);
    EXPECT_TRUE(fake_host::made().libraries_added.empty());
    EXPECT_TRUE(reports().empty());

    // Removes the list failure, so that the second half gets past the listing and reaches the add
    // request.
    fake_host::host().request_failures.clear();
    fake_host::fail_request(host_request::AddLibrary, 1, APIERR_BADPARS);
    EXPECT_EQ(ensure_object_library_loaded(library), APIERR_BADPARS);
    EXPECT_EQ(reports(), (std::vector<std::string>{"Quorvik Partscript library could not be loaded"}));
}

// ---- "Quorvik_XYZ" ----

using quorvik_test::xyz_master_lines;

TEST_F(Geolocation, XyzPartHoldsTheOriginAndTheTexts)
{
    ASSERT_EQ(create_xyz_libpart(250, 665.5, 0.0, text("NN2000"), text(""), text("32")), NoError);
    ASSERT_EQ(fake_host::made().libparts.size(), 1u);
    const libpart_made& part = fake_host::made().libparts[0];
    EXPECT_EQ(part.name, "Quorvik_XYZ");
    EXPECT_EQ(part.kind, host_libpart_kind::Object);
    EXPECT_EQ(part.setting, 0u);
    EXPECT_EQ(part.folder, plugin_folder());
    EXPECT_TRUE(part.overwrite_on_create);
    // The overwrite is switched on for the creation and off again afterwards, in exactly that
    // order and once each.
    EXPECT_EQ(fake_host::made().overwrite_switches, (std::vector<bool>{true, false}));
    ASSERT_EQ(part.sections.size(), 1u);
    EXPECT_EQ(part.sections[0].code, 0x31445343u);
    EXPECT_TRUE(part.sections[0].ended);
    EXPECT_EQ(part.sections[0].writes, xyz_master_lines("250.000000", "665.500000", "NN2000", "", "32"));
    EXPECT_TRUE(part.saved);
    EXPECT_TRUE(reports().empty());
}

TEST_F(Geolocation, XyzNumbersAndTextsAsWritten)
{
    // Numbers are written with six decimals: 12345678.0000004 rounds to 12345678.000000, and -0.5
    // is filled up to -0.500000.
    ASSERT_EQ(create_xyz_libpart(-0.5, 12345678.0000004, 0.0, text("H\xC3\xB8yde"), text("UTM"), text("")), NoError);
    // Texts go in the host's default 8-bit code, which is UTF-8 here.
    EXPECT_EQ(fake_host::made().libparts.at(0).sections.at(0).writes,
              xyz_master_lines("-0.500000", "12345678.000000", "H\xC3\xB8yde", "UTM", ""));
}

TEST_F(Geolocation, XyzTextsLeaveOutQuotesAndLineBreaks)
{
    // The characters are dropped, not replaced by spaces, so "3\r\n2\n" closes up to 32. Inside
    // the script's quoted texts a quote or a line break would end the text early.
    ASSERT_EQ(create_xyz_libpart(1, 2, 0.0, text("NN\"2000\""), text("UTM \"sone\" 32"), text("3\r\n2\n")), NoError);
    EXPECT_EQ(fake_host::made().libparts.at(0).sections.at(0).writes,
              xyz_master_lines("1.000000", "2.000000", "NN2000", "UTM sone 32", "32"));
}

// A backslash before the closing quote would escape it: trailing ones are
// left out, others stay.
TEST_F(Geolocation, XyzTextsLeaveOutATrailingBackslash)
{
    // The third text is 32, a backslash and a quote. The backslash becomes the last character only
    // once the quote is gone, so trailing backslashes have to be looked for after the quotes are
    // removed. In the second text the inner backslash stays and the final two go.
    ASSERT_EQ(create_xyz_libpart(1, 2, 0.0, text("NN2000\\"), text("UTM\\32\\\\"), text("32\\\"")), NoError);
    EXPECT_EQ(fake_host::made().libparts.at(0).sections.at(0).writes,
              xyz_master_lines("1.000000", "2.000000", "NN2000", "UTM\\32", "32"));
}

TEST_F(Geolocation, XyzLinesHoldAnyFiniteNumberAndEveryTextWithTheirEnds)
{
    // The C library's own "%.6f" is the reference for the digits.
    const auto fixed = [](double value) {
        // Large enough for the longest case: the negated largest double has 309 digits before the
        // point, which with sign, point, six decimals and the ending NUL makes 318 characters.
        char digits[400];
        std::snprintf(digits, sizeof digits, "%.6f", value);
        return std::string(digits);
    };
    const double largest = std::numeric_limits<double>::max();
    // The numbers must come out in full, while the text of 400 characters is cut to 255.
    ASSERT_EQ(create_xyz_libpart(1e300, -largest, 0.0, text(std::string(400, 'h')), text(""), text("")), NoError);
    const std::vector<std::string> expected = xyz_master_lines(fixed(1e300), fixed(-largest), std::string(255, 'h'), "", "");
    // Each line whole, its text cut to fit with the closing quote.
    EXPECT_EQ(fake_host::made().libparts.at(0).sections.at(0).writes, expected);
}

TEST_F(Geolocation, XyzIsWrittenAnewAtEveryImport)
{
    ASSERT_EQ(create_xyz_libpart(1, 2, 0, text(""), text(""), text("")), NoError);
    ASSERT_EQ(create_xyz_libpart(3, 4, 0, text(""), text(""), text("")), NoError);
    // The host is asked to create the part twice, so the second import does not edit the first
    // part. The first line of the second script must hold the new value 3.
    ASSERT_EQ(fake_host::made().libparts.size(), 2u);
    for (const libpart_made& part : fake_host::made().libparts) {
        EXPECT_TRUE(part.overwrite_on_create);
        EXPECT_TRUE(part.saved);
    }
    EXPECT_EQ(fake_host::made().libparts[1].sections[0].writes[0], std::string("Quorvik_X = 3.000000") + QZ::EOL);
}

// One refusal inside create_xyz_libpart, with the answer, the reports in order, whether a part was
// begun and whether it was saved.
struct XyzFailure {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. They reach the fake
    // host through its global functions, and run in the test body after SetUp has reset it.
    void (*arrange)();
    host_error expected;
    std::vector<std::string> reports;
    bool part_made;
    bool saved;
};

class XyzFailures : public Geolocation, public ::testing::WithParamInterface<XyzFailure> {};

TEST_P(XyzFailures, AreReportedAndAnswered)
{
    GetParam().arrange();
    EXPECT_EQ(create_xyz_libpart(1, 2, 0, text(""), text(""), text("")), GetParam().expected);
    EXPECT_EQ(reports(), GetParam().reports);
    const auto& parts = fake_host::made().libparts;
    EXPECT_EQ(!parts.empty(), GetParam().part_made);
    // Only a part that was begun can be checked for saving. In the cases without one the list is
    // empty and parts[0] would be out of range.
    if (!parts.empty()) {
        EXPECT_EQ(parts[0].saved, GetParam().saved);
    }
    // The overwrite is never left on.
    EXPECT_FALSE(fake_host::made().overwrite);
}

// A refused creation or section is reported and answered as APIERR_BADPARS, whatever the host
// said. A refused save passes the host's own error on and is not reported here.
INSTANTIATE_TEST_SUITE_P(Geolocation, XyzFailures, ::testing::Values(
    XyzFailure{"NoLibraryFolder", [] { fake_host::made().library_index = -1; }, APIERR_GENERAL,
               {"Error in finding QZM location"}, false, false},
    XyzFailure{"CreateRefused", [] { fake_host::fail_slot(host_slot::libpart_create, 1, APIERR_READONLY); },
               APIERR_BADPARS, {"Error creating libpart"}, false, false},
    // The part is ended all the same, so that the host takes the next one.
    XyzFailure{"SectionRefused", [] { fake_host::fail_slot(host_slot::libpart_section_new, 1, APIERR_GENERAL); },
               APIERR_BADPARS, {"Error creating section in libpart"}, true, true},
    XyzFailure{"SaveRefused", [] { fake_host::made().save_answer = APIERR_READONLY; }, APIERR_READONLY, {}, true,
               true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the placed object ----

host_parameter_record parameter(const char* name, double value)
{
    host_parameter_record record{};
    record.type = host_parameter_type::Switch;
    std::snprintf(record.name, sizeof record.name, "%s", name);
    record.value.number = value;
    return record;
}

// The number itself is arbitrary, but the name lookup and the parameter table set up in SetUp must
// share it, because the code under test gets from one to the other through it.
constexpr std::int32_t geocoordinate_index = 7;
const std::string geocoordinate_command = "Placing QUORVIK Geocoordinate";

// Adds to the base fixture what placing needs: a known object with its parameters and an import
// entry that gives layer and height.
class GeolocationObject : public Geolocation {
protected:
    void SetUp() override
    {
        // The base SetUp resets the host and therefore runs first. The object's index and
        // parameters have to be set on the fresh host.
        Geolocation::SetUp();
        fake_host::made().known_libparts["Quorvik_Geocoordinate"] = geocoordinate_index;
        // Only "bGeodeticData" may be changed. The neighbours differ in case alone or by one added
        // letter, so a comparison that ignores case or looks only at the beginning of the name
        // would change them too.
        fake_host::made().libpart_params[geocoordinate_index] = {
            parameter("A", 2.0), parameter("bGeodeticData", 0.0), parameter("bgeodeticdata", 0.0),
            parameter("bGeodeticDataX", 0.0)};
        first_.box_minimum = {665.5, 250.0, -12.5};   // y, x, z
        first_.layer = 4;
    }
    host_error place()
    {
        // The coordinates are passed as x, then y, while the entry holds y first. The height is
        // not an argument: the -12.5 expected as the object's level comes from the entry.
        return place_geolocation_object(&first_, 250, 665.5, text("NN2000"), text(""), text("32"));
    }

    import_entry first_{};
};

TEST_F(GeolocationObject, IsPlacedInItsCommandWithGeodeticDataOn)
{
    ASSERT_EQ(place(), NoError);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(reports().empty()) << reports().front();

    // The object library beside the plug-in file.
    ASSERT_EQ(fake_host::made().libraries_added.size(), 1u);
    const std::filesystem::path library = fake_host::made().libraries_added[0];
    EXPECT_EQ(library.filename(), "QuorvikLib");
    // Compares the directories themselves, not their spelling, so a different way of writing the
    // same path still passes. Both must exist.
    EXPECT_TRUE(std::filesystem::equivalent(library.parent_path(),
                                            sim::paths::from_utf8(platform::module_file_name()).parent_path()));

    ASSERT_EQ(fake_host::made().libparts.size(), 1u);
    EXPECT_EQ(fake_host::made().libparts[0].sections.at(0).writes,
              xyz_master_lines("250.000000", "665.500000", "NN2000", "", "32"));
    EXPECT_EQ(fake_host::made().libpart_searches, (std::vector<std::string>{"Quorvik_Geocoordinate"}));
    EXPECT_EQ(fake_host::made().commands, (std::vector<std::string>{geocoordinate_command}));

    ASSERT_EQ(fake_host::made().elements.size(), 1u);
    const fake_host::element_made& e = fake_host::made().elements[0];
    EXPECT_EQ(e.command, geocoordinate_command);
    EXPECT_EQ(e.record.header.type_id, host_element_type::Object);
    // The entry's layer 4 is not written as it stands: the element must carry the host's attribute
    // index for it.
    EXPECT_EQ(e.record.header.layer, fake_host::attribute_index_of(4));
    EXPECT_EQ(e.record.object.libpart_index, geocoordinate_index);
    // The object stands at the project origin. The real coordinates, 250 and 665.5, go only into
    // the "Quorvik_XYZ" script, and of the entry's position just the height reaches the element.
    EXPECT_EQ(e.record.object.position.x, 0.0);
    EXPECT_EQ(e.record.object.position.y, 0.0);
    EXPECT_EQ(e.record.object.level, -12.5);
    EXPECT_EQ(e.record.object.settings[0], 0);
    EXPECT_EQ(e.record.object.settings[1], 0);
    // What is not set keeps the host's default.
    EXPECT_EQ(e.record.object.angle, 0.25);
    EXPECT_EQ(e.record.object.pen, 3);

    std::vector<std::pair<std::string, double>> values;
    for (const host_parameter_record& p : e.params) values.emplace_back(p.name, p.value.number);
    // All parameters must come back in their original order with just the one value switched from
    // 0 to 1.
    EXPECT_EQ(values, (std::vector<std::pair<std::string, double>>{
                          {"A", 2.0}, {"bGeodeticData", 1.0}, {"bgeodeticdata", 0.0}, {"bGeodeticDataX", 0.0}}));
}

TEST_F(GeolocationObject, SecondImportReplacesXyzAndAddsASecondObject)
{
    ASSERT_EQ(place(), NoError);
    ASSERT_EQ(place(), NoError);
    // The three counts follow different rules: the library is added once, the part is made again
    // at each import, and each import places one more object.
    EXPECT_EQ(fake_host::made().libraries_added.size(), 1u);
    EXPECT_EQ(fake_host::made().libparts.size(), 2u);
    EXPECT_EQ(fake_host::made().overwrite_switches, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(fake_host::made().elements.size(), 2u);
}

// A missing object library is reported but does not end the step. The placing goes on and still
// answers NoError.
TEST_F(GeolocationObject, ObjectLibraryThatCannotBeAddedDoesNotStopThePlacing)
{
    fake_host::fail_request(host_request::AddLibrary, 1, APIERR_BADPARS);
    EXPECT_EQ(place(), NoError);
    EXPECT_EQ(reports(), (std::vector<std::string>{"Quorvik Partscript library could not be loaded"}));
    EXPECT_EQ(fake_host::made().elements.size(), 1u);
}

struct StepFailure {
    const char* name;
    void (*arrange)();
    host_error expected;
    std::vector<std::string> reports;
};

class GeolocationStepFailures : public GeolocationObject, public ::testing::WithParamInterface<StepFailure> {};

TEST_P(GeolocationStepFailures, EndTheStepBeforeTheCommand)
{
    GetParam().arrange();
    EXPECT_EQ(place(), GetParam().expected);
    EXPECT_EQ(reports(), GetParam().reports);
    // These failures must come before the undoable command is opened, or the user would get an
    // undo step that did nothing.
    EXPECT_TRUE(fake_host::made().commands.empty());
    EXPECT_TRUE(fake_host::made().elements.empty());
}

// Two reports are expected when the part or its section is refused, one from create_xyz_libpart
// and a general one from the step around it. A missing library folder gives only its own report.
INSTANTIATE_TEST_SUITE_P(Geolocation, GeolocationStepFailures, ::testing::Values(
    StepFailure{"NoLibraryFolder", [] { fake_host::made().library_index = 5; }, APIERR_GENERAL,
                {"Error in finding QZM location"}},
    StepFailure{"XyzNotCreated", [] { fake_host::fail_slot(host_slot::libpart_create, 1, APIERR_READONLY); },
                APIERR_BADPARS, {"Error creating libpart", "Error while setting global geolocation object"}},
    StepFailure{"XyzWithoutScript", [] { fake_host::fail_slot(host_slot::libpart_section_new, 1, APIERR_GENERAL); },
                APIERR_BADPARS, {"Error creating section in libpart", "Error while setting global geolocation object"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct BodyFailure {
    const char* name;
    void (*arrange)();
    bool body_fails;                 // the body answers the host's error
    const char* report;              // followed by ": <code>"
};

class GeocoordinateFailures : public GeolocationObject, public ::testing::WithParamInterface<BodyFailure> {};

// A namespace constant, so the lambdas in the table below can use it without a capture and still
// convert to function pointers.
constexpr host_error refusal = APIERR_REFUSEDPAR;

TEST_P(GeocoordinateFailures, AreReportedAndLeaveNoObject)
{
    GetParam().arrange();
    host_libpart_record part{};
    part.index = geocoordinate_index;
    host_error answer = NoError;
    // The body runs here in a command opened by the test, so that its own answer can be seen.
    // place_geolocation_object answers NoError for these failures and would hide it.
    QLAPI_CallUndoableCommand(text(geocoordinate_command), [&] {
        answer = place_geocoordinate_element(part, first_);
        return answer;
    });
    // A refused creation is reported, yet the body answers NoError. Refused defaults or parameters
    // are answered with the host's error.
    EXPECT_EQ(answer, GetParam().body_fails ? refusal : NoError);
    EXPECT_EQ(reports(), (std::vector<std::string>{std::string(GetParam().report) + ": " +
                                                   std::to_string(static_cast<int>(refusal))}));
    EXPECT_TRUE(fake_host::made().elements.empty());

    // Through the whole step the failure stays inside the command.
    fake_host::host().reports.clear();
    // The earlier reports and calls are cleared but the arranged failure stays, because the whole
    // step must meet it again and add exactly one report.
    fake_host::host().calls.clear();
    EXPECT_EQ(place(), NoError);
    EXPECT_EQ(reports().size(), 1u);
    EXPECT_TRUE(fake_host::made().elements.empty());
}

INSTANTIATE_TEST_SUITE_P(Geolocation, GeocoordinateFailures, ::testing::Values(
    BodyFailure{"Defaults", [] { fake_host::fail_slot(host_slot::element_defaults_get, 1, refusal); }, true,
                "Error while getting default settings of QUORVIK Geocoordinate"},
    BodyFailure{"Parameters", [] { fake_host::fail_slot(host_slot::libpart_params_get, 1, refusal); }, true,
                "Error while getting parameters of QUORVIK Geocoordinate"},
    BodyFailure{"Creation", [] { fake_host::fail_slot(host_slot::element_create, 1, refusal); }, false,
                "Error while placing QUORVIK Geocoordinate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GeolocationObject, ObjectNotInTheLibrariesIsReportedByTheParameterStep)
{
    // The object's name is no longer known, though the parameters for index 7 are still there. The
    // failed search gives no report of its own; the trouble shows when parameters are requested,
    // with APIERR_BADINDEX, and place() still answers NoError.
    fake_host::made().known_libparts.clear();
    EXPECT_EQ(place(), NoError);
    EXPECT_EQ(reports(), (std::vector<std::string>{"Error while getting parameters of QUORVIK Geocoordinate: " +
                                                   std::to_string(static_cast<int>(APIERR_BADINDEX))}));
    EXPECT_TRUE(fake_host::made().elements.empty());
}

} // namespace
