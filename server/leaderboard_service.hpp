#pragma once
// The game's seven leaderboard requests, from a request body to a reply body. Knows nothing of
// HTTP; the server routes each path here. Every refusal answers {"result":false,"message":...},
// changes nothing and never names a key.

#include <string>
#include <string_view>

#include "clock.hpp"
#include "key_cache.hpp"
#include "rate_limiter.hpp"
#include "store.hpp"
#include "teams.hpp"

namespace leaderboard {

enum class Endpoint {
  register_player,
  update_score,
  get_leaderboard,
  update_score_cwc,
  get_leaderboard_cwc,
  update_score_personal,
  get_leaderboard_personal,
};

struct Reply {
  int status = 200;
  std::string body;
};

struct WriteLimits {
  RateLimit per_player;   // signed submissions of one player
  RateLimit per_address;  // every write (registration included) from one client address
};

class LeaderboardService {
 public:
  LeaderboardService(Store& store, TeamLists teams, const Clock& clock, WriteLimits limits);

  Reply handle(Endpoint endpoint, std::string_view body, const std::string& client_address);

 private:
  class Request;

  std::string register_player(const Request& request);
  std::string add_team_score(const Request& request, TeamBoard board);
  std::string team_board(TeamBoard board);
  std::string add_personal_score(const Request& request);
  std::string personal_boards(const Request& request);

  // The player's key once the signature over signed_text checks out; refuses otherwise.
  std::string verified_key(const std::string& player_id, const std::string& signed_text, const std::string& hash);
  void check_player_rate(const std::string& player_id);

  Store& store_;
  TeamLists teams_;
  const Clock& clock_;
  KeyCache keys_;
  RateLimiter per_player_;
  RateLimiter per_address_;
};

}  // namespace leaderboard
