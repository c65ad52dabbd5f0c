/*
 * Runs the step that copies a map package's origin text file into the host's geolocation record,
 * and checks what ends up in the record, which dialogs were shown, how often the host was asked to
 * read or set the location, and which reports were made. The tests share one order of work: the
 * whole file is parsed first, the host's location is read next, a question follows if a location
 * is already there and would be replaced, and the set comes last. A stop at an earlier stage
 * leaves the record as it was. The last test calls the question's dialog callback directly,
 * without the import fixture.
 */
#include "import_fixture.hpp"

#include "import/project_location.hpp"

#include "host/dialogs.hpp"

namespace {

using namespace import_fixture;

class ProjectLocation : public ImportTest {
protected:
    // Uses the same file name on each call; the report test looks for this path in the message.
    QF::Location origin(const std::string& content) const { return written("Lokalt nullpunkt.txt", content); }
    // The non-zero coordinates make the project count as already located, so new coordinates raise
    // the question. The datum is a marker: no line of the origin files used here supplies one, so
    // "kept" must survive a set.
    void set_current(double latitude, double longitude)
    {
        geo().latitude = latitude;
        geo().longitude = longitude;
        geo().datum = QZ::UniString("kept", CC_UTF8);
    }
    // A reference into the fake host's own record, so a test both prepares what the step will read
    // and sees what it wrote.
    static host_geolocation_record& geo() { return fake_host::host().geolocation; }
};

// Holds a value for each key the tests use, after a heading line that matches no key.
const std::string full_origin =
    "Lokalt nullpunkt\n"
    "Global lat: 59.91\n"
    "Global lon: 10.75\n"
    "Globalt nullpunkt øst: 262.5\n"
    "Globalt nullpunkt nord: 6649.25\n"
    "Koordinatsystem: EUREF89 UTM32\n"
    "Høydesystem: NN2000\n"
    "Kartprojeksjon: UTM\n"
    "Sone: 32\n";

TEST_F(ProjectLocation, AFreshProjectTakesEveryValueWithoutAQuestion)
{
    // East and north are each stored twice, once with the sign turned: 262.5 also gives -262.5.
    // The coordinate system's text likewise fills both its name and its description.
    set_project_location(origin(full_origin));
    EXPECT_TRUE(sim::dialogs::shown().empty());
    EXPECT_EQ(fake_host::host().location_sets, 1);
    EXPECT_EQ(geo().latitude, 59.91);
    EXPECT_EQ(geo().longitude, 10.75);
    EXPECT_EQ(geo().survey_east_negated, -262.5);
    EXPECT_EQ(geo().survey_east, 262.5);
    EXPECT_EQ(geo().survey_north_negated, -6649.25);
    EXPECT_EQ(geo().survey_north, 6649.25);
    EXPECT_EQ(text_of(geo().coordinate_system), "EUREF89 UTM32");
    EXPECT_EQ(text_of(geo().coordinate_system_description), "EUREF89 UTM32");
    EXPECT_EQ(text_of(geo().datum), "");
    EXPECT_EQ(text_of(geo().height_system), "NN2000");
    EXPECT_EQ(text_of(geo().projection), "UTM");
    EXPECT_EQ(text_of(geo().zone), "32");
    EXPECT_TRUE(reports().empty());
}

TEST_F(ProjectLocation, ASetLocationIsOverwrittenOnlyAfterYes)
{
    set_current(60.0, 5.0);
    answers(R"([{"dialog": 32510, "do": [{"click": 2}]}])");
    set_project_location(origin(full_origin));
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{32510});
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(geo().latitude, 60.0);
    EXPECT_EQ(text_of(geo().zone), "");

    // The refusal left 60.0 and 5.0 in place, so the second call has to ask again, this time with
    // the dialog chosen for the Norwegian host language.
    fake_host::host().language = "NOR";
    answers(R"([{"dialog": 32530, "do": [{"click": 1}]}])");
    set_project_location(origin(full_origin));
    EXPECT_EQ(fake_host::host().location_sets, 1);
    EXPECT_EQ(geo().latitude, 59.91);
    EXPECT_EQ(text_of(geo().datum), "kept") << "the second text is left alone";
    EXPECT_EQ(text_of(geo().zone), "32");
}

struct LineCase {
    const char* name;
    std::string content;
    bool set;            // the location is set
    double latitude;     // after the step, from 0 before
    std::string zone;
};

// A number needs at least two characters after the colon, blank included, so "Global lat:5" is
// passed over without a report while "Sone:3" is taken.
TEST_F(ProjectLocation, LinesKeysAndNumbers)
{
    const std::vector<LineCase> cases = {
        {"a byte-order mark before the first line", "\xEF\xBB\xBFGlobal lat: 59.91\n", true, 59.91, ""},
        {"one character after the key is too short", "Global lat:5\n", false, 0, ""},
        {"two characters after the key count", "Global lat:59\n", true, 59, ""},
        {"a blank and the number", "Global lat: 59\n", true, 59, ""},
        {"the poles", "Global lat: -90\nGlobal lon: 180\n", true, -90, ""},
        {"a trailing letter is ignored", "Global lat: 59.91N\r\n", true, 59.91, ""},
        {"a zone of one character", "Sone:3\n", true, 0, "3"},
        {"the later line of a key wins", "Global lat: 1\nGlobal lat: 2\n", true, 2, ""},
        {"keys match with letter case", "global lat: 59\nSONE: 32\n", false, 0, ""},
        {"no key at all", "Lokalt nullpunkt\nNord: 665.5\n", false, 0, ""},
        {"an empty file", "", false, 0, ""},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, because a latitude left by the case before, such as 59.91, would
        // bring up the question.
        geo() = host_geolocation_record{};
        fake_host::host().location_sets = 0;
        fake_host::host().location_gets = 0;
        set_project_location(origin(c.content));
        EXPECT_EQ(fake_host::host().location_sets, c.set ? 1 : 0);
        EXPECT_EQ(fake_host::host().location_gets, c.set ? 1 : 0) << "no host call without a key";
        EXPECT_EQ(geo().latitude, c.latitude);
        EXPECT_EQ(text_of(geo().zone), c.zone);
    }
    EXPECT_TRUE(sim::dialogs::shown().empty());
    EXPECT_TRUE(reports().empty());
}

// The host is handed a whole record, so the values it already held must be read first and go back
// unchanged. Only new coordinates call for the question.
TEST_F(ProjectLocation, AZoneAloneChangesOnlyTheZoneWithoutAQuestion)
{
    set_current(60.0, 5.0);
    set_project_location(origin("Sone: 32\n"));
    EXPECT_TRUE(sim::dialogs::shown().empty());
    EXPECT_EQ(geo().latitude, 60.0);
    EXPECT_EQ(geo().longitude, 5.0);
    EXPECT_EQ(text_of(geo().zone), "32");
    EXPECT_EQ(text_of(geo().datum), "kept");
}

TEST_F(ProjectLocation, ANumberThatDoesNotConvertEndsTheStepWithAReport)
{
    // A latitude beyond 90 degrees or a longitude beyond 180 is no location.
    for (const std::string bad : {"Global lat: N59\n", "Sone: 32\nGlobalt nullpunkt nord: north\nGlobal lat: 1\n",
                                  "Global lat: 1e308\n", "Global lat: -90.5\n", "Global lon: 180.01\n",
                                  "Global lat: 59\nGlobal lon: -1e300\n"}) {
        SCOPED_TRACE(bad);
        // Emptied per case, so that the count of one below belongs to this file alone.
        fake_host::host().reports.clear();
        set_project_location(origin(bad));
        EXPECT_EQ(fake_host::host().location_gets, 0);
        EXPECT_EQ(fake_host::host().location_sets, 0);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_NE(reports()[0].find("Error: Origin file (" + (scratch_.path() / "Lokalt nullpunkt.txt").string()),
                  std::string::npos)
            << reports()[0];
        // Values out of range get the same wording as text: -90.5 is reported like "N59", whereas
        // exactly -90 is accepted.
        EXPECT_NE(reports()[0].find("is not a number"), std::string::npos) << reports()[0];
    }
    // The second file has a valid zone before its bad number. An empty zone here shows that
    // nothing is stored from a file that fails part way.
    EXPECT_EQ(text_of(geo().zone), "");
}

TEST_F(ProjectLocation, NoOriginFileChangesNothing)
{
    // An empty location and a path with no file behind it both end the step before the host is
    // called, and without a report.
    set_project_location(QF::Location());
    set_project_location(location_of(scratch_.path() / "absent.txt"));
    EXPECT_EQ(fake_host::host().location_gets, 0);
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_TRUE(reports().empty());
}

TEST_F(ProjectLocation, AFailedGetIsReportedAndLeavesTheLocationAsItIs)
{
    set_current(60.0, 5.0);
    // Differs from the file's 32, so a zone written despite the failed read would show.
    geo().zone = QZ::UniString("33", CC_UTF8);
    fake_host::host().location_get_error = APIERR_GENERAL;
    set_project_location(origin(full_origin));
    EXPECT_TRUE(sim::dialogs::shown().empty());
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(geo().latitude, 60.0);
    EXPECT_EQ(geo().longitude, 5.0);
    EXPECT_EQ(text_of(geo().datum), "kept");
    EXPECT_EQ(text_of(geo().zone), "33");
    EXPECT_EQ(reports(), std::vector<std::string>{"The project location could not be read: APIERR_GENERAL"});
}

TEST_F(ProjectLocation, ARefusedSetIsReportedAndLeavesTheLocationAsItIs)
{
    set_current(60.0, 5.0);
    // The yes is needed to get as far as the set request, which is then made to fail from its
    // first call.
    answers(R"([{"dialog": 32510, "do": [{"click": 1}]}])");
    fake_host::fail_request(host_request::SetGeoLocation, 1, APIERR_REFUSEDCMD);
    set_project_location(origin(full_origin));
    EXPECT_EQ(geo().latitude, 60.0);
    EXPECT_EQ(geo().longitude, 5.0);
    EXPECT_EQ(reports(), std::vector<std::string>{"The project location could not be set: APIERR_REFUSEDCMD"});
}

TEST(OverwriteConfirm, YesAnswersOneAndAnyOtherClickTwo)
{
    // The callback writes through the address passed as dialog data, so this variable must outlive
    // the calls. It stays 0 through the initialisation, and a later click replaces an earlier
    // answer.
    std::uint32_t answer = 0;
    const auto data = reinterpret_cast<std::intptr_t>(&answer);
    EXPECT_EQ(overwrite_confirm_dialog_callback(QK_Init, 32510, 0, data, 0), 0);
    EXPECT_EQ(answer, 0u);
    EXPECT_EQ(overwrite_confirm_dialog_callback(QK_Click, 32510, 1, data, 0), 1);
    EXPECT_EQ(answer, 1u);
    EXPECT_EQ(overwrite_confirm_dialog_callback(QK_Click, 32510, 4, data, 0), 1);
    EXPECT_EQ(answer, 2u);
}

} // namespace
