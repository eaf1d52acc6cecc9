/*
 * Checks the SHA-1 helper against well-known digests, and the XML reader on one document it must
 * accept and three it must reject; a document is parsed on construction, so ok() is asked before
 * its contents are.
 */
#include <gtest/gtest.h>

#include "platform/digest.hpp"
#include "platform/xml.hpp"

namespace {

TEST(Sha1, StandardVectors) {
    EXPECT_EQ(platform::sha1Hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(platform::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // 56 bytes long: with the padding bit and the 8-byte length it no longer fits one 64-byte
    // block, so a second is needed.
    EXPECT_EQ(platform::sha1Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(platform::sha1Hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    EXPECT_EQ(platform::sha1Hex(platform::Secret("abc")), platform::sha1Hex("abc"));
    // The length is given because a plain literal would end at the zero byte and hash only "a".
    EXPECT_EQ(platform::sha1Hex(std::string_view("a\0b", 3)), platform::sha1Hex(std::string("a\0b", 3)));
}

TEST(Xml, PathQueryInDocumentOrderWithWholeElementText) {
    platform::XmlDocument doc(R"(<?xml version="1.0"?>
<History>
  <history><Id> 1 </Id><Details>Chase <![CDATA[<150>]]> in <b>20</b></Details></history>
  <other><history><Id>9</Id></history></other>
  <history><Id>2</Id></history>
</History>)");
    ASSERT_TRUE(doc.ok()) << doc.error()->message;
    auto rows = doc.select("History/history");
    // The entry inside <other> is not counted, as its path is History/other/history.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(platform::xmlChildText(rows[0], "Id"), " 1 ");
    EXPECT_EQ(platform::xmlChildText(rows[1], "Id"), "2");
    EXPECT_EQ(platform::xmlChildText(rows[0], "Details"), "Chase <150> in 20");
    EXPECT_EQ(platform::xmlChildText(rows[1], "Details"), std::nullopt);
    EXPECT_TRUE(platform::XmlDocument("<History/>").select("History/history").empty());
    EXPECT_THROW(doc.select("History/["), std::invalid_argument);
}

TEST(Xml, ParseErrorsCarryMessageAndOffset) {
    struct Case {
        std::string text;
        std::ptrdiff_t offset;
        int line;
    };
    // Offsets count from 0 and point at the name after "</": in the first case two 9-character
    // tags and "</" make 20. Lines count from 1.
    const Case cases[] = {
        {"<History><history></History>", 20, 1},
        {"<History>\n  <history>\n</History>", 24, 3},
        {"", 0, 1},
    };
    for (const auto& c : cases) {
        platform::XmlDocument doc(c.text);
        ASSERT_FALSE(doc.ok()) << c.text;
        EXPECT_EQ(doc.error()->offset, c.offset) << doc.error()->message;
        EXPECT_EQ(doc.error()->line, c.line);
        EXPECT_NE(doc.error()->message.find("at offset " + std::to_string(c.offset)), std::string::npos);
        EXPECT_TRUE(doc.select("History/history").empty());
    }
}

}  // namespace
