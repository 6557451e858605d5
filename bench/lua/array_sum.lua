-- An array of 100,000 numbers filled, then summed ten times by index.
local function run()
  local a = {}
  for i = 0, 99999 do a[i] = i end
  local s = 0
  for r = 1, 10 do
    for j = 0, 99999 do s = s + a[j] end
  end
  return s
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
