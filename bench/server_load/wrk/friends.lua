-- Friend actions through the community service, for pairs of players the tool registered
-- (SS_LOAD_PLAYERS: lines "index id secret"; player 2j and 2j+1 form pair j). Both instances get
-- the same pairs at the same moment, so every action races with its twin on the other instance.
--   SS_LOAD_PHASE=send:   pair j even: both sides ask 2j -> 2j+1.
--                         pair j odd:  side a asks 2j -> 2j+1, side b asks 2j+1 -> 2j at once.
--   SS_LOAD_PHASE=accept: pair j even: 2j+1 accepts 2j, on both sides.
-- Threads walk the pairs round and round until the run ends. Every "Login Done" answer is
-- written to SS_LOAD_ACKED as the pair's number, so the tool can check each action took once.
ss_counters = {"took", "refused", "failed"}
took, refused, failed = 0, 0, 0
done_pairs = {}
answered = {}

local phase = os.getenv("SS_LOAD_PHASE") or "send"
local side = os.getenv("SS_LOAD_SIDE") or "a"
local ids, secrets = {}, {}
local count = 0
for line in io.lines(os.getenv("SS_LOAD_PLAYERS")) do
  local i, id, secret = line:match("^(%d+) (%d+) (%S+)$")
  ids[tonumber(i)] = id
  secrets[tonumber(i)] = secret
  count = count + 1
end
local pairs_n = math.floor(count / 2)
local step = tonumber(os.getenv("SS_LOAD_THREADS") or "1")
local j = nil
local last = 0

local function next_pair()
  if not j then j = ss_thread - 1 else j = j + step end
  if phase == "accept" then
    -- Only the even pairs have a request to accept.
    if j % 2 == 1 then j = j + 1 end
  end
  j = j % pairs_n
  return j
end

function request()
  local p = next_pair()
  last = p
  local a, b = 2 * p, 2 * p + 1
  local from, to, path = a, b, "/multi/bl_ekle.php"
  if phase == "send" and p % 2 == 1 and side == "b" then from, to = b, a end
  if phase == "accept" then from, to, path = b, a, "/multi/bl_kabul.php" end
  return wrk.format("POST", path,
    {["Content-Type"] = "application/x-www-form-urlencoded", ["X-Somersault-Secret"] = secrets[from]},
    "name=p" .. to .. "&myid=" .. ids[from])
end

function response(status, headers, body)
  answered[last] = true
  if status == 200 and body:sub(1, 10) == "Login Done" then
    took = took + 1
    done_pairs[#done_pairs + 1] = last
  elseif status == 200 then
    refused = refused + 1
  else
    failed = failed + 1
  end
end

function ss_done(threads)
  local file = os.getenv("SS_LOAD_ACKED")
  if not file then return end
  local out = assert(io.open(file, "w"))
  for _, t in ipairs(threads) do
    for _, p in ipairs(t:get("done_pairs")) do out:write("done ", p, "\n") end
    for p, _ in pairs(t:get("answered")) do out:write("answered ", p, "\n") end
  end
  out:close()
end
