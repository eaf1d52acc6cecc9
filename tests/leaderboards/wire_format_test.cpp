// What the client puts on the wire: address, method, headers and the body of each of the
// seven requests, checked on a recording server.

#include <regex>
#include <set>

#include "tests/leaderboards/board_fixture.hpp"

namespace leaderboards_test {
namespace {

// SHA-1 values computed outside the game (sha1sum) for the texts in the comments.
const char* kSha1_45abc = "ecc7aece0b054be3f877e116a4e55c7a3cca4205";  // "45abc"
// Submissions are signed over the score followed directly by the stored key: score "12" and key
// "abc" give "12abc".
const char* kSha1_12abc = "2809f5614d4b6b0c4e1bb4c3f67ef361c7ef7281";  // "12abc"
// For a request that has no score, the key alone is hashed.
const char* kSha1_abc = "a9993e364706816aba3e25717850c26c9cd0d89d";    // "abc"
// With no key stored yet, only the score is left to hash.
const char* kSha1_45 = "fb644351560d8296fe6da332236b1f8d61b2828a";     // "45"
// The hash of no text at all, for a request that has neither a score nor a stored key.
const char* kSha1_empty = "da39a3ee5e6b4b0d3255bfef95601890afd80709";  // ""

// Shares one round of all the requests between the tests. Each test sets the stored id, key and
// name first, since the bodies are built from them.
class WireFormat : public BoardFixture {
protected:
    // Sends all seven requests and returns what the server got, by path.
    std::map<std::string, RecordedRequest> sendAllSeven() {
        // Registration sends this typed name as it stands, while the other requests that carry a
        // pName take the stored m_pname. The two differ so that a mix-up shows.
        game::DataGame::shared(world).m_userName = "ravi kumar";
        registration().m_RegisterGamer();
        // Team names are passed in lower case on purpose: the bodies must carry "Delhi" and "South
        // Africa".
        manager().m_SubmitScore("45", "delhi");
        manager().m_SubmitScore_CWC("12", "south africa");
        manager().m_SubmitScore_Personal("45", "30", "1");
        manager().m_GetLeaderBoard();
        manager().m_GetLeaderBoard_CWC();
        manager().m_GetLeaderBoard_Personal();
        settle();
        std::map<std::string, RecordedRequest> byPath;
        // A later request to the same path replaces an earlier one, so the size check below proves
        // that seven different paths were reached.
        for (auto& r : server.requests()) byPath[r.path] = r;
        EXPECT_EQ(byPath.size(), 7u);
        return byPath;
    }
};

TEST_F(WireFormat, BodiesOfTheSevenRequestsOfARegisteredPlayer) {
    prefs().setString("m_did", "p-17");
    prefs().setSecret("m_key", platform::Secret("abc"));
    prefs().setString("m_pname", "Ravi");
    auto sent = sendAllSeven();
    std::string uid = services->device().uniqueId();
    // Bodies are compared as whole strings, so field order and the absence of spaces are part of
    // what is checked.
    EXPECT_EQ(sent["/register"].body, R"({"uid":")" + uid + R"(","pName":"ravi kumar"})");
    EXPECT_EQ(sent["/update_score"].body, std::string(R"({"dId":"p-17","hash":")") + kSha1_45abc +
                                              R"(","score":"45","pName":"Ravi","tName":"Delhi"})");
    EXPECT_EQ(sent["/update_score_cwc"].body, std::string(R"({"dId":"p-17","hash":")") + kSha1_12abc +
                                                  R"(","score":"12","pName":"Ravi","tName":"South Africa"})");
    // Here pName comes before the score, unlike in the two team submissions, and "daily" is "1"
    // although no argument supplies it.
    EXPECT_EQ(sent["/update_score_personal"].body,
              std::string(R"({"dId":"p-17","hash":")") + kSha1_45abc +
                  R"(","pName":"Ravi","score":"45","ball":"30","level":"1","daily":"1"})");
    EXPECT_EQ(sent["/get_leaderboard"].body,
              std::string(R"({"dId":"p-17","hash":")") + kSha1_abc + R"(","pName":"Ravi"})");
    EXPECT_EQ(sent["/get_leaderboard_cwc"].body,
              std::string(R"({"dId":"p-17","hash":")") + kSha1_abc + R"(","pName":"Ravi"})");
    // The personal board is asked for by id alone, without a hash or a name.
    EXPECT_EQ(sent["/get_leaderboard_personal"].body, R"({"dId":"p-17"})");
}

// Missing values must go out as empty strings, not be left out or stop the request, and the hash
// is still computed, here over "45" or over nothing.
TEST_F(WireFormat, BeforeRegistrationTheStoredValuesAreEmptyAndTheKeyIsTheEmptyText) {
    manager().m_SubmitScore("45", "Mumbai");
    manager().m_SubmitScore_Personal("45", "6", "3");
    manager().m_GetLeaderBoard_CWC();
    manager().m_GetLeaderBoard_Personal();
    settle();
    EXPECT_EQ(last("/update_score").body,
              std::string(R"({"dId":"","hash":")") + kSha1_45 + R"(","score":"45","pName":"","tName":"Mumbai"})");
    EXPECT_EQ(last("/update_score_personal").body,
              std::string(R"({"dId":"","hash":")") + kSha1_45 +
                  R"(","pName":"","score":"45","ball":"6","level":"3","daily":"1"})");
    EXPECT_EQ(last("/get_leaderboard_cwc").body,
              std::string(R"({"dId":"","hash":")") + kSha1_empty + R"(","pName":""})");
    EXPECT_EQ(last("/get_leaderboard_personal").body, R"({"dId":""})");
}

TEST_F(WireFormat, AddressStampMethodAndTheOneHeader) {
    // Read before and after sending, so that each request's stamp can be held between the two.
    std::string before = services->device().clockStamp();
    auto sent = sendAllSeven();
    std::string after = services->device().clockStamp();
    // What the transport itself adds (and the recording server's own entries).
    const std::set<std::string> transport{"Host",        "Accept",     "Content-Length", "REMOTE_ADDR",
                                          "REMOTE_PORT", "LOCAL_ADDR", "LOCAL_PORT"};
    for (auto& [path, r] : sent) {
        SCOPED_TRACE(path);
        EXPECT_EQ(r.method, "POST");
        std::smatch m;
        // Fixed-length digit strings sort as text in the same order as their numbers, so the
        // string comparisons below are comparisons of time.
        ASSERT_TRUE(std::regex_match(r.query, m, std::regex("unq=([0-9]{18})"))) << r.query;
        EXPECT_LE(before, m[1].str());
        EXPECT_GE(after, m[1].str());
        // Exactly one Content-Type, neither missing nor doubled; the assert also keeps the find()
        // below from reading past the end.
        ASSERT_EQ(r.headers.count("Content-Type"), 1u);
        EXPECT_EQ(r.headers.find("Content-Type")->second, "application/json");
        for (auto& [name, value] : r.headers)
            EXPECT_TRUE(name == "Content-Type" || transport.count(name))
                << "unexpected header " << name << ": " << value;
    }
}

TEST_F(WireFormat, CharactersOutsideAsciiTravelAsQuestionMarks) {
    // Each character becomes one question mark however many bytes it takes: the two-byte letter
    // and the four-byte emoji turn the name into "Zo? ?".
    prefs().setString("m_pname", "Zo\xC3\xAB \xF0\x9F\x8F\x8F");  // "Zoë" and a cricket-bat emoji
    game::DataGame::shared(world).m_userName = "jos\xC3\xA9";
    registration().m_RegisterGamer();
    manager().m_GetLeaderBoard();
    settle();
    EXPECT_NE(last("/register").body.find(R"("pName":"jos?")"), std::string::npos) << last("/register").body;
    EXPECT_NE(last("/get_leaderboard").body.find(R"("pName":"Zo? ?")"), std::string::npos)
        << last("/get_leaderboard").body;
    // The bytes are read as unsigned char; as signed char, those from 0x80 up would be negative
    // and pass the check.
    for (auto& r : server.requests())
        for (unsigned char c : r.body) EXPECT_LT(c, 0x80) << r.path;
}

TEST_F(WireFormat, SigningKeyHashedTextAndIssuedKeyNeverReachTheLog) {
    // Two different keys, so a failure tells whether the one already stored or the one the server
    // issued got into the log.
    const std::string storedKey = "K3Y-5tored-9d41";
    const std::string issuedKey = "K3Y-issued-77ab";
    prefs().setString("m_did", "p-3");
    prefs().setSecret("m_key", platform::Secret(storedKey));
    server.reply("/register", R"({"result":true,"data":{"key":")" + issuedKey + R"(","dId":"p-3","name":"ravi"}})");
    auto sent = sendAllSeven();
    // Proves that the issued key really arrived and was stored; otherwise the searches for it
    // below would pass without testing anything.
    ASSERT_EQ(prefs().getSecret("m_key").reveal(), issuedKey);

    std::string everything;
    for (auto& line : services->log().takeLines()) everything += line.text + "\n";
    // Likewise shows that the log was captured and holds the requests before the absence of the
    // keys is taken to mean something.
    ASSERT_NE(everything.find("/update_score"), std::string::npos) << "the requests are logged";
    EXPECT_EQ(everything.find(storedKey), std::string::npos) << everything;
    EXPECT_EQ(everything.find("45" + storedKey), std::string::npos);
    EXPECT_EQ(everything.find(issuedKey), std::string::npos) << everything;
    EXPECT_EQ(prefs().dump().dump().find(issuedKey), std::string::npos) << "the port's prefs masks the key";
}

}  // namespace
}  // namespace leaderboards_test
