#pragma once

// Shared pieces of the node tests: a fixture that gives every test its own
// autorelease pool and its own scheduler (new nodes take the director's), and
// a node that logs its draws and ticks into a shared journal.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scheduler/CCScheduler.h"
#include "support/SchedulerScope.h"

namespace node_test {

using Journal = std::vector<std::string>;

// Logs "draw <name>" from draw and "tick <name>" from its timer selector,
// and keeps the model-view matrix it was drawn with.
class JournalNode : public cocos2d::CCNode {
 public:
  static JournalNode* make(Journal* journal, const std::string& name) {
    auto* node = new JournalNode(journal, name);
    node->autorelease();
    return node;
  }

  void draw() override {
    journal->push_back("draw " + name);
    cocos2d::ccMatrixStackGet(cocos2d::CC_GL_MODELVIEW, &drawnWith);
  }

  void tick(float dt) {
    (void)dt;
    journal->push_back("tick " + name);
  }

  // What the tests need to see of the transform cache.
  bool transformDirty() const { return m_bTransformDirty; }

  Journal* journal;
  std::string name;
  cocos2d::ccMat4 drawnWith{};

 private:
  JournalNode(Journal* journal, std::string name) : journal(journal), name(std::move(name)) {}
};

class NodeFixture : public ::testing::Test, public cocos2d::testing::SchedulerScope {
 protected:
  void SetUp() override {
    install();
    cocos2d::ccMatrixStackFreeAll();
  }

  void TearDown() override {
    uninstall();
    cocos2d::ccMatrixStackFreeAll();
  }

  JournalNode* node(const std::string& name) { return JournalNode::make(&journal, name); }

  Journal journal;
};

}  // namespace node_test
