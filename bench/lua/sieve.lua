-- The primes up to N (first argument, 100,000 by default) by the sieve of
-- Eratosthenes over an array of flags, repeated R times (second argument, 10).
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
local function run(n, times)
  local r = 0
  for i = 1, times do r = r + sieve(n) end
  return r
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run, tonumber(arg[1]) or 100000, tonumber(arg[2]) or 10)
