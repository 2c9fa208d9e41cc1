/*
 * Stands between Lua calls and the engine's arrays, dictionaries and point lists, forwarding a
 * call only once its guards have passed. The guards are joined with &&, read-only first, then the
 * object, then the index, so a refused call stops at the first failure and reports only that one.
 * Changes to arrays and dictionaries ask the read-only guard; point lists have no such mark and
 * check only the index. File names for writing take a separate path, through scriptWritePath,
 * which turns a script's name into the full target or into an empty string.
 */
#include "scripting/lua/bindings/cocos2dx/base/LuaContainerHelpers.h"

#include <sstream>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"

namespace cocos2d::lua_containers {
namespace {

// Each refusal is said once per container and function.
bool indexBelow(const CCObject* self, unsigned int index, unsigned int count, const char* function) {
  // The count is an exclusive bound chosen by the caller: reads, removals and replacements pass
  // the container's size, while insertions pass the size plus one.
  if (index < count) return true;
  ccSayOnce(self, std::string(function) + " index", [&] {
    // An empty container needs its own wording: the count is unsigned, so count - 1 would wrap
    // round and the line would report a huge upper limit.
    if (count == 0)
      return ccNameOf(self) + ": " + ccFormat("%s: index %u: it holds nothing; nothing changes", function, index);
    return ccNameOf(self) + ": " +
           ccFormat("%s: index %u is outside 0 to %u; nothing changes", function, index, count - 1);
  });
  return false;
}

bool objectGiven(const CCObject* self, const CCObject* object, const char* function) {
  if (object != nullptr) return true;
  ccSayOnce(self, std::string(function) + " nil",
            [&] { return ccNameOf(self) + ": " + function + ": nil object refused"; });
  return false;
}

bool changeable(const CCArray* self, const char* function) {
  if (!self->isReadOnlyForScripts()) return true;
  ccSayOnce(self, std::string(function) + " read-only",
            [&] { return ccFormat("CCArray:%s: the array holds %s", function, self->readOnlyHolding()); });
  return false;
}

bool changeable(const CCDictionary* self, const char* function) {
  if (!self->isReadOnlyForScripts()) return true;
  ccSayOnce(self, std::string(function) + " read-only",
            [&] { return ccFormat("CCDictionary:%s: the dictionary holds %s", function, self->readOnlyHolding()); });
  return false;
}

}  // namespace

CCObject* objectAtIndex(CCArray* self, unsigned int index) {
  return indexBelow(self, index, self->count(), "objectAtIndex") ? self->objectAtIndex(index) : nullptr;
}

// An index equal to the size is accepted and appends. With 3 objects the bound is 4, so 0 to 3
// pass, and 4 is refused as outside 0 to 3.
void insertObject(CCArray* self, CCObject* object, unsigned int index) {
  if (changeable(self, "insertObject") && objectGiven(self, object, "insertObject") &&
      indexBelow(self, index, self->count() + 1, "insertObject"))
    self->insertObject(object, index);
}

// An empty array is left alone without a log line, unlike the removals that take an index.
void removeLastObject(CCArray* self, bool release) {
  if (changeable(self, "removeLastObject") && self->count() > 0) self->removeLastObject(release);
}

void removeObjectAtIndex(CCArray* self, unsigned int index, bool release) {
  if (changeable(self, "removeObjectAtIndex") && indexBelow(self, index, self->count(), "removeObjectAtIndex"))
    self->removeObjectAtIndex(index, release);
}

void fastRemoveObjectAtIndex(CCArray* self, unsigned int index) {
  if (changeable(self, "fastRemoveObjectAtIndex") && indexBelow(self, index, self->count(), "fastRemoveObjectAtIndex"))
    self->fastRemoveObjectAtIndex(index);
}

// Both indexes are checked before anything moves, so a bad second one leaves the first in place.
// They share one cause, so once either has been reported for this array, a later bad one stays
// silent.
void exchangeObjectAtIndex(CCArray* self, unsigned int first, unsigned int second) {
  if (changeable(self, "exchangeObjectAtIndex") && indexBelow(self, first, self->count(), "exchangeObjectAtIndex") &&
      indexBelow(self, second, self->count(), "exchangeObjectAtIndex"))
    self->exchangeObjectAtIndex(first, second);
}

void replaceObjectAtIndex(CCArray* self, unsigned int index, CCObject* object, bool release) {
  if (changeable(self, "replaceObjectAtIndex") && objectGiven(self, object, "replaceObjectAtIndex") &&
      indexBelow(self, index, self->count(), "replaceObjectAtIndex"))
    self->replaceObjectAtIndex(index, object, release);
}

void addObject(CCArray* self, CCObject* object) {
  if (changeable(self, "addObject") && objectGiven(self, object, "addObject")) self->addObject(object);
}

void addObjectsFromArray(CCArray* self, CCArray* other) {
  if (changeable(self, "addObjectsFromArray")) self->addObjectsFromArray(other);
}

void removeObject(CCArray* self, CCObject* object, bool release) {
  if (changeable(self, "removeObject")) self->removeObject(object, release);
}

void removeObjectsInArray(CCArray* self, CCArray* other) {
  if (changeable(self, "removeObjectsInArray")) self->removeObjectsInArray(other);
}

void removeAllObjects(CCArray* self) {
  if (changeable(self, "removeAllObjects")) self->removeAllObjects();
}

void fastRemoveObject(CCArray* self, CCObject* object) {
  if (changeable(self, "fastRemoveObject")) self->fastRemoveObject(object);
}

void exchangeObject(CCArray* self, CCObject* first, CCObject* second) {
  if (changeable(self, "exchangeObject")) self->exchangeObject(first, second);
}

void reverseObjects(CCArray* self) {
  if (changeable(self, "reverseObjects")) self->reverseObjects();
}

// Widening the key to intptr_t picks the engine's integer-key overload; the braces permit only a
// conversion that loses nothing, so negative keys keep their value.
CCObject* objectForKey(CCDictionary* self, int key) { return self->objectForKey(intptr_t{key}); }

// The null test comes before the std::string is built, because constructing one from a null
// pointer is undefined.
CCObject* objectForKey(CCDictionary* self, const char* key) {
  return key ? self->objectForKey(std::string(key)) : nullptr;
}

CCString* valueForKey(CCDictionary* self, int key) { return const_cast<CCString*>(self->valueForKey(intptr_t{key})); }

// A null key is looked up as the empty string here, where objectForKey returns null without asking
// the dictionary. The const_cast only drops the const of the engine's result to fit the return
// type.
CCString* valueForKey(CCDictionary* self, const char* key) {
  return const_cast<CCString*>(self->valueForKey(std::string(key ? key : "")));
}

void setObject(CCDictionary* self, CCObject* object, int key) {
  if (changeable(self, "setObject") && objectGiven(self, object, "setObject")) self->setObject(object, intptr_t{key});
}

// The key is tested last, so a read-only dictionary or a nil object is still reported; a null key
// alone does nothing and logs nothing.
void setObject(CCDictionary* self, CCObject* object, const char* key) {
  if (changeable(self, "setObject") && objectGiven(self, object, "setObject") && key)
    self->setObject(object, std::string(key));
}

void removeObjectForKey(CCDictionary* self, int key) {
  if (changeable(self, "removeObjectForKey")) self->removeObjectForKey(intptr_t{key});
}

void removeObjectForKey(CCDictionary* self, const char* key) {
  if (changeable(self, "removeObjectForKey") && key) self->removeObjectForKey(std::string(key));
}

void removeObjectsForKeys(CCDictionary* self, CCArray* keys) {
  if (changeable(self, "removeObjectsForKeys")) self->removeObjectsForKeys(keys);
}

void removeAllObjects(CCDictionary* self) {
  if (changeable(self, "removeAllObjects")) self->removeAllObjects();
}

CCArray* allKeys(CCDictionary* self) { return self->allKeys(); }

CCArray* allKeysForObject(CCDictionary* self, CCObject* object) { return self->allKeysForObject(object); }

// Gives the path to write to, or an empty string for a null, empty or refused name, so callers
// must test for empty before writing.
std::string scriptWritePath(const char* path) {
  if (path == nullptr || *path == '\0') return {};
  std::string name(path);
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  if (files->isAbsolutePath(name)) return name;
  std::istringstream parts(name);
  for (std::string part; std::getline(parts, part, '/');) {
    // Only a whole component equal to ".." is refused: "a..b/x" passes, while "saves/../x" is
    // refused even though it would end up inside the folder.
    if (part == "..") {
      ccSayOnceHere("refused to write %s: it climbs out of the writable folder", ccQuoted(path).c_str());
      return {};
    }
  }
  std::string folder = files->getWritablePath();
  // Adds the separator only when it is missing, so "/data" and "/data/" both give "/data/x" for
  // "x". The empty test must come first, since back() on an empty string is undefined.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder + name;
}

bool writeToFile(CCDictionary* self, const char* path) {
  const std::string target = scriptWritePath(path);
  return !target.empty() && self->writeToFile(target.c_str());
}

// As with insertObject, an index equal to the size is accepted and adds the point at the end.
void insert(CCPointArray* self, CCPoint point, unsigned int index) {
  if (indexBelow(self, index, self->count() + 1, "insert")) self->insert(point, index);
}

void replace(CCPointArray* self, CCPoint point, unsigned int index) {
  if (indexBelow(self, index, self->count(), "replace")) self->replace(point, index);
}

void remove(CCPointArray* self, unsigned int index) {
  if (indexBelow(self, index, self->count(), "remove")) self->remove(index);
}

lua_Object fetchPoints(CCPointArray* self, lua_State* L) {
  if (self->count() == 0) {
    lua_pushnil(L);
  } else {
    luaPushValue(L, self->get(0), "CCPoint");
  }
  // The value just pushed is on top of the stack, so the top is its index, which is what a
  // lua_Object holds.
  return lua_gettop(L);
}

}  // namespace cocos2d::lua_containers
