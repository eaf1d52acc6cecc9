#pragma once
// Server-side scripts of the Redis store: each service request costs one round trip, and the
// check of the player's key and the write it guards happen atomically. Every key a script
// touches is passed in KEYS; all keys share the hash tag {lb} so they land in one cluster slot.
//
// Personal bests: one sorted set per board. The score packs runs and balls so that a plain
// descending order is "more runs, then fewer balls": runs * 131072 + (131071 - balls).
// The member is "<999999999999999 - seq>:<player id>", seq a counter bumped on every record,
// so among equal scores (ordered by member, descending) the earlier record comes first.
// A hash per board maps player id -> "<score>|<member>" to find a player's own entry.
// A daily board's keys expire two days after they were first written.

namespace leaderboard::redis_scripts {

inline constexpr const char* register_device = R"lua(
local id = redis.call('HGET', KEYS[1], ARGV[1])
if not id then
  id = tostring(redis.call('INCR', KEYS[4]))
  redis.call('HSET', KEYS[1], ARGV[1], id)
end
redis.call('HSET', KEYS[2], id, ARGV[3])
redis.call('HSET', KEYS[3], id, ARGV[2])
return id
)lua";

inline constexpr const char* add_team_score = R"lua(
if redis.call('HGET', KEYS[1], ARGV[1]) ~= ARGV[2] then return false end
redis.call('ZINCRBY', KEYS[2], ARGV[4], ARGV[3])
return redis.call('ZRANGE', KEYS[2], 0, -1, 'WITHSCORES')
)lua";

inline constexpr const char* add_personal_score = R"lua(
if redis.call('HGET', KEYS[1], ARGV[1]) ~= ARGV[2] then return false end
local score = tonumber(ARGV[3]) * 131072 + (131071 - tonumber(ARGV[4]))
local member
local function offer(z, m, expires)
  local old = redis.call('HGET', m, ARGV[1])
  if old then
    local held, old_member = string.match(old, '^(%d+)|(.*)$')
    if tonumber(held) >= score then return 0 end
    redis.call('ZREM', z, old_member)
  end
  if not member then
    member = string.format('%015d:%s', 999999999999999 - redis.call('INCR', KEYS[2]), ARGV[1])
  end
  redis.call('ZADD', z, score, member)
  redis.call('HSET', m, ARGV[1], string.format('%d|%s', score, member))
  if expires and not old then
    redis.call('EXPIRE', z, ARGV[5])
    redis.call('EXPIRE', m, ARGV[5])
  end
  return 1
end
local daily = offer(KEYS[5], KEYS[6], true)
local all_time = offer(KEYS[3], KEYS[4], false)
return {daily, all_time}
)lua";

// KEYS[1] names; then pairs (sorted set, member hash) per board. ARGV: player id, top count.
// Returns per board: a flat list name, score, name, score ... and the own entry {name, score, rank} or {}.
inline constexpr const char* personal_boards = R"lua(
local pid = ARGV[1]
local top = tonumber(ARGV[2])
local out = {}
for i = 2, #KEYS, 2 do
  local z, m = KEYS[i], KEYS[i + 1]
  local members = redis.call('ZREVRANGE', z, 0, top - 1, 'WITHSCORES')
  local list, own = {}, {}
  -- An empty board has no own entry either: one call is all it costs.
  if #members > 0 then
    local ids = {}
    for k = 1, #members, 2 do ids[#ids + 1] = string.match(members[k], ':(%d+)$') end
    local held = pid ~= '' and redis.call('HGET', m, pid)
    local score, member, rank
    if held then
      score, member = string.match(held, '^(%d+)|(.*)$')
      rank = redis.call('ZREVRANK', z, member)
      if rank then ids[#ids + 1] = pid end
    end
    local names = redis.call('HMGET', KEYS[1], unpack(ids))
    for k = 1, #members / 2 do
      list[#list + 1] = names[k] or ''
      list[#list + 1] = members[2 * k]
    end
    if held and rank then own = {names[#ids] or '', score, rank + 1} end
  end
  out[#out + 1] = list
  out[#out + 1] = own
end
return out
)lua";

}  // namespace leaderboard::redis_scripts
