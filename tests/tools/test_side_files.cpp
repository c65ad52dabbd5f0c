// The side files read the way the import reads them: the origin file's line
// 3 and 4 numbers and its keys, the area outline, the orthophoto's name and
// the image behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <nlohmann/json.hpp>

#include "package/package_writer.hpp"

namespace {

// Copies byte for byte with no change of encoding, so UTF-8 text can be compared with escaped
// literals.
std::string text_of(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The result refers into `entries`, so the vector must outlive it; the tests keep theirs in a
// named variable. A missing path throws and so ends the test.
const qpkg::PackageEntry& entry(const std::vector<qpkg::PackageEntry>& entries, std::string_view path)
{
    const auto found = std::find_if(entries.begin(), entries.end(), [&](const qpkg::PackageEntry& e) { return e.path == path; });
    if (found == entries.end()) throw std::runtime_error("no entry " + std::string(path));
    return *found;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        // Without a line feed the length is larger than what is left, and substr takes the rest.
        // The carriage return stays on the line, where the tests look for it.
        lines.push_back(text.substr(start, lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return lines;
}

double number_after_colon(const std::string& line)
{
    std::size_t at = line.find(':') + 1;
    while (at < line.size() && line[at] == ' ') ++at;
    double value = 0.0;
    // from_chars skips no spaces, hence the loop above. It ignores the locale, stops at the
    // carriage return and leaves 0.0 when there is no number.
    std::from_chars(line.data() + at, line.data() + line.size(), value);
    return value;
}

TEST(OriginFile, LinesThreeAndFourHoldTheLocalOriginNorthThenEast)
{
    qpkg::OriginInfo origin;
    // A quarter and a half are exact in binary, so the comparisons below can ask for equality.
    origin.local_north = 6643110.25;
    origin.local_east = 597330.5;
    const std::vector<std::string> lines = lines_of(qpkg::origin_file_text(origin));
    ASSERT_GE(lines.size(), 4u);
    // The UTF-8 byte order mark belongs to the first line, so a key there would not be found at
    // position 0 by the next test.
    EXPECT_EQ(lines[0].substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_EQ(number_after_colon(lines[2]), 6643110.25); // y
    EXPECT_EQ(number_after_colon(lines[3]), 597330.5);   // x
    for (const std::string& line : lines) EXPECT_EQ(line.back(), '\r') << line;
}

TEST(OriginFile, EveryKeyStartsItsLineOnceWithItsValue)
{
    const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(qpkg::PackageOptions{});
    const std::vector<std::string> lines = lines_of(text_of(entry(entries, qpkg::origin_path).bytes));
    // The escaped pair C3 B8 is the letter ø in UTF-8, so the keys do not depend on the encoding
    // of the source.
    const std::map<std::string, std::string> expected = {
        {"Global lat:", "59.9139000"},
        {"Global lon:", "10.7522000"},
        {"Globalt nullpunkt \xC3\xB8st:", "597330.000"},
        {"Globalt nullpunkt nord:", "6643110.000"},
        {"Koordinatsystem:", "EUREF89 UTM32"},
        {"H\xC3\xB8ydesystem:", "NN2000"},
        {"Kartprojeksjon:", "UTM"},
        {"Sone:", "32"},
    };
    // Collects every match instead of the last one, so a key that stands twice gives two values
    // and fails.
    std::map<std::string, std::vector<std::string>> found;
    for (const std::string& raw : lines) {
        const std::string line = raw.substr(0, raw.size() - 1); // without the CR
        // The key must start the line; one more character, the space, is skipped, so "Sone: 32"
        // gives "32".
        for (const auto& [key, value] : expected)
            if (line.compare(0, key.size(), key) == 0) found[key].push_back(line.substr(key.size() + 1));
    }
    for (const auto& [key, value] : expected) EXPECT_EQ(found[key], std::vector<std::string>{value}) << key;
    // The two lines the local origin stands on carry none of the keys.
    for (const int i : {2, 3})
        for (const auto& [key, value] : expected) EXPECT_NE(lines[i].compare(0, key.size(), key), 0) << lines[i];
}

TEST(AreaFile, TheOutlineIsTheFirstRingOfCoordinatesAndCoversTheArea)
{
    qpkg::PackageOptions options;
    options.size = 20;
    const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(options);
    const nlohmann::json area = nlohmann::json::parse(text_of(entry(entries, qpkg::area_path).bytes));
    const nlohmann::json& ring = area.at("coordinates").at(0);
    // Size 20 gives 20 times 15, or 300 m, by 225 m. The ring is closed by repeating its first
    // point, so four corners make five points.
    const std::vector<std::pair<double, double>> expected = {{0, 0}, {300, 0}, {300, 225}, {0, 225}, {0, 0}};
    ASSERT_EQ(ring.size(), expected.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(ring[i].at(0).get<double>(), expected[i].first) << i;
        EXPECT_EQ(ring[i].at(1).get<double>(), expected[i].second) << i;
    }
    EXPECT_EQ(area.at("type"), "Polygon");
}

TEST(AreaFile, WritesFractionsAndNegativeNumbersExactly)
{
    const std::vector<qpkg::Point2> ring = {{-1.5, 0.1}, {2.25, 1e-3}};
    const nlohmann::json area = nlohmann::json::parse(qpkg::area_json_text(ring));
    // Exact equality on purpose: 0.1 has no exact binary form, so it passes only when enough
    // digits were written to read back the same double.
    EXPECT_EQ(area["coordinates"][0][0][0].get<double>(), -1.5);
    EXPECT_EQ(area["coordinates"][0][0][1].get<double>(), 0.1);
    EXPECT_EQ(area["coordinates"][0][1][1].get<double>(), 1e-3);
    // No points still give a list with one ring in it, and that ring is empty.
    EXPECT_TRUE(nlohmann::json::parse(qpkg::area_json_text({}))["coordinates"][0].empty());
}

std::string upper(std::string text)
{
    // toupper is defined only for unsigned char values and EOF, so a negative char has to be
    // converted first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The ground size in metres that the name carries between "_X"/"_Y" and "MM".
double metres_in_name(const std::string& base, const char* marker)
{
    // Expects the base in upper case. Searching from here on passes over an earlier "_X" or "_Y"
    // in the name; "_X250000MM" then gives 250.0.
    const std::size_t s = base.find("_SCALE_");
    const std::size_t start = base.find(marker, s) + 2;
    const std::size_t end = base.find("MM", start);
    double value = 0.0;
    std::from_chars(base.data() + start, base.data() + end, value);
    return value / 1000.0;
}

TEST(OrthophotoName, FitsTheNameRuleAndCarriesTheSize)
{
    const std::string name = qpkg::orthophoto_file_name(1000, 250000, 180000);
    EXPECT_EQ(name, "Ortofoto_scale_1000_X250000mm_Y180000mm.jpg");
    const std::string base = upper(name.substr(0, name.rfind('.')));
    EXPECT_EQ(base.rfind("ORTO", 0), 0u);
    for (const char* part : {"SCALE", "_X", "_Y"}) EXPECT_NE(base.find(part), std::string::npos) << part;
    EXPECT_EQ(upper(name.substr(name.rfind('.') + 1)), "JPG");
    EXPECT_EQ(metres_in_name(base, "_X"), 250.0);
    EXPECT_EQ(metres_in_name(base, "_Y"), 180.0);
}

struct DecodedJpeg {
    bool ok = false;
    int width = 0;
    int height = 0;
    int components = 0;
};

// The manager must stay the first member: libjpeg knows only its address, and decode_failed casts
// that back to the whole struct.
struct DecodeError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
};

// libjpeg does not expect error_exit to return, so this jumps back into decode_jpeg, whose frame
// is still active.
[[noreturn]] void decode_failed(j_common_ptr info) { std::longjmp(reinterpret_cast<DecodeError*>(info->err)->jump, 1); }

DecodedJpeg decode_jpeg(const std::vector<std::uint8_t>& bytes)
{
    DecodedJpeg result;
    jpeg_decompress_struct info{};
    DecodeError error{};
    info.err = jpeg_std_error(&error.manager);
    // Set after jpeg_std_error, which fills in the default handlers and would overwrite these.
    error.manager.error_exit = decode_failed;
    error.manager.output_message = [](j_common_ptr) {}; // the damaged-input cases warn on purpose
    // Gives 0 when first called and 1 after a jump. It stands before the first libjpeg call on
    // info, so that an error in any of them has a place to land.
    if (setjmp(error.jump) != 0) {
        jpeg_destroy_decompress(&info);
        // A new value instead of `result`, since a local changed after setjmp is not reliable
        // after the jump.
        return DecodedJpeg{};
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The row lives in libjpeg's pool, so that a jump out of libjpeg frees it.
    JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                               info.output_width * info.output_components, 1);
    while (info.output_scanline < info.output_height) jpeg_read_scanlines(&info, row, 1);
    // Taken before the struct is destroyed; the output sizes are set only from
    // jpeg_start_decompress on.
    result = DecodedJpeg{true, static_cast<int>(info.output_width), static_cast<int>(info.output_height), info.output_components};
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return result;
}

TEST(Orthophoto, DecodesToTheSizeItsNameClaimsAtOnePixelAMetre)
{
    for (const int size : {8, 16, 33}) {
        qpkg::PackageOptions options;
        options.size = size;
        const std::vector<qpkg::PackageEntry> entries = qpkg::build_package(options);
        const qpkg::PackageEntry& photo = entries.back();
        ASSERT_EQ(photo.path.rfind("3D-modell/Ortofoto/", 0), 0u) << photo.path;
        const std::string name = photo.path.substr(photo.path.rfind('/') + 1);
        const std::string base = upper(name.substr(0, name.rfind('.')));
        const DecodedJpeg decoded = decode_jpeg(photo.bytes);
        ASSERT_TRUE(decoded.ok) << size;
        EXPECT_EQ(decoded.components, 3);
        // The name, the decoded image and the 15 m step must agree: size 8 claims 120 m and
        // decodes to 120 pixels.
        EXPECT_EQ(decoded.width, metres_in_name(base, "_X") / qpkg::orthophoto_metres_per_pixel) << name;
        EXPECT_EQ(decoded.height, metres_in_name(base, "_Y") / qpkg::orthophoto_metres_per_pixel) << name;
        EXPECT_EQ(decoded.width, size * 15) << name;
    }
}

TEST(JpegWriter, RefusesSizesThatDoNotMatchThePixels)
{
    // 18 bytes: 2 wide, 3 high, 3 components. A width of 3 would need 27.
    const std::vector<std::uint8_t> pixels(2 * 3 * 3, 128);
    EXPECT_TRUE(decode_jpeg(qpkg::encode_jpeg(pixels, 2, 3, 90)).ok);
    EXPECT_THROW(qpkg::encode_jpeg(pixels, 3, 3, 90), std::invalid_argument);
    // No pixels do match 0 by 0, so this case needs a refusal of its own beyond comparing lengths.
    EXPECT_THROW(qpkg::encode_jpeg({}, 0, 0, 90), std::invalid_argument);
    // A start marker with no image behind it makes libjpeg report an error, so this takes the jump
    // and gets the result with ok false.
    EXPECT_FALSE(decode_jpeg({0xFF, 0xD8, 0xFF}).ok);
}

} // namespace
