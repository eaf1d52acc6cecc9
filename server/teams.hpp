#pragma once
// The two team boards and the teams on each, as the service spells them.

#include <string>
#include <string_view>
#include <vector>

namespace leaderboard {

enum class TeamBoard { league, worldcup };

struct TeamLists {
  std::vector<std::string> league;
  std::vector<std::string> worldcup;

  const std::vector<std::string>& of(TeamBoard board) const {
    return board == TeamBoard::league ? league : worldcup;
  }
};

// Reads {"league": [...], "worldcup": [...]}; throws with a message naming what is wrong.
TeamLists load_team_lists(const std::string& path);

// The service's spelling of name on the list, matched ignoring ASCII letter case; null when absent.
const std::string* find_team(const std::vector<std::string>& teams, std::string_view name);

}  // namespace leaderboard
