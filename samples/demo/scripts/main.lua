-- The demo's start: any error prints with a traceback, then the game goes on
-- with whatever it had built.
function __G__TRACKBACK__(message)
  print("----------------------------------------")
  print("LUA ERROR: " .. tostring(message) .. "\n")
  print(debug.traceback())
  print("----------------------------------------")
end

-- Run under the handler: "require 'main'" was called before it existed.
xpcall(function()
  local display = require("framework.display")
  local title = require("title")
  display.run(title.newScene())
end, __G__TRACKBACK__)
