// The document tree and the text form of numbers held in attribute values.
#include "xml.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <locale>

namespace {

// Checks how doubles turn into attribute text and back, first through the two free conversion
// functions and then through xml::property, and that copies of an xml::item tree share nothing
// with their source. The two conversion tables give every row its own __LINE__, which SCOPED_TRACE
// prints, so a failure points at the row and not at the loop. Numbers are compared exactly,
// without a tolerance.
TEST(XmlNumber, TextOfDouble) {
    struct row {
        int line;
        double number;
        const char* text;
    } rows[] = {
        {__LINE__, 3, "3"},
        {__LINE__, 2.5, "2.5"},
        {__LINE__, -0.125, "-0.125"},
        {__LINE__, 1.0 / 3, "0.333333"},
        {__LINE__, 123456.7, "123457"},
        {__LINE__, 999999.4, "999999"},
        {__LINE__, 999999.5, "1e+06"}, // rounds up to seven digits: scientific
        {__LINE__, 1234567, "1.23457e+06"},
        {__LINE__, 0.0001, "0.0001"},
        {__LINE__, 0.00001, "1e-05"},
        {__LINE__, 4.0, "4"},
        {__LINE__, -0.0, "-0"},
        {__LINE__, 1e100, "1e+100"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(xml::stringOfDouble(r.number), r.text);
    }
}

// Leading white space is skipped, the number at the front is taken and whatever follows it is
// ignored, so "12abc" gives 12 and "1,5" gives 1. Text with no number at the front gives 0, not an
// error.
TEST(XmlNumber, DoubleOfText) {
    struct row {
        int line;
        const char* text;
        double number;
    } rows[] = {
        {__LINE__, "7", 7},
        {__LINE__, "  7", 7},
        {__LINE__, "\t\n7", 7},
        {__LINE__, "-2.5", -2.5},
        {__LINE__, "+5", 5},
        {__LINE__, ".5", 0.5},
        {__LINE__, "1e3", 1000},
        {__LINE__, "2.5E-1", 0.25},
        {__LINE__, "12abc", 12},
        {__LINE__, "1,5", 1},
        {__LINE__, "0x10", 0},
        {__LINE__, "3 4", 3},
        {__LINE__, "", 0},
        {__LINE__, "   ", 0},
        {__LINE__, "abc", 0},
        {__LINE__, "'3'", 0},
        {__LINE__, "-", 0},
        {__LINE__, "inf", 0},
        {__LINE__, "nan", 0},
        // The stream takes the dangling exponent into the number and then fails on it.
        {__LINE__, "1e", 0},
        {__LINE__, "1.5e+", 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        EXPECT_EQ(xml::doubleOfString(r.text), r.number);
    }
}

// 1e400 lies beyond the double range of about 1.8e308. The result is held at the limit with its
// sign kept, instead of becoming infinity or the 0 that unreadable text gives.
TEST(XmlNumber, OverflowGivesTheLargestDouble) {
    EXPECT_EQ(xml::doubleOfString("1e400"), std::numeric_limits<double>::max());
    EXPECT_EQ(xml::doubleOfString("-1e400"), -std::numeric_limits<double>::max());
}

// A decimal comma for every stream made from now on, as a user's locale could set.
struct commaPoint : std::numpunct<char> {
    // Under this rule a stream that follows the global locale would write 2.5 as "2,5" and stop
    // reading "2.5" at the point.
    char do_decimal_point() const override { return ','; }
};

TEST(XmlNumber, IgnoresTheGlobalLocale) {
    // The new locale owns the facet and deletes it with its last reference, so there is no delete
    // here.
    const std::locale previous = std::locale::global(std::locale(std::locale(), new commaPoint));
    const std::string text = xml::stringOfDouble(2.5);
    const double number = xml::doubleOfString("2.5");
    // Put back before the expectations, so that failure messages and later tests do not run with
    // the decimal comma.
    std::locale::global(previous);
    EXPECT_EQ(text, "2.5");
    EXPECT_EQ(number, 2.5);
}

TEST(XmlProperty, NumbersAreStoredAsSixDigitText) {
    EXPECT_EQ(xml::property("x", 4.0).value, "4");
    // Compared as text because -0.0 == 0.0 holds for doubles and would hide a lost sign.
    EXPECT_EQ(xml::property("x", -0.0).value, "-0");

    xml::property size("size", "1");
    size.setNumber(1234567);
    EXPECT_EQ(size.getString(), "1.23457e+06");
    // The digits beyond the sixth are gone for good: 1234567 is stored as 1.23457e+06 and reads
    // back as 1234570.
    EXPECT_EQ(size.getNumber(), 1234570);
}

TEST(XmlProperty, NumberIsReadFromTheCurrentText) {
    xml::property size("size", 8.0);
    EXPECT_EQ(size.getNumber(), 8);
    size.setString("12.5");
    EXPECT_EQ(size.getNumber(), 12.5);
    // Writes the field directly, past setString, so a number remembered by the setters would show
    // up here as a stale 12.5.
    size.value = "x";
    EXPECT_EQ(size.getNumber(), 0);
}

xml::item leaf(const std::string& name, const std::string& attribute, const std::string& value) {
    xml::item element;
    element.name = name;
    element.propertyList.emplace_back(attribute, value);
    return element;
}

TEST(XmlItem, CopyIsDeep) {
    xml::item source;
    source.name = "a";
    source.subItemList.push_back(leaf("b", "n", "1"));
    // Nests a second level, since a copy that duplicated only the direct children would pass a
    // shallower test.
    source.subItemList.back().subItemList.push_back(leaf("c", "x", "1"));

    xml::item copy = source;
    copy.subItemList.front().subItemList.front().propertyList.front().value = "2";
    copy.subItemList.front().subItemList.front().name = "d";
    EXPECT_EQ(source.subItemList.front().subItemList.front().name, "c");
    EXPECT_EQ(source.subItemList.front().subItemList.front().propertyList.front().value, "1");

    // Starts with a name and a property of its own, to show that assignment replaces the old
    // content and does not merge with it.
    xml::item target = leaf("z", "y", "9");
    target = source;
    target.subItemList.front().propertyList.front().value = "5";
    EXPECT_EQ(target.name, "a");
    ASSERT_EQ(target.propertyList.size(), 0u);
    EXPECT_EQ(source.subItemList.front().propertyList.front().value, "1");
}

} // namespace
