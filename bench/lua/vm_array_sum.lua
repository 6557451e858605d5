-- An array of 100,000 numbers summed by index 20 times; prints seconds and the sum.
local function run(n, times)
  local a = {}
  for i = 0, n - 1 do a[i + 1] = i end
  local s = 0
  for t = 1, times do
    for i = 1, #a do s = s + a[i] end
  end
  return s
end
local start = os.clock()
local r = run(100000, 20)
io.write(os.clock() - start, " ", r, "\n")
