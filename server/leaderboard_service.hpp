#pragma once
// The game's seven leaderboard requests, from a request body to a reply body. Knows nothing of
// HTTP; the server routes each path here. Every refusal answers {"result":false,"message":...},
// changes nothing and never names a key.

#include <functional>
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

// Makes a request's reply: the last step, left to the caller to run where it likes (the HTTP
// server runs it on its event loop, not on the store's thread that finished the work).
using ReplyMaker = std::function<Reply()>;
// Hears of a request's end once: on the calling thread when no store work was needed or the
// store answered at once, else on a store's thread.
using Answer = std::function<void(ReplyMaker)>;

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
  // "unq" of the query string (empty when there was none). Never waits for the store: the
  // store's answer carries the request on, and answer hears of its end.
  void handle(Endpoint endpoint, std::string_view body, const std::string& client_address,
              std::string_view unq, Answer answer);

  // The same, waiting for the reply (tests and tools; not from a store's thread).
  Reply handle(Endpoint endpoint, std::string_view body, const std::string& client_address,
               std::string_view unq = {});

 private:
  class Request;
  struct Exchange;  // one request in progress
  using Pending = std::shared_ptr<Exchange>;

  // A reply maker that turns a refusal or a store failure inside make into its reply.
  ReplyMaker guarded(Pending exchange, std::function<Reply()> make);
  Reply refused(Exchange& exchange, int status, const std::string& message);
  // Answers with what the store handed back: make runs on the caller's side with the result.
  template <class T, class Make>
  Done<T> then_answer(Pending exchange, Make make);

  void register_player(const Request& request, Pending exchange);
  void add_team_score(const Request& request, TeamBoard board, Pending exchange,
                      std::string_view unq);
  void team_board(TeamBoard board, Pending exchange);
  std::string team_reply(TeamBoard board, const std::vector<TeamTotal>& stored);
  std::string render_team_reply(TeamBoard board, const std::vector<TeamTotal>& stored) const;
  void add_personal_score(const Request& request, Pending exchange, std::string_view unq);
  void personal_boards(const Request& request, Pending exchange);

  // Runs next with the player's key once the signature over signed_text checks out: at once for
  // a cached key, else once the store has read the player's keys. Refuses otherwise.
  void with_verified_key(Pending exchange, const std::string& player_id,
                         std::string_view signed_text, std::string_view hash,
                         std::function<void(const std::string& key)> next);
  void check_player_rate(const std::string& player_id);
  void check_stamp(std::string_view unq, std::int64_t now) const;
  // What a write's verdict means for its reply: a repeat is recorded and answered as the first
  // was, a refusal throws (a stale key is also dropped from the cache), an acceptance passes.
  void settle_verdict(Verdict verdict, const Exchange& exchange, const std::string& player_id);

  Store& store_;
  TeamLists teams_;
  const Clock& clock_;
  WriteLimits limits_;
  std::uint64_t id_;  // tells this service's memoised replies from another's
  KeyCache keys_;
  RateLimiter per_player_;
  RateLimiter per_address_;
  std::unique_ptr<AuditBuffer> audit_;
};

}  // namespace leaderboard
