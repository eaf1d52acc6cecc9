/*
 * Checks that parseDecimal returns how many leading characters form a number, and that
 * parseWholeDecimal accepts a text only when the number fills it.
 */
#include "engine/decimal.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Decimal, ReadsTheFormFromCharsReadsAndStopsWhereItEnds) {
    struct Case {
        std::string text;
        std::size_t used;  // 0: not a number
        double value;
    };
    // An exponent without digits is not consumed, so "2e+" uses 1 character and gives 2. "0x10"
    // stops after its zero.
    const Case cases[] = {
        {"12", 2, 12},    {"-0.5", 4, -0.5}, {".25", 3, 0.25}, {"5.", 2, 5},  {"3e-2", 4, 0.03},
        {"2E3", 3, 2000}, {"2e", 1, 2},      {"2e+", 1, 2},    {"7px", 1, 7}, {"1.5 2", 3, 1.5},
        {"+1", 0, 0},     {" 1", 0, 0},      {"-", 0, 0},      {".", 0, 0},   {"", 0, 0},
        {"abc", 0, 0},    {"0x10", 1, 0},    {"inf", 0, 0},    {"nan", 0, 0},
    };
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_EQ(engine::parseDecimal(c.text, v), c.used) << c.text;
        // With 0 characters used there is no value to compare, so v is left unchecked.
        if (c.used > 0) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_TRUE(engine::parseWholeDecimal("1e3", v));
    EXPECT_DOUBLE_EQ(v, 1000);
    EXPECT_FALSE(engine::parseWholeDecimal("1e3x", v));
    EXPECT_FALSE(engine::parseWholeDecimal("", v));
}

}  // namespace
