-- The primes up to 100,000 by the sieve of Eratosthenes over an array of
-- flags, ten times (sieve_large.lua does one sieve of 1,000,000).
local function sieve(n)
  local flags = {}
  for i = 0, n do flags[i] = true end
  local count = 0
  for p = 2, n do
    if flags[p] then
      count = count + 1
      for k = p + p, n, p do flags[k] = false end
    end
  end
  return count
end
local t = os.clock()
local r = 0
for i = 1, 10 do r = r + sieve(100000) end
io.write(string.format("%.6f %d\n", os.clock() - t, r))
