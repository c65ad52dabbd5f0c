/*
 * Checks the readers of the text files that accompany the models: the local origin's coordinates
 * and metadata, the area outline, and the conversion of a leading number. The file cases write
 * their content into the scratch folder, call a reader and compare what it hands back. Results
 * start at a value such as -1, "-" or a point (42, 42), which tells what the reader wrote from
 * what it left alone. A missing origin file gives zeros without a report, while the area reader
 * answers false with one report for each failure.
 */
#include "import_fixture.hpp"

#include "import/origin_file_lines.hpp"
#include "import/side_files.hpp"

namespace {

using namespace import_fixture;

class SideFiles : public ImportTest {
protected:
    // Each call writes the same side.txt, so a location from an earlier call reads the newest
    // content.
    QF::Location file(const std::string& content) const { return written("side.txt", content); }
};

struct CoordinatesCase {
    const char* name;
    std::string content;
    double x;
    double y;
};

TEST_F(SideFiles, LocalOriginCoordinatesComeFromLinesThreeAndFour)
{
    const std::vector<CoordinatesCase> cases = {
        {"LF lines", "Lokalt nullpunkt\nEUREF89\nNord: 665.5\nOst: 250\n", 250, 665.5},
        {"CR LF lines", "Lokalt nullpunkt\r\nEUREF89\r\nNord: 665.5\r\nOst: 250\r\n", 250, 665.5},
        {"lines 1 and 2 may hold colons", "a: 1\nb: 2\nN: -3.25e2\nE:+7\n", 7, -325},
        {"line 3 without a colon takes the next colon", "1\n2\nno colon\nN: 5\nE: 6\n", 6, 5},
        {"the last line without LF runs to the end", "1\n2\nN: 8\nE: 9.5", 9.5, 8},
        {"three lines give y only", "1\n2\nN: 4\n", 0, 4},
        {"two lines give nothing", "1\n2\n", 0, 0},
        {"a value without a number is 0", "1\n2\nN: north\nE: 3\n", 3, 0},
        {"a trailing text after the number is ignored", "1\n2\nN: 12.5m\nE: 1e3x\n", 1000, 12.5},
        {"no hexadecimal or infinity", "1\n2\nN: 0x10\nE: inf\n", 0, 0},
        {"an empty file", "", 0, 0},
    };
    for (const CoordinatesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // No case expects -1, so a coordinate that the file does not give has to be set to 0 by
        // the call and not just left alone.
        double x = -1;
        double y = -1;
        read_local_origin_coordinates(file(c.content), &x, &y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    double x = -1;
    double y = -1;
    // A file that is not there counts like an empty one: both coordinates are 0 and nothing is
    // reported.
    read_local_origin_coordinates(location_of(scratch_.path() / "absent.txt"), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(reports().empty());
}

struct MetadataCase {
    const char* name;
    std::string content;
    std::string height;
    std::string projection;
    std::string zone;
};

TEST_F(SideFiles, MetadataKeysNeedTwoCharactersAfterTheKey)
{
    // A key counts only at the start of a line, in its exact letter case and with at least two
    // characters behind it: "Sone:32" is taken and "Sone:3" is not. A repeated key replaces the
    // earlier value until all three are known, and then reading stops.
    const std::vector<MetadataCase> cases = {
        {"all three", "Høydesystem: NN2000\nKartprojeksjon: UTM\nSone: 32\n", "NN2000", "UTM", "32"},
        {"zone without a blank", "Sone:32\n", "-", "-", "32"},
        {"zone of one character is too short", "Sone:3\n", "-", "-", "-"},
        {"blanks around a value are trimmed", "Høydesystem:   NN 2000  \r\n", "NN 2000", "-", "-"},
        {"the later zone wins before all are found", "Sone: 32\nSone: 33\nHøydesystem: NN\nKartprojeksjon: UTM\n", "NN",
         "UTM", "33"},
        {"once all are found the rest is not read", "Høydesystem: A1\nKartprojeksjon: B1\nSone: 31\nSone: 35\n", "A1", "B1",
         "31"},
        {"keys match with letter case", "sone: 32\nSONE: 33\n", "-", "-", "-"},
        {"a key must begin the line", "x Sone: 32\n", "-", "-", "-"},
    };
    for (const MetadataCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The "-" has to survive where a key is not found, since the reader leaves such a value
        // untouched.
        QZ::UniString height("-", CC_UTF8);
        QZ::UniString projection("-", CC_UTF8);
        QZ::UniString zone("-", CC_UTF8);
        read_local_origin_metadata(file(c.content), &height, &projection, &zone);
        EXPECT_EQ(text_of(height), c.height);
        EXPECT_EQ(text_of(projection), c.projection);
        EXPECT_EQ(text_of(zone), c.zone);
    }
}

TEST_F(SideFiles, AMetadataLineLongerThan99BytesComesInPieces)
{
    // The first piece holds the key and 80 letters; the rest is a line of its own.
    const std::string value(80, 'a');
    const std::string tail = "Sone: 44";
    QZ::UniString height;
    QZ::UniString projection;
    QZ::UniString zone;
    // The key with its colon and blank takes 14 bytes, as the ø is two in UTF-8. With 80 a's and 5
    // b's that makes 99, so the next piece begins exactly at "Sone: 44". The key is found there
    // although it stands in the middle of a line in the file.
    read_local_origin_metadata(file("Høydesystem: " + value + std::string(99 - 14 - value.size(), 'b') + tail + "\n"),
                               &height, &projection, &zone);
    EXPECT_EQ(text_of(height).substr(0, 80), value);
    EXPECT_EQ(text_of(zone), "44");
}

struct AreaCase {
    const char* name;
    std::string content;
    bool ok;
    std::vector<std::pair<double, double>> points;
    std::string reason;   // part of the report
};

TEST_F(SideFiles, AreaOutlinesAndTheirFailures)
{
    // Only the first ring becomes the outline, and points are counted from 1 in the reports.
    // Coordinates up to 1e8 either way are accepted, and -1.0000001e8 is already refused.
    const std::vector<AreaCase> cases = {
        {"a closed ring keeps both ends", R"({"coordinates": [[[0, 0], [10, 0], [10, 5], [0, 0]]]})", true,
         {{0, 0}, {10, 0}, {10, 5}, {0, 0}}, ""},
        {"a third number is ignored", R"({"type": "Polygon", "coordinates": [[[1.5, 2.5, 100]], [[9, 9]]]})", true,
         {{1.5, 2.5}}, ""},
        {"empty coordinates give an empty outline", R"({"coordinates": []})", true, {}, ""},
        {"not JSON", "coordinates: none", false, {}, "is not a JSON document"},
        {"comments are not JSON", "// outline\n{\"coordinates\": []}", false, {}, "is not a JSON document"},
        {"an empty file", "", false, {}, "is not a JSON document"},
        {"no coordinates", R"({"type": "Polygon"})", false, {}, "has no \"coordinates\""},
        {"a list at the root", "[[0, 0]]", false, {}, "has no \"coordinates\""},
        {"coordinates not a list", R"({"coordinates": 5})", false, {}, "are not a list"},
        {"a ring that is not a list", R"({"coordinates": [5]})", false, {}, "is not a list of points"},
        {"a point of one number", R"({"coordinates": [[[0, 0], [1]]]})", false, {}, "point 2 of the outline"},
        {"a point of texts", R"({"coordinates": [[["0", "1"]]]})", false, {}, "point 1 of the outline"},
        {"a point of booleans", R"({"coordinates": [[[true, false]]]})", false, {}, "point 1 of the outline"},
        {"nesting deeper than an outline", R"({"coordinates": [[[[0, 0]]]]})", false, {}, "nests deeper than an outline"},
        {"map coordinates", R"({"coordinates": [[[600000.5, 6600000.25], [-1e8, 1e8]]]})", true,
         {{600000.5, 6600000.25}, {-1e8, 1e8}}, ""},
        {"a number near the largest", R"({"coordinates": [[[0, 0], [1e308, 1e308], [0, 1]]]})", false, {},
         "point 2 of the outline lies farther than any map reaches"},
        {"a number too large for a double", R"({"coordinates": [[[1e999, 0]]]})", false, {},
         "cannot be taken as an outline"},
        {"just beyond any map", R"({"coordinates": [[[0, 0], [0, -1.0000001e8]]]})", false, {}, "point 2 of the outline"},
    };
    for (const AreaCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The host keeps its reports from case to case, and the checks below count them.
        fake_host::host().reports.clear();
        QZ::Array<API_Coord> outline;
        // An old point in the list must be gone after the call, also when it fails: the case with
        // the bad second point expects an empty outline, so its good first point is not left
        // behind either.
        outline.Push(API_Coord{42, 42});
        EXPECT_EQ(read_area_polygon(file(c.content), outline), c.ok);
        std::vector<std::pair<double, double>> points;
        for (const API_Coord& p : outline) points.emplace_back(p.x, p.y);
        EXPECT_EQ(points, c.points);
        if (c.ok) {
            EXPECT_TRUE(reports().empty());
        } else {
            ASSERT_EQ(reports().size(), 1u);
            EXPECT_NE(reports()[0].find("Error: Area file (" + (scratch_.path() / "side.txt").string() + ")"),
                      std::string::npos)
                << reports()[0];
            EXPECT_NE(reports()[0].find(c.reason), std::string::npos) << reports()[0];
        }
    }
}

// A file of nothing but opening brackets is refused where it passes an
// outline's depth: a hundred times the brackets take no more host memory.
TEST_F(SideFiles, DeepNestingIsRefusedAtOnce)
{
    std::vector<std::size_t> requests;
    for (const std::size_t brackets : {1'000u, 100'000u}) {
        SCOPED_TRACE(brackets);
        fake_host::host().reports.clear();
        const QF::Location area = file(std::string(brackets, '['));
        // Counted after the file is written, so the difference holds only the requests of the read
        // itself.
        const std::size_t before = sim::memory::counts().requests;
        QZ::Array<API_Coord> outline;
        EXPECT_FALSE(read_area_polygon(area, outline));
        requests.push_back(sim::memory::counts().requests - before);
        ASSERT_EQ(reports().size(), 1u);
        EXPECT_NE(reports()[0].find("nests deeper than an outline"), std::string::npos) << reports()[0];
    }
    EXPECT_EQ(requests[0], requests[1]);
}

TEST_F(SideFiles, AMissingAreaFileIsReported)
{
    QZ::Array<API_Coord> outline;
    EXPECT_FALSE(read_area_polygon(location_of(scratch_.path() / "Area.json"), outline));
    // An empty location has no path to name, so its report gives the usual file name and says that
    // the package has none.
    EXPECT_FALSE(read_area_polygon(QF::Location(), outline));
    ASSERT_EQ(reports().size(), 2u);
    EXPECT_NE(reports()[0].find("missing or cannot be read"), std::string::npos) << reports()[0];
    EXPECT_EQ(reports()[1], "Error: Area file (Area.json) could not be read: the map package has no such file!");
}

TEST(LeadingNumber, ConvertsLikeTheStandardConversionWhateverTheLocale)
{
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // White space and a sign may come first, and text after the number is ignored. Without a digit
    // there is no value, and the same goes for "nan" and for 1e999, which no double can hold.
    const Case cases[] = {
        {"59.91", 59.91}, {"  -262.5", -262.5}, {"+7", 7}, {"59.91N", 59.91}, {".5", 0.5}, {"1e3", 1000},
        {"2E-2x", 0.02},  {"N59", {}},          {"", {}},  {"-", {}},         {".", {}},   {"1e999", {}},
        {"nan", {}},      {"\t\n 3", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(leading_number(c.text), c.value);
    }
}

} // namespace
