-- A counting loop of 1,000,000 turns with nothing in it.
local function run()
  for i = 0, 999999 do end
  return 1000000
end
local t = os.clock()
local r = run()
io.write(string.format("%.6f %d\n", os.clock() - t, r))
