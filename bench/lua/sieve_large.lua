-- The primes up to 1,000,000 by the sieve of Eratosthenes over an array of flags.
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
local r = sieve(1000000)
io.write(string.format("%.6f %d\n", os.clock() - t, r))
