#include <gtest/gtest.h>

#include "services/feed_reading.hpp"

namespace {

using platform::Json;
namespace feed = game::feed;

TEST(FeedReading, WholeNumbersFromNumbersAndDigitStrings) {
    Json doc = Json::parse(R"({
        "num": 7, "str": "7", "neg": "-3", "plus": "+4", "frac": 2.5, "fracStr": "2.5", "word": "seven",
        "flag": true, "null": null, "big": "2147483648", "min": -2147483648, "spaced": " 7", "empty": "",
        "arr": [1], "exp": 1e2, "plusMinus": "+-1"
    })");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"num", 7},   {"str", 7},     {"neg", -3},   {"plus", 4},        {"frac", 0},   {"fracStr", 0},
                 {"word", 0},  {"flag", 0},    {"null", 0},   {"big", 0},         {"min", INT32_MIN},
                 {"spaced", 0}, {"empty", 0},  {"arr", 0},    {"exp", 0},         {"plusMinus", 0},
                 {"missing", 0}};
    for (auto& c : cases) EXPECT_EQ(feed::wholeNumber(doc, c.key), c.expected) << c.key;
    EXPECT_EQ(feed::wholeNumber(Json::array({1}), "num"), 0);
}

TEST(FeedReading, TextsAndCleaning) {
    Json doc = Json::parse(R"({"s": "a \"b\" c", "n": 5, "z": null})");
    EXPECT_EQ(feed::text(doc, "s"), "a \"b\" c");
    EXPECT_EQ(feed::text(doc, "n"), "5");
    EXPECT_EQ(feed::text(doc, "z"), "");
    EXPECT_EQ(feed::text(doc, "missing"), "");

    EXPECT_EQ(feed::cleanTitle("  \"Best Game\"  "), "Best Game");
    EXPECT_EQ(feed::cleanTitle("\"\t\""), "");
    EXPECT_EQ(feed::cleanTitle("Say \"hi\" now"), "Say  hi  now");
    EXPECT_EQ(feed::escape("https://x.test/a\"b?c=\"d\" e"), "https://x.test/ab?c=d e");
}

}  // namespace
