-- POST /newfile.php (or SS_LOAD_PATH): every request a recording of its own, named after the run
-- tag, the thread and its count. One connection a thread, so each answer belongs to the thread's
-- last request: the names the server acknowledged are written to SS_LOAD_ACKED for the tool to
-- find in the database afterwards.
ss_counters = {"acked", "refused", "failed"}
acked, refused, failed = 0, 0, 0
acked_names = {}

local tag = os.getenv("SS_LOAD_TAG") or "a"
local path = os.getenv("SS_LOAD_PATH") or "/newfile.php"
local n = 0
local last = ""
-- Five seconds of a figure standing on the trampoline, ten samples a second.
local posRot = string.rep("0x1.25x0.5x0x0x0x1x1x", 50)

function request()
  n = n + 1
  last = tag .. ss_thread .. "-" .. n
  return wrk.format("POST", path, {["Content-Type"] = "application/x-www-form-urlencoded"},
    "posRot=" .. posRot .. "&level=3&PLayerName=" .. last .. "&Country=English")
end

function response(status, headers, body)
  if status == 200 then
    acked = acked + 1
    acked_names[#acked_names + 1] = last
  elseif status < 500 then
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
    for _, name in ipairs(t:get("acked_names")) do out:write(name, "\n") end
  end
  out:close()
end
