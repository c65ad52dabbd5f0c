#include "support/errors.hpp"

#include "sim/control.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct name_case {
    std::uint32_t code;
    const char* api_name;
    const char* name;
    const char* description;   // nullptr: not checked
};

// An unlisted code inside a range gets the range's name: 0x81010107 comes right after InvalidTime
// and answers FileErrors, and 0x810109FF is still CodeChannelErrors, while 0x81010A00, one higher,
// belongs to no range.
const name_case name_cases[] = {
    {0x81060001, "APIERR_GENERAL", "APIERR_GENERAL", "General error code."},
    {0x81060072, "APIERR_IRREGULARPOLY", "APIERR_IRREGULARPOLY", "The passed polygon or polyline is irregular. See API_RegularizedPoly."},
    {0x81060387, "APIERR_NOTSUPPORTED", "APIERR_NOTSUPPORTED", nullptr},
    {0x8106038D, "APIERR_NEEDSUNDOSCOPE", "APIERR_NEEDSUNDOSCOPE", "The called command should be encapsulated in a QLAPI_CallUndoableCommand scope."},
    {0x81060134, "???", "APIERR_BADPROPERTY", nullptr},
    {0x81060135, "???", "APIERR_BADCLASSIFICATION", nullptr},
    {0x810603EB, "???", "APIERR_BADCLASSIFICATIONFORATTR", "APIERR_BADCLASSIFICATIONFORATTR"},
    {0x81010100, "???", "FileNotFound", "File is not found, connection failed."},
    {0x81010106, "???", "InvalidTime", "Invalid time is encountered."},
    {0x81010107, "???", "FileErrors", "Unknown FileErrors"},
    {0x81010000, "???", "LocationErrors", "Unknown LocationErrors"},
    {0x810109FF, "???", "CodeChannelErrors", "Unknown CodeChannelErrors"},
    {0x81010A00, "???", "UNKNOWN???", "This error code is not in the collection"},
    {0x8100FFFF, "???", "UNKNOWN???", "This error code is not in the collection"},
    {0, "???", "UNKNOWN???", "This error code is not in the collection"},
    {0x81060004, "???", "UNKNOWN???", "This error code is not in the collection"},
};

TEST(ErrorNames, NamesAndDescriptionsOfTheTable)
{
    for (const name_case& c : name_cases) {
        SCOPED_TRACE(c.code);
        const auto code = static_cast<host_error>(c.code);
        EXPECT_STREQ(api_error_name(code), c.api_name);
        EXPECT_STREQ(error_code_name(code), c.name);
        if (c.description != nullptr) {
            EXPECT_STREQ(error_description_text(code), c.description);
        }
    }
}

TEST(ErrorNames, EveryInterfaceCodeOfARunIsNamed)
{
    // The last code of each consecutive run, and the one after it.
    const std::pair<std::uint32_t, const char*> ends[] = {
        {0x81060003, "APIERR_CANCEL"},       {0x810600D3, "APIERR_NOSHAREWORKPROJECT"},
        {0x810600E4, "APIERR_NAMEALREADYUSED"}, {0x81060195, "APIERR_NOMODULEDATA"},
        {0x81060202, "APIERR_RUNPROTECTED"}, {0x81060212, "APIERR_TABOVERLAP"},
        {0x810603EA, "APIERR_MISSINGDEF"},
    };
    // A run that is one entry short or shifted by one fails here: 0x81060003 must be APIERR_CANCEL
    // and 0x81060004 must have no name.
    for (const auto& [code, name] : ends) {
        EXPECT_STREQ(api_error_name(static_cast<host_error>(code)), name);
        EXPECT_STREQ(api_error_name(static_cast<host_error>(code + 1)), "???") << std::hex << code + 1;
    }
}

TEST(ErrorNames, FormattedHostErrorCarriesCodeNameAndSentence)
{
    char text[256];
    format_host_error(text, sizeof text, "MiniIniConfigRead# QF::File::Open *%d:%s:%s*", QF_FileNotFound);
    EXPECT_STREQ(text, "MiniIniConfigRead# QF::File::Open *-2130640640:FileNotFound:File is not found, connection failed.*");
    // Seven characters and the closing NUL fill the eight bytes, so the text is cut inside the
    // number -2130640640, which is 0x81010100 read as a signed 32-bit value.
    char tiny[8];
    format_host_error(tiny, sizeof tiny, "abc *%d:%s:%s*", QF_FileNotFound);
    EXPECT_STREQ(tiny, "abc *-2");
}

TEST(ErrorNames, ApiErrorReportPrintsTheNameAndBeepsOnce)
{
    // The counts of one below cover whatever was recorded since this clear.
    sim::record::clear();
    report_api_error("QLAPI_Element_Create (mesh)", APIERR_IRREGULARPOLY);
    ASSERT_EQ(sim::record::debug_prints().size(), 1u);
    EXPECT_EQ(sim::record::debug_prints()[0], "QLAPI_Element_Create (mesh): APIERR_IRREGULARPOLY");
    EXPECT_EQ(sim::record::beeps(), 1u);
}

} // namespace
