-- Appended to every load script by the load tool: one line "ss key=value ..." with the run's
-- figures and the script's counters (the globals named in ss_counters) summed over threads.
local ss_threads = {}
local ss_thread_count = 0

function setup(thread)
  ss_thread_count = ss_thread_count + 1
  thread:set("ss_thread", ss_thread_count)
  table.insert(ss_threads, thread)
end

function done(summary, latency, requests)
  local e = summary.errors
  local line = string.format(
    "ss requests=%d seconds=%.3f p50_us=%d p99_us=%d connect=%d read=%d write=%d timeout=%d status=%d",
    summary.requests, summary.duration / 1e6, latency:percentile(50), latency:percentile(99),
    e.connect, e.read, e.write, e.timeout, e.status)
  for _, name in ipairs(ss_counters or {}) do
    local sum = 0
    for _, t in ipairs(ss_threads) do sum = sum + (t:get(name) or 0) end
    line = line .. string.format(" c_%s=%d", name, sum)
  end
  if ss_done then ss_done(ss_threads) end
  io.write("\n" .. line .. "\n")
end
