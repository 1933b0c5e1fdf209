// Numbers read from attribute texts: the same doubles as the stream extraction they stand for.
#include "xml.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <locale>
#include <random>
#include <sstream>
#include <string>

namespace {

double readByStream(const std::string& text) {
    std::istringstream stream(text);
    // The classic locale keeps the decimal point a dot and takes no digit grouping, whatever
    // global locale the test process runs under.
    stream.imbue(std::locale::classic());
    double number = 0;
    stream >> number;
    return number;
}

// Bit for bit, so that -0 and 0 differ.
void expectSameDouble(const std::string& text) {
    // The reference starts at 0 and its fail bit is never looked at, so whatever the extraction
    // leaves behind for unreadable or out-of-range text counts as the expected value.
    const double mine = xml::doubleOfString(text), theirs = readByStream(text);
    EXPECT_EQ(std::memcmp(&mine, &theirs, sizeof mine), 0)
        << "text \"" << text << "\": " << mine << " instead of " << theirs;
}

} // namespace

TEST(XmlNumberAsStream, EdgesOfTheNumberRun) {
    // "\x01" and "5" are two literals because a hex escape would swallow the 5 as another digit.
    const char* texts[] = {
        "-0",
        "+0",
        "-.0",
        "00012",
        "1.",
        "1.e5",
        ".e5",
        "e5",
        "5e",
        "5e+",
        "5e-",
        "5e+3",
        "5E-3x",
        "1e5e3",
        "1.2.3",
        "- 5",
        "+-5",
        "--5",
        "\v\f\r5",
        "\x01"
        "5",
        "0.1",
        "0.3",
        "2.2250738585072014e-308",
        "4.9e-324",
        "1e-400",
        "-1e-400",
        "1e308",
        "1.8e308",
        "-1.8e308",
        "123456789012345678901234567890",
        "1e0400",
        "0e99999",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        expectSameDouble(text);
    }
    // The length 3 carries the text past its inner NUL. "\0" and "4" are split so that they don't
    // join into the octal escape \04.
    expectSameDouble(std::string("3\0"
                                 "4",
                                 3));
}

TEST(XmlNumberAsStream, RandomTexts) {
    // A fixed seed and plain modulo give the same texts on each run.
    std::mt19937 random(7);
    const std::string alphabet = " \t+-.eE0123456789x,";
    for (int round = 0; round < 20000; round++) {
        // Lengths run from 0 to 12, so the empty text is covered too.
        std::string text(random() % 13, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        expectSameDouble(text);
        if (HasFailure())
            return;
    }
}
