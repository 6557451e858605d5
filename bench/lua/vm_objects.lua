-- 500,000 objects of two fields made and read back; prints seconds and the sum.
local function run(n)
  local s = 0
  for i = 0, n - 1 do
    local o = {x = i, y = i * 2}
    s = s + o.x + o.y
  end
  return s
end
local start = os.clock()
local r = run(500000)
io.write(os.clock() - start, " ", r, "\n")
