-- One million calls of a function value that reads a captured number.
local function make(k) return function(x) return x + k end end
local function run()
  local add = make(3)
  local s = 0
  for i = 0, 999999 do s = s + add(i) end
  return s
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
