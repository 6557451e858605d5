-- 1,000,000 method calls on one object that adds to a field; prints seconds and the field.
local function run(n)
  local o = {v = 0}
  function o.m(self, x) self.v = self.v + x end
  for i = 0, n - 1 do o:m(i) end
  return o.v
end
local start = os.clock()
local r = run(1000000)
io.write(os.clock() - start, " ", r, "\n")
