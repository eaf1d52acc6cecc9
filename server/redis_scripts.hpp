#pragma once
// Server-side scripts of the Redis store: the check of the player's key and the write it
// guards happen atomically, and all submissions that meet in one pipeline batch are one
// script run. Every key a script touches is passed in KEYS (but for the player hash of a
// registration, whose id the script finds out itself); all keys share the hash tag {lb} so
// they land in one cluster slot.
//
// A player's own data is one small hash, {lb}:player:<id>, so a submission reads what it needs
// with one HMGET and writes it back with one HSET:
//   key          the newest key
//   old          the older keys that still sign, comma-separated, newest first
//   ban          "1" while the player is banned (the operator's list is {lb}:banned)
//   day, n, r    the UTC day of the team counts, and that day's team submissions and runs
//   c:<board>|<team>   the player's accepted team runs on that board for that team
//   a:<level>    the player's all-time best on the level, "<score>|<member>" as on the board
//   d:<level>    the player's best of a day on the level, "<day>|<score>|<member>"
//   m            "1": moved over from the older layout, whose bests are not copied here yet
//
// Personal bests: one sorted set per board. The score packs runs and balls so that a plain
// descending order is "more runs, then fewer balls": runs * 131072 + (131071 - balls).
// The member is "<999999999999999 - seq>:<player id>", seq the record's place in time: the
// microseconds since 2020-01-01 by Redis's clock, or one past the store's last seq when that is
// larger (so it only grows on one Redis, and follows time across the shards of a split store).
// Among equal scores (ordered by member, descending) the earlier record comes first. Stores of
// older versions counted seq from 1; their records stay earlier than every newer one.
// A hash per board maps player id -> "<score>|<member>" for the board reads' own entries.
// A daily board's keys expire two days after they were first written.

namespace leaderboard::redis_scripts {

// Accepted writes leave their audit line on the audit stream (in KEYS) in the same run; lines
// older than the retention are trimmed as new ones come. A batch's submission lines come made
// by the service (each a JSON array of the audit fields) and go into one stream entry, field
// "lines", one line per text line; a registration's line is written field by field, trimmed by
// the retention in seconds (the last ARGV) by Redis's own clock.

// KEYS: devices, names, next_id, registrations of the day, audit, the boards' version (bumped
// on a rename: names show on the boards).
// ARGV: uid, name, key, address, now, keys kept, address cap, device cap, day ttl, retention,
// shard count, shard index. A new player's id is n * count + index for the n-th new player of
// this shard, so the id names its shard.
inline constexpr const char* register_device = R"lua(
local uid, name, key, address = ARGV[1], ARGV[2], ARGV[3], ARGV[4]
local id = redis.call('HGET', KEYS[1], uid)
local previous = ''
if id then
  local player = '{lb}:player:' .. id
  local held = redis.call('HMGET', player, 'key', 'old', 'ban')
  if held[3] then return {'banned'} end
  local cap = tonumber(ARGV[8])
  if cap > 0 and tonumber(redis.call('HGET', KEYS[4], 'u:' .. uid) or '0') >= cap then return {'over_device_cap'} end
  previous = redis.call('HGET', KEYS[2], id) or ''
  local list = {}
  if held[1] then list[1] = held[1] end
  if held[2] then for k in string.gmatch(held[2], '[^,]+') do list[#list + 1] = k end end
  while #list > tonumber(ARGV[6]) - 1 do table.remove(list) end
  if #list > 0 then
    redis.call('HSET', player, 'key', key, 'old', table.concat(list, ','))
  else
    redis.call('HSET', player, 'key', key)
    redis.call('HDEL', player, 'old')
  end
  redis.call('HINCRBY', KEYS[4], 'u:' .. uid, 1)
else
  local cap = tonumber(ARGV[7])
  if cap > 0 and tonumber(redis.call('HGET', KEYS[4], 'a:' .. address) or '0') >= cap then return {'over_address_cap'} end
  id = string.format('%d', redis.call('INCR', KEYS[3]) * tonumber(ARGV[11]) + tonumber(ARGV[12]))
  redis.call('HSET', KEYS[1], uid, id)
  redis.call('HSET', '{lb}:player:' .. id, 'key', key)
  redis.call('HINCRBY', KEYS[4], 'a:' .. address, 1)
end
redis.call('EXPIRE', KEYS[4], ARGV[9])
redis.call('HSET', KEYS[2], id, name)
if previous ~= name then redis.call('INCR', KEYS[6]) end
local reason
if previous == '' then reason = 'new player "' .. name .. '"'
elseif previous ~= name then reason = 'renamed from "' .. previous .. '" to "' .. name .. '"'
else reason = 'registered again' end
local t = redis.call('TIME')
redis.call('XADD', KEYS[5], 'MINID', '~', (tonumber(t[1]) - tonumber(ARGV[10])) * 1000, '*',
  'time', ARGV[5], 'player', id, 'address', address, 'path', '/register', 'board', '', 'team', '',
  'score', '-1', 'balls', '-1', 'level', '-1', 'verdict', 'accepted', 'reason', reason)
return {'accepted', id, previous}
)lua";

// Every number a script hands to Redis comes in ARGV as text, or is formatted with %d: Lua's
// own number printing turns large totals into "1e+14".

// Replay stamps (an accepted submission's "<player>:<path>:<unq>" -> its outcome) are fields
// of one hash per span of the replay window, {lb}:stamps:<window>:<span>, spans counted by
// Redis's clock. A stamp is looked up in its span and the one before, so it is remembered for
// at least one window. The span before that is unlinked (freed off Redis's main thread) when
// a span's hash is first written; its expiry is only the fallback for a quiet store. These
// hashes are named by the scripts themselves, not passed in KEYS; they share the hash tag.
// A run reads its stamps with one HMGET per span and writes them with one HSET, where a stamp
// as a key of its own with a TTL cost a call per submission and some 165 bytes (109 as a field).

// The signed submissions of a batch, each checked and written in turn (a later one sees what
// an earlier one wrote): a submission reads its player's hash with one HMGET and writes it back
// with one HSET; the run's stamps are read and written together; a team's total is added to
// once per run, each board's totals read once after all the run's writes, and the accepted
// audit lines are one stream entry. The script keeps the Lua work per submission small: at
// run sizes of ten to thirty the interpreter, not the calls, was most of Redis's time, and
// what every call of a run has in common comes once.
// KEYS: seq, audit, the boards' version, then each call's keys.
// ARGV: daily count cap, daily runs cap, replay window, UTC day, day ttl, audit trim id (the
//   run's), then each call's arguments.
// A team call: KEYS player, team board; ARGV 't', player id, key, team, score, contribution
//   field, stamp, audit line. Replies with its verdict.
// A personal call: KEYS player, day board, day members, all-time board, all-time members;
//   ARGV 'p', player id, key, packed score, level, stamp, audit line. Replies {verdict, daily
//   best, all-time best}.
// The last element holds the totals of the team boards written to (or repeated), as pairs:
// board key, its ZRANGE WITHSCORES.
inline constexpr const char* submissions = R"lua(
-- Globals and library functions as locals: each global lookup is a table lookup per use.
local call, format, match, gmatch = redis.call, string.format, string.match, string.gmatch
local tonumber, tostring, KEYS, ARGV = tonumber, tostring, KEYS, ARGV
local function kept(old, key)
  if not old then return false end
  for k in gmatch(old, '[^,]+') do
    if k == key then return true end
  end
  return false
end

-- Values the run's calls share, passed once.
local count_cap, runs_cap, window = tonumber(ARGV[1]), tonumber(ARGV[2]), tonumber(ARGV[3])
local day, day_ttl, trim = ARGV[4], ARGV[5], ARGV[6]

-- The run's stamps: what the span and the one before hold of them (by call), and what the
-- run adds.
local time = call('TIME')
local span = math.floor(tonumber(time[1]) / window)
local micros = (tonumber(time[1]) - 1577836800) * 1000000 + tonumber(time[2])
local span_key = format('{lb}:stamps:%d:%d', window, span)
local current, before
do
  local fields = {}
  local a = 7
  while a <= #ARGV do
    if ARGV[a] == 't' then
      fields[#fields + 1] = ARGV[a + 6]
      a = a + 8
    else
      fields[#fields + 1] = ARGV[a + 5]
      a = a + 7
    end
  end
  current = call('HMGET', span_key, unpack(fields))
  before = call('HMGET', format('{lb}:stamps:%d:%d', window, span - 1), unpack(fields))
end
local fresh, added = {}, {}
local function seen_at(c, stamp)
  return fresh[stamp] or current[c] or before[c]
end
local function remember(stamp, outcome)
  fresh[stamp] = outcome
  added[#added + 1] = stamp
  added[#added + 1] = outcome
end

local lines = {}
local increments, read_boards = {}, {}
local function team(c, k, a)
  local player, board, key, field = KEYS[k], KEYS[k + 1], ARGV[a + 2], ARGV[a + 5]
  local v = call('HMGET', player, 'key', 'ban', 'day', 'n', 'r', field, 'old')
  if v[1] ~= key and not kept(v[7], key) then return 'stale_key' end
  if v[2] then return 'banned' end
  local score = tonumber(ARGV[a + 4])
  local count, runs = 1, score
  if v[3] == day then
    count = (tonumber(v[4]) or 0) + 1
    runs = (tonumber(v[5]) or 0) + score
  end
  local over
  if count_cap > 0 and count > count_cap then over = 'over_daily_count'
  elseif runs_cap > 0 and runs > runs_cap then over = 'over_daily_runs' end
  -- A request accepted before is answered so again, whatever the caps say now; a refusal keeps
  -- no stamp, so its retry is judged afresh.
  local stamp = ARGV[a + 6]
  local seen = seen_at(c, stamp)
  if over and not seen then return over end
  if seen then
    read_boards[board] = true
    return 'repeated'
  end
  remember(stamp, '0')
  call('HSET', player, 'day', day, 'n', format('%d', count), 'r', format('%d', runs),
    field, format('%d', (tonumber(v[6]) or 0) + score))
  local teams = increments[board]
  if not teams then
    teams = {}
    increments[board] = teams
  end
  local name = ARGV[a + 3]
  teams[name] = (teams[name] or 0) + score
  read_boards[board] = true
  lines[#lines + 1] = ARGV[a + 7]
  return 'accepted'
end

-- The run's records take seqs seq + 1, seq + 2 ...: from now (microseconds since 2020), or
-- past the last one taken on this Redis when its clock is behind that.
local seq, used = nil, 0
local function next_member(id)
  if not seq then seq = math.max(tonumber(call('GET', KEYS[1]) or '0') + 1, micros) - 1 end
  used = used + 1
  return format('%015d:%s', 999999999999999 - (seq + used), id)
end
local function add(fields, name, value)
  fields[#fields + 1] = name
  fields[#fields + 1] = value
end
local expiring, changed = {}, false
local function personal(c, k, a)
  local player, id, key, packed, level = KEYS[k], ARGV[a + 1], ARGV[a + 2], ARGV[a + 3], ARGV[a + 4]
  local day_field, all_field = 'd:' .. level, 'a:' .. level
  local v = call('HMGET', player, 'key', 'ban', day_field, all_field, 'm', 'old')
  if v[1] ~= key and not kept(v[6], key) then return {'stale_key'} end
  if v[2] then return {'banned'} end
  -- The player's entries ("<score>|<member>") from the copies in their hash; a player moved
  -- over from the older layout may still have them only on the boards' member hashes.
  local day_score, day_member, all_score, all_member
  if v[3] then
    local d, s, m = match(v[3], '^(%d+)|(%d+)|(.*)$')
    if d == day then day_score, day_member = s, m end
  elseif v[5] then
    local held = call('HGET', KEYS[k + 2], id)
    if held then day_score, day_member = match(held, '^(%d+)|(.*)$') end
  end
  local all_held = v[4]
  if not all_held and v[5] then all_held = call('HGET', KEYS[k + 4], id) end
  if all_held then all_score, all_member = match(all_held, '^(%d+)|(.*)$') end
  local score = tonumber(packed)
  local daily = (not day_score or tonumber(day_score) < score) and 1 or 0
  local all_time = (not all_score or tonumber(all_score) < score) and 1 or 0
  local stamp = ARGV[a + 5]
  local seen = seen_at(c, stamp)
  if seen then return {'repeated', tonumber(seen) % 2, math.floor(tonumber(seen) / 2)} end
  remember(stamp, tostring(daily + 2 * all_time))
  local copies = {}  -- fields of the player's hash to write
  if daily + all_time > 0 then
    local member = next_member(id)
    local entry = packed .. '|' .. member
    if daily == 1 then
      if day_member then call('ZREM', KEYS[k + 1], day_member) end
      call('ZADD', KEYS[k + 1], packed, member)
      call('HSET', KEYS[k + 2], id, entry)
      if not day_member then
        expiring[KEYS[k + 1]] = day_ttl
        expiring[KEYS[k + 2]] = day_ttl
      end
      add(copies, day_field, day .. '|' .. entry)
    end
    if all_time == 1 then
      if all_member then call('ZREM', KEYS[k + 3], all_member) end
      call('ZADD', KEYS[k + 3], packed, member)
      call('HSET', KEYS[k + 4], id, entry)
      add(copies, all_field, entry)
    end
    changed = true
  end
  if v[5] then
    -- A moved player's entries found on the member hashes are copied, so they are read once.
    if daily == 0 and day_score and not v[3] then
      add(copies, day_field, day .. '|' .. day_score .. '|' .. day_member)
    end
    if all_time == 0 and all_held and not v[4] then
      add(copies, all_field, all_held)
    end
  end
  if #copies > 0 then call('HSET', player, unpack(copies)) end
  lines[#lines + 1] = ARGV[a + 6]
  return {'accepted', daily, all_time}
end

local out = {}
local c, k, a = 1, 4, 7
while a <= #ARGV do
  if ARGV[a] == 't' then
    out[c] = team(c, k, a)
    k, a = k + 2, a + 8
  else
    out[c] = personal(c, k, a)
    k, a = k + 5, a + 7
  end
  c = c + 1
end
for z, teams in pairs(increments) do
  for name, score in pairs(teams) do call('ZINCRBY', z, format('%d', score), name) end
end
if used > 0 then call('SET', KEYS[1], format('%d', seq + used)) end
for key, ttl in pairs(expiring) do call('EXPIRE', key, ttl) end
if changed then call('INCR', KEYS[3]) end
if #added > 0 then
  call('HSET', span_key, unpack(added))
  -- The span's first write: the span two back is past every window now.
  if call('EXPIREAT', span_key, format('%d', (span + 3) * window), 'NX') == 1 then
    call('UNLINK', format('{lb}:stamps:%d:%d', window, span - 2))
  end
end
if #lines > 0 then
  call('XADD', KEYS[2], 'MINID', '~', trim, '*', 'lines', table.concat(lines, '\n'))
end
local totals = {}
for z in pairs(read_boards) do
  totals[#totals + 1] = z
  totals[#totals + 1] = call('ZRANGE', z, 0, -1, 'WITHSCORES')
end
out[#out + 1] = totals
return out
)lua";

// Hides (ARGV[2] = '1') or shows again a player's entries. KEYS: banned, the player's hash,
// league board, world-cup board, hidden entries, then the member hashes of every personal
// board. ARGV: player id, ban, the boards' version key (bumped).
inline constexpr const char* set_banned = R"lua(
local id, ban = ARGV[1], ARGV[2] == '1'
if (redis.call('HEXISTS', KEYS[1], id) == 1) == ban then return 0 end
redis.call('INCR', ARGV[3])
if ban then
  redis.call('HSET', KEYS[1], id, '1')
  redis.call('HSET', KEYS[2], 'ban', '1')
else
  redis.call('HDEL', KEYS[1], id)
  redis.call('HDEL', KEYS[2], 'ban')
end
local sign = ban and -1 or 1
local fields = redis.call('HGETALL', KEYS[2])
for i = 1, #fields, 2 do
  local board, team = string.match(fields[i], '^c:([^|]+)|(.*)$')
  if board then
    local z = board == 'league' and KEYS[3] or KEYS[4]
    redis.call('ZINCRBY', z, string.format('%d', sign * tonumber(fields[i + 1])), team)
  end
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

// Removes a player's entries for good: bests, their copies and team contributions (out of the
// totals unless the ban took them out already). KEYS as for set_banned; ARGV: player id,
// version key.
inline constexpr const char* delete_entries = R"lua(
local id = ARGV[1]
redis.call('INCR', ARGV[2])
local banned = redis.call('HEXISTS', KEYS[1], id) == 1
local fields = redis.call('HGETALL', KEYS[2])
local dropped = {}
for i = 1, #fields, 2 do
  local f = fields[i]
  local board, team = string.match(f, '^c:([^|]+)|(.*)$')
  if board then
    if not banned then
      local z = board == 'league' and KEYS[3] or KEYS[4]
      redis.call('ZINCRBY', z, string.format('%d', -tonumber(fields[i + 1])), team)
    end
    dropped[#dropped + 1] = f
  elseif string.find(f, '^[ad]:') then
    dropped[#dropped + 1] = f
  end
end
if #dropped > 0 then redis.call('HDEL', KEYS[2], unpack(dropped)) end
for i = 6, #KEYS do
  local held = redis.call('HGET', KEYS[i], id)
  if held then
    local _, member = string.match(held, '^(%d+)|(.*)$')
    redis.call('ZREM', (string.gsub(KEYS[i], ':member:', ':best:', 1)), member)
    redis.call('HDEL', KEYS[i], id)
  end
end
redis.call('DEL', KEYS[5])
return 1
)lua";

// The older layout kept each kind of player data in one hash for everyone ({lb}:keys,
// {lb}:oldkeys) or a key per player ({lb}:contrib:<id>, {lb}:teamday:<day>:<id>). These move it
// into the player hashes, once, when a service first starts on such a store.

// KEYS: keys, oldkeys, banned. ARGV: player ids (their contribution hashes and player hashes
// are named from them). Returns how many were moved.
inline constexpr const char* move_players = R"lua(
local moved = 0
for i = 1, #ARGV do
  local id = ARGV[i]
  local key = redis.call('HGET', KEYS[1], id)
  if key then
    local fields = {'key', key, 'm', '1'}
    local old = redis.call('HGET', KEYS[2], id)
    if old then
      fields[#fields + 1] = 'old'
      fields[#fields + 1] = old
    end
    if redis.call('HEXISTS', KEYS[3], id) == 1 then
      fields[#fields + 1] = 'ban'
      fields[#fields + 1] = '1'
    end
    local contributions = '{lb}:contrib:' .. id
    local c = redis.call('HGETALL', contributions)
    for j = 1, #c, 2 do
      fields[#fields + 1] = 'c:' .. c[j]
      fields[#fields + 1] = c[j + 1]
    end
    redis.call('HSET', '{lb}:player:' .. id, unpack(fields))
    redis.call('HDEL', KEYS[1], id)
    redis.call('HDEL', KEYS[2], id)
    redis.call('DEL', contributions)
    moved = moved + 1
  end
end
return moved
)lua";

// KEYS: a player's team counts of a day, the player's hash. ARGV: the day. The latest day's
// counts win.
inline constexpr const char* move_day_counts = R"lua(
local counts = redis.call('HMGET', KEYS[1], 'n', 'r')
if counts[1] and redis.call('HEXISTS', KEYS[2], 'key') == 1 then
  local held = redis.call('HGET', KEYS[2], 'day')
  if not held or tonumber(held) < tonumber(ARGV[1]) then
    redis.call('HSET', KEYS[2], 'day', ARGV[1], 'n', counts[1], 'r', counts[2] or '0')
  end
end
redis.call('DEL', KEYS[1])
return 1
)lua";

// Versions before the stamp hashes kept each stamp as a key of its own ({lb}:seen:<stamp>,
// with a TTL). This moves them into the stamp hash of the current span, where they are
// remembered for at least the window again. KEYS: old stamp keys. ARGV: the replay window.
// Returns how many were moved.
inline constexpr const char* move_stamps = R"lua(
local w = tonumber(ARGV[1])
local n = math.floor(tonumber(redis.call('TIME')[1]) / w)
local span = string.format('{lb}:stamps:%d:%d', w, n)
local fields = {}
for i = 1, #KEYS do
  local outcome = redis.call('GET', KEYS[i])
  if outcome then
    fields[#fields + 1] = string.sub(KEYS[i], #'{lb}:seen:' + 1)
    fields[#fields + 1] = outcome
    redis.call('DEL', KEYS[i])
  end
end
if #fields > 0 then
  redis.call('HSET', span, unpack(fields))
  redis.call('EXPIREAT', span, string.format('%d', (n + 3) * w), 'NX')
end
return #fields / 2
)lua";

// The board reads of one day and levels that meet in one batch, as one run
// (redis_pipeline.hpp's batched scripts). A read is the caller's own shard's (its entries and
// ranks here) or another shard's of a split store (how many entries here rank above the
// caller's entries on its own shard).
// KEYS: names, the boards' version; then the boards: per level the day's sorted set and member
// hash, then the all-time ones.
// ARGV: top count, the version whose top entries the callers hold ('' for none); then each
// read: its player id (digits or ''); or for another shard's 'a', then per board the caller's
// packed score ('' for none) and record order (the 15 digits of its member).
// Returns per read one flat list: for a player id the caller's name ('' when on no board), then
// per board the caller's entry ("<score>|<member>") and rank ('' and 0 when not on it); for 'a'
// per board the count above (-1 for none). Last: the version, whether the callers' top entries are
// still current, then, unless they are, each board's top entries (flat name, score, member, name
// ...). Flat lists, because Redis pays for every table a script returns.
inline constexpr const char* personal_boards = R"lua(
local call, match, unpack, tonumber, KEYS, ARGV = redis.call, string.match, unpack, tonumber, KEYS, ARGV
local top = tonumber(ARGV[1])
local version = call('GET', KEYS[2]) or '0'
local current = version == ARGV[2]
local shared = {version, current and 1 or 0}
if not current then
  for i = 3, #KEYS, 2 do
    local list = {}
    local members = call('ZREVRANGE', KEYS[i], 0, top - 1, 'WITHSCORES')
    if #members > 0 then
      local ids = {}
      for k = 1, #members / 2 do ids[k] = match(members[2 * k - 1], ':(%d+)$') or '' end
      local names = call('HMGET', KEYS[1], unpack(ids))
      for k = 1, #members / 2 do
        list[#list + 1] = names[k] or ''
        list[#list + 1] = members[2 * k]
        list[#list + 1] = members[2 * k - 1]
      end
    end
    shared[#shared + 1] = list
  end
end

-- Entries above the caller's: higher scores, and among equal scores the earlier records (a
-- larger order). Equal scores stand in member order, so the earliest of them come first in
-- descending order: the first few are read and counted while earlier than the caller's. Only
-- when all of those are earlier is the first later one found by halving the range of the ties
-- (ascending, the ranks [high - ties, high)), a member at a time, never a walk over every tie.
local few = 16
local function above(a)
  local counts = {}
  for i = 3, #KEYS, 2 do
    local score = ARGV[a]
    local n = -1
    if score ~= '' then
      local z = KEYS[i]
      n = call('ZCOUNT', z, '(' .. score, '+inf')
      local order = tonumber(ARGV[a + 1]) or 0
      local first_ties = call('ZRANGE', z, score, score, 'BYSCORE', 'REV', 'LIMIT', 0, few)
      local earlier = 0
      while earlier < #first_ties and (tonumber(match(first_ties[earlier + 1], '^(%d+)') or '0') or 0) > order do
        earlier = earlier + 1
      end
      local ties = earlier == few and call('ZCOUNT', z, score, score) or 0
      if ties <= few then
        n = n + earlier
      else
        local high = call('ZCARD', z) - n
        local first, last = high - ties, high
        while first < last do
          local mid = math.floor((first + last) / 2)
          local member = call('ZRANGE', z, mid, mid)[1]
          if (tonumber(match(member, '^(%d+)') or '0') or 0) > order then last = mid else first = mid + 1 end
        end
        n = n + high - first
      end
    end
    counts[#counts + 1] = n
    a = a + 2
  end
  return counts
end

local out = {}
local a, per_above = 3, #KEYS - 2
while a <= #ARGV do
  local pid = ARGV[a]
  if pid == 'a' then
    out[#out + 1] = above(a + 1)
    a = a + 1 + per_above
  else
    local read, found = {''}, false
    for i = 3, #KEYS, 2 do
      local entry, rank = '', 0
      local held = pid ~= '' and call('HGET', KEYS[i + 1], pid)
      if held then
        rank = call('ZREVRANK', KEYS[i], match(held, '^%d+|(.*)$'))
        if rank then
          entry, rank, found = held, rank + 1, true
        else
          rank = 0
        end
      end
      read[#read + 1] = entry
      read[#read + 1] = rank
    end
    if found then read[1] = call('HGET', KEYS[1], pid) or '' end
    out[#out + 1] = read
    a = a + 1
  end
end
out[#out + 1] = shared
return out
)lua";

// Takes one of an address's registrations of a day. KEYS: the day's registrations. ARGV:
// address, cap (0: none), day ttl. Returns 1 when taken, 0 at the cap.
inline constexpr const char* take_address_slot = R"lua(
local field, cap = 'a:' .. ARGV[1], tonumber(ARGV[2])
if cap > 0 and tonumber(redis.call('HGET', KEYS[1], field) or '0') >= cap then return 0 end
redis.call('HINCRBY', KEYS[1], field, 1)
redis.call('EXPIRE', KEYS[1], ARGV[3])
return 1
)lua";

// Takes count record seqs at once (bulk seeding), as the submissions script takes them one by
// one. KEYS: seq. ARGV: count. Returns the first.
inline constexpr const char* take_seqs = R"lua(
local t = redis.call('TIME')
local micros = (tonumber(t[1]) - 1577836800) * 1000000 + tonumber(t[2])
local first = math.max(tonumber(redis.call('GET', KEYS[1]) or '0') + 1, micros)
redis.call('SET', KEYS[1], string.format('%d', first + tonumber(ARGV[1]) - 1))
return first
)lua";

}  // namespace leaderboard::redis_scripts
