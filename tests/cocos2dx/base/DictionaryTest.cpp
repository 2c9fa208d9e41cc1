/*
 * Exercises CCDictionary: key kinds, insertion order, reference counts, copying, walking and
 * property list files. The first store fixes whether keys are strings or integers, and later calls
 * with the other kind find and change nothing. Objects from create belong to the pool pushed
 * before each test, while those from new or copy are released by hand. Expected reference counts
 * therefore include one for the pool or the test besides those held by dictionaries.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"

using namespace cocos2d;

namespace {

// Adds one to the test's counter when it is destroyed. The counter is not owned and must outlive
// the object.
class Counted : public CCObject {
 public:
  explicit Counted(int* deaths) : m_deaths(deaths) {}
  ~Counted() override { ++*m_deaths; }

 private:
  int* m_deaths;
};

class DictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override {
    // The pop frees the test's autoreleased objects while the pool stack still exists; the purges
    // then drop the shared pools and file utilities so that each test starts anew.
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::purgePoolManager();
    CCFileUtils::purgeFileUtils();
  }

  static std::string fixture(const char* name) {
    // With the variable unset the path starts in the working directory, so "dictionary.plist"
    // becomes "./fixtures/dictionary.plist".
    const char* folder = std::getenv("VARNOWE_TEST_FIXTURES");
    return std::string(folder ? folder : ".") + "/fixtures/" + name;
  }
};

// Meant for dictionaries with string keys: an integer key reads as an empty string here.
std::vector<std::string> stringKeysInOrder(CCDictionary* dict) {
  std::vector<std::string> keys;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(dict, element) { keys.push_back(element->getStrKey()); }
  return keys;
}

TEST_F(DictionaryTest, ReplacingAKeyMovesItToTheEndAndSwapsReferences) {
  CCDictionary* dict = CCDictionary::create();
  CCObject* a = new CCObject();
  CCObject* b = new CCObject();
  CCObject* c = new CCObject();
  dict->setObject(a, "x");
  dict->setObject(b, "y");
  EXPECT_EQ(a->retainCount(), 2u);

  // Storing c under "x" drops the reference to a and puts the entry last, so the order x, y
  // becomes y, x.
  dict->setObject(c, "x");
  EXPECT_EQ(stringKeysInOrder(dict), (std::vector<std::string>{"y", "x"}));
  EXPECT_EQ(a->retainCount(), 1u);
  EXPECT_EQ(c->retainCount(), 2u);
  EXPECT_EQ(dict->objectForKey("x"), c);
  EXPECT_EQ(dict->count(), 2u);

  // The same object again changes neither references nor order.
  dict->setObject(b, "y");
  EXPECT_EQ(b->retainCount(), 2u);
  EXPECT_EQ(stringKeysInOrder(dict), (std::vector<std::string>{"y", "x"}));

  // Gives up the references from new. The dictionary goes on holding b and c until the pool frees
  // it.
  for (CCObject* o : {a, b, c}) o->release();
}

TEST_F(DictionaryTest, InsertionOrderSurvivesTableGrowthAndRemovals) {
  CCDictionary* dict = CCDictionary::create();
  std::vector<std::string> expected;
  for (int i = 0; i < 500; ++i) {
    // 7919 shares no factor with 1000, so the 500 keys all differ and come in scattered order:
    // key0, key919, key838. A repeated key would move to the end and upset the expected list.
    std::string key = "key" + std::to_string((i * 7919) % 1000);
    dict->setObject(CCString::create(key), key);
    expected.push_back(key);
  }
  // Every third key goes, 167 in all from index 0 to 498, and 333 remain in their old order.
  for (int i = 0; i < 500; i += 3) {
    dict->removeObjectForKey(expected[i]);
  }
  std::vector<std::string> kept;
  for (int i = 0; i < 500; ++i) {
    if (i % 3 != 0) kept.push_back(expected[i]);
  }
  EXPECT_EQ(stringKeysInOrder(dict), kept);
  EXPECT_EQ(dict->count(), kept.size());
  for (const std::string& key : kept) {
    EXPECT_STREQ(dict->valueForKey(key)->getCString(), key.c_str());
  }
}

TEST_F(DictionaryTest, StoringAnObjectHeldOnlyThroughTheReplacedElementIsSafe) {
  int deaths = 0;
  // Made with new so that it outlives the pop below, which would free a dictionary from create.
  CCDictionary* dict = new CCDictionary();
  Counted* inner = new Counted(&deaths);
  CCArray* holder = CCArray::createWithObject(inner);
  // From here inner lives through holder alone, and after the pop holder lives through the
  // dictionary alone.
  inner->release();
  holder->retain();
  dict->setObject(holder, "x");
  holder->release();  // the pool's entry still owns one: drop ours
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  ASSERT_EQ(holder->retainCount(), 1u);

  // Replacing holder destroys it, and with it the last old reference to inner. The new object has
  // to be retained before the old one is released, or it would die while being stored.
  dict->setObject(inner, "x");
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(dict->objectForKey("x"), inner);
  EXPECT_EQ(inner->retainCount(), 1u);
  dict->release();
  EXPECT_EQ(deaths, 1);
}

TEST_F(DictionaryTest, IntegerKeysComeBackAsBoxedIntegersInOrder) {
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(CCString::create("one"), 1);
  dict->setObject(CCString::create("two"), 2);
  EXPECT_EQ(dict->getKeyType(), CCDictionary::kKeyTypeInt);

  CCArray* keys = dict->allKeys();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->count(), 2u);
  // Keys come back wrapped in CCInteger here, while a dictionary with string keys returns CCString
  // objects.
  EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(0))->getValue(), 1);
  EXPECT_EQ(static_cast<CCInteger*>(keys->objectAtIndex(1))->getValue(), 2);
  EXPECT_STREQ(dict->valueForKey(2)->getCString(), "two");
  EXPECT_EQ(dict->objectForKey(3), nullptr);

  CCDictionaryElement* element = nullptr;
  std::vector<intptr_t> walked;
  CCDICT_FOREACH(dict, element) {
    walked.push_back(element->getIntKey());
    // The text key of an integer entry is an empty string, not null, so it can be read without a
    // check.
    EXPECT_STREQ(element->getStrKey(), "");
  }
  EXPECT_EQ(walked, (std::vector<intptr_t>{1, 2}));
}

TEST_F(DictionaryTest, WideIntegerKeysAreDistinctAndFoundByRandomObject) {
  CCDictionary* dict = CCDictionary::create();
  // The low 32 bits of this key are 5, so a dictionary that cut its keys to 32 bits would mix it
  // up with the key 5 stored next.
  const intptr_t wide = (intptr_t{1} << 40) + 5;
  CCString* value = CCString::create("wide");
  dict->setObject(value, wide);
  dict->setObject(CCString::create("five"), 5);
  EXPECT_EQ(dict->objectForKey(wide), value);
  EXPECT_STREQ(dict->valueForKey(5)->getCString(), "five");

  dict->removeObjectForKey(5);
  std::srand(1);
  // One entry is left, so the result does not depend on the random number.
  EXPECT_EQ(dict->randomObject(), value);
}

TEST_F(DictionaryTest, ValueForKeyAnswersAnEmptyStringForOtherObjectsAndAbsentKeys) {
  CCDictionary* dict = CCDictionary::create();
  EXPECT_STREQ(dict->valueForKey("nothing")->getCString(), "");
  dict->setObject(CCInteger::create(4), "n");
  const CCString* value = dict->valueForKey("n");
  ASSERT_NE(value, nullptr);
  // The stored integer is not turned into text: an object that is no string gives the same empty
  // answer as an absent key.
  EXPECT_EQ(value->length(), 0u);
  EXPECT_STREQ(dict->valueForKey("absent")->getCString(), "");
}

TEST_F(DictionaryTest, EmptyAndUntypedDictionariesAnswerNull) {
  CCDictionary* dict = CCDictionary::create();
  EXPECT_EQ(dict->count(), 0u);
  EXPECT_EQ(dict->getKeyType(), CCDictionary::kKeyTypeNone);
  // Before the first store there is no key kind, so listing the keys gives null instead of an
  // empty array.
  EXPECT_EQ(dict->allKeys(), nullptr);
  EXPECT_EQ(dict->allKeysForObject(dict), nullptr);
  EXPECT_EQ(dict->randomObject(), nullptr);
  EXPECT_EQ(dict->objectForKey("x"), nullptr);
  EXPECT_EQ(dict->objectForKey(1), nullptr);
  dict->removeObjectForKey("x");
  dict->removeObjectForKey(1);
  // Lookups and removals with either kind do not settle the key kind; a store has to do that.
  EXPECT_EQ(dict->getKeyType(), CCDictionary::kKeyTypeNone);

  CCDictionary* copied = static_cast<CCDictionary*>(dict->copy());
  EXPECT_EQ(copied->count(), 0u);
  EXPECT_EQ(copied->getKeyType(), CCDictionary::kKeyTypeNone);
  copied->release();
}

TEST_F(DictionaryTest, RemoveAllKeepsTheKeyKindAndAcceptsNewStores) {
  int deaths = 0;
  CCDictionary* dict = CCDictionary::create();
  for (const char* key : {"a", "b", "c"}) {
    Counted* o = new Counted(&deaths);
    dict->setObject(o, key);
    // Leaves the dictionary as sole owner, so emptying it must destroy all three objects.
    o->release();
  }
  dict->removeAllObjects();
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(dict->count(), 0u);
  EXPECT_EQ(dict->firstElement(), nullptr);
  EXPECT_EQ(dict->objectForKey("a"), nullptr);
  // Emptying does not return the dictionary to the untyped state, so it would still refuse integer
  // keys.
  EXPECT_EQ(dict->getKeyType(), CCDictionary::kKeyTypeString);

  CCString* again = CCString::create("again");
  dict->setObject(again, "a");
  EXPECT_EQ(dict->objectForKey("a"), again);
}

TEST_F(DictionaryTest, RandomObjectOfADictionaryEmptiedByRemovalIsNull) {
  CCDictionary* dict = CCDictionary::create();
  CCString* only = CCString::create("only");
  dict->setObject(only, "k");
  std::srand(7);
  EXPECT_EQ(dict->randomObject(), only);
  dict->removeObjectForKey("k");
  // Unlike the untyped case above, this dictionary already has a key kind, and the answer is still
  // null.
  EXPECT_EQ(dict->randomObject(), nullptr);
}

TEST_F(DictionaryTest, TheOtherKeyKindIsRefusedAndNeverFound) {
  CCDictionary* strings = CCDictionary::create();
  strings->setObject(CCString::create("s"), "1");
  CCString* refused = CCString::create("refused");
  strings->setObject(refused, 1);
  EXPECT_EQ(strings->count(), 1u);
  // The one reference is the pool's, so the refused store has not retained the object.
  EXPECT_EQ(refused->retainCount(), 1u);
  EXPECT_EQ(strings->objectForKey(1), nullptr);

  CCDictionary* integers = CCDictionary::create();
  // Eight key bytes that spell a text must not meet a text key.
  integers->setObject(CCString::create("i"), static_cast<intptr_t>(0x4141414141414141));
  // Each byte of the integer key is 0x41, the code of the letter A, so in memory it matches this
  // text key exactly. The kind has to be checked before bytes are compared.
  integers->setObject(CCString::create("no"), "AAAAAAAA");
  EXPECT_EQ(integers->count(), 1u);
  EXPECT_EQ(integers->objectForKey("AAAAAAAA"), nullptr);
  // Removal by the wrong kind must leave the entry alone as well.
  integers->removeObjectForKey("AAAAAAAA");
  EXPECT_EQ(integers->count(), 1u);
}

TEST_F(DictionaryTest, NullObjectsAreNotStored) {
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(nullptr, "x");
  EXPECT_EQ(dict->count(), 0u);
  CCString* kept = CCString::create("kept");
  dict->setObject(kept, "x");
  // Storing null is not a way to remove: the object already under the key stays.
  dict->setObject(nullptr, "x");
  EXPECT_EQ(dict->objectForKey("x"), kept);
}

TEST_F(DictionaryTest, KeysOfAnyLengthStayWholeAndDistinct) {
  CCDictionary* dict = CCDictionary::create();
  // Both keys share their first 300 characters, so keys cut to a fixed length would meet in one
  // entry. The shared part alone must not be found.
  const std::string common(300, 'k');
  const std::string first = common + "first";
  const std::string second = common + "second";
  CCString* a = CCString::create("a");
  CCString* b = CCString::create("b");
  dict->setObject(a, first);
  dict->setObject(b, second);
  EXPECT_EQ(dict->count(), 2u);
  EXPECT_EQ(dict->objectForKey(first), a);
  EXPECT_EQ(dict->objectForKey(second), b);
  EXPECT_EQ(dict->objectForKey(common), nullptr);
  EXPECT_EQ(stringKeysInOrder(dict), (std::vector<std::string>{first, second}));

  CCArray* keys = dict->allKeys();
  EXPECT_EQ(static_cast<CCString*>(keys->objectAtIndex(1))->m_sString, second);

  // A key of 1048576 characters.
  const std::string huge(1 << 20, 'h');
  dict->setObject(a, huge);
  EXPECT_EQ(dict->objectForKey(huge), a);

  dict->setObject(b, "");
  EXPECT_EQ(dict->objectForKey(""), b);
  // The two long keys, the huge one and the empty one, which is a key like the others.
  EXPECT_EQ(dict->count(), 4u);
}

TEST_F(DictionaryTest, KeyTextEndsAtItsFirstZeroByte) {
  CCDictionary* dict = CCDictionary::create();
  CCString* value = CCString::create("v");
  // Five bytes go in, but the key is "ab", so the part after the zero does not tell keys apart.
  dict->setObject(value, std::string("ab\0cd", 5));
  EXPECT_EQ(dict->objectForKey("ab"), value);
  EXPECT_STREQ(dict->firstElement()->getStrKey(), "ab");
}

TEST_F(DictionaryTest, AllKeysForObjectListsEveryKeyOfThatVeryObject) {
  CCDictionary* dict = CCDictionary::create();
  CCString* shared = CCString::create("same");
  dict->setObject(shared, "a");
  // An equal string in a different object: the search goes by identity, so key "b" must not be
  // listed.
  dict->setObject(CCString::create("same"), "b");
  dict->setObject(shared, "c");

  CCArray* keys = dict->allKeysForObject(shared);
  ASSERT_EQ(keys->count(), 2u);
  EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(0))->getCString(), "a");
  EXPECT_STREQ(static_cast<CCString*>(keys->objectAtIndex(1))->getCString(), "c");
  // With the key kind known, an object that is not stored gives an empty array, whereas an untyped
  // dictionary gives null.
  EXPECT_EQ(dict->allKeysForObject(dict)->count(), 0u);
  // One reference for the pool and one for each of the two keys.
  EXPECT_EQ(shared->retainCount(), 3u);
}

TEST_F(DictionaryTest, RemoveObjectsForKeysTakesTheStringsAndSkipsTheRest) {
  CCDictionary* dict = CCDictionary::create();
  for (const char* key : {"a", "b", "c", "d"}) {
    dict->setObject(CCString::create(key), key);
  }
  CCArray* keys = CCArray::create();
  keys->addObject(CCString::create("a"));
  // Elements that are not strings are passed over, an absent key is no error, and a null list is
  // accepted, so "b" and "d" remain.
  keys->addObject(CCInteger::create(3));
  keys->addObject(CCString::create("c"));
  keys->addObject(CCString::create("absent"));
  dict->removeObjectsForKeys(keys);
  dict->removeObjectsForKeys(nullptr);
  EXPECT_EQ(stringKeysInOrder(dict), (std::vector<std::string>{"b", "d"}));
}

TEST_F(DictionaryTest, TheVisitedElementMayBeRemovedDuringAWalk) {
  CCDictionary* dict = CCDictionary::create();
  for (int i = 0; i < 10; ++i) {
    dict->setObject(CCInteger::create(i), i);
  }
  CCDictionaryElement* element = nullptr;
  int visited = 0;
  // Removing the current entry destroys its element, so the walk must have fetched the next one
  // before the body runs. The body must not read the element after the removal.
  CCDICT_FOREACH(dict, element) {
    ++visited;
    if (element->getIntKey() % 2 == 0) {
      dict->removeObjectForKey(element->getIntKey());
    }
  }
  EXPECT_EQ(visited, 10);
  std::vector<intptr_t> left;
  CCDICT_FOREACH(dict, element) { left.push_back(element->getIntKey()); }
  EXPECT_EQ(left, (std::vector<intptr_t>{1, 3, 5, 7, 9}));

  CCDictionary* none = nullptr;
  // A walk over a null dictionary runs its body zero times.
  CCDICT_FOREACH(none, element) { ADD_FAILURE(); }
}

TEST_F(DictionaryTest, CopyHoldsEqualDistinctStringsUnderTheSameKeys) {
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(CCString::create("alpha"), "one");
  dict->setObject(CCString::create("beta"), "two");

  CCDictionary* copied = CCDictionary::createWithDictionary(dict);
  EXPECT_EQ(copied->getAutoreleaseCount(), 1u);
  EXPECT_EQ(stringKeysInOrder(copied), (std::vector<std::string>{"one", "two"}));
  for (const char* key : {"one", "two"}) {
    CCObject* original = dict->objectForKey(key);
    CCObject* copy = copied->objectForKey(key);
    EXPECT_NE(copy, original);
    EXPECT_TRUE(original->isEqual(copy));
    // The count of 1 is the copied dictionary's own reference: the one from making the copy has
    // been given up, so nothing leaks.
    EXPECT_EQ(copy->retainCount(), 1u);
  }
}

TEST_F(DictionaryTest, CopyLeavesOutObjectsThatHaveNoCopy) {
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(CCString::create("a"), 1);
  // CCInteger answers null to copy, so key 2 is missing from the result and two of the three
  // entries remain.
  dict->setObject(CCInteger::create(2), 2);
  CCDictionary* inner = CCDictionary::create();
  inner->setObject(CCString::create("deep"), "k");
  dict->setObject(inner, 3);

  CCDictionary* copied = static_cast<CCDictionary*>(dict->copy());
  EXPECT_EQ(copied->count(), 2u);
  EXPECT_EQ(copied->objectForKey(2), nullptr);
  CCDictionary* innerCopy = static_cast<CCDictionary*>(copied->objectForKey(3));
  ASSERT_NE(innerCopy, nullptr);
  // The nested dictionary is copied too, so changing the copy would not touch the original.
  EXPECT_NE(innerCopy, inner);
  EXPECT_STREQ(innerCopy->valueForKey("k")->getCString(), "deep");
  // copy hands its reference to the caller, unlike createWithDictionary, whose result is
  // autoreleased.
  copied->release();
}

}  // namespace

namespace {

TEST_F(DictionaryTest, PropertyListFilesReadInOrderAndWriteBack) {
  CCDictionary* dict = CCDictionary::createWithContentsOfFile(fixture("dictionary.plist").c_str());
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(dict->getAutoreleaseCount(), 1u);
  // The order is that of the file, neither sorted nor hashed, and it has to survive writing and
  // reading back.
  EXPECT_EQ(stringKeysInOrder(dict), (std::vector<std::string>{"zebra", "apple", "list"}));
  EXPECT_STREQ(dict->valueForKey("zebra")->getCString(), "last letter first");
  EXPECT_EQ(dict->valueForKey("apple")->intValue(), 42);
  CCArray* list = dynamic_cast<CCArray*>(dict->objectForKey("list"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 2u);

  const std::string written = ::testing::TempDir() + "dictionary_written.plist";
  ASSERT_TRUE(dict->writeToFile(written.c_str()));
  CCDictionary* reread = CCDictionary::createWithContentsOfFileThreadSafe(written.c_str());
  ASSERT_NE(reread, nullptr);
  // The ThreadSafe variant does not touch the pool: its result carries one reference, which the
  // caller has to release.
  EXPECT_EQ(reread->retainCount(), 1u);
  EXPECT_EQ(reread->getAutoreleaseCount(), 0u);
  EXPECT_EQ(stringKeysInOrder(reread), stringKeysInOrder(dict));
  // The number is available as text after the round trip, just as intValue read it from text
  // before.
  EXPECT_STREQ(reread->valueForKey("apple")->getCString(), "42");
  reread->release();
  std::remove(written.c_str());
}

TEST_F(DictionaryTest, UnreadableFilesGiveNull) {
  EXPECT_EQ(CCDictionary::createWithContentsOfFile(fixture("missing.plist").c_str()), nullptr);
  EXPECT_EQ(CCDictionary::createWithContentsOfFileThreadSafe(fixture("missing.plist").c_str()), nullptr);
  EXPECT_EQ(CCDictionary::createWithContentsOfFile(fixture("text_with_zero.txt").c_str()), nullptr);
  // A null path is answered like a file that cannot be read, with null when reading and false when
  // writing.
  EXPECT_EQ(CCDictionary::createWithContentsOfFile(nullptr), nullptr);
  EXPECT_FALSE(CCDictionary::create()->writeToFile(nullptr));
}

}  // namespace
