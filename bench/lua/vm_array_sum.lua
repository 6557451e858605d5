-- An array of N numbers (first argument, 100,000 by default) summed by index
-- R times (second argument, 20); prints seconds and the sum.
local function run(n, times)
  local a = {}
  for i = 0, n - 1 do a[i + 1] = i end
  local s = 0
  for t = 1, times do
    for i = 1, #a do s = s + a[i] end
  end
  return s
end
local n, times = tonumber(arg[1]) or 100000, tonumber(arg[2]) or 20
local start = os.clock()
local r = run(n, times)
io.write(os.clock() - start, " ", r, "\n")
