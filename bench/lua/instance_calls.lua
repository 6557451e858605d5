-- One million calls of a method of another object that adds to its field.
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:inc(x) self.n = self.n + x end
local function run()
  local c = Counter.new()
  for i = 0, 999999 do c:inc(1) end
  return c.n
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
