#pragma once

#include <cstdint>
#include <string>

#include <uthash.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCArray;
class CCString;

// One entry of a CCDictionary: a key (text, or integer) and one reference to
// its object.
class CCDictionaryElement {
 public:
  // The key text; empty for integer keys.
  const char* getStrKey() const { return m_sKey.c_str(); }
  // The integer key; 0 for string keys.
  intptr_t getIntKey() const { return m_iKey; }
  CCObject* getObject() const { return m_pObject; }

  // The next element in insertion order, or null.
  CCDictionaryElement* nextElement() const { return static_cast<CCDictionaryElement*>(hh.next); }

 private:
  friend class CCDictionary;

  CCDictionaryElement(const char* key, size_t keyLength, CCObject* object);
  CCDictionaryElement(intptr_t key, CCObject* object);

  std::string m_sKey;
  intptr_t m_iKey;
  CCObject* m_pObject;

 public:
  UT_hash_handle hh;
};

// Maps keys to retained objects, walked in insertion order. A dictionary takes
// the key kind (text or integer) of its first store and keeps it; stores with
// the other kind are refused and lookups with it answer null.
class CCDictionary : public CCObject {
 public:
  enum KeyType { kKeyTypeNone = 0, kKeyTypeString = 1, kKeyTypeInt = 2 };

  CCDictionary();
  ~CCDictionary() override;

  static CCDictionary* create();
  // A copy of dict (each element's copy under the same key), autoreleased.
  static CCDictionary* createWithDictionary(CCDictionary* dict);
  // Read from a property list; null when the file cannot be read or parsed.
  static CCDictionary* createWithContentsOfFile(const char* fileName);
  // As createWithContentsOfFile, but the caller owns the result (not
  // autoreleased), so it may be called off the main thread.
  static CCDictionary* createWithContentsOfFileThreadSafe(const char* fileName);
  bool writeToFile(const char* fullPath);

  KeyType getKeyType() const { return m_eKeyType; }
  unsigned int count() const;

  // Text keys end at their first zero byte; they may be of any length.
  CCObject* objectForKey(const std::string& key) const;
  CCObject* objectForKey(intptr_t key) const;
  // The stored object when it is a CCString, else a new empty autoreleased
  // CCString; never null.
  const CCString* valueForKey(const std::string& key) const;
  const CCString* valueForKey(intptr_t key) const;

  // New key objects (CCString, or CCInteger cut to 32 bits) in insertion
  // order; null when the dictionary is empty.
  CCArray* allKeys() const;
  CCArray* allKeysForObject(CCObject* object) const;
  CCObject* randomObject() const;

  // A null object is not stored. Re-storing a key with another object moves
  // the key to the end of the order.
  void setObject(CCObject* object, const std::string& key);
  void setObject(CCObject* object, intptr_t key);
  void removeObjectForKey(const std::string& key);
  void removeObjectForKey(intptr_t key);
  // Removes the key of each CCString in keys, up to the first null element.
  void removeObjectsForKeys(CCArray* keys);
  void removeAllObjects();

  // The first element in insertion order, or null; see CCDICT_FOREACH.
  CCDictionaryElement* firstElement() const { return m_pElements; }

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void acceptVisitor(CCDataVisitor& visitor) override;

  // A dictionary its owner reads back as objects of one kind (an armature's
  // bones): scripts may read it but not change it; engine code is not bound
  // by it. `holding` (a string that outlives the dictionary) says, for the
  // line a refused script change logs, what it holds and which calls change
  // it; null lets scripts change it. Copies are free.
  void setReadOnlyForScripts(const char* holding) { m_pReadOnlyHolding = holding; }
  bool isReadOnlyForScripts() const { return m_pReadOnlyHolding != nullptr; }
  const char* readOnlyHolding() const { return m_pReadOnlyHolding; }

 private:
  CCDictionaryElement* findElement(const std::string& key) const;
  CCDictionaryElement* findElement(intptr_t key) const;
  // setObject for both key kinds: the object is not null.
  template <typename Key>
  void storeObject(CCObject* object, const Key& key);
  bool acceptsKeyType(KeyType keyType, const char* operation);
  void addElement(CCDictionaryElement* element);
  // Unlinks the element, releases its object and frees it.
  void removeElement(CCDictionaryElement* element);
  CCObject* keyObject(const CCDictionaryElement* element) const;

  // Null while the dictionary is empty.
  CCDictionaryElement* m_pElements;
  KeyType m_eKeyType;
  const char* m_pReadOnlyHolding = nullptr;
};

// The key of a string-keyed dictionary that differs from key only in letter
// case, where the dictionary lacks key itself; "" otherwise. Keys are matched
// exactly: a line that says a key is missing names the near one.
std::string ccKeyInOtherCase(CCDictionary* dictionary, const char* key);

}  // namespace cocos2d

#define CC_DICT_CONCAT_(a, b) a##b
#define CC_DICT_CONCAT(a, b) CC_DICT_CONCAT_(a, b)

// Walks a dictionary's elements in insertion order; __element__ is a declared
// CCDictionaryElement*. The body may remove the element being visited (its
// successor is read before the body runs), but no other element.
#define CCDICT_FOREACH(__dict__, __element__)                                                                  \
  for (cocos2d::CCDictionaryElement * CC_DICT_CONCAT(ccDictNext_, __LINE__) =                                  \
           ((__element__) = (__dict__) ? (__dict__)->firstElement() : nullptr) != nullptr                      \
               ? (__element__)->nextElement()                                                                  \
               : nullptr;                                                                                      \
       (__element__) != nullptr;                                                                               \
       (__element__) = CC_DICT_CONCAT(ccDictNext_, __LINE__), CC_DICT_CONCAT(ccDictNext_, __LINE__) =          \
                                                                  (__element__) ? (__element__)->nextElement() \
                                                                                : nullptr)
