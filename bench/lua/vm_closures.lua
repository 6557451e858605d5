-- 500,000 closures made over a parameter and each called once; prints seconds and the sum.
local function make(k) return function(x) return x + k end end
local function run(n)
  local s = 0
  for i = 0, n - 1 do
    local f = make(i)
    s = s + f(1)
  end
  return s
end
local start = os.clock()
local r = run(500000)
io.write(os.clock() - start, " ", r, "\n")
