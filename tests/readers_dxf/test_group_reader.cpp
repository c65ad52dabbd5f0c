// The group reader: line ends, the line limit, trimming, codes compared in
// full, the end of the buffer, and the number conversions of values.
#include "dxf_test.hpp"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <limits>

namespace quorvik_test {
namespace {

using SimpleDxf::Line;
using SimpleDxf::Reader;

// One LINE with a different value in each coordinate, so a lost, swapped or shifted group changes
// at least one of the four checks.
void writeLine(DxfWriter& w)
{
    w(0, "LINE")(8, "walls")(10, "1.5")(20, "2.5")(11, "3")(21, "4");
}

// lineEnd is both written after the lines and measured to cut the last one, so the two uses cannot
// drift apart.
struct LineEndCase {
    const char* name;
    const char* lineEnd;
    bool endAfterEof;   // whether the last line (EOF) has its line end
};

class LineEnds : public DxfCaseTest<LineEndCase> {};

TEST_P(LineEnds, ReadTheWholeDrawing)
{
    const LineEndCase& c = GetParam();
    DxfWriter w(c.lineEnd);
    w.begin_section("ENTITIES");
    writeLine(w);
    w.end_section()(0, "EOF");
    std::string text = w.result();
    // The line end is one or two bytes long, so its length comes from the case. For CR LF two
    // bytes go and the text finishes with "EOF" itself.
    if (!c.endAfterEof) text.resize(text.size() - std::string_view(c.lineEnd).size());

    Reader reader;
    ASSERT_TRUE(reader.read(asBytes(text)));
    // This stops the test on a wrong count, since the lookup of entity 0 below needs an entity to
    // be there.
    ASSERT_EQ(reader.entities.size(), 1u);
    const Line& line = entityAt<Line>(reader.entities, 0);
    EXPECT_EQ(textOf(line.layerName), "walls");
    EXPECT_EQ(line.x1, 1.5);
    EXPECT_EQ(line.y1, 2.5);
    EXPECT_EQ(line.x2, 3.0);
    EXPECT_EQ(line.y2, 4.0);
}

// A lone CR has to end a line, while CR followed by LF has to count as one end and not two. The
// names become part of the test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Dxf, LineEnds,
    ::testing::Values(LineEndCase{"Lf", "\n", true}, LineEndCase{"CrLf", "\r\n", true},
                      LineEndCase{"LoneCr", "\r", true}, LineEndCase{"NoEndAfterEof", "\n", false},
                      LineEndCase{"CrLfNoEndAfterEof", "\r\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

class GroupReader : public DxfTest {};

TEST_F(GroupReader, LfCrEndsAnExtraEmptyLineAndShiftsThePairs)
{
    // After "8" LF CR the CR ends an empty line: the layer is empty, and the
    // rest pairs up shifted ("walls" is read as a code) until an empty line
    // after "5" restores the pairing.
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n\rwalls\n10\n5\n\n0\nENDSEC\n0\nEOF\n";
    Reader reader;
    ASSERT_TRUE(reader.read(asBytes(text)));
    const Line& line = entityAt<Line>(reader.entities, 0);
    // An empty value line still sets the layer name. The optional holds an empty string here,
    // which differs from a LINE that has no group 8 at all.
    ASSERT_TRUE(line.layerName.has_value());
    EXPECT_EQ(*line.layerName, "");
    EXPECT_EQ(line.x1, 0.0);   // "10" was a value, "5" a code
}

TEST_F(GroupReader, LfCrLineEndsNeverFormAnEofGroup)
{
    // A whole drawing with LF CR line ends pairs every line with an empty
    // one, so no "0"/"EOF" group ever forms.
    DxfWriter w("\n\r");
    // The lines come out as "0", "", "SECTION", "" and so on. The pairs are then "0" with "" and
    // "SECTION" with "", so not even the section is entered and the buffer runs out.
    w.begin_section("ENTITIES");
    writeLine(w);
    w.end_section().end_of_file();
    Reader reader;
    EXPECT_FALSE(reader.read(w.bytes()));
    EXPECT_TRUE(reader.entities.empty());
}

// A line longer than 1024 bytes keeps its first 1024 bytes as its text; the
// rest up to its line end is dropped, so the groups after it stay in step.
struct LongLineCase {
    const char* name;
    std::size_t length;    // bytes of the long value line
    const char* lineEnd;
};

class LongLines : public DxfCaseTest<LongLineCase> {};

TEST_P(LongLines, KeepTheirFirst1024BytesAndTheGroupsAfterThem)
{
    const LongLineCase& c = GetParam();
    // Ends in blanks and digits, which a shifted pairing would read as a code.
    std::string value(c.length, 'A');
    value.replace(value.size() - 4, 4, "  10");
    DxfWriter w(c.lineEnd);
    w.begin_section("OBJECTS")(0, "MTEXT")(1, value)(3, value).end_section();
    w.begin_section("ENTITIES")(0, "TEXT")(8, "notes")(1, value)(10, "7.25")(20, "1");
    w(0, "LINE")(8, value)(10, "3")(11, "4").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    const auto& text = entityAt<SimpleDxf::Text>(reader.entities, 0);
    std::string kept = value.substr(0, 1024);
    while (kept.back() == ' ') kept.pop_back();
    EXPECT_EQ(textOf(text.text), kept);
    EXPECT_EQ(textOf(text.layerName), "notes");
    EXPECT_EQ(text.x, 7.25);
    EXPECT_EQ(text.y, 1.0);
    const Line& line = entityAt<Line>(reader.entities, 1);
    EXPECT_EQ(textOf(line.layerName), kept);
    EXPECT_EQ(line.x1, 3.0);
    EXPECT_EQ(line.x2, 4.0);
}

INSTANTIATE_TEST_SUITE_P(Dxf, LongLines,
    ::testing::Values(LongLineCase{"OneByteOver", 1025, "\n"}, LongLineCase{"Text1030", 1030, "\n"},
                      LongLineCase{"MText2006CrLf", 2006, "\r\n"}, LongLineCase{"LoneCr5000", 5000, "\r"},
                      LongLineCase{"Megabyte", 1 << 20, "\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupReader, RestOfAnOverLongCodeLineIsDropped)
{
    // 1023 blanks and "8" fill the code line's text; "walls" beyond it is
    // dropped, and the next line is the group's value.
    DxfWriter w;
    w.begin_section("ENTITIES")(0, "LINE").raw_line(std::string(1023, ' ') + "8walls").raw_line("roads");
    w(10, "2.5").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const Line& line = entityAt<Line>(reader.entities, 0);
    EXPECT_EQ(textOf(line.layerName), "roads");
    EXPECT_EQ(line.x1, 2.5);
}

// At the limit the line end comes right after the last byte that fits. It must be consumed with
// the line; left behind, it would read as an empty line and shift every later pair, which the
// group 10 that follows would show.
TEST_F(GroupReader, LineOfExactly1024BytesIsOneWholeLine)
{
    const std::string layer(1024, 'B');
    for (const char* eol : {"\n", "\r\n", "\r"}) {
        DxfWriter w(eol);
        w.begin_section("ENTITIES")(0, "LINE")(8, layer)(10, "2").end_section().end_of_file();
        Reader reader;
        // The line end is printed as a number because the raw byte would not be visible: 10 for
        // LF, 13 for both CR LF and CR.
        ASSERT_TRUE(reader.read(w.bytes())) << "line end " << int(eol[0]);
        const Line& line = entityAt<Line>(reader.entities, 0);
        EXPECT_EQ(textOf(line.layerName), layer);
        EXPECT_EQ(line.x1, 2.0);
    }
}

// The texts are std::string and not char pointers, so that a value can hold a zero byte in its
// middle.
struct ValueCase {
    const char* name;
    std::string line;       // the value line of a group 8, as written
    std::string expected;   // the layer name read from it
};

class ValueTexts : public DxfCaseTest<ValueCase> {};

TEST_P(ValueTexts, AreTrimmedAndEndAtAZeroByte)
{
    const ValueCase& c = GetParam();
    DxfWriter w;
    w.begin_section("ENTITIES")(0, "LINE")(8, c.line)(10, "3").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    const Line& line = entityAt<Line>(reader.entities, 0);
    EXPECT_EQ(textOf(line.layerName), c.expected);
    // The group after the value proves that a zero byte ends only the text and not the line. The
    // "cd" behind it must not turn into a line of its own.
    EXPECT_EQ(line.x1, 3.0);
}

// The length 7 is spelled out because a string made from the bare literal would stop at "ab". The
// blank inside "layer one" stays, since only the two ends are trimmed. The bytes above 127 are
// kept, which a check using signed or locale-dependent characters could get wrong.
INSTANTIATE_TEST_SUITE_P(Dxf, ValueTexts,
    ::testing::Values(ValueCase{"ZeroByteEndsTheText", std::string("ab\0cd  ", 7), "ab"},
                      ValueCase{"BlanksAndTabs", "\t layer one \t", "layer one"},
                      ValueCase{"EveryWhiteSpaceByte", " \t\v\f x \f\v\t ", "x"},
                      ValueCase{"WhiteSpaceOnlyIsEmpty", " \t\v\f ", ""},
                      ValueCase{"HighBytesAreNotWhiteSpace", "\xA0name\xA0", "\xA0name\xA0"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lines are scanned eight bytes at a time, 32 to a step: a value of every
// length up to 72 bytes, with one byte that matters (blank, tab, zero, the
// first byte above CR, a high byte) at every place, before and after each
// word's edge and each step's, under LF and CR LF line ends.
TEST_F(GroupReader, ValueLinesOfEveryLengthAroundTheWordEdges)
{
    const auto expected = [](std::string text) {
        text = text.substr(0, text.find('\0'));
        const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        while (!text.empty() && blank(text.back())) text.pop_back();
        std::size_t first = 0;
        while (first < text.size() && blank(text[first])) ++first;
        return text.substr(first);
    };
    for (const char* line_end : {"\n", "\r\n"})
        for (const char special : {' ', '\t', '\0', '\x0E', '\x80'})
            for (std::size_t length = 1; length <= 72; ++length)
                for (std::size_t at = 0; at < length; ++at) {
                    std::string value(length, 'a');
                    for (std::size_t i = 0; i < length; ++i) value[i] = static_cast<char>('a' + i % 26);
                    value[at] = special;
                    DxfWriter w(line_end);
                    w.begin_section("ENTITIES")(0, "LINE")(8, value)(10, "3").end_section().end_of_file();
                    Reader reader;
                    ASSERT_TRUE(reader.read(w.bytes())) << length << " " << at;
                    const Line& line = entityAt<Line>(reader.entities, 0);
                    ASSERT_EQ(textOf(line.layerName), expected(value)) << length << " " << at;
                    ASSERT_EQ(line.x1, 3.0) << length << " " << at;
                }
}

TEST_F(GroupReader, BlanksAroundCodesAreTrimmed)
{
    DxfWriter w;
    // Codes are passed as strings so that their blanks reach the text. The section and entity
    // names carry blanks as well, so the section is entered only if values are trimmed before they
    // are compared.
    w.raw_line("  0").raw_line("\tSECTION \v")("2", "ENTITIES \f").raw_line(" 0 ").raw_line("LINE")("\t10 ", "  4.5");
    w.end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    EXPECT_EQ(entityAt<Line>(reader.entities, 0).x1, 4.5);
}

TEST_F(GroupReader, CodesAndValuesAreComparedInFull)
{
    DxfWriter w;
    w.begin_section("ENTITIES")
        ("000", "LINE")    // not code 0: no entity
        (0, "CIRCLE")("010", "9")("10.0", "9")("+10", "9")(10, "1")
        (0, "eof")         // not the end of the drawing
        (0, "line")        // not a LINE
        .end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    // Only the CIRCLE counts. The LINE under "000" and the lower-case "line" would each add an
    // entity if they were accepted.
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(entityAt<SimpleDxf::Circle>(reader.entities, 0).x, 1.0);
}

// Every code of one to four digits in four forms, after a LINE's own
// coordinates: as written, with a zero byte and more after it, and amid
// blanks it is its own number, so that only the six coordinate codes change
// a coordinate, each its own; with a leading zero it is no code at all.
TEST_F(GroupReader, EveryCodeOfUpToFourDigitsIsTakenAsItsOwnNumber)
{
    struct Form {
        std::string (*text)(const std::string&);
        bool isCode;
    };
    const Form forms[] = {{[](const std::string& code) { return code; }, true},
                          {[](const std::string& code) { return code + std::string("\0" "7", 2); }, true},
                          {[](const std::string& code) { return " " + code + "\t"; }, true},
                          {[](const std::string& code) { return "0" + code; }, false}};
    constexpr int coordinate_codes[] = {10, 20, 30, 11, 21, 31};
    for (const char* line_end : {"\n", "\r\n", "\r"}) {
        DxfWriter w(line_end);
        w.begin_section("ENTITIES");
        for (int code = 1; code < 1100; ++code)   // 0 would end the entity
            for (const Form& form : forms)
                w(0, "LINE")(10, "1")(20, "2")(30, "3")(11, "4")(21, "5")(31, "6")(form.text(std::to_string(code)), "9");
        w.end_section().end_of_file();
        Reader reader;
        ASSERT_TRUE(reader.read(w.bytes()));
        ASSERT_EQ(reader.entities.size(), 1099u * std::size(forms));
        std::size_t at = 0;
        for (int code = 1; code < 1100; ++code)
            for (const Form& form : forms) {
                const Line& line = entityAt<Line>(reader.entities, at++);
                const double fields[] = {line.x1, line.y1, line.z1, line.x2, line.y2, line.z2};
                for (std::size_t i = 0; i < std::size(fields); ++i) {
                    const bool set = form.isCode && code == coordinate_codes[i];
                    ASSERT_EQ(fields[i], set ? 9.0 : static_cast<double>(i + 1))
                        << "code " << form.text(std::to_string(code)) << ", line end " << int(line_end[0]);
                }
            }
    }
}

TEST_F(GroupReader, ByteOrderMarkMakesTheFirstSectionPassGroupByGroup)
{
    DxfWriter w;
    // The three bytes stand directly before the first "0", so that line is not code 0 and its
    // SECTION opens nothing. The LINE then passes at the top level, where it makes no entity,
    // until the next real SECTION.
    w.raw("\xEF\xBB\xBF").begin_section("ENTITIES")(0, "LINE")(10, "1").end_section();
    w.begin_section("ENTITIES")(0, "CIRCLE")(40, "2").end_section().end_of_file();
    Reader reader;
    ASSERT_TRUE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 1u);
    EXPECT_EQ(entityAt<SimpleDxf::Circle>(reader.entities, 0).radius, 2.0);
}

struct CutCase {
    const char* name;
    std::string text;
};

class EndOfBuffer : public DxfCaseTest<CutCase> {};

// None of these texts gives the reader an EOF group at the top level, and each must end with a
// plain false, not an exception.
TEST_P(EndOfBuffer, FailsTheRead)
{
    Reader reader;
    EXPECT_FALSE(reader.read(asBytes(GetParam().text)));
    EXPECT_FALSE(reader.header.has_value());
    EXPECT_TRUE(reader.tables.layers.empty());
}

// In the last case the EOF group stands inside TABLES, where only ENDSEC ends the section. It is
// passed over there and does not end the drawing.
INSTANTIATE_TEST_SUITE_P(Dxf, EndOfBuffer,
    ::testing::Values(CutCase{"Empty", ""}, CutCase{"WhiteSpaceOnly", "  \n\t\r\n  \n"},
                      CutCase{"EofLowerCase", "0\neof\n"}, CutCase{"CodeLineOnly", "0"},
                      CutCase{"SectionWithoutName", "0\nSECTION\n"},
                      CutCase{"TablesWithoutEndsec", "0\nSECTION\n2\nTABLES\n0\nEOF\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupReader, MissingEofKeepsTheEntitiesReadAndBindsNothing)
{
    DxfWriter w;
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "B")(0, "LINE")(0, "ENDBLK").end_section();
    // No EOF group is written after this section; that is the whole point of the drawing.
    w.begin_section("ENTITIES")(0, "INSERT")(2, "B")(0, "LINE")(8, "L").end_section();
    Reader reader;
    EXPECT_FALSE(reader.read(w.bytes()));
    ASSERT_EQ(reader.entities.size(), 2u);
    // The block "B" exists, yet the insert stays unbound: references are resolved only after the
    // EOF group has been reached.
    EXPECT_EQ(entityAt<SimpleDxf::Insert>(reader.entities, 0).block, nullptr);
    EXPECT_EQ(textOf(entityAt<Line>(reader.entities, 1).layerName), "L");
    EXPECT_EQ(reader.blocks.size(), 1u);
}

TEST_F(GroupReader, EveryCutOfADrawingBeforeItsEofFails)
{
    DxfWriter w("\r\n");
    // The drawing holds all four sections and the entities that read further records or pairs, so
    // the cuts fall inside each of these nested reads.
    w.begin_section("HEADER")(9, "$ACADVER")(1, "AC1009").end_section();
    w.begin_section("TABLES")(0, "TABLE")(2, "LAYER")(0, "LAYER")(2, "L")(0, "ENDTAB").end_section();
    w.begin_section("BLOCKS")(0, "BLOCK")(2, "B")(0, "CIRCLE")(40, "1")(0, "ENDBLK").end_section();
    w.begin_section("ENTITIES")(0, "POLYLINE")(0, "VERTEX")(10, "1")(0, "SEQEND");
    w(0, "LWPOLYLINE")(90, "1")(10, "1")(20, "2")(0, "INSERT")(2, "B").end_section().end_of_file();
    const std::string& full = w.result();
    const std::size_t eof_end = full.size() - 2;   // "EOF" complete, its CR LF not yet
    // The last two sizes leave "EOF" and "EOF" with a CR, and both must succeed. Each size gets a
    // new Reader, so nothing carries over from the cut before.
    for (std::size_t size = 0; size < full.size(); ++size) {
        Reader reader;
        EXPECT_EQ(reader.read(asBytes(std::string_view(full).substr(0, size))), size >= eof_end)
            << "cut at " << size;
    }
}

struct CodeCase {
    const char* text;
    int number;
};

// A number has exactly one accepted spelling, and everything else gives -1. Comparing the numbers
// is then as strict as comparing the texts, so "010" can never pass for 10.
TEST(DxfConversions, CodeNumberTakesOnlyCanonicalCodes)
{
    constexpr CodeCase cases[] = {{"0", 0},     {"10", 10},    {"1071", 1071}, {"010", -1}, {"00", -1},
                                  {"10.0", -1}, {"+10", -1},   {"-1", -1},     {"", -1},    {"1 0", -1},
                                  {"9999999999", -1}};
    for (const CodeCase& c : cases) EXPECT_EQ(SimpleDxf::codeNumber(c.text), c.number) << c.text;
}

TEST(DxfConversions, ToIntTakesTheLeadingInteger)
{
    constexpr std::int32_t max = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t min = std::numeric_limits<std::int32_t>::min();
    // Reading stops at the first byte that does not fit, and with no digit read the result is 0,
    // as for "- 1". Numbers out of range are clamped, not wrapped. The smallest value has no
    // positive counterpart in 32 bits, hence its own case.
    const std::pair<const char*, std::int32_t> cases[] = {
        {"42", 42}, {"-7", -7}, {"+7", 7},     {"1.5", 1},         {" 3", 3},           {"12abc", 12},
        {"abc", 0}, {"", 0},    {"- 1", 0},    {"99999999999", max}, {"-99999999999", min}, {"-2147483648", min}};
    for (const auto& [text, number] : cases) EXPECT_EQ(SimpleDxf::toInt(text), number) << text;
}

TEST(DxfConversions, ToRealTakesTheLeadingDecimalNumber)
{
    // Out of range, the whole magnitude decides, not the exponent's sign.
    const std::string tiny_by_its_digits = "0." + std::string(400, '0') + "1";
    const std::string huge_by_its_digits = "1" + std::string(400, '0') + "e-10";
    const std::pair<std::string, double> cases[] = {
        {"1.5", 1.5},   {"-2.25", -2.25}, {"+3", 3.0},   {".5", 0.5},  {"1e3", 1000.0}, {"2.5E-1", 0.25},
        {"12abc", 12.0}, {"abc", 0.0},    {"", 0.0},     {"inf", 0.0}, {"nan", 0.0},    {"0x10", 0.0},
        {"1,5", 1.0},   {"1e-400", 0.0}, {tiny_by_its_digits, 0.0}, {huge_by_its_digits, HUGE_VAL}};
    for (const auto& [text, number] : cases) EXPECT_EQ(SimpleDxf::toReal(text), number) << text;
    // Numbers out of range read as the C conversion reads them.
    for (const std::string& text : {std::string("1e400"), std::string("-1e400"), std::string("1e-400"),
                                    tiny_by_its_digits, huge_by_its_digits, "-" + huge_by_its_digits,
                                    "1" + std::string(300, '0') + "e+99999999999999999999",
                                    std::string("0.0001e-99999999999999999999"), "." + std::string(500, '0') + "5e+170"})
        EXPECT_EQ(SimpleDxf::toReal(text), std::strtod(text.c_str(), nullptr)) << text;
    EXPECT_EQ(SimpleDxf::toReal("0.1"), 0.1);
    EXPECT_EQ(SimpleDxf::toReal("123456789.012345"), 123456789.012345);
    EXPECT_EQ(SimpleDxf::toReal("1234567890.1234567"), 1234567890.1234567);
    EXPECT_EQ(SimpleDxf::toReal("-0.000000000000000000123"), -0.000000000000000000123);
    EXPECT_TRUE(std::isinf(SimpleDxf::toReal("1e400")));
    EXPECT_LT(SimpleDxf::toReal("-1e400"), 0.0);
}

TEST(DxfConversions, ToRealRoundsLikeTheStandardConversion)
{
    const auto expectAsFromChars = [](const std::string& text) {
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        EXPECT_EQ(SimpleDxf::toReal(text), expected) << text;
        EXPECT_EQ(SimpleDxf::toReal("-" + text), -expected) << "-" << text;
    };
    // Decimals of every digit count up to 20, short and long, against
    // from_chars, also with the point at every place.
    std::uint64_t state = 12345;
    for (int i = 0; i < 40000; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        std::string text = std::to_string(state >> (i % 64));
        if (i % 5 == 0) text += std::to_string(state % 10);
        const std::size_t point = (state >> 3) % (text.size() + 1);
        text.insert(point, ".");
        expectAsFromChars(text);
    }
    // Map coordinates written with 15 to 19 digits.
    for (const double base : {600000.0, 6600000.0, 0.001})
        for (int step = 0; step < 2000; ++step) {
            char text[64];
            for (const int precision : {15, 16, 17, 18, 19}) {
                std::snprintf(text, sizeof text, "%.*g", precision, base + step * 0.0123456789012345);
                expectAsFromChars(text);
            }
        }
    // Halfway between two doubles, and just beside: ties go to the even one.
    for (const char* text : {"9007199254740993.0", "9007199254740993.00", "9007199254740995.0", "18014398509481986.0",
                             "18014398509481990.0", "9007199254740992.5", "9007199254740993.1", "1844674407370955161.5",
                             "9223372036854775808.0", "900719925474099.35", "0.9007199254740993"})
        expectAsFromChars(text);
}

} // namespace
} // namespace quorvik_test
