-- A text of 100,000 numbers, each followed by a comma, built in the usual
-- way of each language (here a table of pieces joined once).
local function run()
  local parts = {}
  for i = 0, 99999 do parts[#parts + 1] = i .. "," end
  return #table.concat(parts)
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
