-- POST the contact form of the community service: every request a stored message (from a fresh
-- install, id 0), with a subject of its own; the acknowledged subjects go to SS_LOAD_ACKED.
ss_counters = {"acked", "refused", "failed"}
acked, refused, failed = 0, 0, 0
acked_names = {}

local tag = os.getenv("SS_LOAD_TAG") or "a"
local n = 0
local last = ""

function request()
  n = n + 1
  last = tag .. ss_thread .. "-" .. n
  return wrk.format("POST", "/multi/bl_mesaj_gonder.php",
    {["Content-Type"] = "application/x-www-form-urlencoded"},
    "mail=load%40example.org&subject=" .. last .. "&myid=0")
end

function response(status, headers, body)
  if status == 200 and body:sub(1, 10) == "Login Done" then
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
