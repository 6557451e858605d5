-- 1,000,000 switches: 500,000 resumes, each answered by a yield; prints seconds.
local co = coroutine.wrap(function() while true do coroutine.yield() end end)
local start = os.clock()
for i = 1, 500000 do co() end
io.write(os.clock() - start, " 500000\n")
