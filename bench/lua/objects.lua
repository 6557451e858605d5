-- 200,000 records made as table literals, two fields read from each.
local function run()
  local s = 0
  for i = 0, 199999 do
    local p = {x = i, y = i + 1}
    s = s + p.x + p.y
  end
  return s
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
