/*
 * Checks the JSON reader, the JSON writer and the conversion to ASCII against literal inputs and
 * outputs; the tests share no state. The reader side shows that lookups can be chained through
 * absent values and that scalars come out as text. The writer and toAscii() meet in one case,
 * where invalid bytes pass through the first and are replaced by the second.
 */
#include "platform/json.hpp"

#include <gtest/gtest.h>

namespace {

using platform::JsonReader;

TEST(JsonReader, ReadsMembersElementsAndValuesAsText) {
    auto doc = JsonReader::parse(R"({"result":"true","n":7,"s":"7","f":2.5,"b":false,"nul":null,
        "data":{"leaderboard":[{"Team":"Blue Tiger","Score":120},{"Team":"Red","Score":"95"}],"own":null},
        "name":"Élodie"})");
    ASSERT_TRUE(doc);
    const JsonReader& r = *doc;
    // The number 7 and the string "7" read the same, so a caller need not care which of the two a
    // server sends.
    EXPECT_EQ(r["n"].text(), r["s"].text());
    EXPECT_EQ(r["n"].text(), "7");
    EXPECT_EQ(r["f"].text(), "2.5");
    EXPECT_EQ(r["b"].text(), "false");
    EXPECT_EQ(r["result"].text(), "true");
    EXPECT_EQ(r["name"].text(), "Élodie");
    auto board = r["data"]["leaderboard"];
    ASSERT_TRUE(board.isArray());
    EXPECT_EQ(board.size(), 2u);
    EXPECT_EQ(board[0]["Team"].text(), "Blue Tiger");
    EXPECT_EQ(board[0]["Score"].text(), "120");
    EXPECT_EQ(board[1]["Score"].text(), "95");
    // Past the end, through a non-container, or an absent member: missing, empty text.
    for (const JsonReader& missing :
         {board[5], board[-1], r["n"]["x"], r["data"]["nope"], r["s"][0], board[0]["Team"]["x"]}) {
        // Since text() is empty for null and for missing values alike, only isNull() and
        // isMissing() can separate them.
        EXPECT_TRUE(missing.isMissing());
        EXPECT_FALSE(missing.isNull());
        EXPECT_EQ(missing.text(), "");
    }
    // null is told apart from missing, and reads as empty text too.
    EXPECT_TRUE(r["nul"].isNull());
    EXPECT_FALSE(r["nul"].isMissing());
    EXPECT_EQ(r["nul"].text(), "");
    EXPECT_TRUE(r["data"]["own"].isNull());
    // A container's text is its compact JSON with sorted keys: Team precedes Score in the input
    // but follows it here.
    EXPECT_EQ(r["data"]["leaderboard"][1].text(), R"({"Score":"95","Team":"Red"})");
}

TEST(JsonReader, NotJsonIsAnErrorWithItsMessage) {
    for (const char* bad : {"", "{", "{\"a\":}", "<html>502</html>", "{\"a\":1} trailing"}) {
        std::string error;
        EXPECT_FALSE(JsonReader::parse(bad, &error)) << bad;
        EXPECT_NE(error.find("parse"), std::string::npos) << error;
    }
    // The error pointer may be left out, and the top level may be an array.
    EXPECT_TRUE(JsonReader::parse("[1]"));
}

TEST(JsonWriter, OneCompactObjectOfStringsInInsertionOrder) {
    platform::JsonWriter w;
    // Each add() returns the writer, which permits the chain. "score" stays ahead of "pName", so
    // the keys are not sorted.
    w.add("dId", "42").add("hash", "ab").add("score", "7").add("pName", "A \"q\" \\ b").add("tName", "Z");
    EXPECT_EQ(w.str(), R"({"dId":"42","hash":"ab","score":"7","pName":"A \"q\" \\ b","tName":"Z"})");
    EXPECT_EQ(platform::JsonWriter().str(), "{}");
    platform::JsonWriter bad;
    // Neither byte can occur in UTF-8, yet str() must still give output; toAscii() then turns each
    // into its own question mark.
    bad.add("pName", "\xff\xfe");
    EXPECT_EQ(platform::toAscii(bad.str()), R"({"pName":"??"})");
}

TEST(Ascii, EachCodePointOutsideSevenBitsBecomesOneQuestionMark) {
    struct Case {
        const char* in;
        const char* out;
    };
    // Invalid input is replaced byte by byte: in "bad \xff\xc3 end" the \xc3 opens a two-byte
    // sequence, but the space after it is no continuation byte and is kept.
    const Case cases[] = {
        {"plain ASCII ~", "plain ASCII ~"},
        {"Élodie", "?lodie"},                    // 2-byte
        {"M\u00fcnchen \u20ac5", "M?nchen ?5"},  // 2- and 3-byte
        {"go \U0001F3CF!", "go ?!"},             // 4-byte: one code point, one "?"
        {"e\u0301", "e?"},                       // a combining mark is a code point of its own
        {"bad \xff\xc3 end", "bad ?? end"},
        {"\xe2\x82", "??"},       // cut short
        {"\xed\xa0\x80", "???"},  // a surrogate is not valid UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(platform::toAscii(c.in), c.out) << c.in;
}

}  // namespace
