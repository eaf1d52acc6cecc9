#include "redis_store.hpp"

#include <algorithm>
#include <cmath>
#include <random>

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
constexpr const char* keys_key = "{lb}:keys";
constexpr const char* names_key = "{lb}:names";
constexpr const char* next_id_key = "{lb}:next_id";
constexpr const char* seq_key = "{lb}:seq";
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

std::string reply_text(const redisReply* reply) {
  if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS) return std::string(reply->str, reply->len);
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
  if (reply->type != REDIS_REPLY_ARRAY || i >= reply->elements) throw StoreError("short reply from Redis");
  return *reply->element[i];
}

const RedisScript& register_script() {
  static const RedisScript script(redis_scripts::register_device);
  return script;
}
const RedisScript& team_score_script() {
  static const RedisScript script(redis_scripts::add_team_score);
  return script;
}
const RedisScript& personal_score_script() {
  static const RedisScript script(redis_scripts::add_personal_score);
  return script;
}
const RedisScript& personal_boards_script() {
  static const RedisScript script(redis_scripts::personal_boards);
  return script;
}

PersonalEntry decode_entry(std::string name, std::int64_t packed) {
  return PersonalEntry{std::move(name), packed / 131072, 131071 - packed % 131072};
}

std::int64_t pack(std::int64_t runs, std::int64_t balls) { return runs * 131072 + (131071 - balls); }

PersonalBoard decode_board(const redisReply& list, const redisReply& own) {
  PersonalBoard board;
  for (std::size_t k = 0; k + 1 < list.elements; k += 2) {
    board.top.push_back(decode_entry(reply_text(list.element[k]), reply_number(list.element[k + 1])));
  }
  if (own.type == REDIS_REPLY_ARRAY && own.elements == 3) {
    board.own = OwnEntry{decode_entry(reply_text(own.element[0]), reply_number(own.element[1])),
                         reply_number(own.element[2])};
  }
  return board;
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

RedisStore::RedisStore(std::string host, int port, int connections) : host_(std::move(host)), port_(port) {
  const int count = std::clamp(connections / 32, 1, 4);
  for (int i = 0; i < count; ++i) pipelines_.push_back(std::make_unique<redis::Pipeline>(host_, port_));
  call({"PING"});  // fail at start, not at the first request, when Redis is not there
}

RedisStore::~RedisStore() = default;

Reply RedisStore::call(std::vector<std::string> args) {
  auto& pipeline = *pipelines_[next_pipeline_++ % pipelines_.size()];
  return redis::checked(pipeline.call(std::move(args)));
}

Reply RedisStore::eval(const RedisScript& script, const std::vector<std::string>& keys,
                       const std::vector<std::string>& args) {
  std::vector<std::string> command{"EVALSHA", script.digest, std::to_string(keys.size())};
  command.insert(command.end(), keys.begin(), keys.end());
  command.insert(command.end(), args.begin(), args.end());
  try {
    return call(command);
  } catch (const StoreError& e) {
    if (std::string_view(e.what()).find("NOSCRIPT") == std::string_view::npos) throw;
  }
  // This Redis has not seen the script yet (or was restarted): send its text once.
  command[0] = "EVAL";
  command[1] = script.text;
  return call(command);
}

PlayerRecord RedisStore::register_device(const std::string& uid, const std::string& name, const std::string& key) {
  const auto reply =
      eval(register_script(), {devices_key, keys_key, names_key, next_id_key}, {uid, name, key});
  return PlayerRecord{reply_text(reply.get()), name, key};
}

std::optional<std::string> RedisStore::player_key(const std::string& player_id) {
  const auto reply = call({"HGET", keys_key, player_id});
  if (reply->type == REDIS_REPLY_NIL) return std::nullopt;
  return reply_text(reply.get());
}

std::optional<std::vector<TeamTotal>> RedisStore::add_team_score(TeamBoard board, const std::string& team,
                                                                 std::int64_t score, const std::string& player_id,
                                                                 const std::string& key) {
  const auto reply = eval(team_score_script(), {keys_key, team_key(board)},
                                 {player_id, key, team, std::to_string(score)});
  if (reply->type == REDIS_REPLY_NIL) return std::nullopt;
  return decode_totals(reply.get());
}

std::vector<TeamTotal> RedisStore::team_board(TeamBoard board) {
  const auto reply = call({"ZRANGE", team_key(board), "0", "-1", "WITHSCORES"});
  return decode_totals(reply.get());
}

std::optional<PersonalWrite> RedisStore::add_personal_score(const std::string& player_id, const std::string& key,
                                                            int level, std::int64_t runs, std::int64_t balls,
                                                            std::int64_t day) {
  const auto reply = eval(
      personal_score_script(),
      {keys_key, seq_key, all_time_board(level), all_time_members(level), daily_board(day, level),
       daily_members(day, level)},
      {player_id, key, std::to_string(runs), std::to_string(balls), std::to_string(daily_ttl_seconds)});
  if (reply->type == REDIS_REPLY_NIL) return std::nullopt;
  return PersonalWrite{reply_number(&element(reply.get(), 0)) == 1, reply_number(&element(reply.get(), 1)) == 1};
}

PersonalBoards RedisStore::personal_boards(const std::string& player_id, std::int64_t day,
                                           std::span<const int> levels, int top) {
  std::vector<std::string> keys{names_key};
  for (const int level : levels) {
    keys.push_back(daily_board(day, level));
    keys.push_back(daily_members(day, level));
    keys.push_back(all_time_board(level));
    keys.push_back(all_time_members(level));
  }
  const auto reply = eval(personal_boards_script(), keys, {player_id, std::to_string(top)});
  PersonalBoards boards;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    boards.daily.push_back(decode_board(element(reply.get(), 4 * i), element(reply.get(), 4 * i + 1)));
    boards.all_time.push_back(decode_board(element(reply.get(), 4 * i + 2), element(reply.get(), 4 * i + 3)));
  }
  return boards;
}

void RedisStore::seed_players(std::int64_t count, int level, std::int64_t day) {
  // Bulk writes go on a connection of their own, a batch of commands at a time.
  auto redis = std::make_unique<redis::Connection>(host_, port_);
  const auto last_id = reply_number(redis->command({"INCRBY", next_id_key, std::to_string(count)}).get());
  const auto last_seq = reply_number(redis->command({"INCRBY", seq_key, std::to_string(count)}).get());
  std::mt19937_64 random(20261223);
  std::uniform_int_distribution<std::int64_t> runs(0, 400);
  std::uniform_int_distribution<std::int64_t> balls(6, 300);
  constexpr std::int64_t batch = 1000;
  for (std::int64_t start = 0; start < count; start += batch) {
    std::vector<std::string> keys{"HSET", keys_key}, names{"HSET", names_key};
    std::vector<std::string> all_z{"ZADD", all_time_board(level)}, all_m{"HSET", all_time_members(level)};
    std::vector<std::string> day_z{"ZADD", daily_board(day, level)}, day_m{"HSET", daily_members(day, level)};
    for (std::int64_t i = start; i < std::min(count, start + batch); ++i) {
      const auto id = std::to_string(last_id - count + 1 + i);
      const auto seq = last_seq - count + 1 + i;
      char member[64];
      std::snprintf(member, sizeof member, "%015lld:%s", static_cast<long long>(999999999999999 - seq), id.c_str());
      const auto score = std::to_string(pack(runs(random), balls(random)));
      keys.insert(keys.end(), {id, random_key_hex()});
      names.insert(names.end(), {id, "Player " + id});
      all_z.insert(all_z.end(), {score, member});
      const auto held = score + "|" + member;
      all_m.insert(all_m.end(), {id, held});
      day_z.insert(day_z.end(), {score, member});
      day_m.insert(day_m.end(), {id, held});
    }
    for (const auto* command : {&keys, &names, &all_z, &all_m, &day_z, &day_m}) redis->append(*command);
    for (int k = 0; k < 6; ++k) redis::checked(redis->read_any());
  }
  redis->command({"EXPIRE", daily_board(day, level), std::to_string(daily_ttl_seconds)});
  redis->command({"EXPIRE", daily_members(day, level), std::to_string(daily_ttl_seconds)});
}

}  // namespace leaderboard
