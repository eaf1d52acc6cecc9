// The checks the service applies to names and numbers before anything reaches a store.

#include "validation.hpp"

#include <gtest/gtest.h>

namespace leaderboard {
namespace {

// Runs two validators over tables of input: one cleans a player name or refuses it with a reason,
// the other turns text into a bounded number or returns no value. Bad input is expected to show in
// the return value, not as an exception.
TEST(PlayerName, IsTrimmedCutTo32CharactersAndRefusedWhenUnusable) {
    // The limit counts characters, not bytes: 34 two-byte letters are cut to 32, which is 64
    // bytes. Trimming must also follow the cut: in the name with 31 characters before its space,
    // the space is the 32nd, so 31 are stored.
    const struct {
        const char* raw;
        const char* stored;  // null: refused
    } cases[] = {
        {"  Ravi  ", "Ravi"},
        {"Ravi Kumar", "Ravi Kumar"},
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
        {"abcdefghijklmnopqrstuvwxyz01234 6789", "abcdefghijklmnopqrstuvwxyz01234"},
        {"Zo\xc3\xab \xe0\xa4\xb0\xe0\xa4\xb5\xe0\xa4\xbf", "Zo\xc3\xab \xe0\xa4\xb0\xe0\xa4\xb5\xe0\xa4\xbf"},
        {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3"
         "\xa9"
         "\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"},
        {"", nullptr},
        {"    ", nullptr},
        {"tab\there", nullptr},
        {"line\nbreak", nullptr},
        {"del\x7f", nullptr},
        {"c1 \xc2\x85", nullptr},
        {"bad \xff utf8", nullptr},
        {"overlong \xc0\xaf", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        std::string why;
        const auto stored = clean_player_name(c.raw, why);
        if (c.stored) {
            // Stops the test on a refused name, since the next line dereferences the result.
            ASSERT_TRUE(stored.has_value()) << why;
            EXPECT_EQ(*stored, c.stored);
        } else {
            EXPECT_FALSE(stored.has_value());
            EXPECT_FALSE(why.empty());
        }
    }
}

// Both bounds are inclusive, and leading zeros are accepted, so "007" gives 7.
TEST(WholeNumber, TakesPlainDigitsWithinBounds) {
    EXPECT_EQ(parse_whole_number("0", 0, 100000), 0);
    EXPECT_EQ(parse_whole_number("100000", 0, 100000), 100000);
    EXPECT_EQ(parse_whole_number("007", 0, 100000), 7);
    // Signs, spaces, exponents, hex and fractions are refused, as are 100001, one past the bound,
    // and a number too large for a signed 64-bit integer.
    for (const char* bad : {"", "100001", "-1", "+1", " 1", "1 ", "1e3", "0x10", "1.0", "9999999999999999999"}) {
        EXPECT_FALSE(parse_whole_number(bad, 0, 100000).has_value()) << bad;
    }
}

}  // namespace
}  // namespace leaderboard
