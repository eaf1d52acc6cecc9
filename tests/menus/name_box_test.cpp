// The name box on a first run, through the automation port.

#include "tests/menus/menu_game.hpp"

namespace {

using menus_test::Game;

TEST(NameBox, ShowsItsContinueControlFromThreeLettersAndStoresTheLowerCasedName) {
    Game g;  // a first run: the registration panel asks for a name
    EXPECT_FALSE(g.active("continueButn"));
    struct Case {
        const char* typed;
        bool long_enough;
        const char* stored;
    };
    for (const Case& c : {Case{"Bo", false, "bo"}, Case{"Bob", true, "bob"}, Case{"Blue Tiger", true, "blue tiger"},
                          Case{"AB", false, "ab"}, Case{"", false, ""},
                          // Cut at 24 letters, as many as the box shows.
                          Case{"Abcdefghijklmnopqrstuvwxyz", true, "abcdefghijklmnopqrstuvwx"}}) {
        SCOPED_TRACE(c.typed);
        g.send(std::string("type ipText ") + c.typed);
        EXPECT_EQ(g.active("continueButn"), c.long_enough);
        EXPECT_EQ(g.active("requiredText"), !c.long_enough);
        EXPECT_EQ(g.state()["DataGame"]["m_userName"], c.stored);
    }
}

}  // namespace
