-- fib(27), as bench/class_script_bench.cpp runs it in the class-source language.
local function fib(n)
  if n < 2 then return n end
  return fib(n - 1) + fib(n - 2)
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(fib, 27)
