// The location step of the host 24 build: the project-location requests,
// longitude and latitude only.
#include "import_fixture.hpp"

#include "import/project_location.hpp"

namespace {

using namespace import_fixture;

// Calls set_project_location directly on origin files written to the scratch folder and checks the
// outcome in the fake host: how often the location was read and set, what it holds and what was
// reported. Since place() hands out the stored record by reference, a test can seed it before the
// call and read it afterwards.
class ProjectLocation24 : public ImportTest {
protected:
    QF::Location origin(const std::string& content) const { return written("Lokalt nullpunkt.txt", content); }
    static host_project_location_record& place() { return fake_host::host().project_location; }
};

TEST_F(ProjectLocation24, OnlyLongitudeAndLatitudeAreSet)
{
    set_project_location(origin("Global lat: 59.91\nGlobal lon: 10.75\nSone: 32\nKoordinatsystem: EUREF89\n"));
    EXPECT_EQ(fake_host::host().location_sets, 1);
    EXPECT_EQ(place().latitude, 59.91);
    EXPECT_EQ(place().longitude, 10.75);
    EXPECT_TRUE(sim::dialogs::shown().empty());
}

TEST_F(ProjectLocation24, ASetLocationAsksFirstAndABadSurveyNumberStillFails)
{
    // Longitude comes first in the record, so this is 10.0 east and 60.0 north; a non-zero
    // location is what makes the step ask.
    place() = host_project_location_record{10.0, 60.0};
    answers(R"([{"dialog": 32510, "do": [{"click": 2}]}])");
    set_project_location(origin("Global lat: 59.91\n"));
    EXPECT_EQ(sim::dialogs::shown(), std::vector<std::int32_t>{32510});
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(place().latitude, 60.0);

    set_project_location(origin("Global lat: 59.91\nGlobalt nullpunkt øst: east\n"));
    // The one get counted here comes from the first call, so the second call added none.
    EXPECT_EQ(fake_host::host().location_gets, 1) << "the bad number ends the step before the host is asked";
    EXPECT_EQ(reports().size(), 1u);
}

TEST_F(ProjectLocation24, AFailedGetIsReportedAndLeavesTheLocationAsItIs)
{
    place() = host_project_location_record{10.0, 60.0};
    fake_host::host().location_get_error = APIERR_BADPARS;
    set_project_location(origin("Global lat: 59.91\nGlobal lon: 10.75\n"));
    // A location is stored, yet the question is not shown, because the step ends at the failed
    // get.
    EXPECT_TRUE(sim::dialogs::shown().empty());
    EXPECT_EQ(fake_host::host().location_sets, 0);
    EXPECT_EQ(place().latitude, 60.0);
    EXPECT_EQ(place().longitude, 10.0);
    EXPECT_EQ(reports(), std::vector<std::string>{"The project location could not be read: APIERR_BADPARS"});
}

TEST_F(ProjectLocation24, ARefusedSetIsReportedAndLeavesTheLocationAsItIs)
{
    // Nothing was stored beforehand, so no answer is needed, and 0.0 below is the untouched
    // starting value.
    fake_host::fail_request(host_request::SetProjectLocation, 1, APIERR_REFUSEDCMD);
    set_project_location(origin("Global lat: 59.91\nGlobal lon: 10.75\n"));
    EXPECT_EQ(place().latitude, 0.0);
    EXPECT_EQ(reports(), std::vector<std::string>{"The project location could not be set: APIERR_REFUSEDCMD"});
}

} // namespace
