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

// Every write script ends with an audit line on the audit stream (in KEYS); lines older than the
// retention are trimmed as new ones come. The submissions' lines come made by the service (one
// field, "line": a JSON array of the audit fields, trimmed by the service's clock); a
// registration's line is written field by field, trimmed by the retention in seconds (the last
// ARGV) by Redis's own clock.
// A player's newest key is in {lb}:keys, the older ones that still sign in {lb}:oldkeys
// (comma-separated, newest first).

// KEYS: devices, keys, names, next_id, oldkeys, banned, registrations of the day, audit,
// the boards' version (bumped on a rename: names show on the boards).
// ARGV: uid, name, key, address, now, keys kept, address cap, device cap, day ttl, retention.
inline constexpr const char* register_device = R"lua(
local uid, name, key, address = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
local id = redis.call('HGET', KEYS[1], uid)
local previous = ''
if id then
  if redis.call('HEXISTS', KEYS[6], id) == 1 then return {'banned'} end
  local cap = tonumber(ARGV[8])
  if cap > 0 and tonumber(redis.call('HGET', KEYS[7], 'u:' .. uid) or '0') >= cap then return {'over_device_cap'} end
  previous = redis.call('HGET', KEYS[3], id) or ''
  local list = {}
  local old = redis.call('HGET', KEYS[2], id)
  if old then list[1] = old end
  local kept = redis.call('HGET', KEYS[5], id)
  if kept then for k in string.gmatch(kept, '[^,]+') do list[#list + 1] = k end end
  while #list > tonumber(ARGV[6]) - 1 do table.remove(list) end
  if #list > 0 then redis.call('HSET', KEYS[5], id, table.concat(list, ',')) else redis.call('HDEL', KEYS[5], id) end
  redis.call('HINCRBY', KEYS[7], 'u:' .. uid, 1)
else
  local cap = tonumber(ARGV[7])
  if cap > 0 and tonumber(redis.call('HGET', KEYS[7], 'a:' .. address) or '0') >= cap then return {'over_address_cap'} end
  id = tostring(redis.call('INCR', KEYS[4]))
  redis.call('HSET', KEYS[1], uid, id)
  redis.call('HINCRBY', KEYS[7], 'a:' .. address, 1)
end
redis.call('EXPIRE', KEYS[7], ARGV[9])
redis.call('HSET', KEYS[2], id, key)
redis.call('HSET', KEYS[3], id, name)
if previous ~= name then redis.call('INCR', KEYS[9]) end
local reason
if previous == '' then reason = 'new player "' .. name .. '"'
elseif previous ~= name then reason = 'renamed from "' .. previous .. '" to "' .. name .. '"'
else reason = 'registered again' end
local t = redis.call('TIME')
redis.call('XADD', KEYS[8], 'MINID', '~', (tonumber(t[1]) - tonumber(ARGV[10])) * 1000, '*',
  'time', ARGV[5], 'player', id, 'address', address, 'path', '/register', 'board', '', 'team', '',
  'score', '-1', 'balls', '-1', 'level', '-1', 'verdict', 'accepted', 'reason', reason)
return {'accepted', id, previous}
)lua";

// KEYS: keys, oldkeys. ARGV: player id. The keys that still sign, newest first.
inline constexpr const char* player_keys = R"lua(
local out = {}
local newest = redis.call('HGET', KEYS[1], ARGV[1])
if newest then out[1] = newest end
local kept = redis.call('HGET', KEYS[2], ARGV[1])
if kept then for k in string.gmatch(kept, '[^,]+') do out[#out + 1] = k end end
return out
)lua";

// Every number a script hands to Redis comes in ARGV as text: a Lua number turned back into
// text costs a formatted print per call.

// KEYS: keys, oldkeys, banned, team board, the player's contributions, the player's team counts
// of the day (fields n and r), the request's stamp, audit. ARGV: player id, key, team, score,
// daily count cap, daily runs cap, replay window, day ttl, contribution field (board|team),
// audit line, audit trim id. The board's totals are read by the caller after the script.
inline constexpr const char* add_team_score = R"lua(
local id, key, score = ARGV[1], ARGV[2], ARGV[4]
if redis.call('HGET', KEYS[1], id) ~= key then
  local ok = false
  local kept = redis.call('HGET', KEYS[2], id)
  if kept then for k in string.gmatch(kept, '[^,]+') do if k == key then ok = true end end end
  if not ok then return 'stale_key' end
end
if redis.call('HEXISTS', KEYS[3], id) == 1 then return 'banned' end
-- The stamp is taken first (it was free: not a repeat), the day's counts are counted up, and a
-- refusal over a cap takes both back: the common, accepted case costs the fewest calls.
if not redis.call('SET', KEYS[7], '0', 'NX', 'EX', ARGV[7]) then return 'repeated' end
local count = redis.call('HINCRBY', KEYS[6], 'n', 1)
local runs = redis.call('HINCRBY', KEYS[6], 'r', score)
local count_cap, runs_cap = tonumber(ARGV[5]), tonumber(ARGV[6])
local over
if count_cap > 0 and count > count_cap then over = 'over_daily_count'
elseif runs_cap > 0 and runs > runs_cap then over = 'over_daily_runs' end
if over then
  if count == 1 then
    redis.call('DEL', KEYS[6])
  else
    redis.call('HINCRBY', KEYS[6], 'n', -1)
    if score ~= '0' then redis.call('HINCRBY', KEYS[6], 'r', '-' .. score) end  -- never "-0"
  end
  redis.call('DEL', KEYS[7])
  return over
end
if count == 1 then redis.call('EXPIRE', KEYS[6], ARGV[8]) end
redis.call('ZINCRBY', KEYS[4], score, ARGV[3])
redis.call('HINCRBY', KEYS[5], ARGV[9], score)
redis.call('XADD', KEYS[8], 'MINID', '~', ARGV[11], '*', 'line', ARGV[10])
return 'accepted'
)lua";

// KEYS: keys, seq, all-time board, all-time members, day board, day members, oldkeys, banned,
// the request's stamp, audit, the boards' version (bumped when a best changes). ARGV: player id,
// key, packed score, day ttl, replay window, audit line, audit trim id.
inline constexpr const char* add_personal_score = R"lua(
local id, key = ARGV[1], ARGV[2]
if redis.call('HGET', KEYS[1], id) ~= key then
  local ok = false
  local kept = redis.call('HGET', KEYS[7], id)
  if kept then for k in string.gmatch(kept, '[^,]+') do if k == key then ok = true end end end
  if not ok then return {'stale_key'} end
end
if redis.call('HEXISTS', KEYS[8], id) == 1 then return {'banned'} end
local seen = redis.call('GET', KEYS[9])
if seen then return {'repeated', tonumber(seen) % 2, math.floor(tonumber(seen) / 2)} end
local packed = ARGV[3]
local score = tonumber(packed)
local member
local function offer(z, m, expires)
  local old = redis.call('HGET', m, id)
  if old then
    local bar = string.find(old, '|', 1, true)
    if tonumber(string.sub(old, 1, bar - 1)) >= score then return 0 end
    redis.call('ZREM', z, string.sub(old, bar + 1))
  end
  if not member then
    member = string.format('%015d:%s', 999999999999999 - redis.call('INCR', KEYS[2]), id)
  end
  redis.call('ZADD', z, packed, member)
  redis.call('HSET', m, id, packed .. '|' .. member)
  if expires and not old then
    redis.call('EXPIRE', z, ARGV[4])
    redis.call('EXPIRE', m, ARGV[4])
  end
  return 1
end
local daily = offer(KEYS[5], KEYS[6], true)
local all_time = offer(KEYS[3], KEYS[4], false)
if daily + all_time > 0 then redis.call('INCR', KEYS[11]) end
local outcomes = {'0', '1', '2', '3'}
redis.call('SET', KEYS[9], outcomes[daily + 2 * all_time + 1], 'EX', ARGV[5])
redis.call('XADD', KEYS[10], 'MINID', '~', ARGV[7], '*', 'line', ARGV[6])
return {'accepted', daily, all_time}
)lua";

// KEYS[1]: audit. ARGV: the trim id, then one audit line each.
inline constexpr const char* append_audit = R"lua(
for i = 2, #ARGV do
  redis.call('XADD', KEYS[1], 'MINID', '~', ARGV[1], '*', 'line', ARGV[i])
end
return #ARGV - 1
)lua";

// Hides (ARGV[2] = '1') or shows again a player's entries. KEYS: banned, contributions, league
// board, world-cup board, hidden entries, then the member hashes of every personal board.
// ARGV: player id, ban, the boards' version key (bumped).
inline constexpr const char* set_banned = R"lua(
local id, ban = ARGV[1], ARGV[2] == '1'
if (redis.call('HEXISTS', KEYS[1], id) == 1) == ban then return 0 end
redis.call('INCR', ARGV[3])
if ban then redis.call('HSET', KEYS[1], id, '1') else redis.call('HDEL', KEYS[1], id) end
local sign = ban and -1 or 1
local contributions = redis.call('HGETALL', KEYS[2])
for i = 1, #contributions, 2 do
  local board, team = string.match(contributions[i], '^([^|]+)|(.*)$')
  local z = board == 'league' and KEYS[3] or KEYS[4]
  redis.call('ZINCRBY', z, sign * tonumber(contributions[i + 1]), team)
end
if ban then
  for i = 6, #KEYS do
    local held = redis.call('HGET', KEYS[i], id)
    if held then
      local _, member = string.match(held, '^(%d+)|(.*)$')
      redis.call('ZREM', (string.gsub(KEYS[i], ':member:', ':best:', 1)), member)
      redis.call('HDEL', KEYS[i], id)
      redis.call('HSET', KEYS[5], KEYS[i], held)
    end
  end
else
  local hidden = redis.call('HGETALL', KEYS[5])
  for i = 1, #hidden, 2 do
    local m = hidden[i]
    -- A daily board that has expired meanwhile stays gone.
    if string.find(m, ':member:all:', 1, true) or redis.call('EXISTS', m) == 1 then
      local score, member = string.match(hidden[i + 1], '^(%d+)|(.*)$')
      redis.call('ZADD', (string.gsub(m, ':member:', ':best:', 1)), score, member)
      redis.call('HSET', m, id, hidden[i + 1])
    end
  end
  redis.call('DEL', KEYS[5])
end
return 1
)lua";

// Removes a player's entries for good; KEYS as for set_banned; ARGV: player id, version key.
inline constexpr const char* delete_entries = R"lua(
local id = ARGV[1]
redis.call('INCR', ARGV[2])
if redis.call('HEXISTS', KEYS[1], id) == 0 then
  local contributions = redis.call('HGETALL', KEYS[2])
  for i = 1, #contributions, 2 do
    local board, team = string.match(contributions[i], '^([^|]+)|(.*)$')
    local z = board == 'league' and KEYS[3] or KEYS[4]
    redis.call('ZINCRBY', z, -tonumber(contributions[i + 1]), team)
  end
end
for i = 6, #KEYS do
  local held = redis.call('HGET', KEYS[i], id)
  if held then
    local _, member = string.match(held, '^(%d+)|(.*)$')
    redis.call('ZREM', (string.gsub(KEYS[i], ':member:', ':best:', 1)), member)
    redis.call('HDEL', KEYS[i], id)
  end
end
redis.call('DEL', KEYS[2], KEYS[5])
return 1
)lua";

// KEYS[1] names, KEYS[2] the boards' version; then pairs (sorted set, member hash) per board.
// ARGV: player id, top count, the version whose top entries the caller holds ('' for none).
// Returns the version, whether the caller's top entries are still current, then per board:
// a flat list name, score, name, score ... (empty when current) and the own entry
// {name, score, rank} or {}.
inline constexpr const char* personal_boards = R"lua(
local pid = ARGV[1]
local top = tonumber(ARGV[2])
local version = redis.call('GET', KEYS[2]) or '0'
local current = version == ARGV[3]
local out = {version, current and 1 or 0}
local own_name
for i = 3, #KEYS, 2 do
  local z, m = KEYS[i], KEYS[i + 1]
  local list, own = {}, {}
  if not current then
    local members = redis.call('ZREVRANGE', z, 0, top - 1, 'WITHSCORES')
    if #members > 0 then
      local ids = {}
      for k = 1, #members, 2 do ids[#ids + 1] = string.match(members[k], ':(%d+)$') end
      local names = redis.call('HMGET', KEYS[1], unpack(ids))
      for k = 1, #members / 2 do
        list[#list + 1] = names[k] or ''
        list[#list + 1] = members[2 * k]
      end
    end
  end
  local held = pid ~= '' and redis.call('HGET', m, pid)
  if held then
    local score, member = string.match(held, '^(%d+)|(.*)$')
    local rank = redis.call('ZREVRANK', z, member)
    if rank then
      if not own_name then own_name = redis.call('HGET', KEYS[1], pid) or '' end
      own = {own_name, score, rank + 1}
    end
  end
  out[#out + 1] = list
  out[#out + 1] = own
end
return out
)lua";

}  // namespace leaderboard::redis_scripts
