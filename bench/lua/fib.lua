-- fib(27), as bench/class_script_bench.cpp runs it in the class-source language.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
local t = os.clock()
local r = fib(27)
io.write(string.format("%.6f %d\n", os.clock() - t, r))
