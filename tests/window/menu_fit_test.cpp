// The promotion picture at the bottom of the menu sits over every menu screen: no label
// of a screen, measured with the font the window draws it in, may run under it.

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <string>

#include "engine/backend/sdl/text_cache.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/game/match_world.hpp"

namespace {

struct Box {
    float x0, x1, y0, y1;
    bool overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

Box boxOf(const engine::CanvasRect& r) {
    return {r.center.x - r.size.x / 2, r.center.x + r.size.x / 2, r.center.y - r.size.y / 2, r.center.y + r.size.y / 2};
}

// Where a label's text is inked, from its measured size and its alignment.
Box inked(const engine::Text& t) {
    TTF_Font* font = TTF_OpenFont(engine::findSystemFont(t.bold).c_str(), static_cast<int>(t.fontSize));
    EXPECT_NE(font, nullptr) << TTF_GetError();
    int w = 0, h = 0;
    if (font) TTF_SizeUTF8(font, t.text.c_str(), &w, &h);
    if (font) TTF_CloseFont(font);
    engine::CanvasRect r = engine::canvasRect(t.gameObject());
    float left = r.center.x - r.size.x / 2, right = r.center.x + r.size.x / 2;
    float x0 = t.align == engine::TextAlign::Left    ? left
               : t.align == engine::TextAlign::Right ? right - static_cast<float>(w)
                                                     : r.center.x - static_cast<float>(w) / 2;
    return {x0, x0 + static_cast<float>(w), r.center.y - static_cast<float>(h) / 2,
            r.center.y + static_cast<float>(h) / 2};
}

// Clicks the button of the first active object of that name, as a tap on it does.
void click(game_test::MatchWorld& g, const std::string& name) {
    engine::GameObject* o = g.world.findByName(name);
    ASSERT_NE(o, nullptr) << name;
    auto* button = o->getComponent<engine::Button>();
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

TEST(MenuScreens, NoLabelRunsUnderThePromotionPicture) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    game_test::MatchWorld g;
    engine::GameObject* promo = g.world.findByName("InGamePromotionImage", true);
    ASSERT_NE(promo, nullptr);
    const Box picture = boxOf(engine::canvasRect(*promo));

    click(g, "RegisterLater");
    click(g, "OpenModeSelection");
    g.step(40);
    struct Screen {
        const char* name;
        std::vector<std::string> into;  // the buttons that open it from the last one
    };
    const Screen screens[] = {
        {"screen_modeSelection", {}},
        {"screen_IPL_TeamSelection", {"obj_mode1"}},
        {"screen_WC_TeamSelection", {"btn_ipl_back", "obj_mode2"}},
        {"screen_wicketSelection", {"btn_wc_next"}},
        {"panel_mode2", {"btn_wicket_back", "btn_wc_back", "obj_mode4"}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.name);
        for (const std::string& button : s.into) {
            click(g, button);
            g.step(40);  // buttons grow in; the world-cup grid is built the frame after it shows
        }
        engine::GameObject* screen = g.world.findByName(s.name, true);
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(screen->activeInHierarchy());
        int labels = 0;
        for (engine::Text* t : screen->getComponentsInChildren<engine::Text>()) {
            if (t->text.empty()) continue;
            ++labels;
            EXPECT_FALSE(inked(*t).overlaps(picture))
                << "\"" << t->text << "\" (" << t->gameObject().name() << ") runs under the promotion picture";
        }
        EXPECT_GT(labels, 0);
    }
    TTF_Quit();
}

}  // namespace
