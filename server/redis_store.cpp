#include "redis_store.hpp"

#include <hiredis/hiredis.h>

#include <cmath>
#include <random>

#include "redis_scripts.hpp"
#include "signature.hpp"

namespace leaderboard {

namespace {

using Reply = std::unique_ptr<redisReply, void (*)(void*)>;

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

// A script and its digest, worked out once.
struct Script {
  explicit Script(const char* source) : text(source), digest(sha1_hex(source)) {}
  const char* text;
  std::string digest;
};

const Script& register_script() {
  static const Script script(redis_scripts::register_device);
  return script;
}
const Script& team_score_script() {
  static const Script script(redis_scripts::add_team_score);
  return script;
}
const Script& personal_score_script() {
  static const Script script(redis_scripts::add_personal_score);
  return script;
}
const Script& personal_boards_script() {
  static const Script script(redis_scripts::personal_boards);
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

class RedisStore::Connection {
 public:
  Connection(const std::string& host, int port) {
    const timeval connect_timeout{2, 0};
    ctx_ = redisConnectWithTimeout(host.c_str(), port, connect_timeout);
    if (!ctx_ || ctx_->err) {
      const std::string why = ctx_ ? ctx_->errstr : "out of memory";
      redisFree(ctx_);
      ctx_ = nullptr;
      throw StoreError("cannot connect to Redis at " + host + ":" + std::to_string(port) + ": " + why);
    }
    const timeval command_timeout{5, 0};
    redisSetTimeout(ctx_, command_timeout);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { redisFree(ctx_); }

  bool broken() const { return broken_; }

  // One command; throws StoreError on a transport failure or an error reply.
  Reply command(const std::vector<std::string>& args) {
    append(args);
    return read();
  }

  void append(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const auto& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    if (redisAppendCommandArgv(ctx_, static_cast<int>(argv.size()), argv.data(), lengths.data()) != REDIS_OK) {
      broken_ = true;
      throw StoreError(std::string("Redis: ") + ctx_->errstr);
    }
  }

  Reply read() {
    void* raw = nullptr;
    if (redisGetReply(ctx_, &raw) != REDIS_OK || !raw) {
      broken_ = true;
      throw StoreError(std::string("Redis: ") + ctx_->errstr);
    }
    Reply reply(static_cast<redisReply*>(raw), freeReplyObject);
    if (reply->type == REDIS_REPLY_ERROR) throw StoreError("Redis: " + std::string(reply->str, reply->len));
    return reply;
  }

  // Runs a script by its digest, sending the text only when this Redis has not seen it yet.
  Reply eval(const Script& script, const std::vector<std::string>& keys, const std::vector<std::string>& args) {
    std::vector<std::string> call{"EVALSHA", script.digest, std::to_string(keys.size())};
    call.insert(call.end(), keys.begin(), keys.end());
    call.insert(call.end(), args.begin(), args.end());
    try {
      return command(call);
    } catch (const StoreError& e) {
      if (broken_ || std::string_view(e.what()).find("NOSCRIPT") == std::string_view::npos) throw;
    }
    call[0] = "EVAL";
    call[1] = script.text;
    return command(call);
  }

 private:
  redisContext* ctx_ = nullptr;
  bool broken_ = false;
};

class RedisStore::Lease {
 public:
  Lease(RedisStore& store, std::unique_ptr<Connection> connection)
      : store_(store), connection_(std::move(connection)) {}
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  ~Lease() {
    if (connection_->broken()) return;  // a failed connection is dropped; the next lease reconnects
    std::lock_guard lock(store_.mutex_);
    if (store_.idle_.size() < store_.max_idle_) store_.idle_.push_back(std::move(connection_));
  }
  Connection* operator->() { return connection_.get(); }

 private:
  RedisStore& store_;
  std::unique_ptr<Connection> connection_;
};

RedisStore::RedisStore(std::string host, int port, int connections)
    : host_(std::move(host)), port_(port), max_idle_(static_cast<std::size_t>(std::max(connections, 1))) {
  auto first = lease();
  first->command({"PING"});  // fail at start, not at the first request, when Redis is not there
}

RedisStore::~RedisStore() = default;

RedisStore::Lease RedisStore::lease() {
  {
    std::lock_guard lock(mutex_);
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return Lease(*this, std::move(connection));
    }
  }
  return Lease(*this, std::make_unique<Connection>(host_, port_));
}

PlayerRecord RedisStore::register_device(const std::string& uid, const std::string& name, const std::string& key) {
  auto redis = lease();
  const auto reply =
      redis->eval(register_script(), {devices_key, keys_key, names_key, next_id_key}, {uid, name, key});
  return PlayerRecord{reply_text(reply.get()), name, key};
}

std::optional<std::string> RedisStore::player_key(const std::string& player_id) {
  auto redis = lease();
  const auto reply = redis->command({"HGET", keys_key, player_id});
  if (reply->type == REDIS_REPLY_NIL) return std::nullopt;
  return reply_text(reply.get());
}

std::optional<std::vector<TeamTotal>> RedisStore::add_team_score(TeamBoard board, const std::string& team,
                                                                 std::int64_t score, const std::string& player_id,
                                                                 const std::string& key) {
  auto redis = lease();
  const auto reply = redis->eval(team_score_script(), {keys_key, team_key(board)},
                                 {player_id, key, team, std::to_string(score)});
  if (reply->type == REDIS_REPLY_NIL) return std::nullopt;
  return decode_totals(reply.get());
}

std::vector<TeamTotal> RedisStore::team_board(TeamBoard board) {
  auto redis = lease();
  const auto reply = redis->command({"ZRANGE", team_key(board), "0", "-1", "WITHSCORES"});
  return decode_totals(reply.get());
}

std::optional<PersonalWrite> RedisStore::add_personal_score(const std::string& player_id, const std::string& key,
                                                            int level, std::int64_t runs, std::int64_t balls,
                                                            std::int64_t day) {
  auto redis = lease();
  const auto reply = redis->eval(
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
  auto redis = lease();
  const auto reply = redis->eval(personal_boards_script(), keys, {player_id, std::to_string(top)});
  PersonalBoards boards;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    boards.daily.push_back(decode_board(element(reply.get(), 4 * i), element(reply.get(), 4 * i + 1)));
    boards.all_time.push_back(decode_board(element(reply.get(), 4 * i + 2), element(reply.get(), 4 * i + 3)));
  }
  return boards;
}

void RedisStore::seed_players(std::int64_t count, int level, std::int64_t day) {
  auto redis = lease();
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
    for (int k = 0; k < 6; ++k) redis->read();
  }
  redis->command({"EXPIRE", daily_board(day, level), std::to_string(daily_ttl_seconds)});
  redis->command({"EXPIRE", daily_members(day, level), std::to_string(daily_ttl_seconds)});
}

}  // namespace leaderboard
