-- 200,000 short texts built from numbers and joined, their lengths summed; prints seconds and the total.
local function run(n)
  local total = 0
  for i = 0, n - 1 do
    local s = "item" .. i .. ":" .. (i * 2)
    total = total + #s
  end
  return total
end
local start = os.clock()
local r = run(200000)
io.write(os.clock() - start, " ", r, "\n")
