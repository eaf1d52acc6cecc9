-- wrk script: POSTs the request lines of a file in turn ("PATH<TAB>JSON body" per line; each
-- wrk thread starts at its own offset) and counts replies that carry "result":true, so a run
-- that is quietly refused shows up in the figures. The file is given after "--", then a run
-- number (0 to 999). Every request carries a stamp (unq) of its own, as the game's do, unique
-- across the runs of one benchmark too, so no submission is taken for a retry.

local paths, bodies = {}, {}
local next_index = 1
local sent = 0
local run = 0
accepted = 0
refused = 0
local threads = {}

function setup(thread)
  thread:set("id", #threads)
  table.insert(threads, thread)
end

function init(args)
  local file = assert(io.open(args[1], "r"))
  for line in file:lines() do
    local tab = line:find("\t", 1, true)
    paths[#paths + 1] = line:sub(1, tab - 1)
    bodies[#bodies + 1] = line:sub(tab + 1)
  end
  file:close()
  next_index = (id * 7919) % #paths + 1
  run = tonumber(args[2] or "0") % 1000
end

local headers = {["Content-Type"] = "application/json"}

function request()
  local i = next_index
  next_index = next_index % #paths + 1
  sent = sent + 1
  -- 17 digits: the run, the thread, then a count.
  local unq = string.format("%03d%02d%012d", run, id, sent)
  return wrk.format("POST", paths[i] .. "?unq=" .. unq, headers, bodies[i])
end

function response(status, headers, body)
  if status == 200 and body:find('"result":true', 1, true) then
    accepted = accepted + 1
  else
    refused = refused + 1
  end
end

function done(summary, latency, requests)
  local ok, bad = 0, 0
  for _, thread in ipairs(threads) do
    ok = ok + thread:get("accepted")
    bad = bad + thread:get("refused")
  end
  io.write(string.format("accepted %d refused %d\n", ok, bad))
end
