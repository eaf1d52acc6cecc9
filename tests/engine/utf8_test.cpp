// Counting and cutting by characters, with bytes that are not UTF-8 each one character.

#include "engine/utf8.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace std::string_literals;
namespace utf8 = engine::utf8;

TEST(Utf8, CountsAndCutsByCharacters) {
    struct Case {
        std::string text;
        std::size_t length;
        std::size_t cutAt;  // characters kept by prefix
        std::string kept;   // prefix(text, cutAt)
        std::size_t lastStart;
    };
    const Case cases[] = {
        {"", 0, 3, "", 0},
        {"Ravi", 4, 2, "Ra", 3},
        {"Ravi", 4, 9, "Ravi", 3},
        {"\xC3\xA9t\xC3\xA9", 3, 1, "\xC3\xA9", 3},             // é: two bytes
        {"\xE0\xA4\xA6\xE0\xA4\xBF", 2, 1, "\xE0\xA4\xA6", 3},  // Devanagari: three bytes
        {"a\xF0\x9F\x8F\x8F", 2, 1, "a", 1},                    // a cricket bat: four bytes
        {"\xF0\x9F\x8F\x8F", 1, 0, "", 0},
        // Cut off mid-sequence: each byte left is a character of its own.
        {"ab\xE0\xA4", 4, 3, "ab\xE0", 3},
        {"\xC3", 1, 1, "\xC3", 0},
        // Stray continuation bytes, bytes never used, overlong forms, a surrogate and a
        // value past U+10FFFF: one character per byte.
        {"a\x80\x80", 3, 2, "a\x80", 2},
        {"\xFF\xFE", 2, 1, "\xFF", 1},
        {"\xC0\xAF", 2, 1, "\xC0", 1},
        {"\xE0\x80\xAF", 3, 1, "\xE0", 2},
        {"\xED\xA0\x80", 3, 1, "\xED", 2},
        {"\xF4\x90\x80\x80", 4, 1, "\xF4", 3},
        // A broken lead does not swallow the letter after it.
        {"\xE0"s + "b\xC3\xA9", 3, 2, "\xE0"s + "b", 2},
        {"A\0B"s, 3, 2, "A\0"s, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(utf8::length(c.text), c.length);
        EXPECT_EQ(utf8::prefix(c.text, c.cutAt), c.kept);
        EXPECT_EQ(utf8::lastCharacterStart(c.text), c.lastStart);
    }
}

TEST(Utf8, SequenceLengthIsZeroWhereNoCharacterStarts) {
    std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8F\x8F\x80";
    const std::size_t expected[] = {1, 2, 0, 3, 0, 0, 4, 0, 0, 0, 0};
    for (std::size_t i = 0; i < text.size(); ++i) EXPECT_EQ(utf8::sequenceLength(text, i), expected[i]) << i;
    EXPECT_EQ(utf8::sequenceLength(text, text.size()), 0u);
    EXPECT_EQ(utf8::characterLength(text, text.size() - 1), 1u);
}

}  // namespace
