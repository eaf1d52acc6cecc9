#include "redis_store.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <random>
#include <tuple>

#include "bounded_json.hpp"
#include "clock.hpp"
#include "json_text.hpp"
#include "log.hpp"
#include "redis_scripts.hpp"
#include "signature.hpp"

namespace leaderboard {

// A script and its digest, worked out once.
struct RedisScript {
  explicit RedisScript(const char* source) : text(source), digest(sha1_hex(source)) {}
  const char* text;
  std::string digest;
};

using redis::Reply;

namespace {

constexpr const char* devices_key = "{lb}:devices";
constexpr const char* names_key = "{lb}:names";
constexpr const char* next_id_key = "{lb}:next_id";
constexpr const char* seq_key = "{lb}:seq";
constexpr const char* banned_key = "{lb}:banned";
// "2": player data in per-player hashes; "3": and replay stamps in the stamp hashes
constexpr const char* layout_key = "{lb}:layout";
constexpr const char* current_layout = "3";
// "<index>/<count>": the store's place in a split store (redis_store.hpp)
constexpr const char* shard_layout_key = "{lb}:shard";
// Where the older layout kept players' keys; moved into the player hashes at start.
constexpr const char* old_layout_keys = "{lb}:keys";
constexpr const char* old_layout_kept_keys = "{lb}:oldkeys";
constexpr const char* audit_key = "{lb}:audit";
constexpr const char* boards_version_key =
    "{lb}:boards_version";  // bumped when what a personal board shows changes
constexpr std::int64_t daily_ttl_seconds = 2 * 86400;  // from the day's first write

std::string team_key(TeamBoard board) {
  return board == TeamBoard::league ? "{lb}:team:league" : "{lb}:team:worldcup";
}
std::string all_time_board(int level) { return "{lb}:best:all:" + std::to_string(level); }
std::string all_time_members(int level) { return "{lb}:member:all:" + std::to_string(level); }
std::string daily_board(std::int64_t day, int level) {
  return "{lb}:best:day:" + std::to_string(day) + ":" + std::to_string(level);
}
std::string daily_members(std::int64_t day, int level) {
  return "{lb}:member:day:" + std::to_string(day) + ":" + std::to_string(level);
}

// The player's own hash (fields in redis_scripts.hpp); the scripts name it the same way.
std::string player_key(const std::string& player) { return "{lb}:player:" + player; }
std::string hidden_key(const std::string& player) { return "{lb}:hidden:" + player; }
std::string registrations_key(std::int64_t day) {
  return "{lb}:registrations:" + std::to_string(day);
}
// A submission's replay stamp, a field of the stamp hashes (redis_scripts.hpp). unq is digits
// only (checked by the service), path one of the fixed paths.
std::string stamp_field(const WriteOrigin& origin) {
  return origin.player_id + ":" + origin.path + ":" + origin.unq;
}
// Where versions before the stamp hashes kept a stamp: a key of its own with a TTL.
constexpr std::string_view old_stamp_prefix = "{lb}:seen:";
const char* board_name(TeamBoard board) {
  return board == TeamBoard::league ? "league" : "worldcup";
}

// An audit line as the submission scripts store it: a JSON array of the fields in the order of
// AuditRecord, one stream field instead of eleven.
std::string audit_line(const AuditRecord& r) {
  std::string out = "[";
  out += std::to_string(r.time);
  for (const auto* text : {&r.player, &r.address, &r.path, &r.board, &r.team}) {
    out += ',';
    append_json_string(out, *text);
  }
  for (const auto number : {r.score, r.balls, r.level}) {
    out += ',';
    out += std::to_string(number);
  }
  for (const auto* text : {&r.verdict, &r.reason}) {
    out += ',';
    append_json_string(out, *text);
  }
  out += ']';
  return out;
}

// The stream id below which audit lines are past the retention, by the service's clock.
std::string audit_trim_id(std::int64_t now, const WriteCaps& caps) {
  return std::to_string(std::max<std::int64_t>(now - caps.audit_retention_seconds, 0) * 1000);
}

Verdict verdict_named(std::string_view name) {
  static const std::pair<std::string_view, Verdict> names[] = {
      {"accepted", Verdict::accepted},
      {"repeated", Verdict::repeated},
      {"stale_key", Verdict::stale_key},
      {"banned", Verdict::banned},
      {"over_daily_count", Verdict::over_daily_count},
      {"over_daily_runs", Verdict::over_daily_runs},
      {"over_address_cap", Verdict::over_address_cap},
      {"over_device_cap", Verdict::over_device_cap},
  };
  for (const auto& [text, verdict] : names) {
    if (text == name) return verdict;
  }
  throw StoreError("unexpected verdict from Redis");
}

std::string reply_text(const redisReply* reply) {
  if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS)
    return std::string(reply->str, reply->len);
  if (reply->type == REDIS_REPLY_INTEGER) return std::to_string(reply->integer);
  throw StoreError("unexpected reply from Redis");
}

std::int64_t reply_number(const redisReply* reply) {
  if (reply->type == REDIS_REPLY_INTEGER) return reply->integer;
  const auto text = reply_text(reply);
  try {
    return std::llround(std::stod(text));
  } catch (const std::exception&) {
    throw StoreError("Redis returned a non-numeric score");
  }
}

const redisReply& element(const redisReply* reply, std::size_t i) {
  if (reply->type != REDIS_REPLY_ARRAY || i >= reply->elements)
    throw StoreError("short reply from Redis");
  return *reply->element[i];
}

const RedisScript& register_script() {
  static const RedisScript script(redis_scripts::register_device);
  return script;
}
const redis::BatchScript& submissions_script() {
  static const redis::BatchScript script(redis_scripts::submissions,
                                         sha1_hex(redis_scripts::submissions),
                                         {seq_key, audit_key, boards_version_key});
  return script;
}
const RedisScript& set_banned_script() {
  static const RedisScript script(redis_scripts::set_banned);
  return script;
}
const RedisScript& delete_entries_script() {
  static const RedisScript script(redis_scripts::delete_entries);
  return script;
}
const redis::BatchScript& personal_boards_script() {
  static const redis::BatchScript script(redis_scripts::personal_boards,
                                         sha1_hex(redis_scripts::personal_boards),
                                         {names_key, boards_version_key});
  return script;
}
const RedisScript& take_address_slot_script() {
  static const RedisScript script(redis_scripts::take_address_slot);
  return script;
}
const RedisScript& take_seqs_script() {
  static const RedisScript script(redis_scripts::take_seqs);
  return script;
}
const RedisScript& move_players_script() {
  static const RedisScript script(redis_scripts::move_players);
  return script;
}
const RedisScript& move_stamps_script() {
  static const RedisScript script(redis_scripts::move_stamps);
  return script;
}
const RedisScript& move_day_counts_script() {
  static const RedisScript script(redis_scripts::move_day_counts);
  return script;
}

// An entry from its board's score and member ("<order>:<player id>").
PersonalEntry decode_entry(std::string name, std::int64_t packed, std::string_view member) {
  return PersonalEntry{std::move(name), packed / 131072, 131071 - packed % 131072,
                       std::string(member.substr(0, member.find(':')))};
}

std::int64_t pack(std::int64_t runs, std::int64_t balls) {
  return runs * 131072 + (131071 - balls);
}

// An entry as a player's member hash holds it: "<score>|<member>".
PersonalEntry decode_held(std::string name, std::string_view held) {
  const auto bar = held.find('|');
  std::int64_t packed = 0;
  const auto digits = held.substr(0, bar);
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), packed);
  if (bar == std::string_view::npos || error != std::errc() || end != digits.data() + digits.size())
    throw StoreError("unexpected board entry from Redis");
  return decode_entry(std::move(name), packed, held.substr(bar + 1));
}

// A board's top entries: the flat list name, score, member, name, score, member ...
std::vector<PersonalEntry> decode_top(const redisReply& list) {
  std::vector<PersonalEntry> top;
  for (std::size_t k = 0; k + 2 < list.elements; k += 3) {
    top.push_back(decode_entry(reply_text(list.element[k]), reply_number(list.element[k + 1]),
                               reply_text(list.element[k + 2])));
  }
  return top;
}

// The boards of a read from their top entries (per level the daily board, then the all-time
// one) and own_of(b), the caller's entry on board b if any.
template <class OwnOf>
PersonalBoards boards_of(std::vector<std::vector<PersonalEntry>> tops, OwnOf own_of) {
  PersonalBoards boards;
  for (std::size_t b = 0; b < tops.size(); ++b) {
    (b % 2 == 0 ? boards.daily : boards.all_time)
        .push_back(PersonalBoard{std::move(tops[b]), own_of(b)});
  }
  return boards;
}

std::vector<TeamTotal> decode_totals(const redisReply* reply) {
  std::vector<TeamTotal> totals;
  if (reply->type != REDIS_REPLY_ARRAY) throw StoreError("unexpected team board reply from Redis");
  for (std::size_t k = 0; k + 1 < reply->elements; k += 2) {
    totals.push_back(TeamTotal{reply_text(reply->element[k]), reply_number(reply->element[k + 1])});
  }
  return totals;
}

}  // namespace

RedisStore::RedisStore(RedisAddress address, int connections, std::int64_t replay_window_seconds,
                       RedisShard shard)
    : address_(std::move(address)), shard_(shard) {
  if (shard_.count < 1 || shard_.index < 0 || shard_.index >= shard_.count)
    throw StoreError("shard " + std::to_string(shard_.index) + " of " +
                     std::to_string(shard_.count) + " does not exist");
  const int count = std::clamp(connections, 1, 8);
  for (int i = 0; i < count; ++i) pipelines_.push_back(std::make_unique<redis::Pipeline>(address_));
  call({"PING"});  // fail at start, not at the first request, when Redis is not there
  check_shard_layout();
  upgrade_layout(std::max<std::int64_t>(replay_window_seconds, 1));
}

RedisStore::~RedisStore() = default;

redis::Pipeline& RedisStore::pipeline() {
  return *pipelines_[next_pipeline_++ % pipelines_.size()];
}

Reply RedisStore::call(std::vector<std::string> args) {
  return redis::checked(pipeline().call(std::move(args)));
}

namespace {

bool no_such_script(const redisReply& reply) {
  return reply.type == REDIS_REPLY_ERROR &&
         std::string_view(reply.str, reply.len).starts_with("NOSCRIPT");
}

// Every key matching pattern, by SCAN on a connection of its own (start-up and operator tools
// only).
std::vector<std::string> scan_keys(redis::Connection& redis, const std::string& pattern) {
  std::vector<std::string> keys;
  std::string cursor = "0";
  do {
    const auto reply =
        redis::checked(redis.command({"SCAN", cursor, "MATCH", pattern, "COUNT", "1000"}));
    cursor = reply_text(&element(reply.get(), 0));
    const auto& list = element(reply.get(), 1);
    for (std::size_t i = 0; i < list.elements; ++i) keys.push_back(reply_text(list.element[i]));
  } while (cursor != "0");
  return keys;
}

// A script run on a connection of its own (start-up and operator work): its text goes along.
Reply eval_text(redis::Connection& redis, const RedisScript& script,
                const std::vector<std::string>& keys, const std::vector<std::string>& args) {
  std::vector<std::string> command{"EVAL", script.text, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  return redis.command(command);
}

}  // namespace

void RedisStore::check_shard_layout() {
  const auto wanted = std::to_string(shard_.index) + "/" + std::to_string(shard_.count);
  const auto where = "Redis at " + address_.text();
  redis::Connection redis(address_);
  auto held = redis::checked(redis.command({"GET", shard_layout_key}));
  if (held->type != REDIS_REPLY_STRING) {
    // A store with players was never split: its players' ids and entries would be on the wrong
    // shards. (Older layouts kept the players in {lb}:keys.)
    const auto players = redis::checked(
        redis.command({"EXISTS", next_id_key, devices_key, old_layout_keys, names_key}));
    if (shard_.count > 1 && players->integer > 0)
      throw StoreError(where + " holds players but no shard layout, so it cannot be shard " +
                       wanted + " of a split store: resharding a store is not supported");
    // Whoever sets it first wins; the others compare with it.
    held = redis::checked(redis.command({"SET", shard_layout_key, wanted, "NX", "GET"}));
    if (held->type != REDIS_REPLY_STRING) return;
  }
  const auto layout = reply_text(held.get());
  if (layout != wanted)
    throw StoreError(where + " holds shard layout " + layout + " but was given as shard " + wanted +
                     ": resharding a store is not supported, and one Redis is one shard only");
}

void RedisStore::upgrade_layout(std::int64_t replay_window_seconds) {
  redis::Connection redis(address_);
  const auto layout = redis.command({"GET", layout_key});
  const auto held = layout->type == REDIS_REPLY_STRING ? reply_text(layout.get()) : std::string();
  if (held == current_layout) return;
  // Each script run below moves what it is given whole, so several processes starting at
  // once, or a restart half-way, do no harm.
  std::int64_t moved = 0;
  if (held != "2") {
    // Players of the older layout, a few hundred per script run.
    std::string cursor = "0";
    do {
      const auto page = redis.command({"HSCAN", old_layout_keys, cursor, "COUNT", "500"});
      cursor = reply_text(&element(page.get(), 0));
      const auto& fields = element(page.get(), 1);
      std::vector<std::string> ids;
      for (std::size_t i = 0; i + 1 < fields.elements; i += 2)
        ids.push_back(reply_text(fields.element[i]));
      if (!ids.empty()) {
        moved += reply_number(eval_text(redis, move_players_script(),
                                        {old_layout_keys, old_layout_kept_keys, banned_key}, ids)
                                  .get());
      }
    } while (cursor != "0");
    // Their team counts of the last days ("{lb}:teamday:<day>:<id>").
    for (const auto& key : scan_keys(redis, "{lb}:teamday:*")) {
      const auto rest = key.substr(std::string("{lb}:teamday:").size());
      const auto colon = rest.find(':');
      if (colon == std::string::npos) continue;
      eval_text(redis, move_day_counts_script(), {key, player_key(rest.substr(colon + 1))},
                {rest.substr(0, colon)});
    }
  }
  // Replay stamps kept as keys of their own, a SCAN page per script run.
  std::int64_t stamps = 0;
  std::string cursor = "0";
  do {
    const auto page = redis::checked(redis.command(
        {"SCAN", cursor, "MATCH", std::string(old_stamp_prefix) + "*", "COUNT", "1000"}));
    cursor = reply_text(&element(page.get(), 0));
    const auto& list = element(page.get(), 1);
    // At most 500 keys a run: a page may hold more than its COUNT, and Lua's unpack is bounded.
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < list.elements; ++i) {
      keys.push_back(reply_text(list.element[i]));
      if (keys.size() == 500 || i + 1 == list.elements) {
        stamps += reply_number(
            eval_text(redis, move_stamps_script(), keys, {std::to_string(replay_window_seconds)})
                .get());
        keys.clear();
      }
    }
  } while (cursor != "0");
  redis.command({"SET", layout_key, current_layout});
  if (moved > 0) log_info("moved " + std::to_string(moved) + " players to per-player hashes");
  if (stamps > 0) log_info("moved " + std::to_string(stamps) + " replay stamps to stamp hashes");
}

// The one place a script call is put together: EVALSHA digest, the key count, keys, arguments.
std::vector<std::string> RedisStore::script_call(const RedisScript& script,
                                                 std::vector<std::string> keys,
                                                 std::vector<std::string> args) {
  std::vector<std::string> command;
  command.reserve(3 + keys.size() + args.size());
  command.insert(command.end(), {"EVALSHA", script.digest, std::to_string(keys.size())});
  for (auto& key : keys) command.push_back(std::move(key));
  for (auto& arg : args) command.push_back(std::move(arg));
  return command;
}

Reply RedisStore::eval(const RedisScript& script, std::vector<std::string> command) {
  auto& connection = pipeline();
  auto reply = connection.call(command);
  if (!no_such_script(*reply)) return redis::checked(std::move(reply));
  // This Redis has not seen the script yet (or was restarted): send its text once.
  command[0] = "EVAL";
  command[1] = script.text;
  return redis::checked(connection.call(std::move(command)));
}

void RedisStore::eval_async(const RedisScript& script, std::vector<std::string> command,
                            redis::Completion done) {
  auto& connection = pipeline();
  auto sent = redis::format_command(command);  // the arguments stay for a resend with the text
  auto completion = [&script, &connection, command = std::move(command), done](
                        Reply reply, std::exception_ptr error) mutable {
    if (!error && no_such_script(*reply)) {
      // This Redis has not seen the script yet (or was restarted): send its text once.
      command[0] = "EVAL";
      command[1] = script.text;
      connection.submit(std::move(command), done);
      return;
    }
    done(std::move(reply), error);
  };
  connection.submit_formatted(std::move(sent), std::move(completion));
}

namespace {

// The reply of an asynchronous call handed to decode, and its result (or the failure) to done.
template <class T, class Decode>
redis::Completion decoded(Done<T> done, Decode decode) {
  return
      [done = std::move(done), decode = std::move(decode)](Reply reply, std::exception_ptr error) {
        complete_now(done, [&] {
          if (error) std::rethrow_exception(error);
          return decode(redis::checked(std::move(reply)).get());
        });
      };
}

Registration decode_registration(const redisReply* reply, const std::string& name,
                                 const std::string& key) {
  Registration result;
  result.verdict = verdict_named(reply_text(&element(reply, 0)));
  if (result.verdict != Verdict::accepted) return result;
  result.player = PlayerRecord{reply_text(&element(reply, 1)), name, key};
  result.previous_name = reply_text(&element(reply, 2));
  return result;
}

// The reply of HMGET key old: the newest key, then the older ones that still sign.
std::vector<std::string> decode_keys(const redisReply* reply) {
  std::vector<std::string> keys;
  const auto& newest = element(reply, 0);
  if (newest.type != REDIS_REPLY_STRING) return keys;  // an unknown player
  keys.push_back(reply_text(&newest));
  const auto& kept = element(reply, 1);
  if (kept.type != REDIS_REPLY_STRING) return keys;
  const std::string_view list(kept.str, kept.len);
  for (std::size_t at = 0; at < list.size();) {
    const auto comma = std::min(list.find(',', at), list.size());
    if (comma > at) keys.emplace_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  return keys;
}

std::string team_totals_read(TeamBoard board) {
  return redis::format_command({"ZRANGE", team_key(board), "0", "-1", "WITHSCORES"});
}

// A call's place in a run of a batched script: its own reply, and what the run's calls share
// (for the submissions, the totals of the boards the run's team calls wrote).
struct RunReply {
  const redisReply& own;
  const redisReply& shared;
};

RunReply run_reply(const Reply& whole, std::size_t index) {
  const auto* reply = redis::checked(whole).get();
  if (reply->type != REDIS_REPLY_ARRAY || reply->elements < 2 || index + 1 >= reply->elements)
    throw StoreError("short reply from Redis");
  return {*reply->element[index], *reply->element[reply->elements - 1]};
}

// A batched call's reply handed to decode, and its result (or the failure) to done.
template <class T, class Decode>
redis::BatchCompletion batch_decoded(Done<T> done, Decode decode) {
  return [done = std::move(done), decode = std::move(decode)](const Reply& whole, std::size_t index,
                                                              std::exception_ptr error) {
    complete_now(done, [&] {
      if (error) std::rethrow_exception(error);
      return decode(run_reply(whole, index));
    });
  };
}

TeamWrite decode_team_write(const RunReply& reply, const std::string& board_key) {
  TeamWrite result;
  result.verdict = verdict_named(reply_text(&reply.own));
  if (result.verdict != Verdict::accepted && result.verdict != Verdict::repeated) return result;
  for (std::size_t i = 0; i + 1 < reply.shared.elements; i += 2) {
    if (reply_text(reply.shared.element[i]) == board_key)
      return TeamWrite{result.verdict, decode_totals(reply.shared.element[i + 1])};
  }
  throw StoreError("Redis left out a board's totals");
}

PersonalWrite decode_personal_write(const RunReply& submission) {
  const auto* reply = &submission.own;
  PersonalWrite result;
  result.verdict = verdict_named(reply_text(&element(reply, 0)));
  if (result.verdict == Verdict::accepted || result.verdict == Verdict::repeated) {
    result.daily_best = reply_number(&element(reply, 1)) == 1;
    result.all_time_best = reply_number(&element(reply, 2)) == 1;
  }
  return result;
}

}  // namespace

std::vector<std::string> RedisStore::registration_call(const std::string& uid,
                                                       const std::string& name,
                                                       const std::string& key,
                                                       const std::string& address, std::int64_t now,
                                                       const WriteCaps& caps) {
  return script_call(
      register_script(),
      {devices_key, names_key, next_id_key, registrations_key(utc_day(now)), audit_key,
       boards_version_key},
      {uid, name, key, address, std::to_string(now), std::to_string(std::max(caps.keys_kept, 1)),
       std::to_string(caps.registrations_per_address),
       std::to_string(caps.reregistrations_per_device), std::to_string(daily_ttl_seconds),
       std::to_string(caps.audit_retention_seconds), std::to_string(shard_.count),
       std::to_string(shard_.index)});
}

Registration RedisStore::register_device(const std::string& uid, const std::string& name,
                                         const std::string& key, const std::string& address,
                                         std::int64_t now, const WriteCaps& caps) {
  const auto reply = eval(register_script(), registration_call(uid, name, key, address, now, caps));
  return decode_registration(reply.get(), name, key);
}

void RedisStore::async_register_device(const std::string& uid, const std::string& name,
                                       const std::string& key, const std::string& address,
                                       std::int64_t now, const WriteCaps& caps,
                                       Done<Registration> done) {
  eval_async(register_script(), registration_call(uid, name, key, address, now, caps),
             decoded(std::move(done), [name, key](const redisReply* reply) {
               return decode_registration(reply, name, key);
             }));
}

std::vector<std::string> RedisStore::player_keys(const std::string& player_id) {
  return decode_keys(call({"HMGET", player_key(player_id), "key", "old"}).get());
}

void RedisStore::async_player_keys(const std::string& player_id,
                                   Done<std::vector<std::string>> done) {
  pipeline().submit({"HMGET", player_key(player_id), "key", "old"},
                    decoded(std::move(done), decode_keys));
}

namespace {

// What the submissions of a batch share, passed once per run of the script: the daily caps,
// the replay window, the UTC day, the daily boards' time to live and the audit trim id.
void add_run_args(redis::BatchCall& call, std::int64_t day, const WriteOrigin& origin,
                  const WriteCaps& caps) {
  for (const auto& arg :
       {std::to_string(caps.team_daily_count), std::to_string(caps.team_daily_runs),
        std::to_string(std::max<std::int64_t>(caps.replay_window_seconds, 1)), std::to_string(day),
        std::to_string(daily_ttl_seconds), audit_trim_id(origin.now, caps)})
    call.run_arg(arg);
}

}  // namespace

redis::BatchCall RedisStore::team_score_call(TeamBoard board, const std::string& team,
                                             std::int64_t score, const WriteOrigin& origin,
                                             const WriteCaps& caps) {
  const AuditRecord audit{origin.now,
                          origin.player_id,
                          origin.address,
                          origin.path,
                          board_name(board),
                          team,
                          score,
                          -1,
                          -1,
                          "accepted",
                          ""};
  redis::BatchCall call;
  for (const auto& key : {player_key(origin.player_id), team_key(board)}) call.key(key);
  add_run_args(call, utc_day(origin.now), origin, caps);
  for (const auto& arg :
       {std::string("t"), origin.player_id, origin.key, team, std::to_string(score),
        "c:" + std::string(board_name(board)) + "|" + team, stamp_field(origin), audit_line(audit)})
    call.arg(arg);
  return call;
}

TeamWrite RedisStore::add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                     const WriteOrigin& origin, const WriteCaps& caps) {
  return wait_for<TeamWrite>([&](Done<TeamWrite> done) {
    async_add_team_score(board, team, score, origin, caps, std::move(done));
  });
}

// The run answers with the verdict and, for all team calls of the run together, the totals of
// the boards they wrote: read once per run, after every write of it.
void RedisStore::async_add_team_score(TeamBoard board, const std::string& team, std::int64_t score,
                                      const WriteOrigin& origin, const WriteCaps& caps,
                                      Done<TeamWrite> done) {
  auto call = team_score_call(board, team, score, origin, caps);
  auto completion =
      batch_decoded(std::move(done), [board_key = team_key(board)](const RunReply& reply) {
        return decode_team_write(reply, board_key);
      });
  pipeline().submit_batched(submissions_script(), std::move(call), std::move(completion));
}

std::vector<TeamTotal> RedisStore::team_board(TeamBoard board) {
  return wait_for<std::vector<TeamTotal>>(
      [&](Done<std::vector<TeamTotal>> done) { async_team_board(board, std::move(done)); });
}

void RedisStore::async_team_board(TeamBoard board, Done<std::vector<TeamTotal>> done) {
  pipeline().submit_shared_read(team_totals_read(board), decoded(std::move(done), decode_totals));
}

redis::BatchCall RedisStore::personal_score_call(int level, std::int64_t runs, std::int64_t balls,
                                                 std::int64_t day, const WriteOrigin& origin,
                                                 const WriteCaps& caps) {
  const AuditRecord audit{origin.now,
                          origin.player_id,
                          origin.address,
                          origin.path,
                          "personal",
                          "",
                          runs,
                          balls,
                          level,
                          "accepted",
                          ""};
  redis::BatchCall call;
  for (const auto& key :
       {player_key(origin.player_id), daily_board(day, level), daily_members(day, level),
        all_time_board(level), all_time_members(level)})
    call.key(key);
  add_run_args(call, day, origin, caps);
  for (const auto& arg :
       {std::string("p"), origin.player_id, origin.key, std::to_string(pack(runs, balls)),
        std::to_string(level), stamp_field(origin), audit_line(audit)})
    call.arg(arg);
  return call;
}

PersonalWrite RedisStore::add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                             std::int64_t day, const WriteOrigin& origin,
                                             const WriteCaps& caps) {
  return wait_for<PersonalWrite>([&](Done<PersonalWrite> done) {
    async_add_personal_score(level, runs, balls, day, origin, caps, std::move(done));
  });
}

void RedisStore::async_add_personal_score(int level, std::int64_t runs, std::int64_t balls,
                                          std::int64_t day, const WriteOrigin& origin,
                                          const WriteCaps& caps, Done<PersonalWrite> done) {
  auto call = personal_score_call(level, runs, balls, day, origin, caps);
  auto completion = batch_decoded(std::move(done), decode_personal_write);
  pipeline().submit_batched(submissions_script(), std::move(call), std::move(completion));
}

PersonalBoards RedisStore::personal_boards(const std::string& player_id, std::int64_t day,
                                           std::span<const int> levels, int top) {
  return wait_for<PersonalBoards>([&](Done<PersonalBoards> done) {
    async_personal_boards(player_id, day, levels, top, std::move(done));
  });
}

redis::BatchCall RedisStore::boards_call(std::int64_t day, std::span<const int> levels, int top,
                                         std::shared_ptr<const TopEntries>& cached) {
  redis::BatchCall call;
  for (const int level : levels) {
    call.run_key(daily_board(day, level));
    call.run_key(daily_members(day, level));
    call.run_key(all_time_board(level));
    call.run_key(all_time_members(level));
  }
  // The top entries change only when a best, a name or a ban does, and every such write bumps
  // the version: while it stands, Redis is asked only for the callers' own entries.
  {
    std::lock_guard lock(top_cache_mutex_);
    if (top_cache_ && top_cache_->day == day && std::ranges::equal(top_cache_->levels, levels) &&
        top_cache_->top == top) {
      cached = top_cache_;
    }
  }
  // Reads that meet in one batch with the same boards (day and levels), top count and cached
  // version are one run of the script, which passes the boards and reads the version once for
  // them all.
  call.run_arg(std::to_string(top));
  call.run_arg(cached ? cached->version : "");
  return call;
}

void RedisStore::async_personal_boards(const std::string& player_id, std::int64_t day,
                                       std::span<const int> levels, int top,
                                       Done<PersonalBoards> done) {
  std::shared_ptr<const TopEntries> cached;
  auto call = boards_call(day, levels, top, cached);
  // Player ids are digits; anything else names nobody (and could not pass for another shard's
  // read, 'a', in the script's arguments).
  const bool digits = std::ranges::all_of(player_id, [](char c) { return c >= '0' && c <= '9'; });
  call.arg(digits ? player_id : std::string());
  auto completion = batch_decoded(
      std::move(done), [this, cached, day, wanted = std::vector<int>(levels.begin(), levels.end()),
                        top](const RunReply& reply) {
        auto tops = decode_tops(reply.shared, cached, day, wanted, top);
        // Per board the caller's entry as held ("<score>|<member>") and rank, after the
        // caller's name.
        const auto name = reply_text(&element(&reply.own, 0));
        return boards_of(std::move(tops), [&](std::size_t b) -> std::optional<OwnEntry> {
          const auto rank = reply_number(&element(&reply.own, 2 + 2 * b));
          if (rank <= 0) return std::nullopt;
          return OwnEntry{decode_held(name, reply_text(&element(&reply.own, 1 + 2 * b))), rank};
        });
      });
  pipeline().submit_batched(personal_boards_script(), std::move(call), std::move(completion));
}

PersonalBoards RedisStore::boards_above(std::int64_t day, std::span<const int> levels, int top,
                                        const PersonalBoards& home) {
  return wait_for<PersonalBoards>([&](Done<PersonalBoards> done) {
    async_boards_above(day, levels, top, home, std::move(done));
  });
}

void RedisStore::async_boards_above(std::int64_t day, std::span<const int> levels, int top,
                                    const PersonalBoards& home, Done<PersonalBoards> done) {
  std::shared_ptr<const TopEntries> cached;
  auto call = boards_call(day, levels, top, cached);
  call.arg("a");
  // Per board, in the script's order (each level's daily board, then its all-time one), the
  // caller's entry on its own shard.
  std::vector<std::optional<PersonalEntry>> entries;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    for (const auto* period : {&home.daily, &home.all_time}) {
      const auto& own = i < period->size() ? (*period)[i].own : std::nullopt;
      entries.push_back(own ? std::optional(own->entry) : std::nullopt);
      call.arg(own ? std::to_string(pack(own->entry.runs, own->entry.balls)) : "");
      call.arg(own ? own->entry.order : "");
    }
  }
  auto completion = batch_decoded(
      std::move(done), [this, cached, day, wanted = std::vector<int>(levels.begin(), levels.end()),
                        top, entries = std::move(entries)](const RunReply& reply) {
        auto tops = decode_tops(reply.shared, cached, day, wanted, top);
        return boards_of(std::move(tops), [&](std::size_t b) -> std::optional<OwnEntry> {
          const auto above = reply_number(&element(&reply.own, b));
          if (!entries[b] || above < 0) return std::nullopt;
          return OwnEntry{*entries[b], above};
        });
      });
  pipeline().submit_batched(personal_boards_script(), std::move(call), std::move(completion));
}

std::vector<std::vector<PersonalEntry>> RedisStore::decode_tops(
    const redisReply& shared, const std::shared_ptr<const TopEntries>& cached, std::int64_t day,
    const std::vector<int>& levels, int top) {
  const auto version = reply_text(&element(&shared, 0));
  const bool current = cached && reply_number(&element(&shared, 1)) == 1;
  // Board b: per level the daily board, then the all-time one.
  std::vector<std::vector<PersonalEntry>> tops;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    if (current) {
      tops.push_back(cached->daily[i]);
      tops.push_back(cached->all_time[i]);
    } else {
      tops.push_back(decode_top(element(&shared, 2 + 2 * i)));
      tops.push_back(decode_top(element(&shared, 3 + 2 * i)));
    }
  }
  if (!current) {
    auto fresh = std::make_shared<TopEntries>();
    fresh->version = version;
    fresh->day = day;
    fresh->levels = levels;
    fresh->top = top;
    for (std::size_t i = 0; i < levels.size(); ++i) {
      fresh->daily.push_back(tops[2 * i]);
      fresh->all_time.push_back(tops[2 * i + 1]);
    }
    std::lock_guard lock(top_cache_mutex_);
    top_cache_ = std::move(fresh);
  }
  return tops;
}

void RedisStore::async_device_known(const std::string& uid, Done<bool> done) {
  pipeline().submit(
      {"HEXISTS", devices_key, uid},
      decoded(std::move(done), [](const redisReply* reply) { return reply_number(reply) == 1; }));
}

void RedisStore::async_take_address_slot(const std::string& address, std::int64_t now,
                                         std::int64_t cap, Done<bool> done) {
  eval_async(
      take_address_slot_script(),
      script_call(take_address_slot_script(), {registrations_key(utc_day(now))},
                  {address, std::to_string(std::max<std::int64_t>(cap, 0)),
                   std::to_string(daily_ttl_seconds)}),
      decoded(std::move(done), [](const redisReply* reply) { return reply_number(reply) == 1; }));
}

void RedisStore::seed_players(std::int64_t count, int level, std::int64_t day) {
  // Bulk writes go on a connection of their own, a batch of commands at a time.
  auto redis = std::make_unique<redis::Connection>(address_);
  const auto last_id = reply_number(
      redis::checked(redis->command({"INCRBY", next_id_key, std::to_string(count)})).get());
  const auto first_seq = reply_number(
      redis::checked(eval_text(*redis, take_seqs_script(), {seq_key}, {std::to_string(count)}))
          .get());
  std::mt19937_64 random(20261223);
  std::uniform_int_distribution<std::int64_t> runs(0, 400);
  std::uniform_int_distribution<std::int64_t> balls(6, 300);
  constexpr std::int64_t batch = 1000;
  for (std::int64_t start = 0; start < count; start += batch) {
    std::vector<std::vector<std::string>> players;  // each player's hash: key and best copies
    std::vector<std::string> names{"HSET", names_key};
    std::vector<std::string> all_z{"ZADD", all_time_board(level)},
        all_m{"HSET", all_time_members(level)};
    std::vector<std::string> day_z{"ZADD", daily_board(day, level)},
        day_m{"HSET", daily_members(day, level)};
    for (std::int64_t i = start; i < std::min(count, start + batch); ++i) {
      const auto id = std::to_string((last_id - count + 1 + i) * shard_.count + shard_.index);
      const auto seq = first_seq + i;
      char member[64];
      std::snprintf(member, sizeof member, "%015lld:%s",
                    static_cast<long long>(999999999999999 - seq), id.c_str());
      const auto score = std::to_string(pack(runs(random), balls(random)));
      const auto held = score + "|" + member;
      players.push_back({"HSET", player_key(id), "key", random_key_hex(),
                         "a:" + std::to_string(level), held, "d:" + std::to_string(level),
                         std::to_string(day) + "|" + held});
      names.insert(names.end(), {id, "Player " + id});
      all_z.insert(all_z.end(), {score, member});
      all_m.insert(all_m.end(), {id, held});
      day_z.insert(day_z.end(), {score, member});
      day_m.insert(day_m.end(), {id, held});
    }
    for (const auto& player : players) redis->append(player);
    for (const auto* command : {&names, &all_z, &all_m, &day_z, &day_m}) redis->append(*command);
    for (std::size_t k = 0; k < players.size() + 5; ++k) redis::checked(redis->read_any());
  }
  redis->command({"INCR", boards_version_key});
  redis->command({"EXPIRE", daily_board(day, level), std::to_string(daily_ttl_seconds)});
  redis->command({"EXPIRE", daily_members(day, level), std::to_string(daily_ttl_seconds)});
}

void RedisStore::append_audit(const std::vector<AuditRecord>& records, const WriteCaps& caps) {
  if (records.empty()) return;
  // One stream entry for the lot, a line each, as a run of submissions leaves them.
  std::string lines;
  for (const auto& r : records) {
    if (!lines.empty()) lines += '\n';
    lines += audit_line(r);
  }
  call({"XADD", audit_key, "MINID", "~", audit_trim_id(records.back().time, caps), "*", "lines",
        std::move(lines)});
}

namespace {

// An audit line written by audit_line; what does not read as one leaves its fields empty (-1).
AuditRecord parse_audit_line(const std::string& line) {
  AuditRecord record;
  const auto parsed = parse_bounded_json(line, 2);
  const auto& doc = parsed.doc;
  if (!parsed.error.empty() || !doc.is_array() || doc.size() != 11) return record;
  const auto text = [&](std::size_t i) {
    return doc[i].is_string() ? doc[i].get<std::string>() : std::string();
  };
  const auto number = [&](std::size_t i) {
    return doc[i].is_number_integer() ? doc[i].get<std::int64_t>() : std::int64_t{-1};
  };
  return AuditRecord{number(0), text(1),   text(2),   text(3), text(4), text(5),
                     number(6), number(7), number(8), text(9), text(10)};
}

// Calls fn with every audit line, oldest first: lines made by audit_line (one per entry, or a
// run's accepted submissions together, one per text line) and lines written field by field
// (registrations, and every line of older versions).
template <class F>
void each_audit_record(redis::Connection& redis, F&& fn) {
  std::string start = "-";
  for (;;) {
    const auto reply =
        redis::checked(redis.command({"XRANGE", audit_key, start, "+", "COUNT", "5000"}));
    if (reply->type != REDIS_REPLY_ARRAY || reply->elements == 0) return;
    for (std::size_t i = 0; i < reply->elements; ++i) {
      const auto& entry = *reply->element[i];
      const auto& fields = element(&entry, 1);
      std::map<std::string, std::string> values;
      for (std::size_t k = 0; k + 1 < fields.elements; k += 2) {
        values[reply_text(fields.element[k])] = reply_text(fields.element[k + 1]);
      }
      const auto line = values.find("line");
      const auto lines = values.find("lines");
      if (line != values.end()) {
        fn(parse_audit_line(line->second));
      } else if (lines != values.end()) {
        const std::string_view text = lines->second;
        for (std::size_t at = 0; at < text.size();) {
          const auto end = std::min(text.find('\n', at), text.size());
          fn(parse_audit_line(std::string(text.substr(at, end - at))));
          at = end + 1;
        }
      } else {
        const auto number = [&](const char* name) {
          try {
            return std::stoll(values[name]);
          } catch (const std::exception&) {
            return -1LL;
          }
        };
        fn(AuditRecord{number("time"), values["player"], values["address"], values["path"],
                       values["board"], values["team"], number("score"), number("balls"),
                       number("level"), values["verdict"], values["reason"]});
      }
      if (i + 1 == reply->elements) start = "(" + reply_text(&element(&entry, 0));
    }
  }
}

}  // namespace

std::vector<AuditRecord> RedisStore::audit_of(const std::string& player_id, std::int64_t from,
                                              std::int64_t to) {
  redis::Connection redis(address_);
  std::vector<AuditRecord> records;
  each_audit_record(redis, [&](AuditRecord r) {
    if (r.player == player_id && r.time >= from && r.time < to) records.push_back(std::move(r));
  });
  return records;
}

std::vector<PlayerActivity> RedisStore::activity(std::int64_t from, std::int64_t to, int top) {
  redis::Connection redis(address_);
  std::map<std::string, PlayerActivity> players;
  each_audit_record(redis, [&](const AuditRecord& r) {
    if (r.player.empty() || r.time < from || r.time >= to) return;
    auto& p = players[r.player];
    p.player = r.player;
    if (r.verdict == "refused") {
      ++p.refused;
    } else if (r.verdict == "accepted" && (r.board == "league" || r.board == "worldcup")) {
      ++p.team_submissions;
      p.team_runs += std::max<std::int64_t>(r.score, 0);
    } else if (r.verdict == "accepted" && r.board == "personal") {
      ++p.personal_submissions;
    }
  });
  std::vector<PlayerActivity> list;
  for (auto& [id, p] : players) list.push_back(std::move(p));
  keep_most_active(list, top);
  for (auto& p : list) {
    const auto name = redis::checked(redis.command({"HGET", names_key, p.player}));
    if (name->type == REDIS_REPLY_STRING) p.name = reply_text(name.get());
    p.banned =
        reply_number(redis::checked(redis.command({"HEXISTS", banned_key, p.player})).get()) == 1;
  }
  return list;
}

// The keys the ban and delete scripts touch: the player's own, both team boards, and the member
// hash of every personal board (found by SCAN); nothing when the player is unknown.
std::optional<std::vector<std::string>> RedisStore::entry_keys(const std::string& player_id) {
  redis::Connection redis(address_);
  if (redis::checked(redis.command({"HEXISTS", player_key(player_id), "key"}))->integer != 1)
    return std::nullopt;
  std::vector<std::string> keys{banned_key, player_key(player_id), team_key(TeamBoard::league),
                                team_key(TeamBoard::worldcup), hidden_key(player_id)};
  for (auto& k : scan_keys(redis, "{lb}:member:*")) keys.push_back(std::move(k));
  return keys;
}

bool RedisStore::set_banned(const std::string& player_id, bool banned) {
  auto keys = entry_keys(player_id);
  if (!keys) return false;
  eval(set_banned_script(), script_call(set_banned_script(), std::move(*keys),
                                        {player_id, banned ? "1" : "0", boards_version_key}));
  return true;
}

bool RedisStore::delete_entries(const std::string& player_id) {
  auto keys = entry_keys(player_id);
  if (!keys) return false;
  eval(delete_entries_script(),
       script_call(delete_entries_script(), std::move(*keys), {player_id, boards_version_key}));
  return true;
}

void RedisStore::recompute_team_totals() {
  redis::Connection redis(address_);
  std::map<std::string, std::map<std::string, std::int64_t>> totals;  // board key -> team -> runs
  // Every player hash, a thousand read per round trip; contributions are its "c:" fields.
  const auto players = scan_keys(redis, "{lb}:player:*");
  constexpr std::size_t chunk = 1000;
  for (std::size_t start = 0; start < players.size(); start += chunk) {
    const auto end = std::min(players.size(), start + chunk);
    for (auto i = start; i < end; ++i) redis.append({"HGETALL", players[i]});
    for (auto i = start; i < end; ++i) {
      const auto fields = redis::checked(redis.read_any());
      std::map<std::string, std::string> values;
      for (std::size_t k = 0; k + 1 < fields->elements; k += 2)
        values[reply_text(fields->element[k])] = reply_text(fields->element[k + 1]);
      if (values.contains("ban")) continue;
      for (const auto& [field, runs] : values) {
        const auto bar = field.find('|');
        if (!field.starts_with("c:") || bar == std::string::npos) continue;
        const auto board =
            field.substr(2, bar - 2) == "league" ? TeamBoard::league : TeamBoard::worldcup;
        try {
          totals[team_key(board)][field.substr(bar + 1)] += std::stoll(runs);
        } catch (const std::exception&) {
          throw StoreError("a player's contribution is not a number: " + players[i]);
        }
      }
    }
  }
  redis::checked(redis.command({"MULTI"}));
  redis::checked(
      redis.command({"DEL", team_key(TeamBoard::league), team_key(TeamBoard::worldcup)}));
  for (const auto& [board, teams] : totals) {
    std::vector<std::string> add{"ZADD", board};
    for (const auto& [team, runs] : teams) add.insert(add.end(), {std::to_string(runs), team});
    if (add.size() > 2) redis::checked(redis.command(add));
  }
  redis::checked(redis.command({"EXEC"}));
}

}  // namespace leaderboard
