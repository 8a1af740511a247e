-- GET SS_LOAD_PATH; an answer counts as served when it is 200 and, for the community service,
-- starts with "Login Done" (SS_LOAD_EXPECT).
ss_counters = {"served", "other"}
served, other = 0, 0

local path = os.getenv("SS_LOAD_PATH") or "/results.json"
local expect = os.getenv("SS_LOAD_EXPECT")

function request()
  return wrk.format("GET", path)
end

function response(status, headers, body)
  if status == 200 and (not expect or body:sub(1, #expect) == expect) then
    served = served + 1
  else
    other = other + 1
  end
end
