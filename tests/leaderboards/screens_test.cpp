// The board screens' scene content and the registration panel's set-up.

#include <fstream>
#include <nlohmann/json.hpp>

#include "leaderboards/ShortName.hpp"
#include "platform/fields.hpp"
#include "scenes/teams.hpp"
#include "tests/leaderboards/board_fixture.hpp"

namespace leaderboards_test {
namespace {

// Checks the league, world cup and personal boards as the menu scene builds them, the cutting of
// long names, and what the registration panel decides at start. Board tests read the created
// objects directly, with names() turning a list of images into object names that can be compared.
// Registration tests must put prefs, network state and server replies in place in beforeScene(),
// because the panel decides from them as it wakes. They then call settle() before reading the
// panel, the prefs and the recording server.
std::vector<std::string> names(const std::vector<engine::Ref<engine::Image>>& images) {
    std::vector<std::string> out;
    for (auto& i : images) out.push_back(i->gameObject().name());
    return out;
}

using Screens = BoardFixture;

TEST_F(Screens, FlagsAndSidesAreNamedAsTheServiceSpellsItsTeams) {
    std::ifstream in(std::string(CRICKET_RESOURCES_DIR) + "/leaderboard-teams.json");
    auto lists = nlohmann::json::parse(in);
    auto league_ = lists["league"].get<std::vector<std::string>>();
    auto worldCup_ = lists["worldcup"].get<std::vector<std::string>>();
    // Whole vectors are compared, so the order and number of flags must match the JSON file, not
    // just the set of names.
    EXPECT_EQ(names(league().StaticTeamFlags), league_);
    EXPECT_EQ(names(worldCup().StaticTeamFlags), worldCup_);
    // The league board has eight rows, so its sequence is the first eight names of the list; the
    // JSON must hold at least eight for begin() + 8 to be valid. The world cup board uses its full
    // list.
    EXPECT_EQ(league().dummyTeamSequences, std::vector<std::string>(league_.begin(), league_.begin() + 8));
    EXPECT_EQ(worldCup().dummyTeamSequences, worldCup_);
    // The side a challenge submits is the team table's name (team numbers 1-10, 12-29).
    for (std::size_t i = 0; i < league_.size(); ++i) EXPECT_EQ(game::teams()[i].name, league_[i]);
    // The table is zero-based, so index 11 is team number 12 and the last of 18 names lands on
    // index 28, number 29. Index 10, number 11, belongs to neither list.
    for (std::size_t i = 0; i < worldCup_.size(); ++i) EXPECT_EQ(game::teams()[11 + i].name, worldCup_[i]);

    EXPECT_NE(league().getFlagImageFromName("Delhi"), nullptr);
    EXPECT_EQ(league().getFlagImageFromName("delhi"), nullptr) << "the flag lookup is exact";
    EXPECT_EQ(league().getFlagImageFromName("India"), nullptr) << "each screen has its own library";
}

TEST_F(Screens, CreatedWithPlaceholdersHiddenAndWithoutMarkers) {
    // The two screens have different types, so both are cast to the shared base to fit in one
    // initializer list.
    for (game::TeamLeaderboardScreen* s : {static_cast<game::TeamLeaderboardScreen*>(&league()),
                                           static_cast<game::TeamLeaderboardScreen*>(&worldCup())}) {
        EXPECT_FALSE(s->isShown());
        EXPECT_FALSE(engine::isOnScreen(*s->panel));
        for (auto& label : s->TeamScroeLabel) EXPECT_EQ(label->text, "-");
        for (auto& marker : s->YourScoreImages) EXPECT_FALSE(marker->gameObject().activeSelf());
    }
    EXPECT_EQ(league().TeamScroeLabel.size(), 8u);
    EXPECT_EQ(worldCup().TeamScroeLabel.size(), 18u);
    // Eleven rows: labels 0 to 9 carry ranks 1 to 10, and the last starts as "#" because it has no
    // fixed rank.
    EXPECT_EQ(game::Personal_LeaderboardUIManager::totalRecords, 11);
    EXPECT_FALSE(personal().isShown());
    EXPECT_EQ(personal().RankLabel[9]->text, "10");
    EXPECT_EQ(personal().RankLabel[10]->text, "#");

    // A second menu scene keeps the first screens and their rows.
    league().TeamScroeLabel[0]->text = "kept";
    // The address is kept to show that the same object survives the reload, not an equal one built
    // anew.
    auto* first = &league();
    world.loadScene("MenuScene");
    world.step(1.0 / 60);
    world.step(1.0 / 60);
    EXPECT_EQ(&league(), first);
    EXPECT_EQ(league().TeamScroeLabel[0]->text, "kept");
    // Exactly one of each may remain. The second menu scene must neither replace the first set nor
    // leave a second one beside it.
    EXPECT_EQ(world.findObjectsOfType<game::LeaderBoardUIManager>().size(), 1u);
    EXPECT_EQ(world.findObjectsOfType<game::LeaderBoardManager>().size(), 1u);
}

TEST(ShortName, CutsLongNamesByCharacters) {
    // The limit counts the characters kept, not the dots: 25 letters with limit 20 give 20 letters
    // plus "..", 22 in all. A name of exactly 20 is left alone.
    EXPECT_EQ(game::shortName("Abcdefghijklmnopqrstuvwxy", 20), "Abcdefghijklmnopqrst..");
    EXPECT_EQ(game::shortName("Abcdefghijklmnopqrst", 20), "Abcdefghijklmnopqrst");
    // Three characters of two bytes each. Limit 2 keeps four bytes; counting bytes would keep only
    // one character.
    EXPECT_EQ(game::shortName("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9..") << "two characters, not bytes";
}

// ---------------------------------------------------------------- registration set-up

struct SetUpCase {
    // Also becomes the test's name once other characters are replaced, so two rows must not end up
    // with the same text.
    const char* what;
    std::optional<int> registered;  // P_REGISTEREDUSER, absent when empty
    const char* storedName;
    bool online;
    bool panelShown;
    bool sendsRegistration;
    const char* popup;  // the alert's message, or null
};

class RegistrationSetUp : public BoardFixture, public ::testing::WithParamInterface<SetUpCase> {
protected:
    void beforeScene() override {
        const SetUpCase& c = GetParam();
        // The key is left unset for an empty optional, because "absent" and "stored 0" lead to
        // different outcomes: only a stored 0 can resend the name or raise the alert.
        if (c.registered) prefs().setInt("P_REGISTEREDUSER", *c.registered);
        prefs().setString("m_pname", c.storedName);
        services->device().forceNetwork(c.online);
        // The set-up's registration goes to the recording server.
        server.reply("/register", R"({"result":false,"message":"refused in this test"})");
        // Through --config, as the app applies it when the panel wakes.
        game::registerLeaderboardSettings(services->config());
        // Points the registration address at the recording server, so a request made while the
        // panel wakes is counted there.
        config_ = platform::Json{{"RegesterUserScreen", {{"link_register_user", server.url("/register")}}}};
        services->config().load(config_);
    }
    platform::Json config_;
};

TEST_P(RegistrationSetUp, DecidesBetweenNameEntryAndNameDisplay) {
    const SetUpCase& c = GetParam();
    settle();
    auto& screen = registration();
    EXPECT_EQ(screen.isPanelShown(), c.panelShown);
    // Counts requests to every path, so a case that should stay silent fails on any traffic at
    // all.
    EXPECT_EQ(server.requests().size(), c.sendsRegistration ? 1u : 0u);
    if (c.sendsRegistration) {
        // The closing quote and brace are part of the search, so the name must match to its end
        // and pName must be the last field.
        EXPECT_NE(last("/register").body.find(std::string(R"("pName":")") + c.storedName + "\"}"), std::string::npos)
            << "the stored name is sent again";
    }
    const platform::DialogView* dialog = services->dialogs().current();
    if (c.popup) {
        // Stops here when there is no dialog, since the next lines read through the pointer.
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title, "No Internet Connection");
        EXPECT_EQ(dialog->message, c.popup);
    } else {
        EXPECT_EQ(dialog, nullptr);
    }
    EXPECT_FALSE(prefs().getInt("P_REGISTEREDUSER", 0) == 1 && !c.registered)
        << "a refused registration stores nothing";
}

// Expected when the stored value is 0 and the network is off. A first start or a registered player
// gets no alert even offline.
const char* kRegisterMessage = "Please check your internet connection to register your name.";

// The rows spell out the decision. A stored 1 hides the panel and sends nothing; an absent value
// asks for a name. A stored 0 online resends a name such as "ravi" but asks again when the name is
// as short as "ab".
INSTANTIATE_TEST_SUITE_P(
    Cases, RegistrationSetUp,
    ::testing::Values(SetUpCase{"first start online", std::nullopt, "", true, true, false, nullptr},
                      SetUpCase{"first start offline", std::nullopt, "", false, true, false, nullptr},
                      SetUpCase{"registered", 1, "ravi", false, false, false, nullptr},
                      SetUpCase{"stored 0, name kept, online", 0, "ravi", true, false, true, nullptr},
                      SetUpCase{"stored 0, name kept, offline", 0, "ravi", false, false, false, kRegisterMessage},
                      SetUpCase{"stored 0, short name, online", 0, "ab", true, true, false, nullptr},
                      // The panel stays as laid out in the scene: on screen.
                      SetUpCase{"stored 0, short name, offline", 0, "ab", false, true, false, kRegisterMessage}),
    [](const ::testing::TestParamInfo<SetUpCase>& p) {
        std::string n;
        // Test names may hold only letters, digits and underscores, so "stored 0, name kept,
        // online" becomes "stored_0__name_kept__online". The cast is needed because isalnum is
        // undefined for negative char values.
        for (char ch : std::string(p.param.what)) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

class Registration : public BoardFixture {
protected:
    void beforeScene() override {
        prefs().setInt("P_REGISTEREDUSER", 1);
        prefs().setString("m_pname", "abcdefghij klmnopqrstuvwxyz");
    }
};

TEST_F(Registration, TheWelcomeLabelShowsTheStoredNameTitleCasedAndCut) {
    // The stored name has 27 characters. The first 20, counting the space, end at "s", and each
    // word gets a capital.
    EXPECT_EQ(registration().WelcomeText->getComponent<engine::Text>()->text, "Abcdefghij Klmnopqrs..");
    EXPECT_TRUE(registration().EditButn->activeSelf());
}

TEST_F(Registration, ARefusedReplyKeepsTheNameEntryAndTheStoredValues) {
    registration().EditNameHanlder();
    EXPECT_TRUE(registration().isPanelShown());
    // The result is the text "false", not a boolean, and the data is complete. A client that
    // tested only for a non-empty result or for the presence of data would wrongly store it.
    server.reply("/register", R"({"result":"false","data":{"key":"k","dId":"9","name":"x"}})");
    game::DataGame::shared(world).m_userName = "newname";
    registration().m_RegisterGamer();
    settle();
    EXPECT_TRUE(registration().isPanelShown());
    EXPECT_EQ(prefs().getString("m_pname"), "abcdefghij klmnopqrstuvwxyz");
    EXPECT_FALSE(prefs().hasKey("m_did"));
    EXPECT_FALSE(registration().WelcomeText->activeSelf());

    // The same name is sent again from the still open panel; only now may the id be stored, the
    // panel close and the label change.
    server.reply("/register", R"({"result":true,"data":{"key":"k2","dId":"9","name":"newname"}})");
    registration().m_RegisterGamer();
    settle();
    EXPECT_FALSE(registration().isPanelShown());
    EXPECT_EQ(prefs().getString("m_did"), "9");
    EXPECT_EQ(registration().WelcomeText->getComponent<engine::Text>()->text, "Newname");
}

}  // namespace
}  // namespace leaderboards_test
