-- The player runs this module first, with require "main", once the engine is up.

-- Every error a script raises comes here with its message: the ones in main
-- below, and the ones in the functions the engine calls later (touch, menu,
-- keypad and node listeners, scheduled functions).
function __G__TRACKBACK__(message)
  print("LUA ERROR: " .. tostring(message))
  print(debug.traceback())
end

-- The game is laid out in points of a 320 x 568 screen, whatever the size of
-- the view in pixels.
CCEGLView:sharedOpenGLView():setDesignResolutionSize(320, 568, kResolutionShowAll)

-- main's own errors reach the handler through xpcall: the engine looked for
-- the handler before main defined it. Raising again makes main fail, and a
-- headless run of the player then stops at its first frame with status 1.
local started = xpcall(function()
  local title = require("scenes.title")
  CCDirector:sharedDirector():runWithScene(title.newScene())
end, __G__TRACKBACK__)
if not started then error("the game could not start", 0) end
