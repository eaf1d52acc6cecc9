// Reading request heads and chunked bodies: what a client may send, what is refused, and the
// caps that hold whatever the framing.

#include "http_parser.hpp"

#include <gtest/gtest.h>

namespace leaderboard {
namespace {

TEST(HttpHead, ReadsTheFieldsTheServerUses) {
    RequestHead head;
    // Mixed-case names and values, padding around the length, a repeated unq and four bytes of
    // body after the blank line, all in one request.
    const std::string text =
        "POST /update_score?x=1&unq=20240101120000123&unq=2 HTTP/1.1\r\nHost: a\r\n"
        "content-type: Application/X-WWW-Form-Urlencoded; charset=utf-8\r\nContent-Length:  12 \r\n"
        "Accept-Encoding: gzip\r\nIf-None-Match: \"abc\"\r\nConnection: Keep-Alive, Close\r\n\r\nbody";
    const auto result = parse_head(text, 8192, head);
    ASSERT_EQ(result.outcome, HeadResult::complete) << result.reason;
    // The length runs through the blank line and leaves out the four bytes of "body", so it is
    // also the offset at which the body starts.
    EXPECT_EQ(result.length, text.size() - 4);
    EXPECT_EQ(head.method, "POST");
    EXPECT_EQ(head.path, "/update_score");
    EXPECT_EQ(head.unq, "20240101120000123");  // the first, as sent
    // Recognised despite the odd capitals and the charset parameter after the media type.
    EXPECT_TRUE(head.form);
    EXPECT_EQ(head.content_length, 12u);
    EXPECT_EQ(head.accept_encoding, "gzip");
    EXPECT_EQ(head.if_none_match, "\"abc\"");
    // Connection is read as a list in which close wins over keep-alive, whatever the capitals.
    EXPECT_FALSE(head.keep_alive);
    EXPECT_FALSE(head.chunked);

    // HTTP/1.0 keeps the connection only when asked; bare LF line ends are read too.
    ASSERT_EQ(parse_head("GET /health HTTP/1.0\nConnection: keep-alive\n\n", 8192, head).outcome, HeadResult::complete);
    EXPECT_TRUE(head.http10);
    EXPECT_TRUE(head.keep_alive);
    // An empty line before the request line is skipped.
    ASSERT_EQ(parse_head("\r\nGET / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\nExpect: 100-continue\r\n\r\n", 8192, head)
                  .outcome,
              HeadResult::complete);
    EXPECT_TRUE(head.chunked);
    EXPECT_TRUE(head.expect_continue);
    // No Connection header was sent, and HTTP/1.1 keeps the connection by default.
    EXPECT_TRUE(head.keep_alive);
}

TEST(HttpHead, RefusesWhatItCannotReadSafely) {
    const struct {
        // A std::string rather than a C string because two cases hold a NUL byte. They are built
        // with an explicit length, since otherwise the text would end at the NUL.
        std::string text;
        // Incomplete means more bytes could still finish the head. With the limit at 8192, a
        // 9000-byte header is too_large whether or not its end has arrived, so a client cannot
        // keep the server buffering by never ending the head.
        HeadResult::Outcome outcome;
    } cases[] = {
        {"GET /health HTTP/1.1\r\nHost: a\r\n", HeadResult::incomplete},
        {"GET /health HTTP/1.1\r\nHost: a\r\n\r", HeadResult::incomplete},
        {"GET /health HTTP/1.1\r\nX: " + std::string(9000, 'x'), HeadResult::too_large},
        {"GET /health HTTP/1.1\r\nX: " + std::string(9000, 'x') + "\r\n\r\n", HeadResult::too_large},
        {std::string("GET /hea\0lth HTTP/1.1\r\n\r\n", 25), HeadResult::bad},
        {std::string("GET /health HTTP/1.1\r\nX: a\0", 28), HeadResult::bad},  // before the end is in
        {"GET /health\r\n\r\n", HeadResult::bad},
        {"GET  /health HTTP/1.1\r\n\r\n", HeadResult::bad},
        {"GET /health HTTP/2.0\r\n\r\n", HeadResult::bad},
        {"G@T /health HTTP/1.1\r\n\r\n", HeadResult::bad},
        {"GET /a\tb HTTP/1.1\r\n\r\n", HeadResult::bad},
        {"GET /health HTTP/1.1\r\nNo colon here\r\n\r\n", HeadResult::bad},
        {"GET /health HTTP/1.1\r\nBad name: x\r\n\r\n", HeadResult::bad},
        {"GET /health HTTP/1.1\r\nA: b\r\n folded\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n", HeadResult::bad},
        {"POST / HTTP/1.1\r\nExpect: 200-ok\r\n\r\n", HeadResult::bad},
        {"\r\n\r\n\r\nGET / HTTP/1.1\r\n\r\n", HeadResult::bad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // A new head for each case, so no field set by one text carries over to the next.
        RequestHead head;
        EXPECT_EQ(parse_head(c.text, 8192, head).outcome, c.outcome);
    }
}

// Feeds the text in pieces of the given size; returns the decoded body, or "!failed" / "!large".
std::string decode(const std::string& text, std::size_t piece, std::uint64_t limit, std::size_t* consumed = nullptr) {
    // Holds the framing state between feeds, which lets a size line or a CRLF be split across two
    // pieces.
    ChunkedBody chunked;
    std::string body;
    std::size_t at = 0;
    while (at < text.size() && !chunked.done() && !chunked.failed() && !chunked.too_large()) {
        const auto view = std::string_view(text).substr(at, piece);
        // Appends decoded bytes to body and returns how many bytes of the view were taken, framing
        // included.
        const auto used = chunked.feed(view, body, limit);
        at += used;
        // A short take means the decoder stopped inside this piece. The rest belongs to whatever
        // follows the body and must not be fed again.
        if (used < view.size()) break;
    }
    if (consumed) *consumed = at;
    if (chunked.failed()) return "!failed";
    if (chunked.too_large()) return "!large";
    // The text ran out before the closing zero chunk and its blank line, with nothing wrong so
    // far.
    if (!chunked.done()) return "!more";
    EXPECT_EQ(chunked.decoded(), body.size());
    return body;
}

TEST(ChunkedBody, DecodesInAnyPiecesAndStopsAtTheEnd) {
    // Chunks of 5 and 6 bytes make the 11 of "hello world"; the extension after the semicolon and
    // the trailer are read past and never reach the body.
    const std::string text = "5\r\nhello\r\n6;name=value\r\n world\r\n0\r\nTrailer: x\r\n\r\nGET /next";
    // One byte at a time splits every CRLF and size line, while 4096 hands over the whole text at
    // once, next request included.
    for (const std::size_t piece : {1u, 2u, 7u, 4096u}) {
        SCOPED_TRACE(piece);
        std::size_t consumed = 0;
        EXPECT_EQ(decode(text, piece, 100, &consumed), "hello world");
        EXPECT_EQ(text.substr(consumed), "GET /next");  // the next pipelined request is left
    }
    EXPECT_EQ(decode("A\nabcdefghij\n0\n\n", 3, 100), "abcdefghij");  // bare LF, upper-case hex
    // An empty body fits even a limit of zero.
    EXPECT_EQ(decode("0\r\n\r\n", 1, 0), "");
}

TEST(ChunkedBody, RefusesMalformedFramingAndStopsAtTheCapBeforeBuffering) {
    // Sizes are hexadecimal and the limit below is 100 bytes. 65 announces 101 and is refused; 32
    // then 33 is 50 + 51 = 101, refused at the second size line though the first chunk fitted; 64
    // is exactly 100 and passes. Eighteen f digits need 72 bits, so that size is malformed rather
    // than large. An endless extension or trailer fails too, though neither adds to the body.
    const struct {
        std::string text;
        // Either one of decode's "!" markers or the decoded body itself.
        std::string outcome;
    } cases[] = {
        {"5\r\nhello\r\n", "!more"},
        {"x\r\n", "!failed"},
        {"\r\n", "!failed"},
        {"5\r\nhelloXX", "!failed"},
        {"5\r\nhello\rX", "!failed"},
        {"5\rX", "!failed"},
        {"ffffffffffffffffff\r\n", "!failed"},
        {"1;" + std::string(2000, 'e') + "\r\n", "!failed"},
        {"0\r\n" + std::string(9000, 't'), "!failed"},
        {"0\r\n\rX", "!failed"},
        // Announced past the cap: refused before any of the chunk is kept.
        {"65\r\n" + std::string(101, 'x') + "\r\n0\r\n\r\n", "!large"},
        {"32\r\n" + std::string(50, 'x') + "\r\n33\r\n", "!large"},
        {"64\r\n" + std::string(100, 'x') + "\r\n0\r\n\r\n", std::string(100, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        // Pieces of three bytes make most cases cross a feed boundary, so the refusals have to
        // hold with the framing split.
        EXPECT_EQ(decode(c.text, 3, 100), c.outcome);
    }
}

}  // namespace
}  // namespace leaderboard
