#pragma once

// delete on the shared timeline cache or node reader, which their class owns.

struct lua_State;

namespace cocos2d {

// Replaces the generated delete of ActionTimelineCache and NodeReader: on the
// shared instance it purges, as the class's purge does, and leaves the
// instance to its class (deleting it would leave the class a freed
// instance); on any other object it is the generated delete. Runs after the
// timelines unit has opened.
void replaceSharedInstanceDeletes(lua_State* L);

}  // namespace cocos2d
