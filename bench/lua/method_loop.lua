-- One million method calls on an object that adds to a field.
local Counter = {}
Counter.__index = Counter
function Counter.new() return setmetatable({n = 0}, Counter) end
function Counter:inc(x) self.n = self.n + x end
local t = os.clock()
local c = Counter.new()
for i = 0, 999999 do c:inc(1) end
io.write(string.format("%.6f %d\n", os.clock() - t, c.n))
