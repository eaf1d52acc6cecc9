// The game's scoreboard holds its widest figures (the wicket scores on its tab too): each
// label's text, measured with the font the window draws it in, fits its place, and no two
// figures run into each other;
// the target line sits between the banner's place and the boundary rope.

#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <string>

#include "engine/backend/sdl/text_cache.hpp"
#include "engine/ui/widgets.hpp"
#include "tests/game/match_world.hpp"

namespace {

struct Span {
    float x0, x1, y0, y1;
    bool overlaps(const Span& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

// Where a label's text is drawn, from its measured width and its alignment.
Span inked(engine::GameObject& o, int width, int height) {
    engine::CanvasRect r = engine::canvasRect(o);
    auto& t = *o.getComponent<engine::Text>();
    float left = r.center.x - r.size.x / 2, right = r.center.x + r.size.x / 2;
    float w = static_cast<float>(width), h = static_cast<float>(height);
    float x0 = t.align == engine::TextAlign::Left    ? left
               : t.align == engine::TextAlign::Right ? right - w
                                                     : r.center.x - w / 2;
    return {x0, x0 + w, r.center.y - h / 2, r.center.y + h / 2};
}

TEST(Scoreboard, TheWidestFiguresFitTheirPlacesWithoutOverlap) {
    ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
    game_test::MatchWorld g;
    g.command("start challenge 16 5");  // South Africa: one of the longest side names
    g.step(3);
    struct Figure {
        const char* name;
        const char* widest;
    };
    const Figure figures[] = {{"txt_score", "1234/"},
                              {"txt_wicket", "10"},
                              {"txt_balls", "19.6"},
                              {"txt_teamName", "South Africa"},
                              {"oversCaption", "Overs"},
                              {"txt_lastWicketScore", "Curr Wicket Score: 1234"},
                              {"currWicket_score", "Last wicket score: 1234"},
                              {"txt_toWin", "Hyderabad need 234 runs in 118"}};
    std::vector<std::pair<std::string, Span>> spans;
    for (const Figure& f : figures) {
        engine::GameObject* o = g.world.findByName(f.name, true);
        ASSERT_NE(o, nullptr) << f.name;
        auto& text = *o->getComponent<engine::Text>();
        TTF_Font* font = TTF_OpenFont(engine::findSystemFont(text.bold).c_str(), static_cast<int>(text.fontSize));
        ASSERT_NE(font, nullptr) << TTF_GetError();
        int w = 0, h = 0;
        ASSERT_EQ(TTF_SizeUTF8(font, f.widest, &w, &h), 0);
        TTF_CloseFont(font);
        EXPECT_LE(w, engine::canvasRect(*o).size.x) << f.name << " \"" << f.widest << "\" is wider than its place";
        spans.emplace_back(f.name, inked(*o, w, h));
    }
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = i + 1; j < spans.size(); ++j)
            EXPECT_FALSE(spans[i].second.overlaps(spans[j].second))
                << spans[i].first << " runs into " << spans[j].first;

    // The target line: clear of the scoreboard, above the rope (y 267), below the banner (y 310).
    engine::GameObject* board = g.world.findByName("scoreboard", true);
    engine::CanvasRect b = engine::canvasRect(*board);
    Span boardSpan{b.center.x - b.size.x / 2, b.center.x + b.size.x / 2, b.center.y - b.size.y / 2,
                   b.center.y + b.size.y / 2};
    const Span& target = spans.back().second;
    EXPECT_FALSE(target.overlaps(boardSpan)) << "the target runs into the scoreboard";
    EXPECT_GE(target.y0, 267.0f) << "the target sits on the rope";
    EXPECT_LE(target.y1, 310.0f) << "the target sits under the banner";
    TTF_Quit();
}

}  // namespace
