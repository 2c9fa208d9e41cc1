-- Script functions called every frame through the director's scheduler.
local scheduler = {}

local shared = CCDirector:sharedDirector():getScheduler()

-- Calls fn(dt) every frame until unscheduled; returns the entry id.
function scheduler.everyFrame(fn)
  return shared:scheduleScriptFunc(fn, 0, false)
end

function scheduler.unschedule(entry)
  shared:unscheduleScriptEntry(entry)
end

return scheduler
