-- An array of N numbers (first argument, 100,000 by default) filled, then
-- summed R times by index (second argument, 10).
local function run(n, times)
  local a = {}
  for i = 0, n - 1 do a[i] = i end
  local s = 0
  for r = 1, times do
    for j = 0, n - 1 do s = s + a[j] end
  end
  return s
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run, tonumber(arg[1]) or 100000, tonumber(arg[2]) or 10)
