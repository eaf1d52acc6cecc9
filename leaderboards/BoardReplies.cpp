/*
 * Turns parsed JSON replies into plain rows for the board screens and keeps no state. A team reply
 * becomes a list of fixed length, while a personal reply becomes six slots told apart only by
 * their position. LeaderBoardManager copies those slots to the screen in the same order, so the
 * two must change together.
 */
#include "leaderboards/BoardReplies.hpp"

#include <string>

namespace game {

using platform::JsonReader;

std::vector<LeaderBoardData> teamBoardRows(const JsonReader& reply, int count) {
    JsonReader entries = reply["data"]["leaderboard"];
    std::vector<LeaderBoardData> rows;
    for (int i = 0; i < count; ++i) {
        JsonReader entry = entries[i];
        // The braces follow the member order of LeaderBoardData, score before team.
        rows.push_back({entry["Score"].text(), entry["Team"].text()});
    }
    return rows;
}

PersonalBoards personalBoards(const JsonReader& data, const PersonalLeaderBoardData& placeholderOwn) {
    PersonalBoards boards;
    // Runs on through both loops without a reset, so all-time level 3 lands in slot 1 * 3 + 1 = 4.
    std::size_t slot = 0;
    for (const char* periodName : {"leaderboardDaily", "leaderboard"}) {
        JsonReader period = data[periodName];
        for (const char* level : {"level1", "level3", "level5"}) {
            JsonReader list = period[level];
            if (list.isArray()) {
                std::vector<PersonalLeaderBoardData> rows;
                for (std::size_t i = 0; i < list.size(); ++i) {
                    JsonReader entry = list[i];
                    // The rank is the entry's place in the list; its own "rank" is not read.
                    rows.push_back({std::to_string(i + 1), entry["name"].text(), entry["balls"].text(),
                                    entry["highscore"].text()});
                }
                boards.lists[slot] = std::move(rows);
            }
            // The own entry lies beside the list, as in "level3position", and is read even when
            // the list is absent.
            JsonReader own = period[std::string(level) + "position"];
            boards.own[slot] = own.isObject() ? PersonalLeaderBoardData{own["rank"].text(), own["name"].text(),
                                                                        own["balls"].text(), own["highscore"].text()}
                                              : placeholderOwn;
            ++slot;
        }
    }
    return boards;
}

}  // namespace game
