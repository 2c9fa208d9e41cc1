/*
 * Implements a dictionary over a uthash table whose keys are either strings or integers, fixed by
 * the first key stored. Lookups go through findElement, and changes go through addElement and
 * removeElement, which call ccContentsChange before touching the table. An element holds one
 * reference to its object from the moment it is added until it is removed. Walks such as allKeys
 * and copyWithZone follow the element chain, which uthash keeps in insertion order.
 */
#include "cocos2dx/base/CCDictionary.h"

#include <strings.h>

#include <cstring>
#include <type_traits>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccContainerNesting.h"
#include "cocos2dx/base/ccWatchedContents.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCDictionaryElement::CCDictionaryElement(const char* key, size_t keyLength, CCObject* object)
    : m_sKey(key, keyLength), m_iKey(0), m_pObject(object), hh() {}

CCDictionaryElement::CCDictionaryElement(intptr_t key, CCObject* object) : m_iKey(key), m_pObject(object), hh() {}

CCDictionary::CCDictionary() : m_pElements(nullptr), m_eKeyType(kKeyTypeNone) {}

CCDictionary::~CCDictionary() {
  // removeElement makes this call per element, so an empty dictionary would otherwise go away
  // without one.
  ccContentsChange(static_cast<const CCObject*>(this));
  removeAllObjects();
}

CCDictionary* CCDictionary::create() {
  CCDictionary* p = new CCDictionary();
  p->autorelease();
  return p;
}

CCDictionary* CCDictionary::createWithDictionary(CCDictionary* dict) {
  if (!dict) {
    ccSayOnceHere("CCDictionary::createWithDictionary: null dictionary");
    return nullptr;
  }
  CCObject* p = dict->copy();
  p->autorelease();
  return static_cast<CCDictionary*>(p);
}

unsigned int CCDictionary::count() const { return m_pElements ? HASH_COUNT(m_pElements) : 0; }

CCDictionaryElement* CCDictionary::findElement(const std::string& key) const {
  if (m_eKeyType != kKeyTypeString) {
    return nullptr;
  }
  const char* text = key.c_str();
  CCDictionaryElement* found = nullptr;
  // The length stops at the first zero byte, as it does in storeObject, so both agree on what the
  // key is: "a", a zero byte and "b" looks up "a".
  HASH_FIND(hh, m_pElements, text, std::strlen(text), found);
  return found;
}

CCDictionaryElement* CCDictionary::findElement(intptr_t key) const {
  if (m_eKeyType != kKeyTypeInt) {
    return nullptr;
  }
  CCDictionaryElement* found = nullptr;
  // Integer keys are hashed and compared as the raw bytes of an intptr_t, so the size here must
  // match the one given in addElement.
  HASH_FIND(hh, m_pElements, &key, sizeof(key), found);
  return found;
}

CCObject* CCDictionary::objectForKey(const std::string& key) const {
  CCDictionaryElement* element = findElement(key);
  return element ? element->m_pObject : nullptr;
}

CCObject* CCDictionary::objectForKey(intptr_t key) const {
  CCDictionaryElement* element = findElement(key);
  return element ? element->m_pObject : nullptr;
}

const CCString* CCDictionary::valueForKey(const std::string& key) const {
  CCString* str = dynamic_cast<CCString*>(objectForKey(key));
  // A missing key and an object that is not a CCString both give an empty string, so the caller
  // cannot tell these apart from a stored empty one.
  return str ? str : CCString::create("");
}

const CCString* CCDictionary::valueForKey(intptr_t key) const {
  CCString* str = dynamic_cast<CCString*>(objectForKey(key));
  return str ? str : CCString::create("");
}

CCObject* CCDictionary::keyObject(const CCDictionaryElement* element) const {
  if (m_eKeyType == kKeyTypeInt) {
    // The box holds an int, so where intptr_t has 64 bits the key 4294967297 comes out as 1.
    return CCInteger::create(static_cast<int>(element->m_iKey));
  }
  return CCString::create(element->m_sKey);
}

CCArray* CCDictionary::allKeys() const {
  unsigned int n = count();
  if (n == 0) {
    // An empty dictionary answers null, not an empty array, so callers must check before using the
    // result.
    return nullptr;
  }
  CCArray* keys = CCArray::createWithCapacity(n);
  for (CCDictionaryElement* e = m_pElements; e; e = e->nextElement()) {
    keys->addObject(keyObject(e));
  }
  return keys;
}

CCArray* CCDictionary::allKeysForObject(CCObject* object) const {
  unsigned int n = count();
  if (n == 0) {
    return nullptr;
  }
  CCArray* keys = CCArray::createWithCapacity(n);
  for (CCDictionaryElement* e = m_pElements; e; e = e->nextElement()) {
    // Objects are matched by address, not by value. When none match, the result is an empty array;
    // null is kept for an empty dictionary.
    if (e->m_pObject == object) {
      keys->addObject(keyObject(e));
    }
  }
  return keys;
}

CCObject* CCDictionary::randomObject() const {
  CCArray* keys = allKeys();
  if (!keys) {
    return nullptr;
  }
  // The draw picks a position in the key array; the element at that position
  // is the answer, so integer keys beyond 32 bits are found too.
  unsigned int index = keys->indexOfObject(keys->randomObject());
  CCDictionaryElement* e = m_pElements;
  // allKeys walked this same chain, so positions agree: index 2 means two steps from the head.
  for (unsigned int i = 0; e && i < index; ++i) {
    e = e->nextElement();
  }
  return e ? e->m_pObject : nullptr;
}

bool CCDictionary::acceptsKeyType(KeyType keyType, const char* operation) {
  if (m_eKeyType == kKeyTypeNone) {
    // The first key stored settles the type. Removing elements does not reset it, so a dictionary
    // emptied of string keys still refuses integer ones.
    m_eKeyType = keyType;
  }
  if (m_eKeyType != keyType) {
    ccSayOnceOf(this, "%s: %s key refused by a dictionary with %s keys", operation,
                keyType == kKeyTypeInt ? "integer" : "string", m_eKeyType == kKeyTypeInt ? "integer" : "string");
    return false;
  }
  return true;
}

void CCDictionary::addElement(CCDictionaryElement* element) {
  ccContentsChange(static_cast<const CCObject*>(this));
  element->m_pObject->retain();
  if (m_eKeyType == kKeyTypeInt) {
    // The table keeps a pointer to the key inside the element rather than a copy, so a linked
    // element's key must not change.
    HASH_ADD_KEYPTR(hh, m_pElements, &element->m_iKey, sizeof(element->m_iKey), element);
  } else {
    HASH_ADD_KEYPTR(hh, m_pElements, element->m_sKey.data(), element->m_sKey.size(), element);
  }
}

void CCDictionary::removeElement(CCDictionaryElement* element) {
  ccContentsChange(static_cast<const CCObject*>(this));
  // Taking out the last element sets m_pElements to null, which is what ends the loop in
  // removeAllObjects.
  HASH_DEL(m_pElements, element);
  element->m_pObject->release();
  delete element;
}

template <typename Key>
void CCDictionary::storeObject(CCObject* object, const Key& key) {
  constexpr bool textKey = std::is_same_v<Key, std::string>;
  if (!acceptsKeyType(textKey ? kKeyTypeString : kKeyTypeInt, "setObject")) {
    return;
  }
  CCDictionaryElement* existing = findElement(key);
  // Storing the same object again changes nothing: no ccContentsChange call and no move in the
  // order.
  if (existing && existing->m_pObject == object) {
    return;
  }
  // The old object may be kept alive only by its element: hold it until the
  // new element is in, so storing an object it owns stays safe.
  CCObject* old = existing ? existing->m_pObject : nullptr;
  if (old) {
    old->retain();
    // Replacing removes the old element and appends a new one, so the key moves to the end: with a
    // and b stored, setting a again gives the order b, a.
    removeElement(existing);
  }
  if constexpr (textKey) {
    addElement(new CCDictionaryElement(key.c_str(), std::strlen(key.c_str()), object));
  } else {
    addElement(new CCDictionaryElement(key, object));
  }
  if (old) {
    old->release();
  }
}

void CCDictionary::setObject(CCObject* object, const std::string& key) {
  // A null object does not act as a removal; whatever is already under the key stays.
  if (!object) {
    ccSayOnceOf(this, "setObject: nil object for the key %s is not stored", ccQuoted(key).c_str());
    return;
  }
  storeObject(object, key);
}

void CCDictionary::setObject(CCObject* object, intptr_t key) {
  if (!object) {
    ccSayOnceOf(this, "setObject: nil object for the key %ld is not stored", static_cast<long>(key));
    return;
  }
  storeObject(object, key);
}

void CCDictionary::removeObjectForKey(const std::string& key) {
  if (CCDictionaryElement* element = findElement(key)) {
    removeElement(element);
  }
}

void CCDictionary::removeObjectForKey(intptr_t key) {
  if (CCDictionaryElement* element = findElement(key)) {
    removeElement(element);
  }
}

void CCDictionary::removeObjectsForKeys(CCArray* keys) {
  CCObject* key = nullptr;
  CCARRAY_FOREACH(keys, key) {
    // Only string keys can be removed this way. The CCInteger keys that allKeys returns for an
    // integer dictionary are skipped, and a string key finds nothing there.
    if (CCString* text = dynamic_cast<CCString*>(key)) {
      removeObjectForKey(text->m_sString);
    } else {
      ccSayOnceOf(this, "removeObjectsForKeys: a key that is not a CCString is skipped");
    }
  }
}

void CCDictionary::removeAllObjects() {
  // Each element leaves the table before its object is released, so an
  // object whose destructor reaches this dictionary finds it consistent.
  while (m_pElements) {
    // The head is read afresh on each pass, so an element added by a destructor along the way is
    // removed as well.
    removeElement(m_pElements);
  }
}

CCObject* CCDictionary::copyWithZone(CCCopyZone* pZone) {
  (void)pZone;
  ContainerCopyScope scope(this, "dictionary");
  // For a dictionary nested in another, this null reaches the outer copy as a value without a
  // copy, and the outer copy leaves that key out.
  if (scope.refused()) return nullptr;
  CCDictionary* copied = new CCDictionary();
  // Set up front so that a copy of an emptied dictionary still accepts only the original's kind of
  // key.
  copied->m_eKeyType = m_eKeyType;
  // Values are copied, not shared. When takeElement answers false the walk ends early and the copy
  // keeps what it has so far.
  for (CCDictionaryElement* e = m_pElements; e && ContainerCopyScope::takeElement(); e = e->nextElement()) {
    CCObject* value = e->m_pObject->copy();
    if (!value) {
      // Objects without a copy of their own (boxed values, sets, nodes)
      // cannot be duplicated; the copy goes on without them.
      if (m_eKeyType == kKeyTypeInt) {
        ccSayOnceOf(this, "copy: the object under the key %ld has no copy; left out", static_cast<long>(e->m_iKey));
      } else {
        ccSayOnceOf(this, "copy: the object under the key %s has no copy; left out", ccQuoted(e->m_sKey).c_str());
      }
      continue;
    }
    if (m_eKeyType == kKeyTypeInt) {
      copied->setObject(value, e->m_iKey);
    } else {
      copied->setObject(value, e->m_sKey);
    }
    // setObject took its own reference, so this drops the one from copy() and leaves the new
    // dictionary as the value's owner.
    value->release();
  }
  return copied;
}

void CCDictionary::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

std::string ccKeyInOtherCase(CCDictionary* dictionary, const char* key) {
  // An exact match also gives the empty string, since then there is no other spelling to report.
  if (dictionary == nullptr || key == nullptr || dictionary->objectForKey(std::string(key)) != nullptr) return "";
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(dictionary, element) {
    const char* written = element->getStrKey();
    // The first match in insertion order wins: with "Title" stored, asking for "title" returns
    // "Title".
    if (written[0] != '\0' && strcasecmp(written, key) == 0) return written;
  }
  return "";
}

}  // namespace cocos2d
