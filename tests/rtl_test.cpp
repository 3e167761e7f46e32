/*
 * Checks string and number routines against fixed inputs, with no state shared between the tests.
 * Positions count from 1, and the tables mix plain cases with the borders: short strings, starts
 * out of range, the 32-bit limits and letters outside ASCII. ToUtf8 also supplies the text of
 * failure messages, so a fault there can garble the report of another test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "rtl/SysUtils.h"

using namespace rtl;

namespace rtl {
void PrintTo(const String& s, std::ostream* os) { *os << '"' << ToUtf8(s) << '"'; }
}  // namespace rtl

TEST(TextRoutines, UpperCaseChangesOnlyAsciiLetters) {
    EXPECT_EQ(UpperCase(u"kljuc PoslDog 09 čšž ÄÖ"), u"KLJUC POSLDOG 09 čšž ÄÖ");
}

TEST(TextRoutines, CopyClipsStartAndCount) {
    // A start below 1 is read as 1 without shortening the count: start -5 with count 1 on "abc"
    // still gives "a".
    struct Case {
        const char16_t* s;
        int index, count;
        const char16_t* expected;
    } cases[] = {
        {u"LL02", 3, 2, u"02"}, {u"LL0", 3, 2, u"0"},           {u"LL", 3, 2, u""},
        {u"", 3, 2, u""},       {u"LL02A", 3, 2, u"02"},        {u"abc", 0, 2, u"ab"},
        {u"abc", -5, 1, u"a"},  {u"abc", 2, -1, u""},           {u"abc", 4, 1, u""},
        {u"ččžš", 2, 2, u"čž"}, {u"LL0200041", 5, 5, u"00041"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Copy(c.s, c.index, c.count), c.expected) << ToUtf8(c.s) << " " << c.index;
    }
}

TEST(TextRoutines, PosFindsFirstOccurrence) {
    EXPECT_EQ(Pos(u",", u"Kljuc,Poz,Tip"), 6);
    EXPECT_EQ(Pos(u",", u"Kljuc"), 0);
    EXPECT_EQ(Pos(u"č", u"abč"), 3);
}

TEST(TextRoutines, IntToStrWritesPlainDecimal) {
    EXPECT_EQ(IntToStr(0), u"0");
    EXPECT_EQ(IntToStr(-5), u"-5");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::max()), u"2147483647");
    EXPECT_EQ(IntToStr(std::numeric_limits<std::int32_t>::min()), u"-2147483648");
}

// Leading blanks and a sign may come first, and the sign goes before the hexadecimal mark: "-$10"
// is -(1 * 16) = -16.
TEST(TextRoutines, StrToIntAcceptsDecimalAndHexadecimal) {
    struct Case {
        const char16_t* text;
        std::int32_t value;
    } cases[] = {
        {u"00041", 41},
        {u"  42", 42},
        {u"+7", 7},
        {u"-12", -12},
        {u"$1F", 31},
        {u"x10", 16},
        {u"X10", 16},
        {u"0x1a", 26},
        {u"0X1A", 26},
        {u"-$10", -16},
        {u"10000", 10000},
        {u"2147483647", 2147483647},
        {u"-2147483648", std::numeric_limits<std::int32_t>::min()},
    };
    for (const auto& c : cases) EXPECT_EQ(StrToInt(c.text), c.value) << ToUtf8(c.text);
}

TEST(TextRoutines, StrToIntRejectsWithTheConversionMessage) {
    for (const char16_t* text : {u"", u"A0041", u"42 ", u"4 2", u"+", u"-", u"$", u"0x",
                                 u"2147483648", u"-2147483649", u"$G", u"1.5", u"čž"}) {
        try {
            StrToInt(text);
            // Reached only if StrToInt returned, so a missing exception fails the test too.
            ADD_FAILURE() << "accepted " << ToUtf8(text);
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'" + String(text) + u"' is not a valid integer value");
        }
    }
}

TEST(TextRoutines, Utf8RoundTrip) {
    const String s = u"Prenos zaključen ! Količina €";
    EXPECT_EQ(FromUtf8(ToUtf8(s)), s);
    // A round trip would also pass if both directions erred alike, so the bytes are compared once:
    // U+010D becomes C4 8D.
    EXPECT_EQ(ToUtf8(u"č"), "\xc4\x8d");
}
