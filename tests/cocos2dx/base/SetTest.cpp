/*
 * Checks that CCSet holds each object once, owns exactly one reference to it and gives that
 * reference back on removal or destruction. Ownership is observed through retain counts and
 * through objects that count their own destruction. Each test runs inside its own autorelease
 * pool, which ends the life of sets made with create(); sets made with new or by copying are
 * released by hand.
 */
#include <gtest/gtest.h>

#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCSet.h"

using namespace cocos2d;

namespace {

// Counts its destructions so tests can see exactly when the set lets go.
class Counted : public CCObject {
 public:
  explicit Counted(int* deaths) : m_deaths(deaths) {}
  ~Counted() override { ++*m_deaths; }

 private:
  // Borrowed from the test, so the counter must outlive the object that points to it.
  int* m_deaths;
};

// The pushed pool has to exist before a test calls create(). It is popped, which releases what it
// collected, before the manager itself is purged.
class SetTest : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::purgePoolManager();
  }
};

TEST_F(SetTest, AddingTwiceKeepsOneMemberAndOneReference) {
  int deaths = 0;
  Counted* a = new Counted(&deaths);
  CCSet* set = new CCSet();
  set->addObject(a);
  set->addObject(a);
  EXPECT_EQ(set->count(), 1);
  EXPECT_TRUE(set->containsObject(a));
  // One reference belongs to the creator and one to the set; a second add must not raise this to
  // 3.
  EXPECT_EQ(a->retainCount(), 2u);

  set->removeObject(a);
  EXPECT_EQ(set->count(), 0);
  EXPECT_FALSE(set->containsObject(a));
  EXPECT_EQ(a->retainCount(), 1u);

  set->removeObject(a);  // not a member: harmless
  EXPECT_EQ(a->retainCount(), 1u);
  a->release();
  set->release();
  EXPECT_EQ(deaths, 1);
}

TEST_F(SetTest, RemoveAllReleasesOnceAndTheDestructorNothingMore) {
  int deaths = 0;
  CCSet* set = new CCSet();
  Counted* kept = new Counted(&deaths);
  set->addObject(kept);
  for (int i = 0; i < 3; ++i) {
    Counted* onlyInSet = new Counted(&deaths);
    set->addObject(onlyInSet);
    // Giving up the creator's reference leaves the set as sole owner, so removal from the set
    // destroys the object at once.
    onlyInSet->release();
  }
  set->removeAllObjects();
  EXPECT_EQ(set->count(), 0);
  EXPECT_EQ(deaths, 3);
  EXPECT_EQ(kept->retainCount(), 1u);
  set->release();
  EXPECT_EQ(kept->retainCount(), 1u);
  kept->release();
  EXPECT_EQ(deaths, 4);
}

TEST_F(SetTest, IteratesInAddressOrderAndAnyObjectIsTheLowest) {
  std::vector<CCObject*> objects;
  CCSet* set = CCSet::create();
  EXPECT_EQ(set->anyObject(), nullptr);
  for (int i = 0; i < 6; ++i) {
    CCObject* o = new CCObject();
    objects.push_back(o);
    set->addObject(o);
    o->release();
  }
  std::vector<CCObject*> walked(set->begin(), set->end());
  ASSERT_EQ(walked.size(), 6u);
  for (size_t i = 1; i < walked.size(); ++i) {
    // The strict comparison also rules out an object being visited twice.
    EXPECT_LT(walked[i - 1], walked[i]);
  }
  EXPECT_EQ(set->anyObject(), walked.front());
}

TEST_F(SetTest, NullIsAMemberThatIsNeverRetainedNorAnswered) {
  CCSet* set = CCSet::create();
  set->addObject(nullptr);
  EXPECT_EQ(set->count(), 1);
  EXPECT_TRUE(set->containsObject(nullptr));
  EXPECT_EQ(set->anyObject(), nullptr);

  CCObject* o = new CCObject();
  set->addObject(o);
  // The null member is passed over in favour of a real object, although it still counts in
  // count().
  EXPECT_EQ(set->anyObject(), o);

  // Copying has to cope with the null member, which can't be retained, and still carry it over.
  CCSet* copied = set->copy();
  EXPECT_EQ(copied->count(), 2);
  copied->release();

  set->removeObject(nullptr);
  EXPECT_EQ(set->count(), 1);
  set->removeAllObjects();
  EXPECT_EQ(o->retainCount(), 1u);
  o->release();
}

TEST_F(SetTest, CopiesShareMembersAndRetainThem) {
  CCSet* set = CCSet::create();
  CCObject* a = new CCObject();
  CCObject* b = new CCObject();
  set->addObject(a);
  set->addObject(b);

  CCSet* copied = set->copy();
  CCSet* mutableCopied = set->mutableCopy();
  for (CCSet* c : {copied, mutableCopied}) {
    EXPECT_NE(c, set);
    EXPECT_EQ(c->retainCount(), 1u);
    EXPECT_EQ(c->getAutoreleaseCount(), 0u);
    EXPECT_EQ(c->count(), 2);
    EXPECT_TRUE(c->containsObject(a));
    EXPECT_TRUE(c->containsObject(b));
  }
  // The creator and the three sets hold one reference each.
  EXPECT_EQ(a->retainCount(), 4u);

  copied->removeObject(a);
  EXPECT_TRUE(set->containsObject(a));
  copied->release();
  mutableCopied->release();
  // Both copies have given back their reference, whether by removal or by being destroyed, so the
  // creator and the original set remain.
  EXPECT_EQ(a->retainCount(), 2u);
  EXPECT_EQ(b->retainCount(), 2u);
  a->release();
  b->release();
}

TEST_F(SetTest, CopiedAsAPlainObjectASetAnswersNull) {
  CCSet* set = CCSet::create();
  set->addObject(CCSet::create());
  // The pointer's static type decides which copy() runs. Through CCSet* it makes a new set, but
  // through CCObject* the base version runs and answers null here.
  CCObject* asObject = set;
  EXPECT_EQ(asObject->copy(), nullptr);
}

}  // namespace
