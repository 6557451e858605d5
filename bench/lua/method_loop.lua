-- One million method calls on an object that adds to a field.
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:inc(x) self.n = self.n + x end
function Counter:loop()
  self.n = 0
  for i = 0, 999999 do self:inc(1) end
  return self.n
end
local c = Counter.new()
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(function() return c:loop() end)
