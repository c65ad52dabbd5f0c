/*
 * Pins down how host strings convert between UTF-8 and UTF-16, and how the formatting and cutting
 * functions behave at their limits. Lengths and positions in a UniString count UTF-16 units, so
 * they differ from byte counts as soon as text leaves ASCII. Many cases therefore use Norwegian
 * letters, or a symbol that needs two units.
 */
#include "host/uni_string.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string utf8(const QZ::UniString& text)
{
    const QZ::HostString out = text.ToCStr(CC_UTF8);
    return std::string(out.data(), out.size());
}

TEST(UniString, Utf8RoundTripsNorwegianAndAstralText)
{
    struct Case {
        const char* text;
        std::size_t units;
    };
    // Some literals are split after a hex escape because the escape would otherwise swallow a
    // following letter such as b as another hex digit. The last case has four bytes but two units.
    const Case cases[] = {
        {"", 0},
        {"Kart", 4},
        {"Bl\xC3\xA5" "b\xC3\xA6" "rsyltet\xC3\xB8y", 14},   // Blåbærsyltetøy
        {"\xC3\x86\xC3\x98\xC3\x85", 3},               // ÆØÅ
        {"\xE2\x82\xAC 5", 3},                          // € 5
        {"\xF0\x9F\x97\xBA", 2},                        // a map symbol, a surrogate pair
    };
    for (const Case& c : cases) {
        const QZ::UniString text(c.text, CC_UTF8);
        EXPECT_EQ(text.GetLength(), c.units) << c.text;
        EXPECT_EQ(utf8(text), c.text);
        EXPECT_EQ(utf8(QZ::UniString(c.text, CC_Default)), c.text) << "code 0 is UTF-8 too";
    }
    EXPECT_EQ(QZ::UniString("\xC3\xB8", CC_UTF8).View(), std::u16string_view(u"\u00F8"));
}

TEST(UniString, MalformedUtf8BecomesReplacementCharacters)
{
    // A lone continuation byte, a cut-off sequence, an overlong slash.
    const QZ::UniString text(std::string_view("a\x80z\xC3", 4), CC_UTF8);
    EXPECT_EQ(text.View(), std::u16string_view(u"a\uFFFDz\uFFFD"));
    EXPECT_EQ(QZ::UniString("\xC0\xAF", CC_UTF8).View(), std::u16string_view(u"\uFFFD\uFFFD"));
    // A null pointer is accepted and gives an empty string.
    EXPECT_TRUE(QZ::UniString(static_cast<const char*>(nullptr), CC_UTF8).IsEmpty());
}

TEST(UniString, ToUStrIsTerminated)
{
    const QZ::UniString text("abc", CC_UTF8);
    const char16_t* units = text.ToUStr();
    EXPECT_EQ(std::u16string_view(units), u"abc");
    EXPECT_EQ(units[3], 0);
    EXPECT_EQ(*QZ::UniString().ToUStr(), 0);
}

TEST(UniString, TrimRemovesBlanksAtBothEndsOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  a b \t\r\n", "a b"}, {"\t\t", ""}, {"", ""}, {"x", "x"}, {" \xC3\xB8 ", "\xC3\xB8"}};
    for (const auto& [in, out] : cases) {
        QZ::UniString text(in, CC_UTF8);
        text.Trim();
        EXPECT_EQ(utf8(text), out) << '"' << in << '"';
    }
}

TEST(UniString, CompareWithAndWithoutCase)
{
    const QZ::UniString lower("bl\xC3\xA5", CC_UTF8);   // blå
    const QZ::UniString upper("BL\xC3\x85", CC_UTF8);   // BLÅ
    EXPECT_NE(lower.Compare(upper), 0);
    // With the option set to 1 case is ignored, and beyond ASCII too, since å has to match Å.
    EXPECT_EQ(lower.Compare(upper, 1), 0);
    EXPECT_LT(QZ::UniString("ab", CC_UTF8).Compare(QZ::UniString("abc", CC_UTF8)), 0);
    EXPECT_GT(QZ::UniString("b", CC_UTF8).Compare(QZ::UniString("abc", CC_UTF8)), 0);
    EXPECT_EQ(QZ::UniString().Compare(QZ::UniString()), 0);
}

TEST(UniString, UpperCaseSearchAndSubstring)
{
    QZ::UniString text("s\xC3\xB8r-tr\xC3\xB8ndelag.3ds", CC_UTF8);   // sør-trøndelag.3ds
    // "sør-" has 4 units and "trøndelag" 9, so the extension starts at 13. Counted in UTF-8 bytes
    // it would be 15.
    EXPECT_EQ(text.FindFirst(QZ::UniString(".3ds", CC_UTF8)), 13u);
    EXPECT_EQ(text.FindFirst(QZ::UniString("x", CC_UTF8)), QZ::UniString::npos);
    EXPECT_EQ(text.FindLast(u'-'), 3u);
    // A count past the end is cut to what is left, and a start past the end gives an empty string,
    // so callers need no range check.
    EXPECT_EQ(utf8(text.GetSubstring(4, 100)), "tr\xC3\xB8ndelag.3ds");
    EXPECT_TRUE(text.GetSubstring(99, 1).IsEmpty());
    text.ToUpperCase();
    EXPECT_EQ(utf8(text), "S\xC3\x98R-TR\xC3\x98NDELAG.3DS");
    EXPECT_EQ(utf8(QZ::UniString("a", CC_UTF8) + QZ::UniString("\xC3\xA6", CC_UTF8)), "a\xC3\xA6");
}

TEST(Snuprintf, CutsAtTheBoundAndAlwaysTerminates)
{
    char16_t buffer[8];
    EXPECT_EQ(QZ::snuprintf(buffer, 8, "%s=%d", "abc", 42), 6);
    EXPECT_EQ(std::u16string_view(buffer), u"abc=42");

    // The bound includes the terminator, so 4 leaves room for "123". The result is the 3 units
    // written, unlike C's snprintf, which returns the length the full text would have had.
    EXPECT_EQ(QZ::snuprintf(buffer, 4, "%d", 123456), 3);
    EXPECT_EQ(std::u16string_view(buffer), u"123");

    EXPECT_EQ(QZ::snuprintf(buffer, 1, "abc"), 0);
    EXPECT_EQ(buffer[0], 0);

    buffer[0] = u'x';
    EXPECT_EQ(QZ::snuprintf(buffer, 0, "abc"), 0);
    EXPECT_EQ(buffer[0], u'x') << "a bound of 0 writes nothing";
}

TEST(Snuprintf, Utf8ArgumentsAndNoHalfSurrogateAtTheCut)
{
    char16_t buffer[16];
    // The %s argument is read as UTF-8: "øst" gives 3 units, the space 1 and "1.50" 4, which makes
    // 8.
    EXPECT_EQ(QZ::snuprintf(buffer, 16, "%s %.2f", "\xC3\xB8st", 1.5), 8);
    EXPECT_EQ(std::u16string_view(buffer), u"\u00F8st 1.50");
    // Two units fit, the pair would need units 2 and 3: only "ab" is written.
    EXPECT_EQ(QZ::snuprintf(buffer, 4, "ab\xF0\x9F\x97\xBA"), 2);
    EXPECT_EQ(std::u16string_view(buffer), u"ab");
}

TEST(Array, PushSizeIndex)
{
    QZ::Array<int> items;
    EXPECT_TRUE(items.IsEmpty());
    items.Push(3);
    items.Push(5);
    EXPECT_EQ(items.GetSize(), 2u);
    EXPECT_EQ(items[1], 5);
    // The index is checked: with two items, 2 is already out of range and throws.
    EXPECT_THROW(items[2], std::out_of_range);
}

} // namespace

#include "host/text_functions.hpp"

TEST(TextFunctions, MeasureConvertAndCut)
{
    // "Ørsta" in UTF-8: the Ø takes two bytes and one unit.
    const char text[] = "\xC3\x98rsta";
    // Six bytes give five units because Ø takes two bytes. With no output buffer the call only
    // measures.
    EXPECT_EQ(QXANSI2Unicode(text, 6, nullptr, 0), 5);
    EXPECT_EQ(QXANSI2Unicode(text, 7, nullptr, 0), 6) << "the terminating zero is a unit of its own";
    char16_t units[8] = {u'x', u'x', u'x', u'x', u'x', u'x', u'x', u'x'};
    // With room for 3 units the call writes three and adds no terminator, so the x in the fourth
    // place is untouched.
    EXPECT_EQ(QXANSI2Unicode(text, 6, units, 3), 3);
    EXPECT_EQ(std::u16string_view(units, 4), u"\u00D8rsx");
    EXPECT_EQ(QXANSI2Unicode(nullptr, 6, units, 3), 0);

    // The cut is moved back to a whole character: a limit of 1 would split the two-byte Ø, so 0
    // bytes are kept, while 2 just holds it.
    const struct {
        std::int32_t max;
        std::int32_t kept;
    } cuts[] = {{10, 6}, {6, 6}, {2, 2}, {1, 0}, {0, 0}};
    for (const auto& c : cuts) EXPECT_EQ(QXTruncate(text, 6, c.max), c.kept) << c.max;
}
