#pragma once

// Reads of arrays and dictionaries that scripts may have changed: an element
// of another kind is passed over with one log line naming the reader and the
// kind it wanted, never cast blindly. `reader` names the engine function that
// reads ("CCSprite::setDisplayFrameWithAnimationName"), `kind` what it takes,
// with its article ("an animation frame").

#include <cstdint>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"

namespace cocos2d {

void ccLogElementOfAnotherKind(const char* reader, unsigned int index, const char* kind);
void ccLogObjectOfAnotherKind(const char* reader, const std::string& key, const char* kind);
void ccLogObjectOfAnotherKind(const char* reader, intptr_t key, const char* kind);

// The element at index as a T; null when the index is past the end or the
// element is another kind of object (logged).
template <typename T>
T* ccElementOfKind(const CCArray* array, unsigned int index, const char* reader, const char* kind) {
  if (array == nullptr || index >= array->count()) return nullptr;
  CCObject* element = array->objectAtIndex(index);
  auto* typed = dynamic_cast<T*>(element);
  if (typed == nullptr && element != nullptr) ccLogElementOfAnotherKind(reader, index, kind);
  return typed;
}

// Calls visit(T*) for each element of the array that is a T, in order; each
// element of another kind is passed over, logged. As CCARRAY_FOREACH, the walk
// covers the elements present when it began, never reads past the array's
// current count and stops at a null element.
template <typename T, typename Visit>
void ccForEachOfKind(const CCArray* array, const char* reader, const char* kind, Visit visit) {
  const unsigned int end = array != nullptr ? array->count() : 0;
  for (unsigned int index = 0; index < end && index < array->count(); ++index) {
    CCObject* element = array->objectAtIndex(index);
    if (element == nullptr) return;
    if (auto* typed = dynamic_cast<T*>(element)) {
      visit(typed);
    } else {
      ccLogElementOfAnotherKind(reader, index, kind);
    }
  }
}

// The object stored under the key as a T; null when there is none or it is
// another kind of object (logged).
template <typename T>
T* ccObjectOfKind(const CCDictionary* dictionary, const std::string& key, const char* reader, const char* kind) {
  CCObject* object = dictionary != nullptr ? dictionary->objectForKey(key) : nullptr;
  auto* typed = dynamic_cast<T*>(object);
  if (typed == nullptr && object != nullptr) ccLogObjectOfAnotherKind(reader, key, kind);
  return typed;
}

template <typename T>
T* ccObjectOfKind(const CCDictionary* dictionary, intptr_t key, const char* reader, const char* kind) {
  CCObject* object = dictionary != nullptr ? dictionary->objectForKey(key) : nullptr;
  auto* typed = dynamic_cast<T*>(object);
  if (typed == nullptr && object != nullptr) ccLogObjectOfAnotherKind(reader, key, kind);
  return typed;
}

// Calls visit(T*, const CCDictionaryElement*) for each object of the
// dictionary that is a T, in insertion order; each object of another kind is
// passed over, logged. As with CCDICT_FOREACH, visit may remove the element
// it is given, but no other.
template <typename T, typename Visit>
void ccForEachOfKind(const CCDictionary* dictionary, const char* reader, const char* kind, Visit visit) {
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(dictionary, element) {
    if (auto* typed = dynamic_cast<T*>(element->getObject())) {
      visit(typed, static_cast<const CCDictionaryElement*>(element));
    } else if (dictionary->getKeyType() == CCDictionary::kKeyTypeInt) {
      ccLogObjectOfAnotherKind(reader, element->getIntKey(), kind);
    } else {
      ccLogObjectOfAnotherKind(reader, std::string(element->getStrKey()), kind);
    }
  }
}

}  // namespace cocos2d
