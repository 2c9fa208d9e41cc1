#pragma once

// Container operations as scripts reach them: indexes and keys from Lua are
// checked here, so a bad one gives nil or no effect and a log line instead of
// reaching the engine's assertions. An array or dictionary its owner marked
// read-only for scripts (a node's children, a timeline's frames, an
// armature's bones) is not changed at all (a log line names the calls to use).
// Each helper is named after its Lua method, which the self error names.

#include <string>

#include <tolua++.h>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/base/CCString.h"

namespace cocos2d::lua_containers {

CCObject* objectAtIndex(CCArray* self, unsigned int index);
void insertObject(CCArray* self, CCObject* object, unsigned int index);
void removeLastObject(CCArray* self, bool release = true);
void removeObjectAtIndex(CCArray* self, unsigned int index, bool release = true);
void fastRemoveObjectAtIndex(CCArray* self, unsigned int index);
void exchangeObjectAtIndex(CCArray* self, unsigned int first, unsigned int second);
void replaceObjectAtIndex(CCArray* self, unsigned int index, CCObject* object, bool release = true);
void addObject(CCArray* self, CCObject* object);
void addObjectsFromArray(CCArray* self, CCArray* other);
void removeObject(CCArray* self, CCObject* object, bool release = true);
void removeObjectsInArray(CCArray* self, CCArray* other);
void removeAllObjects(CCArray* self);
void fastRemoveObject(CCArray* self, CCObject* object);
void exchangeObject(CCArray* self, CCObject* first, CCObject* second);
void reverseObjects(CCArray* self);

// The dictionary's overload chains: a number key is tried first, so a string
// that Lua reads as a number is an integer key. A nil string key finds nothing.
CCObject* objectForKey(CCDictionary* self, int key);
CCObject* objectForKey(CCDictionary* self, const char* key);
CCString* valueForKey(CCDictionary* self, int key);
CCString* valueForKey(CCDictionary* self, const char* key);
void setObject(CCDictionary* self, CCObject* object, int key);
void setObject(CCDictionary* self, CCObject* object, const char* key);
void removeObjectForKey(CCDictionary* self, int key);
void removeObjectForKey(CCDictionary* self, const char* key);
void removeObjectsForKeys(CCDictionary* self, CCArray* keys);
void removeAllObjects(CCDictionary* self);
CCArray* allKeys(CCDictionary* self);
CCArray* allKeysForObject(CCDictionary* self, CCObject* object);
// A relative path is written below the writable folder and may not climb out
// of it with "..".
bool writeToFile(CCDictionary* self, const char* path);

void insert(CCPointArray* self, CCPoint point, unsigned int index);
void replace(CCPointArray* self, CCPoint point, unsigned int index);
void remove(CCPointArray* self, unsigned int index);
// The first point of the list as a collected CCPoint, or nil when it is empty.
lua_Object fetchPoints(CCPointArray* self, lua_State* L);

// Where a script's file name is written: see writeToFile. Empty when refused.
std::string scriptWritePath(const char* path);

}  // namespace cocos2d::lua_containers
