#pragma once

// What the Lua engine needs of the scene-graph classes that its protocol
// operations receive: the listener records of nodes, layers and menu items,
// the tag of a menu item, the script handler of a call-func action and the
// values of an accelerometer sample. Kept in one file so that the engine
// itself depends only on CCScriptEventDispatcher.

namespace cocos2d {

class CCNode;
class CCLayer;
class CCMenuItem;
class CCCallFunc;
struct CCAcceleration;
class CCScriptEventDispatcher;

CCScriptEventDispatcher* scriptListenersOf(CCNode* node);
CCScriptEventDispatcher* scriptListenersOf(CCLayer* layer);
CCScriptEventDispatcher* scriptListenersOf(CCMenuItem* item);
int tagOfMenuItem(CCMenuItem* item);
int scriptHandlerOf(CCCallFunc* action);
// False when there is no sample.
bool readAcceleration(const CCAcceleration* sample, float* x, float* y, float* z, float* timestamp);

}  // namespace cocos2d
