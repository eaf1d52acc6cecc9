/*
 * Checks the game's requests, hands the work to the store and turns what comes back into JSON
 * replies. A request travels as a shared Exchange: handle fills it in, a handler reads the body
 * and calls the store, and the store's callback passes a reply maker to the exchange's answer. A
 * score submission goes through the value checks, the time stamp, the signature and the player's
 * rate limit, in that order, before the store decides. Whatever stops a request is thrown, and
 * guarded turns it into a reply when the maker runs.
 */
#include "leaderboard_service.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <semaphore>

#include "bounded_json.hpp"
#include "json_text.hpp"
#include "log.hpp"
#include "signature.hpp"
#include "validation.hpp"

namespace leaderboard {

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

// The levels the game's personal board screen shows, and how many entries each list holds.
constexpr std::array<int, 3> shown_levels{1, 3, 5};
constexpr int shown_entries = 10;

// Counts from 1 because a TeamReplyMemo uses 0 for empty.
std::atomic<std::uint64_t> next_service_id{1};

// Thrown to end a request with this status and message; guarded catches it. A request that is well
// formed but turned down by the rules gets 200 with "result" false, while 400, 404 and 429 are
// kept for unreadable bodies, unknown endpoints and rate limits.
struct Refusal {
  int status;
  std::string message;
};

// The ordered variant writes members in the order given here, so "result" comes first.
std::string refusal_body(const std::string& message) {
  return ordered_json{{"result", false}, {"message", message}}.dump();
}

std::string success(ordered_json data) {
  return ordered_json{{"result", true}, {"data", std::move(data)}}.dump();
}

// Decides two things: whether a request spends its address's write allowance, and whether its
// refusal is put in the audit.
bool is_write(Endpoint endpoint) {
  return endpoint == Endpoint::register_player || endpoint == Endpoint::update_score ||
         endpoint == Endpoint::update_score_cwc || endpoint == Endpoint::update_score_personal;
}

// Registration and the board reads belong to no score board and get an empty name.
const char* board_of(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::update_score:
      return "league";
    case Endpoint::update_score_cwc:
      return "worldcup";
    case Endpoint::update_score_personal:
      return "personal";
    default:
      return "";
  }
}

// There is no default case, so the compiler can warn when an enumerator is left out; the "?"
// covers a value outside the enum.
const char* path_of(Endpoint endpoint) {
  switch (endpoint) {
    case Endpoint::register_player:
      return "/register";
    case Endpoint::update_score:
      return "/update_score";
    case Endpoint::get_leaderboard:
      return "/get_leaderboard";
    case Endpoint::update_score_cwc:
      return "/update_score_cwc";
    case Endpoint::get_leaderboard_cwc:
      return "/get_leaderboard_cwc";
    case Endpoint::update_score_personal:
      return "/update_score_personal";
    case Endpoint::get_leaderboard_personal:
      return "/get_leaderboard_personal";
  }
  return "?";
}

// The member's name is used only for the refusal's wording, which quotes the permitted range.
std::int64_t whole_number(std::string_view text, const char* member, std::int64_t min,
                          std::int64_t max) {
  const auto value = parse_whole_number(text, min, max);
  if (!value) {
    throw Refusal{200, std::string(member) + " must be a whole number from " + std::to_string(min) +
                           " to " + std::to_string(max)};
  }
  return *value;
}

// Leaves the object open, so append_period can either close it or add a rank first. An entry of 40
// runs in 12 balls ends in "highscore":"40","balls":"12" with the numbers as strings.
void append_entry(std::string& out, const PersonalEntry& entry) {
  out += R"({"name":)";
  append_json_string(out, entry.name);
  out += R"(,"highscore":")";
  out += std::to_string(entry.runs);
  out += R"(","balls":")";
  out += std::to_string(entry.balls);
  out += '"';
}

// One period of the personal boards: each level's list, then each level's own entry.
void append_period(std::string& out, const std::vector<PersonalBoard>& boards) {
  out += '{';
  // The boards are matched to levels by position: boards.at(1) is written as level3, so the
  // store's list has to follow the order of shown_levels.
  for (std::size_t i = 0; i < shown_levels.size(); ++i) {
    if (i > 0) out += ',';
    out += "\"level" + std::to_string(shown_levels[i]) + "\":[";
    const auto& top = boards.at(i).top;
    for (std::size_t k = 0; k < top.size(); ++k) {
      if (k > 0) out += ',';
      append_entry(out, top[k]);
      out += '}';
    }
    out += ']';
  }
  // The comma before each name needs no test, since the level lists have already been written. A
  // player without an entry gets null, otherwise the entry gains its rank, as in "rank":"7".
  for (std::size_t i = 0; i < shown_levels.size(); ++i) {
    out += ",\"level" + std::to_string(shown_levels[i]) + "position\":";
    const auto& own = boards.at(i).own;
    if (own) {
      append_entry(out, own->entry);
      out += R"(,"rank":")";
      out += std::to_string(own->rank);
      out += "\"}";
    } else {
      out += "null";
    }
  }
  out += '}';
}

}  // namespace

namespace {

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Reads the body the game sends, one flat object of plain strings ({"dId":"12","score":"40"}),
// without building a document: the members' names and values as views into body. Gives up
// (false) on anything else: an escape, a byte outside printable ASCII, a value that is not a
// string, more members than there is room for. Such a body goes to the full JSON reader, so
// what is accepted and what is refused, and why, stays the full reader's word.
template <std::size_t N>
bool read_flat_object(std::string_view body,
                      std::array<std::pair<std::string_view, std::string_view>, N>& members,
                      std::size_t& count) {
  // One cursor shared by both lambdas below; each leaves it on the first byte it has not consumed.
  std::size_t i = 0;
  const auto skip_space = [&] {
    while (i < body.size() && is_json_space(body[i])) ++i;
  };
  // On success out is the text between the quotes and the cursor stands just past the closing one.
  // No unescaping is needed, because a backslash makes it give up.
  const auto plain_string = [&](std::string_view& out) {
    if (i >= body.size() || body[i] != '"') return false;
    const auto start = ++i;
    for (; i < body.size(); ++i) {
      const auto c = static_cast<unsigned char>(body[i]);
      if (c == '"') {
        out = body.substr(start, i - start);
        ++i;
        return true;
      }
      if (c == '\\' || c < 0x20 || c >= 0x7f) return false;
    }
    return false;
  };
  count = 0;
  skip_space();
  if (i >= body.size() || body[i] != '{') return false;
  ++i;
  skip_space();
  if (i < body.size() && body[i] == '}') {
    ++i;
  } else {
    for (;;) {
      // Tested before the slot is taken, so exactly N members still fit and the next one sends the
      // body to the full reader.
      if (count == N) return false;
      auto& [name, value] = members[count++];
      if (!plain_string(name)) return false;
      skip_space();
      if (i >= body.size() || body[i] != ':') return false;
      ++i;
      skip_space();
      if (!plain_string(value)) return false;
      skip_space();
      if (i >= body.size()) return false;
      if (body[i] == '}') {
        ++i;
        break;
      }
      if (body[i] != ',') return false;
      // After a comma the loop insists on another name, so {"a":"1",} is not taken as flat.
      ++i;
      skip_space();
    }
  }
  skip_space();
  // Anything but white space after the closing brace makes the body not flat.
  return i == body.size();
}

}  // namespace

// The request body as a JSON object, with member access that refuses what is missing or mistyped.
class LeaderboardService::Request {
 public:
  // Tries the flat reader first and builds a document only when that gives up. The flat members
  // are views into body, so the body must outlive the request.
  explicit Request(std::string_view body) {
    if (read_flat_object(body, flat_, flat_count_)) return;
    // The failed attempt may have left some members in flat_; npos makes the lookups ignore them.
    flat_count_ = npos;
    auto parsed = parse_bounded_json(body);
    if (!parsed.error.empty()) throw Refusal{400, "request body is " + parsed.error};
    doc_ = std::move(parsed.doc);
    if (!doc_.is_object()) throw Refusal{400, "request body must be a JSON object"};
  }

  // A member that must be present as a string; valid as long as the body and the request are.
  std::string_view text(const char* member) const {
    if (const auto found = find_flat(member)) return *found;
    // For a flat body the search above was complete, and doc_ is empty, so there is nowhere else
    // to look.
    if (flat_count_ != npos)
      throw Refusal{400, std::string("member \"") + member + "\" is missing"};
    const auto it = doc_.find(member);
    if (it == doc_.end()) throw Refusal{400, std::string("member \"") + member + "\" is missing"};
    if (!it->is_string())
      throw Refusal{400, std::string("member \"") + member + "\" must be a string"};
    // Taken by reference so that the view points into doc_; a copied string would be gone on
    // return.
    return it->get_ref<const std::string&>();
  }

  // A member the service does not use: allowed to be absent, but not to be something else.
  void optional_text(const char* member) const {
    if (flat_count_ != npos) return;  // every member of a flat body is a string
    const auto it = doc_.find(member);
    if (it != doc_.end() && !it->is_string()) {
      throw Refusal{400, std::string("member \"") + member + "\" must be a string"};
    }
  }

 private:
  // Cannot be mistaken for a real count, which is at most the 16 slots of flat_.
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // An empty result means either that the member is absent or that the body was read into doc_;
  // text tells the two apart by flat_count_.
  std::optional<std::string_view> find_flat(std::string_view member) const {
    if (flat_count_ == npos) return std::nullopt;
    // The test reads i before lowering it, so the unsigned index runs from the last member down to
    // 0 and stops there. For {"score":"1","score":"2"} it finds "2".
    for (std::size_t i = flat_count_; i-- > 0;) {  // a repeated member: the last one counts
      if (flat_[i].first == member) return flat_[i].second;
    }
    return std::nullopt;
  }

  std::array<std::pair<std::string_view, std::string_view>, 16> flat_;
  std::size_t flat_count_ = 0;  // npos: the body was read into doc_
  ordered_json doc_;
};

// The id is drawn afresh for each service, so two of them in one process cannot mistake each
// other's remembered team replies for their own.
LeaderboardService::LeaderboardService(Store& store, TeamLists teams, const Clock& clock,
                                       WriteLimits limits)
    : store_(store),
      teams_(std::move(teams)),
      clock_(clock),
      limits_(limits),
      id_(next_service_id++),
      keys_(100000),
      per_player_(limits.per_player),
      per_address_(limits.per_address),
      audit_(std::make_unique<AuditBuffer>(store, limits.caps)) {}

LeaderboardService::~LeaderboardService() = default;

// Held by shared pointer in the callbacks, because handle has usually returned by the time the
// store reports. The handlers fill in audit before the store call; the callbacks afterwards only
// read it.
struct LeaderboardService::Exchange {
  Endpoint endpoint;
  AuditRecord audit;  // what is known of a write so far; a refused one is recorded as far as it got
  Answer answer;
};

// Logs a refusal of any endpoint but audits only the writes. The record carries whatever the
// handler had established by then, so a body that could not be read still leaves its address, path
// and time.
Reply LeaderboardService::refused(Exchange& exchange, int status, const std::string& message) {
  log_info(std::string("refused ") + path_of(exchange.endpoint) + " from " +
           exchange.audit.address + ": " + message);
  if (is_write(exchange.endpoint)) {
    // A copy, so the verdict and reason do not alter the exchange's own record.
    auto audit = exchange.audit;
    audit.verdict = "refused";
    audit.reason = message;
    audit_->add(std::move(audit));
  }
  return Reply{status, refusal_body(message)};
}

// Wraps make without running it: the work, and the handling of what it throws, happens on the
// thread that calls the result. A Refusal goes through refused and so may be audited; a StoreError
// is logged in full, while the client sees just a 503 with a general message. The maker holds a
// bare pointer to the service, which must therefore outlive it.
ReplyMaker LeaderboardService::guarded(Pending exchange, std::function<Reply()> make) {
  return [this, exchange = std::move(exchange), make = std::move(make)]() -> Reply {
    try {
      return make();
    } catch (const Refusal& refusal) {
      return refused(*exchange, refusal.status, refusal.message);
    } catch (const StoreError& e) {
      log_error(std::string(path_of(exchange->endpoint)) + ": store failed: " + e.what());
      return Reply{503, refusal_body("leaderboard store unavailable")};
    }
  };
}

namespace {

// A reply maker that throws what stopped the request, for guarded to turn into its reply.
std::function<Reply()> rethrowing(std::exception_ptr error) {
  // Lets an exception caught now be thrown again later inside guarded, so that its catch clauses
  // remain the one place where errors become replies.
  return [error]() -> Reply { std::rethrow_exception(error); };
}

}  // namespace

// Makes the callback for a store call. The callback itself just moves the result into a reply
// maker and passes that to answer; make, which checks the verdict and writes the JSON, runs when
// the maker does. So make may throw a Refusal or StoreError freely, and must own or share whatever
// it uses.
template <class T, class Make>
Done<T> LeaderboardService::then_answer(Pending exchange, Make make) {
  return [this, exchange, make = std::move(make)](T result, std::exception_ptr error) {
    exchange->answer(guarded(exchange, [make, result = std::move(result), error]() -> Reply {
      // A failed store call ends here, before make can look at a result that means nothing.
      if (error) std::rethrow_exception(error);
      return make(result);
    }));
  };
}

// Sets up the exchange, then sends the request to its handler. Views into the body are good only
// during this call, so the handlers copy what their callbacks need.
void LeaderboardService::handle(Endpoint endpoint, std::string_view body,
                                const std::string& client_address, std::string_view unq,
                                Answer answer) {
  auto exchange = std::make_shared<Exchange>();
  exchange->endpoint = endpoint;
  exchange->answer = std::move(answer);
  auto& audit = exchange->audit;
  // Read once for a write: the stamp check, the day of a personal score and the time given to the
  // store all use this value, however late the store answers.
  audit.time = clock_.now_utc_seconds();
  audit.address = client_address;
  audit.path = path_of(endpoint);
  audit.board = board_of(endpoint);
  // Each path below either throws before it hands work to the store, or ends with that hand-over
  // (which reports through its Done, never by throwing): the request is answered exactly once.
  try {
    // Comes before the body is parsed, so a flood of writes from one address costs little. Board
    // reads fail the first test and do not touch the allowance.
    if (is_write(endpoint) && !per_address_.allow(client_address)) {
      throw Refusal{429, "too many writes from this address; try again later"};
    }
    // Lives on this stack frame, so a callback that runs later must not refer to it.
    const Request request(body);
    switch (endpoint) {
      case Endpoint::register_player:
        return register_player(request, exchange);
      case Endpoint::update_score:
        return add_team_score(request, TeamBoard::league, exchange, unq);
      case Endpoint::update_score_cwc:
        return add_team_score(request, TeamBoard::worldcup, exchange, unq);
      case Endpoint::get_leaderboard:
      case Endpoint::get_leaderboard_cwc:
        // The game may send these members with a board request; their type is checked but their
        // values are not used.
        for (const char* member : {"dId", "hash", "pName"}) request.optional_text(member);
        return team_board(
            endpoint == Endpoint::get_leaderboard ? TeamBoard::league : TeamBoard::worldcup,
            exchange);
      case Endpoint::update_score_personal:
        return add_personal_score(request, exchange, unq);
      case Endpoint::get_leaderboard_personal:
        return personal_boards(request, exchange);
    }
    // Reached when the endpoint is none of the values named above.
    throw Refusal{404, "no such endpoint"};
  } catch (...) {
    // Covers the refusals thrown on this thread; those found after the store has answered are
    // handled in the callbacks.
    exchange->answer(guarded(exchange, rethrowing(std::current_exception())));
  }
}

// The blocking form: it waits for the answer and then runs the maker on the calling thread. The
// callback may refer to the locals because this frame stays until release has been called, and the
// semaphore makes the stored maker visible here. The thread that completes store calls must not
// call this, or it would wait for itself.
Reply LeaderboardService::handle(Endpoint endpoint, std::string_view body,
                                 const std::string& client_address, std::string_view unq) {
  std::binary_semaphore ready{0};
  ReplyMaker maker;
  handle(endpoint, body, client_address, unq, [&](ReplyMaker made) {
    maker = std::move(made);
    ready.release();
  });
  ready.acquire();
  return maker();
}

// Needs no signature, since this is where a player gets the key to sign with. The identity and
// name checks come first, so a bad request does not reach the store.
void LeaderboardService::register_player(const Request& request, Pending exchange) {
  const std::string uid(request.text("uid"));
  const auto raw_name = request.text("pName");
  if (!valid_device_id(uid))
    throw Refusal{200, "uid must be 1 to 128 printable characters without spaces"};
  std::string why;
  const auto name = clean_player_name(raw_name, why);
  if (!name) throw Refusal{200, why};
  const auto& audit = exchange->audit;
  // The random key is an offer: the reply and the cache use the key in the store's answer, which
  // need not be this one.
  store_.async_register_device(
      uid, *name, random_key_hex(), audit.address, audit.time, limits_.caps,
      then_answer<Registration>(exchange, [this](const Registration& registration) {
        // Runs inside guarded, so the refusals thrown here reach the client and the audit like
        // earlier ones. A verdict that makes no sense for a registration counts as a store failure
        // and gives 503.
        switch (registration.verdict) {
          case Verdict::accepted:
            break;
          case Verdict::banned:
            throw Refusal{200, "player is banned"};
          case Verdict::over_address_cap:
            throw Refusal{200, "too many new players from this address today"};
          case Verdict::over_device_cap:
            throw Refusal{200, "this device has registered too often today"};
          default:
            throw StoreError("unexpected registration verdict");
        }
        const auto& player = registration.player;
        // Saves the player's first submission a read of the keys, and replaces an older key cached
        // for the same id.
        keys_.put(player.id, player.key);
        log_info("registered player " + player.id +
                 (!registration.previous_name.empty() && registration.previous_name != player.name
                      ? " (renamed)"
                      : ""));
        return Reply{200, success(ordered_json{
                              {"key", player.key}, {"dId", player.id}, {"name", player.name}})};
      }));
}

// Calls next with the key that matched, either at once from the cache or later from the store's
// callback. Because of the second case next must own its data, and because either path turns an
// exception into an answer, next may throw until it hands work to the store, but not after.
void LeaderboardService::with_verified_key(Pending exchange, const std::string& player_id,
                                           std::string_view signed_text, std::string_view hash,
                                           std::function<void(const std::string& key)> next) {
  if (const auto cached = keys_.get(player_id)) {
    // A mismatch here is not yet a refusal; it falls through to a fresh read.
    if (signature_matches(signed_text, *cached, hash)) return next(*cached);
  }
  // Not cached, signed with one of the player's older keys that still sign, or the player may
  // have been issued a new key by another process.
  store_.async_player_keys(
      player_id,
      [this, exchange, player_id, signed_text = std::string(signed_text), hash = std::string(hash),
       next = std::move(next)](std::vector<std::string> keys, std::exception_ptr error) {
        // The try block in handle no longer covers this code when the store answers later. This
        // one also catches what next throws, such as the player's rate limit.
        try {
          if (error) std::rethrow_exception(error);
          // The store returning no keys is how an unregistered id shows itself.
          if (keys.empty()) throw Refusal{200, "unknown player"};
          for (const auto& key : keys) {
            if (signature_matches(signed_text, key, hash)) {
              // The cache holds one key a player, so the key just used takes the place of the one
              // before.
              keys_.put(player_id, key);
              return next(key);
            }
          }
          throw Refusal{200, "signature does not match"};
        } catch (...) {
          exchange->answer(guarded(exchange, rethrowing(std::current_exception())));
        }
      });
}

// The digits are parsed in two pieces because up to 32 of them would not fit 64 bits: 18 digits
// stay below INT64_MAX, and so do the remaining 14.
void LeaderboardService::check_stamp(std::string_view unq, std::int64_t now) const {
  // The game stamps every request with its local time, "yyyyMMddHHmmssffff"; the stamp tells a
  // retry (the same stamp again) from a new innings with the same score.
  if (unq.empty() || unq.size() > 32 || !parse_whole_number(unq.substr(0, 18), 0, INT64_MAX) ||
      (unq.size() > 18 && !parse_whole_number(unq.substr(18), 0, INT64_MAX))) {
    throw Refusal{200, "unq must be the request's time stamp (digits)"};
  }
  // A captured request replayed after its stamp has been forgotten is refused: a stamp that
  // reads as a time may be at most the replay window old, give or take the 14 hours a local
  // clock can be off UTC.
  if (const auto stamped = stamp_seconds(unq)) {
    // 50400 seconds, granted in both directions.
    constexpr std::int64_t zone_slack = 14 * 3600;
    // With a replay window of one day, for example, a stamp may lie from 136800 seconds (86400 +
    // 50400) before now to 50400 after it.
    if (*stamped < now - limits_.caps.replay_window_seconds - zone_slack ||
        *stamped > now + zone_slack) {
      throw Refusal{200, "request is too old or its time stamp is wrong"};
    }
  }
}

namespace {

// The last team board reply a thread made, per board: the team submissions of one script run
// all answer with the same totals, so each loop renders them once.
struct TeamReplyMemo {
  // Doubles as the valid flag: team_reply sets it last, once the other two fields agree.
  std::uint64_t service = 0;  // LeaderboardService::id_; 0: empty
  // The store's totals from which body was rendered, kept for comparison with the next ones.
  std::vector<TeamTotal> stored;
  std::string body;
};
// Slot 0 is the league and slot 1 the world cup. Being per thread, the slots need no lock.
thread_local std::array<TeamReplyMemo, 2> team_reply_memo;

// Compares position by position, and lists of different length are unequal. The same totals in
// another order count as changed, which costs a rendering but cannot give a wrong reply.
bool same_totals(const std::vector<TeamTotal>& a, const std::vector<TeamTotal>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const TeamTotal& x, const TeamTotal& y) {
                      return x.score == y.score && x.team == y.team;
                    });
}

}  // namespace

// Returns the remembered text when this thread last rendered the same totals for the same service
// and board. The service has to match because another one may have other team lists.
std::string LeaderboardService::team_reply(TeamBoard board, const std::vector<TeamTotal>& stored) {
  auto& memo = team_reply_memo[board == TeamBoard::league ? 0 : 1];
  if (memo.service == id_ && same_totals(memo.stored, stored)) return memo.body;
  // Marks the slot empty while it is rewritten: if rendering or copying throws, the new body
  // cannot be taken for the reply to the old totals.
  memo.service = 0;
  memo.body = render_team_reply(board, stored);
  memo.stored = stored;
  memo.service = id_;
  return memo.body;
}

// Lists the configured teams, not the stored ones: a team without a score appears with "0", and a
// stored name that find_team does not know is left out.
std::string LeaderboardService::render_team_reply(TeamBoard board,
                                                  const std::vector<TeamTotal>& stored) const {
  const auto& teams = teams_.of(board);
  std::vector<std::int64_t> totals(teams.size(), 0);
  // find_team points into teams, so the pointer difference is the team's index. Stored rows that
  // resolve to the same team are added together.
  for (const auto& total : stored) {
    if (const auto* team = find_team(teams, total.team))
      totals[static_cast<std::size_t>(team - teams.data())] += total.score;
  }
  std::vector<std::size_t> order(teams.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Highest total first; being stable, the sort leaves equal teams in their configured order.
  // Totals of 5, 9 and 5 give the order 1, 0, 2.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return totals[a] > totals[b]; });
  std::string out;
  out.reserve(64 + 48 * teams.size());
  out += R"({"result":true,"data":{"leaderboard":[)";
  for (const auto i : order) {
    // The text ends in '[' just before the first team; after that it ends in '}'.
    if (out.back() != '[') out += ',';
    out += R"({"Team":)";
    append_json_string(out, teams[i]);
    out += R"(,"Score":")";
    out += std::to_string(totals[i]);
    out += "\"}";
  }
  out += "]}}";
  return out;
}

// Both score handlers call this before their store write, so a throttled submission gets 429 and
// is not written.
void LeaderboardService::check_player_rate(const std::string& player_id) {
  // After the signature check, so forged requests cannot spend another player's allowance.
  if (!per_player_.allow(player_id))
    throw Refusal{429, "too many submissions from this player; try again later"};
}

namespace {

// A stale key gets the same words as a wrong signature. Verdicts that are not a refusal of a score
// end as a StoreError, hence 503.
[[noreturn]] void refuse_verdict(Verdict verdict) {
  switch (verdict) {
    case Verdict::stale_key:
      throw Refusal{200, "signature does not match"};
    case Verdict::banned:
      throw Refusal{200, "player is banned"};
    case Verdict::over_daily_count:
      throw Refusal{200, "too many team scores from this player today"};
    case Verdict::over_daily_runs:
      throw Refusal{200, "too many team runs from this player today"};
    default:
      throw StoreError("unexpected verdict from the store");
  }
}

}  // namespace

// Returning means that the caller goes on to its normal reply; anything else throws. A repeated
// request is noted in the audit and then answered like an accepted one, so a client that retries
// after losing the reply still gets a result.
void LeaderboardService::settle_verdict(Verdict verdict, const Exchange& exchange,
                                        const std::string& player_id) {
  if (verdict == Verdict::accepted) return;
  if (verdict == Verdict::repeated) {
    auto repeated = exchange.audit;
    repeated.verdict = "repeated";
    repeated.reason = "same unq as an accepted request";
    audit_->add(std::move(repeated));
    return;
  }
  // Must come before refuse_verdict, which does not return. With the cached key gone, the player's
  // next submission reads the keys afresh.
  if (verdict == Verdict::stale_key) keys_.forget(player_id);
  refuse_verdict(verdict);
}

// Reads the members first, so a missing one gives 400 before any value is judged. Each value then
// goes into the audit record as soon as it is known to be good, which lets a later refusal show
// how far the request got.
void LeaderboardService::add_team_score(const Request& request, TeamBoard board, Pending exchange,
                                        std::string_view unq) {
  const std::string player_id(request.text("dId"));
  const auto hash = request.text("hash");
  const auto score_text = request.text("score");
  const auto team_name = request.text("tName");
  request.optional_text("pName");
  auto& audit = exchange->audit;
  // An invalid id is left out of the audit here but refused further down, so that the record of
  // the refusal has the score and team too.
  if (valid_player_id(player_id)) audit.player = player_id;
  const auto score = whole_number(score_text, "score", 0, max_runs);
  audit.score = score;
  const auto* team = find_team(teams_.of(board), team_name);
  if (!team) throw Refusal{200, "unknown team"};
  audit.team = *team;
  if (!valid_player_id(player_id)) throw Refusal{200, "unknown player"};
  check_stamp(unq, audit.time);
  // This and the checks above need no store, so they run before the signature check, which may
  // have to read the player's keys.
  if (score > limits_.team_score_cap) throw Refusal{200, "score is more than one innings can make"};
  // The signature is checked against the score's text as sent, not the parsed number, since "07"
  // and "7" are the same score but different signed text.
  with_verified_key(
      exchange, player_id, score_text, hash,
      [this, exchange, board, team = *team, score, player_id,
       unq = std::string(unq)](const std::string& key) {
        // Nothing has gone to the store for this write yet, so a throw here is still answered by
        // with_verified_key's callers or callback.
        check_player_rate(player_id);
        const auto& known = exchange->audit;
        // Carries the key that matched, so that the store can check it again together with the
        // write.
        const WriteOrigin origin{player_id, key, known.address, known.path, unq, known.time};
        store_.async_add_team_score(
            board, team, score, origin, limits_.caps,
            then_answer<TeamWrite>(exchange,
                                   [this, exchange, board, player_id](const TeamWrite& written) {
                                     // Throws on a refusal, so the totals below are rendered just
                                     // for accepted and repeated writes.
                                     settle_verdict(written.verdict, *exchange, player_id);
                                     return Reply{200, team_reply(board, written.totals)};
                                   }));
      });
}

// A plain read: no signature, stamp or rate check. It shares team_reply with the score writes, so
// either can reuse text the other rendered on the same thread.
void LeaderboardService::team_board(TeamBoard board, Pending exchange) {
  store_.async_team_board(board, then_answer<std::vector<TeamTotal>>(
                                     exchange, [this, board](const std::vector<TeamTotal>& totals) {
                                       return Reply{200, team_reply(board, totals)};
                                     }));
}

// Follows the same order as add_team_score, with balls and level in place of the team; the day is
// added for the daily board.
void LeaderboardService::add_personal_score(const Request& request, Pending exchange,
                                            std::string_view unq) {
  const std::string player_id(request.text("dId"));
  const auto hash = request.text("hash");
  const auto score_text = request.text("score");
  const auto balls_text = request.text("ball");
  const auto level_text = request.text("level");
  request.optional_text("pName");
  request.optional_text("daily");
  auto& audit = exchange->audit;
  if (valid_player_id(player_id)) audit.player = player_id;
  const auto runs = whole_number(score_text, "score", 0, max_runs);
  audit.score = runs;
  const auto balls = whole_number(balls_text, "ball", 0, max_balls);
  audit.balls = balls;
  const auto level = static_cast<int>(whole_number(level_text, "level", 1, max_level));
  audit.level = level;
  if (!valid_player_id(player_id)) throw Refusal{200, "unknown player"};
  check_stamp(unq, audit.time);
  // Zero balls allow zero runs, and 10 balls allow up to 60.
  if (runs > 6 * balls) throw Refusal{200, "score is more than 6 runs a ball"};
  // The cap grows with the level: level 3 may score three times what level 1 may.
  if (runs > level * limits_.runs_per_wicket_cap)
    throw Refusal{200, "score is above the cap for this level"};
  with_verified_key(exchange, player_id, score_text, hash,
                    [this, exchange, level, runs, balls, player_id,
                     unq = std::string(unq)](const std::string& key) {
                      check_player_rate(player_id);
                      const auto& known = exchange->audit;
                      // Taken from the arrival time, so a request that waits for the store past
                      // midnight UTC still counts for the day it came in.
                      const auto day = utc_day(known.time);
                      const WriteOrigin origin{player_id,  key, known.address,
                                               known.path, unq, known.time};
                      store_.async_add_personal_score(
                          level, runs, balls, day, origin, limits_.caps,
                          then_answer<PersonalWrite>(
                              exchange, [this, exchange, player_id](const PersonalWrite& written) {
                                // As for team scores, the reply below is written for accepted and
                                // repeated submissions alone.
                                settle_verdict(written.verdict, *exchange, player_id);
                                std::string out = R"({"result":true,"data":{"dailyBest":)";
                                out += written.daily_best ? "true" : "false";
                                out += R"(,"allTimeBest":)";
                                out += written.all_time_best ? "true" : "false";
                                out += "}}";
                                return Reply{200, std::move(out)};
                              }));
                    });
}

// Needs dId to be present as a string, though it may be empty. The day selects the daily boards;
// the reply gives those first and the all-time ones after, in the same shape.
void LeaderboardService::personal_boards(const Request& request, Pending exchange) {
  const auto player_id = request.text("dId");
  const auto day = utc_day(clock_.now_utc_seconds());
  // An unregistered player (empty or unknown id) still sees the boards, with no own entries.
  store_.async_personal_boards(
      valid_player_id(player_id) ? std::string(player_id) : std::string(), day, shown_levels,
      shown_entries, then_answer<PersonalBoards>(exchange, [](const PersonalBoards& boards) {
        std::string out;
        out.reserve(4096);  // six boards of ten entries, written once without regrowing
        out += R"({"result":true,"data":{"leaderboardDaily":)";
        append_period(out, boards.daily);
        out += R"(,"leaderboard":)";
        append_period(out, boards.all_time);
        out += "}}";
        return Reply{200, std::move(out)};
      }));
}

}  // namespace leaderboard
