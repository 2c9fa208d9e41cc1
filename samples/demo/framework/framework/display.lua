-- Small helpers shared by the demo's scenes: the director, the window size
-- and sprites placed in one call.
local display = {}

local director = CCDirector:sharedDirector()
local size = director:getWinSize()

display.director = director
display.width = size.width
display.height = size.height
display.cx = size.width / 2
display.cy = size.height / 2

function display.newScene()
  return CCScene:create()
end

function display.newColorLayer(r, g, b, a)
  return CCLayerColor:create(ccc4(r, g, b, a or 255))
end

-- A sprite of an image file at (x, y), or nil (with a printed reason) when
-- the image cannot be read.
function display.newSprite(file, x, y)
  local sprite = CCSprite:create(file)
  if not sprite then
    print("display.newSprite: cannot load " .. tostring(file))
    return nil
  end
  sprite:setPosition(x or 0, y or 0)
  return sprite
end

function display.run(scene)
  if director:getRunningScene() then
    director:replaceScene(scene)
  else
    director:runWithScene(scene)
  end
end

return display
