-- A counting loop of 1,000,000 turns with nothing in it.
local function run()
  for i = 0, 999999 do end
  return 1000000
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
