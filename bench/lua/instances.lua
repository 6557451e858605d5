-- 200,000 objects of a class made by its constructor, two fields read from each.
local Point = {}
Point.__index = Point
function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end
local function run()
  local s = 0
  for i = 0, 199999 do
    local p = Point.new(i, i + 1)
    s = s + p.x + p.y
  end
  return s
end
dofile((arg[0]:match("^(.*/)") or "./") .. "timed.lua")(run)
