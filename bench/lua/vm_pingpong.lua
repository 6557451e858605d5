-- 1,000,000 switches driven from the script: 500,000 resumes of a
-- coroutine that hands back a value each time; prints seconds and the sum.
local function run(n)
  local co = coroutine.wrap(function() while true do coroutine.yield(1) end end)
  local s = 0
  for i = 1, n do s = s + co() end
  return s
end
local start = os.clock()
local r = run(500000)
io.write(os.clock() - start, " ", r, "\n")
