-- fib(27) by plain recursion through a global function; prints seconds and the result.
function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
local start = os.clock()
local r = fib(27)
io.write(os.clock() - start, " ", r, "\n")
