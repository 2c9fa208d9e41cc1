// Every class that changes what removeChild or removeAllChildrenWithCleanup
// does, whose parent's last holder goes while a child leaves: the removal ends
// on the live parent, which goes after. This binary links them all.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "WidgetImages.h"
#include "cocos2dx/actions/CCActionComposite.h"
#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/node/WeakNode.h"
#include "cocos2dx/parallax/CCParallaxNode.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/tilemaps/CCTMXLayer.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "extensions/armature/CCBone.h"
#include "extensions/armature/display/CCBatchNode.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/PageView.h"
#include "extensions/studio/gui/ScrollView.h"
#include "support/EngineTest.h"
#include "support/RecordingScriptEngine.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// A parent ready to take part, the node the scene holds it through (itself,
// or the map of a tile-map layer), and the node whose exit and cleanup run as
// the removal goes (a child, or what a bone's child bone shows).
struct Family {
  CCNode* parent;
  CCNode* held;
  CCNode* leaving;
};

class RemovalHold : public EngineTest {
 protected:
  RemovalHold() : EngineTest(64, 64) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    CCAutoreleasePoolStack::sharedPoolManager()->push();
    std::vector<unsigned char> pixels(8 * 8 * 4, 255);
    texture_ = new CCTexture2D();
    ASSERT_TRUE(texture_->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 8, 8, CCSize(8, 8)));
    writeSolidImage(scratch_, "tile.png", 8, 8);
  }

  void TearDown() override {
    texture_->release();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    EngineTest::TearDown();
  }

  static void drainPool() {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  // A sibling stays behind the leaving child: a removal of all goes on past
  // the child whose leaving let go of the parent.
  static Family own(CCNode* parent, CCNode* child, CCNode* sibling) {
    parent->addChild(child);
    parent->addChild(sibling);
    return {parent, parent, child};
  }

  // A one-cell map over tile.png; its layer's one tile sprite leaves.
  Family tileLayer() {
    const std::string xml =
        "<?xml version=\"1.0\"?><map version=\"1.0\" orientation=\"orthogonal\" width=\"1\" height=\"1\" "
        "tilewidth=\"8\" tileheight=\"8\"><tileset name=\"t\" firstgid=\"1\" tilewidth=\"8\" tileheight=\"8\">"
        "<image source=\"tile.png\" width=\"8\" height=\"8\"/></tileset><layer name=\"l\" width=\"1\" height=\"1\">"
        "<data encoding=\"base64\">AQAAAA==</data></layer></map>";
    const SearchPathScope searchPaths(scratch_);
    CCTMXTiledMap* map = CCTMXTiledMap::createWithXML(xml.c_str(), scratch_.path("").c_str());
    EXPECT_NE(map, nullptr);
    CCTMXLayer* layer = map->layerNamed("l");
    return {layer, map, layer->tileAt(CCPoint(0, 0))};
  }

  // A bone whose child bone shows a node of the scene: the child bone's
  // leaving takes that display out of the scene, with cleanup.
  static Family boneWithChildBone(CCNode* scene) {
    cocostudio::CCBone* bone = cocostudio::CCBone::create("parent");
    cocostudio::CCBone* child = cocostudio::CCBone::create("child");
    bone->addChildBone(child);
    bone->addChildBone(cocostudio::CCBone::create("sibling"));
    CCNode* display = CCNode::create();
    scene->addChild(display);
    child->addDisplay(display, 0);
    child->changeDisplayWithIndex(0, true);
    return {bone, bone, display};
  }

  Family make(const std::string& name, CCNode* scene) {
    if (name == "CCSprite") return own(CCSprite::create(), CCSprite::create(), CCSprite::create());
    if (name == "CCSpriteBatchNode")
      return own(CCSpriteBatchNode::createWithTexture(texture_), CCSprite::createWithTexture(texture_),
                 CCSprite::createWithTexture(texture_));
    if (name == "CCParticleBatchNode") {
      CCParticleSystemQuad* systems[2];
      for (CCParticleSystemQuad*& system : systems) {
        system = CCParticleSystemQuad::createWithTotalParticles(4);
        system->setTexture(texture_);
      }
      return own(CCParticleBatchNode::createWithTexture(texture_), systems[0], systems[1]);
    }
    if (name == "CCParallaxNode") {
      CCParallaxNode* parallax = CCParallaxNode::create();
      CCNode* child = CCNode::create();
      parallax->addChild(child, 0, CCPoint(0.5f, 0.5f), CCPointZero);
      parallax->addChild(CCNode::create(), 0, CCPoint(2, 2), CCPointZero);
      return {parallax, parallax, child};
    }
    if (name == "CCTMXLayer") return tileLayer();
    if (name == "CCMenu") return own(CCMenu::create(), CCMenuItem::create(), CCMenuItem::create());
    if (name == "CCBone") return boneWithChildBone(scene);
    if (name == "CCBatchNode") return own(cocostudio::CCBatchNode::create(), CCNode::create(), CCNode::create());
    if (name == "Widget") return own(ui::Widget::create(), ui::Widget::create(), ui::Widget::create());
    if (name == "Layout") return own(ui::Layout::create(), ui::Widget::create(), ui::Widget::create());
    if (name == "PageView") {
      ui::PageView* pages = ui::PageView::create();
      ui::Layout* page = ui::Layout::create();
      pages->addPage(page);
      pages->addPage(ui::Layout::create());
      return {pages, pages, page};
    }
    if (name == "ScrollView") return own(ui::ScrollView::create(), ui::Widget::create(), ui::Widget::create());
    ADD_FAILURE() << "no family " << name;
    return {};
  }

  CCTexture2D* texture_ = nullptr;
  ScratchFolder scratch_;
};

// How the parent's last holder goes: the leaving node's exit listener takes
// the parent out of the running scene, or the leaving node's cleanup stops the
// targeted action that alone holds the parent, off the scene.
enum Way { kExitListener, kTargetedAction };
enum Removal { kRemoveChild, kRemoveAll };

struct Case {
  std::string family;
  Way way;
  Removal removal;
};

std::string caseName(const Case& c) {
  return c.family + (c.way == kExitListener ? "_ExitListener" : "_TargetedAction") +
         (c.removal == kRemoveChild ? "_RemoveChild" : "_RemoveAllChildren");
}

void PrintTo(const Case& c, std::ostream* out) { *out << caseName(c); }

// Every class that overrides either removal, with the ones it overrides,
// crossed with both ways.
std::vector<Case> everyCase() {
  struct Class {
    const char* name;
    std::vector<Removal> overridden;
  };
  const Class classes[] = {
      {"CCSprite", {kRemoveChild, kRemoveAll}},
      {"CCSpriteBatchNode", {kRemoveChild, kRemoveAll}},
      {"CCParticleBatchNode", {kRemoveChild, kRemoveAll}},
      {"CCParallaxNode", {kRemoveChild, kRemoveAll}},
      {"CCTMXLayer", {kRemoveChild}},
      {"CCMenu", {kRemoveChild, kRemoveAll}},
      {"CCBone", {kRemoveAll}},
      {"CCBatchNode", {kRemoveChild}},
      {"Widget", {kRemoveChild, kRemoveAll}},
      {"Layout", {kRemoveChild, kRemoveAll}},
      {"PageView", {kRemoveChild, kRemoveAll}},
      {"ScrollView", {kRemoveChild, kRemoveAll}},
  };
  std::vector<Case> cases;
  for (const Class& c : classes) {
    for (Way way : {kExitListener, kTargetedAction}) {
      for (Removal removal : c.overridden) cases.push_back({c.name, way, removal});
    }
  }
  return cases;
}

class RemovalHoldCase : public RemovalHold, public ::testing::WithParamInterface<Case> {};

TEST_P(RemovalHoldCase, TheParentGoesAfterTheRemovalEnds) {
  const Case& c = GetParam();
  ScopedRecordingScriptEngine engine;
  CCScene* scene = CCScene::create();
  scene->retain();
  scene->onEnter();
  const Family family = make(c.family, scene);
  ASSERT_NE(family.leaving, nullptr);
  CCNode* leaving = family.leaving;
  WeakNode parent;
  parent = family.parent;
  bool taken = false;
  if (c.way == kExitListener) {
    scene->addChild(family.held);
    ASSERT_TRUE(leaving->isRunning());
    leaving->addScriptEventListener(NODE_EVENT, 7);
    engine->reply = [&](const RecordedScriptCall& call) {
      if (!taken && call.operation == "dispatchNodeEvent" && call.number == kCCNodeOnExit && call.subject == leaving) {
        taken = true;
        parent->removeFromParent();
      }
      return 0;
    };
  } else {
    leaving->runAction(CCTargetedAction::create(family.parent, CCDelayTime::create(5)));
  }
  drainPool();
  ASSERT_FALSE(parent.lost());

  if (c.removal == kRemoveChild) {
    parent->removeChild(leaving, true);
  } else {
    parent->removeAllChildrenWithCleanup(true);
  }
  EXPECT_TRUE(parent.lost()) << "the parent goes as the removal returns";
  EXPECT_EQ(taken, c.way == kExitListener);

  engine->reply = nullptr;
  scene->onExit();
  scene->release();
}

INSTANTIATE_TEST_SUITE_P(EveryOverride, RemovalHoldCase, ::testing::ValuesIn(everyCase()),
                         [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param); });

}  // namespace
}  // namespace cocos2d::testing
