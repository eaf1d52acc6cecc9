#pragma once
// The game's seven leaderboard requests, from a request body to a reply body. Knows nothing of
// HTTP; the server routes each path here. Every refusal answers {"result":false,"message":...},
// changes nothing and never names a key.

#include <memory>
#include <string>
#include <string_view>

#include "audit_buffer.hpp"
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
  // Plausibility: a personal score above 6 runs a ball, or above level x this, is refused;
  // a team contribution (it carries no balls or level) above team_score_cap is refused.
  std::int64_t runs_per_wicket_cap = 500;
  std::int64_t team_score_cap = 2500;
  WriteCaps caps{100, 10000, 20, 5};  // daily caps, replay window, audit retention, keys kept
};

class LeaderboardService {
 public:
  LeaderboardService(Store& store, TeamLists teams, const Clock& clock, WriteLimits limits);
  ~LeaderboardService();

  // One request, without any socket: the body as received, the client's address and the
  // "unq" of the query string (empty when there was none).
  Reply handle(Endpoint endpoint, std::string_view body, const std::string& client_address,
               std::string_view unq = {});

 private:
  class Request;

  std::string register_player(const Request& request, AuditRecord& audit);
  std::string add_team_score(const Request& request, TeamBoard board, AuditRecord& audit,
                             std::string_view unq);
  std::string team_board(TeamBoard board);
  std::string team_reply(TeamBoard board, const std::vector<TeamTotal>& stored);
  std::string add_personal_score(const Request& request, AuditRecord& audit, std::string_view unq);
  std::string personal_boards(const Request& request);

  // The player's key once the signature over signed_text checks out; refuses otherwise.
  std::string verified_key(const std::string& player_id, const std::string& signed_text,
                           const std::string& hash);
  void check_player_rate(const std::string& player_id);
  void check_stamp(std::string_view unq, std::int64_t now) const;

  Store& store_;
  TeamLists teams_;
  const Clock& clock_;
  WriteLimits limits_;
  KeyCache keys_;
  RateLimiter per_player_;
  RateLimiter per_address_;
  std::unique_ptr<AuditBuffer> audit_;
};

}  // namespace leaderboard
