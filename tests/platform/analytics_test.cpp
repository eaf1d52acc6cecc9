/*
 * Checks the local analytics service, which records calls as JSON lines in a file and also keeps
 * them in memory. Work that would be asynchronous, such as the dependency fix and the push token,
 * is held back until poll, so the tests look at the state both before and after it. The token is
 * handed to subscribers in a Secret, and the record must hold only a placeholder for it.
 */
#include "platform/analytics.hpp"

#include <fstream>
#include <gtest/gtest.h>

#include "tests/support/driver_process.hpp"

namespace {

using namespace platform;
using Json = nlohmann::ordered_json;

// The inner block ends the first instance before the second opens the same file. Eight calls are
// made in it, the dependency check included, and the second run adds a ninth line rather than
// starting over.
TEST(Analytics, EachCallIsOneJsonLineInTheDataDirectory) {
    support_test::TempDir dir;
    auto file = dir.path() / "analytics.jsonl";
    {
        LocalAnalytics a(file);
        EXPECT_EQ(a.checkDependencies(), DependencyStatus::available);
        a.setCollectionEnabled(true);
        a.logEvent(Analytics::kLoginEvent);
        a.setUserProperty(Analytics::kSignUpMethodProperty, "Custom Login");
        a.setUserProperty("ActiveScreenName", "Home");
        a.logEvent("Active Screen", {{"active_screen", "Home \"1\""}});
        a.setCurrentScreen("HomeScene_CurrentScreenEvent", "Stumps");
        a.setUserId("Élodie..");
        EXPECT_EQ(a.calls().size(), 8u);
    }
    LocalAnalytics again(file);  // a second run appends
    again.setUserId("x");
    std::ifstream in(file);
    std::vector<Json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(Json::parse(line));
    ASSERT_EQ(lines.size(), 9u);
    // Json is the ordered kind here, so dump keeps the members as they stand in the file and the
    // comparison also fixes "op" before "args".
    EXPECT_EQ(lines[0].dump(), R"({"op":"checkDependencies","args":["Available"]})");
    // An event without parameters still gets an empty object, so logEvent has two arguments in
    // both its forms.
    EXPECT_EQ(lines[2].dump(), R"({"op":"logEvent","args":["login",{}]})");
    EXPECT_EQ(lines[4].dump(), R"({"op":"setUserProperty","args":["ActiveScreenName","Home"]})");
    EXPECT_EQ(lines[5].dump(), R"({"op":"logEvent","args":["Active Screen",{"active_screen":"Home \"1\""}]})");
    EXPECT_EQ(lines[6].dump(), R"({"op":"setCurrentScreen","args":["HomeScene_CurrentScreenEvent","Stumps"]})");
    EXPECT_EQ(lines[7]["args"][0], "Élodie..");
}

// The fix does not call back at once; poll delivers the result, and from then on a dependency
// check gives the status after the fix instead of the first one.
TEST(Analytics, DependencyFixAndStatusNames) {
    support_test::TempDir dir;
    AnalyticsSettings s;
    s.dependencyStatus = DependencyStatus::unavailableMissing;
    s.statusAfterFix = DependencyStatus::unavailableUpdateRequired;
    LocalAnalytics a(dir.path() / "analytics.jsonl", s);
    EXPECT_EQ(a.checkDependencies(), DependencyStatus::unavailableMissing);
    std::vector<DependencyStatus> fixed;
    a.fixDependenciesAsync([&](DependencyStatus st) { fixed.push_back(st); });
    EXPECT_TRUE(fixed.empty());
    a.poll();
    EXPECT_EQ(fixed, std::vector<DependencyStatus>{DependencyStatus::unavailableUpdateRequired});
    EXPECT_EQ(a.checkDependencies(), DependencyStatus::unavailableUpdateRequired);
    // Listed in the order of the enum's values, since the loop uses the number of a status as the
    // index of its name. A status moved in the enum has to move here as well.
    const char* names[] = {"Available",           "UnavailableDisabled",   "UnavailableInvalid",
                           "UnavailableMissing",  "UnavailablePermission", "UnavailableUpdateRequired",
                           "UnavailableUpdating", "UnavailableOther"};
    for (int code = 0; code <= 7; ++code) EXPECT_STREQ(toString(static_cast<DependencyStatus>(code)), names[code]);
}

// Two polls bring one token. A subscriber who joins later gets the same token on the next poll,
// while the first one is not called again, which is why the count is 2 and not 3.
TEST(Analytics, TokenReachesSubscribersOnceAndIsNeverWrittenOut) {
    support_test::TempDir dir;
    auto file = dir.path() / "analytics.jsonl";
    LocalAnalytics a(file);
    std::vector<std::string> tokens, senders;
    a.onTokenReceived([&](const Secret& t) { tokens.push_back(t.reveal()); });
    a.onMessageReceived([&](const PushMessage& m) { senders.push_back(m.from); });
    a.poll();
    a.poll();
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_FALSE(tokens[0].empty());
    a.onTokenReceived([&](const Secret& t) { tokens.push_back(t.reveal()); });
    a.poll();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1], tokens[0]);
    // A message reaches its subscribers directly, without a poll.
    a.deliverMessage({"sender-1", {{"k", "v"}}});
    EXPECT_EQ(senders, std::vector<std::string>{"sender-1"});
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The file must lack the token yet hold the placeholder, which shows that the event was
    // recorded with its value masked. The calls kept in memory are held to the same rule below.
    EXPECT_EQ(all.find(tokens[0]), std::string::npos);
    EXPECT_NE(all.find("<secret>"), std::string::npos);
    for (auto& c : a.calls()) EXPECT_EQ(c.args.dump().find(tokens[0]), std::string::npos);
}

}  // namespace
