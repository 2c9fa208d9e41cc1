/*
 * Checks the typed readers for arrays and dictionaries, which hand over elements of the requested
 * class and pass over others with a line on standard output. Each case fills containers with a mix
 * of strings and arrays, reads them by a walk and by single lookups, and compares the whole
 * captured output. That exact comparison also proves that missing elements are not logged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TrackedObject.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccCheckedElements.h"
#include "support/CapturedStdout.h"

using namespace cocos2d;

namespace {

class CheckedElementsTest : public FreshPools {
 protected:
  void SetUp() override {
    FreshPools::SetUp();
    // The containers and strings made by create are autoreleased, so a pool is pushed for them
    // once the base has set up.
    pools()->push();
  }
};

// A container holding strings and, where a script put them, other objects.
TEST_F(CheckedElementsTest, ArrayReadsTakeTheirKindAndPassOverTheRest) {
  CCArray* array = CCArray::create();
  array->addObject(CCString::create("a"));
  array->addObject(CCArray::create());
  array->addObject(CCString::create("b"));

  CapturedStdout out;
  std::vector<std::string> seen;
  ccForEachOfKind<CCString>(array, "reader", "a string", [&](CCString* text) {
    seen.push_back(text->getCString());
    array->addObject(CCString::create("added"));  // not visited: the walk covers what was there
  });
  // The two strings added by the callback land at indexes 3 and 4. The walk stays with the three
  // elements present at its start.
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(ccElementOfKind<CCString>(array, 2, "reader", "a string"), array->objectAtIndex(2));
  EXPECT_EQ(ccElementOfKind<CCString>(array, 1, "reader", "a string"), nullptr);
  EXPECT_EQ(ccElementOfKind<CCString>(array, 99, "reader", "a string"), nullptr) << "past the end: nothing logged";
  EXPECT_EQ(ccElementOfKind<CCString>(nullptr, 0, "reader", "a string"), nullptr);
  // The cast picks the array overload, as a bare nullptr would fit a dictionary as well. The
  // callback must not run.
  ccForEachOfKind<CCString>(static_cast<CCArray*>(nullptr), "reader", "a string", [](CCString*) { ADD_FAILURE(); });
  // Element 1 is met twice, by the walk and by the direct read, yet the line appears once.
  EXPECT_EQ(out.text(), "Cocos2d: reader: element 1 is not a string; passed over\n") << "said once";
}

TEST_F(CheckedElementsTest, DictionaryReadsTakeTheirKindAndPassOverTheRest) {
  CCDictionary* named = CCDictionary::create();
  named->setObject(CCString::create("a"), std::string("first"));
  named->setObject(CCArray::create(), std::string("stranger"));
  CCDictionary* numbered = CCDictionary::create();
  // The intptr_t type selects the integer-key overload, and the log then shows the key as a bare
  // number instead of quoted text.
  numbered->setObject(CCArray::create(), intptr_t{7});
  numbered->setObject(CCString::create("b"), intptr_t{8});

  CapturedStdout out;
  std::vector<std::string> seen;
  for (CCDictionary* dictionary : {named, numbered}) {
    ccForEachOfKind<CCString>(dictionary, "reader", "a string",
                              [&](CCString* text, const CCDictionaryElement*) { seen.push_back(text->getCString()); });
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_NE(ccObjectOfKind<CCString>(named, "first", "reader", "a string"), nullptr);
  EXPECT_EQ(ccObjectOfKind<CCString>(named, "stranger", "reader", "a string"), nullptr);
  EXPECT_EQ(ccObjectOfKind<CCString>(numbered, 7, "reader", "a string"), nullptr);
  EXPECT_EQ(ccObjectOfKind<CCString>(numbered, 9, "reader", "a string"), nullptr) << "absent: nothing logged";
  // Each wrong element is met by the walk and again by its lookup, so four encounters give two
  // lines.
  EXPECT_EQ(out.text(),
            "Cocos2d: reader: the object under key \"stranger\" is not a string; passed over\n"
            "Cocos2d: reader: the object under key 7 is not a string; passed over\n")
      << "each said once";
}

}  // namespace
