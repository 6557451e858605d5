-- Sieve of Eratosthenes below 1,000,000 in an array of flags; prints seconds and the count.
local function run(n)
  local flags = {}
  for i = 0, n - 1 do flags[i + 1] = true end
  local count = 0
  for i = 2, n - 1 do
    if flags[i + 1] then
      count = count + 1
      for j = i * 2, n - 1, i do flags[j + 1] = false end
    end
  end
  return count
end
local start = os.clock()
local r = run(1000000)
io.write(os.clock() - start, " ", r, "\n")
