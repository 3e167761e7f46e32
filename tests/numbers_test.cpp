// Zero-padded document numbers.
#include <gtest/gtest.h>

#include <limits>

#include "FMain.h"

// The sign counts towards the width and the zeros go in front of it: -5 in width 5 is "-5" with
// three zeros before it, "000-5". A number longer than the width keeps all its digits, and a zero
// or negative width adds nothing.
TEST(ZeroPaddedNumber, PadsToTheWidthAndNeverCuts) {
    struct Case {
        std::int32_t value, width;
        const char16_t* expected;
    } cases[] = {
        {0, 5, u"00000"},
        {1, 5, u"00001"},
        {42, 5, u"00042"},
        {99999, 5, u"99999"},
        {100000, 5, u"100000"},
        {-5, 5, u"000-5"},
        {-1234, 5, u"-1234"},
        {-12345, 5, u"-12345"},
        {7, 0, u"7"},
        {-7, 0, u"-7"},
        {7, -3, u"7"},
        {std::numeric_limits<std::int32_t>::max(), 5, u"2147483647"},
        {std::numeric_limits<std::int32_t>::min(), 5, u"-2147483648"},
    };
    TMain form;
    for (const auto& c : cases) {
        EXPECT_EQ(form.StrZeroInt(c.value, c.width), c.expected) << c.value << " " << c.width;
    }
}

// A count of zero or less gives an empty string.
TEST(ZeroPaddedNumber, ReplicatesOneCharacter) {
    TMain form;
    EXPECT_EQ(form.ReplicateStr(u'0', 3), u"000");
    EXPECT_EQ(form.ReplicateStr(u'0', 1), u"0");
    EXPECT_EQ(form.ReplicateStr(u'0', 0), u"");
    EXPECT_EQ(form.ReplicateStr(u'0', -2), u"");
    EXPECT_EQ(form.ReplicateStr(u'č', 2), u"čč");
}
