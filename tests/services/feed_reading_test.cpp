/*
 * Pins down how loosely typed feed members become whole numbers and texts, and how store names and
 * links lose their quote characters. The readers do not throw on a wrong type: a number falls back
 * to 0 and a text to the member's JSON form, each with a warning that the last test captures. A
 * missing member gives the same fallback value without the warning.
 */
#include "services/feed_reading.hpp"

#include <gtest/gtest.h>

#include "tests/support/log_capture.hpp"

namespace {

using platform::Json;
using support_test::LogCapture;
namespace feed = game::feed;

TEST(FeedReading, WholeNumbersFromNumbersAndDigitStrings) {
    Json doc = Json::parse(R"({
        "num": 7, "str": "7", "neg": "-3", "plus": "+4", "frac": 2.5, "fracStr": "2.5", "word": "seven",
        "flag": true, "null": null, "big": "2147483648", "min": -2147483648, "spaced": " 7", "empty": "",
        "arr": [1], "exp": 1e2, "plusMinus": "+-1", "spacedSigned": "\t-3 \n", "plusSpace": "+ 4", "inner": "7 7"
    })");
    // A string counts when, with outer white space removed, it is one optional sign followed by
    // digits: "\t-3 \n" gives -3, while "+-1" and "7 7" give 0. "big" is one above the largest
    // 32-bit value and reads as 0 instead of wrapping. 1e2 also gives 0, although it equals 100,
    // because it is written as a floating-point number.
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"num", 7},         {"str", 7},           {"neg", -3},      {"plus", 4},  {"frac", 0},
                 {"fracStr", 0},     {"word", 0},          {"flag", 0},      {"null", 0},  {"big", 0},
                 {"min", INT32_MIN}, {"spaced", 7},        {"empty", 0},     {"arr", 0},   {"exp", 0},
                 {"plusMinus", 0},   {"spacedSigned", -3}, {"plusSpace", 0}, {"inner", 0}, {"missing", 0}};
    for (auto& c : cases) EXPECT_EQ(feed::wholeNumber(doc, c.key), c.expected) << c.key;
    // A document that is not an object has no members to look up, so it reads like a missing one.
    EXPECT_EQ(feed::wholeNumber(Json::array({1}), "num"), 0);
}

TEST(FeedReading, TextsAndCleaning) {
    Json doc = Json::parse(R"({"s": "a \"b\" c", "n": 5, "z": null})");
    EXPECT_EQ(feed::text(doc, "s"), "a \"b\" c");
    EXPECT_EQ(feed::text(doc, "n"), "5");
    EXPECT_EQ(feed::text(doc, "z"), "");
    EXPECT_EQ(feed::text(doc, "missing"), "");

    // Quotes become spaces before the ends are trimmed; the other order would leave a space on
    // each side of the name. Inner quotes therefore leave double spaces, as in the third case.
    EXPECT_EQ(feed::cleanTitle("  \"Best Game\"  "), "Best Game");
    EXPECT_EQ(feed::cleanTitle("\"\t\""), "");
    EXPECT_EQ(feed::cleanTitle("Say \"hi\" now"), "Say  hi  now");
    // Links are treated differently from titles: quotes are dropped without a space in their
    // place, and existing spaces stay.
    EXPECT_EQ(feed::escape("https://x.test/a\"b?c=\"d\" e"), "https://x.test/ab?c=d e");
}

// A member that is there but cannot be read is not silently 0: the log names it and what
// it held, escaped and cut short; a missing member stays quiet.
TEST(FeedReading, AnIgnoredMemberIsLoggedWithItsValue) {
    Json doc = Json::parse(R"({"on": "yes", "RateUsCount": true, "Intertialfrequency": 2.5, "count": 4,
        "Banneringameon": {"a": [1]}, "NativeAdsExitOn": null, "TovexAdsIsOn": "\n[error] forged"})");
    // Far longer than the 200 characters allowed for a log line below, so this member shows that
    // the value is cut.
    doc["long"] = std::string(5000, 'x');
    struct Case {
        const char* key;
        const char* logged;  // nullptr: no warning
    } cases[] = {
        {"on", R"("on" holds the string "yes"; read as 0)"},
        {"RateUsCount", R"("RateUsCount" holds true; read as 0)"},
        {"Intertialfrequency", R"("Intertialfrequency" holds the number 2.5; read as 0)"},
        {"Banneringameon", R"("Banneringameon" holds an object of 1 members; read as 0)"},
        {"NativeAdsExitOn", R"("NativeAdsExitOn" holds null; read as 0)"},
        {"TovexAdsIsOn", R"("TovexAdsIsOn" holds the string "\n[error] forged"; read as 0)"},
        {"long", "...; read as 0"},
        {"count", nullptr},
        {"missing", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // A new capture for each member ties the count of one line to that member alone.
        LogCapture log;
        feed::wholeNumber(doc, c.key);
        if (!c.logged) {
            EXPECT_TRUE(log.lines.empty()) << log.all();
            continue;
        }
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.logged), std::string::npos) << log.lines[0];
        EXPECT_LT(log.lines[0].size(), 200u);
    }
    LogCapture log;
    // Unlike a number, a text keeps the content of an object, so the warning ends differently too.
    EXPECT_EQ(feed::text(doc, "Banneringameon"), R"({"a":[1]})");
    EXPECT_TRUE(log.contains(R"("Banneringameon" holds an object of 1 members; read as its JSON text)")) << log.all();
}

}  // namespace
