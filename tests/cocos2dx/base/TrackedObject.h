#pragma once

// Objects for the object-model tests: they note their destruction in a shared
// log, and Value objects copy themselves and compare by value.

#include <gtest/gtest.h>

#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCObject.h"

struct DeathLog {
  std::vector<int> tags;  // destroyed objects' tags, in order of destruction
  bool died(int tag) const {
    for (int t : tags) {
      if (t == tag) return true;
    }
    return false;
  }
};

class Tracked : public cocos2d::CCObject {
 public:
  Tracked(DeathLog* log, int tag) : log_(log), tag_(tag) {}
  ~Tracked() override {
    if (log_ != nullptr) log_->tags.push_back(tag_);
  }
  int tag() const { return tag_; }

 private:
  DeathLog* log_;
  int tag_;
};

class Value : public Tracked {
 public:
  Value(DeathLog* log, int tag, int value) : Tracked(log, tag), value_(value) {}
  int value() const { return value_; }

  cocos2d::CCObject* copyWithZone(cocos2d::CCCopyZone*) override { return new Value(nullptr, tag(), value_); }
  bool isEqual(const cocos2d::CCObject* other) override {
    auto* v = dynamic_cast<const Value*>(other);
    return v != nullptr && v->value_ == value_;
  }

 private:
  int value_;
};

// Every test starts and ends with no pool manager, so pool state never leaks between tests.
class FreshPools : public ::testing::Test {
 protected:
  void SetUp() override { cocos2d::CCAutoreleasePoolStack::purgePoolManager(); }
  void TearDown() override { cocos2d::CCAutoreleasePoolStack::purgePoolManager(); }
  cocos2d::CCAutoreleasePoolStack* pools() { return cocos2d::CCAutoreleasePoolStack::sharedPoolManager(); }
};
