/*
 * Checks how objects pass themselves to a visitor and what text the pretty printer makes of them.
 * Each object's acceptVisitor calls the visitor overload for its own class, and kinds a visitor
 * does not handle fall back to visitObject. The printer gathers text over successive visits until
 * it is reset. Expected strings are written out in full because tabs, newlines and the closing
 * line differ between containers.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/CCString.h"

using namespace cocos2d;

namespace {

class DataVisitorTest : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  // The pop releases what the test autoreleased, and the purge then drops the pool stack, so no
  // pools carry over to the next test.
  void TearDown() override {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::purgePoolManager();
  }
};

// The level is the number of tabs in front of the outermost container's lines.
std::string printed(CCObject* object, int level = 0) {
  CCPrettyPrinter printer(level);
  object->acceptVisitor(printer);
  return printer.resultText();
}

// The form of %p depends on the platform, so the expected address is made at run time.
std::string addressOf(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%p", p);
  return text;
}

// Records which overload each object reached.
class KindRecorder : public CCDataVisitor {
 public:
  std::string seen;
  void visitObject(const CCObject*) override { seen += "object "; }
  void visit(const CCInteger*) override { seen += "integer "; }
  void visit(const CCString*) override { seen += "string "; }
};

TEST_F(DataVisitorTest, EachKindReachesItsOwnOverload) {
  // These objects live on the stack, so nothing may autorelease them or release their last
  // reference.
  CCObject plain;
  CCBool b(true);
  CCInteger i(3);
  CCFloat f(0.5f);
  CCDouble d(0.25);
  CCString s("s");
  KindRecorder recorder;
  // The casts give the list a single element type, without which the loop could not deduce one.
  for (CCObject* o : {static_cast<CCObject*>(&plain), static_cast<CCObject*>(&b), static_cast<CCObject*>(&i),
                      static_cast<CCObject*>(&f), static_cast<CCObject*>(&d), static_cast<CCObject*>(&s)}) {
    o->acceptVisitor(recorder);
  }
  // Kinds the visitor leaves alone arrive at visitObject.
  EXPECT_EQ(recorder.seen, "object object integer object object string ");
}

TEST_F(DataVisitorTest, BoxedValuesHoldTheirValueAndHaveNoCopy) {
  CCBool* b = CCBool::create(true);
  CCInteger* i = CCInteger::create(-5);
  CCFloat* f = CCFloat::create(1.5f);
  CCDouble* d = CCDouble::create(2.25);
  EXPECT_TRUE(b->getValue());
  EXPECT_EQ(i->getValue(), -5);
  EXPECT_EQ(f->getValue(), 1.5f);
  EXPECT_EQ(d->getValue(), 2.25);
  for (CCObject* o :
       {static_cast<CCObject*>(b), static_cast<CCObject*>(i), static_cast<CCObject*>(f), static_cast<CCObject*>(d)}) {
    EXPECT_EQ(o->getAutoreleaseCount(), 1u);
    // Boxed values answer null to copy, so code that copies a container has to expect it.
    EXPECT_EQ(o->copy(), nullptr);
  }
}

TEST_F(DataVisitorTest, ScalarsPrintAsTheirText) {
  CCObject plain;
  struct Case {
    CCObject* object;
    std::string text;
  };
  // Floating values are printed with six decimals and no exponent, so 1e20 comes out with all its
  // digits. A plain object has no text of its own and prints its address.
  for (const Case& c :
       {Case{CCBool::create(true), "true"}, Case{CCBool::create(false), "false"}, Case{CCInteger::create(-12), "-12"},
        Case{CCFloat::create(0.5f), "0.500000"}, Case{CCDouble::create(1e20), "100000000000000000000.000000"},
        Case{CCString::create("text"), "text"}, Case{&plain, addressOf(&plain)}}) {
    EXPECT_EQ(printed(c.object), c.text);
  }
  // Texts past any fixed buffer come out whole.
  EXPECT_EQ(printed(CCDouble::create(1e300)).size(), 301u + 7u);
}

TEST_F(DataVisitorTest, ArrayPrintsIndexedLinesOneTabDeeper) {
  CCArray* array = CCArray::create();
  array->addObject(CCString::create("a"));
  array->addObject(CCInteger::create(1));
  // The text starts with a newline and has none at its end. Indexes are padded to two digits, and
  // a start level of 1 puts one more tab on each line.
  EXPECT_EQ(printed(array), "\n<array>\n\t00: a\n\t01: 1\n</array>");
  EXPECT_EQ(printed(array, 1), "\n\t<array>\n\t\t00: a\n\t\t01: 1\n\t</array>");
  // With no elements the place between the tags is an empty line.
  EXPECT_EQ(printed(CCArray::create()), "\n<array>\n\n</array>");
}

TEST_F(DataVisitorTest, DictionaryPrintsKeyedLinesInInsertionOrder) {
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(CCString::create("alpha"), "one");
  dict->setObject(CCString::create("beta"), "two");
  EXPECT_EQ(printed(dict), "\n<dict>\n\tone: alpha\n\ttwo: beta\n</dict>");

  CCDictionary* byNumber = CCDictionary::create();
  byNumber->setObject(CCString::create("x"), 7);
  // An integer key is printed as empty text, so the line begins with the colon.
  EXPECT_EQ(printed(byNumber), "\n<dict>\n\t: x\n</dict>");
}

TEST_F(DataVisitorTest, SetPrintsBareLinesInAddressOrderWithAFinalNewline) {
  CCSet* set = CCSet::create();
  set->addObject(CCInteger::create(4));
  // A null adds no member, so the output has a single line between the tags.
  set->addObject(nullptr);
  EXPECT_EQ(printed(set), "\n<set>\n\t4\n</set>\n");
}

TEST_F(DataVisitorTest, NestedContainersStartOnANewLineOneTabDeeper) {
  CCArray* inner = CCArray::create();
  inner->addObject(CCString::create("x"));
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(inner, "list");
  CCArray* outer = CCArray::create();
  outer->addObject(CCBool::create(true));
  outer->addObject(dict);
  // A nested container begins with its own newline, which is why "01: " ends in a blank and the
  // tag follows on the next line.
  EXPECT_EQ(printed(outer),
            "\n<array>\n"
            "\t00: true\n"
            "\t01: \n\t<dict>\n"
            "\t\tlist: \n\t\t<array>\n"
            "\t\t\t00: x\n"
            "\t\t</array>\n"
            "\t</dict>\n"
            "</array>");
}

TEST_F(DataVisitorTest, IndexesPastTwoDigitsAndLongKeysArePrintedWhole) {
  CCArray* array = CCArray::create();
  // Two digits is the least width, not a limit: the 101st element has index 100 and must not lose
  // a digit.
  for (int i = 0; i < 101; ++i) array->addObject(CCInteger::create(i));
  std::string text = printed(array);
  EXPECT_NE(text.find("\n\t99: 99\n\t100: 100\n</array>"), std::string::npos);

  const std::string key(5000, 'k');
  CCDictionary* dict = CCDictionary::create();
  dict->setObject(CCString::create("v"), key);
  // At level 50 the tags have 50 tabs and the entry has 51.
  EXPECT_EQ(printed(dict, 50), "\n" + std::string(50, '\t') + "<dict>\n" + std::string(51, '\t') + key + ": v\n" +
                                   std::string(50, '\t') + "</dict>");
}

TEST_F(DataVisitorTest, DeepOrSelfHoldingContainersGiveAFiniteText) {
  CCArray* root = CCArray::create();
  CCArray* current = root;
  // The root and 500 nested arrays make 501 levels, well past the printer's limit. The root is
  // printed with no tabs, so the last printed container has kMaxDepth - 1 of them.
  for (int depth = 0; depth < 500; ++depth) {
    CCArray* next = CCArray::create();
    current->addObject(next);
    current = next;
  }
  std::string deep = printed(root);
  // The deepest printed container sits at the last level; below it, addresses.
  EXPECT_NE(deep.find(std::string(CCPrettyPrinter::kMaxDepth - 1, '\t') + "<array>"), std::string::npos);
  EXPECT_EQ(deep.find(std::string(CCPrettyPrinter::kMaxDepth, '\t') + "<array>"), std::string::npos);

  CCArray* loop = CCArray::create();
  loop->addObject(loop);
  std::string looped = printed(loop);
  EXPECT_NE(looped.find(addressOf(loop)), std::string::npos);
  // The array holds a reference to itself, so without this the pop could not free it.
  loop->removeAllObjects();
}

TEST_F(DataVisitorTest, ResetEmptiesTheResult) {
  CCPrettyPrinter printer;
  CCString::create("once")->acceptVisitor(printer);
  CCString::create(" more")->acceptVisitor(printer);
  // The second visit is appended to the first, with nothing put between them.
  EXPECT_EQ(printer.resultText(), "once more");
  printer.reset();
  EXPECT_EQ(printer.resultText(), "");
}

}  // namespace
