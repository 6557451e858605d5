-- A binary tree of depth 14 built and counted, four times.
local function make(d)
  if d == 0 then return {false, false} end
  return {make(d - 1), make(d - 1)}
end
local function check(t)
  if not t[1] then return 1 end
  return 1 + check(t[1]) + check(t[2])
end
local function run()
  local total = 0
  for i = 1, 4 do total = total + check(make(14)) end
  return total
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
