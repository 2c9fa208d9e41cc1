/*
 * Exercises the proxy that scripts use to load scene files, name the class of a node and attach
 * handlers. Files are written to the fixture's scratch folder and read through readers the proxy
 * creates, while a recording script engine counts the events that reach a handler. The proxy is
 * itself a layer and can also stand as the owner of what it loads.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuilderTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/builder_reader/CCBProxy.h"
#include "extensions/controls/CCControlButton.h"
#include "extensions/controls/CCTableView.h"
#include "support/RecordingScriptEngine.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

using Proxy = BuilderTest;

// A derived class has to be recognised before its base, or a CCLayerGradient would come back as
// CCLayerColor. A class without a name of its own falls back to the nearest known base: the table
// view reports CCScrollView and the proxy reports CCLayer.
TEST_F(Proxy, NamesTheMostDerivedKnownClass) {
  CCBProxy* proxy = CCBProxy::create();
  struct Case {
    CCObject* object;
    const char* name;
  };
  for (const Case& c : {Case{CCLayerGradient::create(), "CCLayerGradient"},
                        {CCLayerColor::create(), "CCLayerColor"},
                        {CCMenu::create(), "CCMenu"},
                        {CCNode::create(), "CCNode"},
                        {CCLabelTTF::create(), "CCLabelTTF"},
                        {CCSprite::create(), "CCSprite"},
                        {CCMenuItemImage::create(), "CCMenuItemImage"},
                        {CCMenuItemFont::create("x"), "CCMenuItemFont"},
                        {CCControlButton::create(), "CCControlButton"},
                        {CCScrollView::create(), "CCScrollView"},
                        {CCTableView::create(nullptr, CCSizeMake(10, 10)), "CCScrollView"},
                        {proxy, "CCLayer"},
                        {CCString::create("s"), "CCString"}})
    EXPECT_STREQ(proxy->getNodeTypeName(c.object), c.name) << c.name;
  EXPECT_EQ(proxy->getNodeTypeName(nullptr), nullptr);
}

TEST_F(Proxy, CallbacksGoToMenuItemsAndToEachEventOfAControl) {
  ScopedRecordingScriptEngine script;
  CCBProxy* proxy = CCBProxy::create();
  CCControlButton* button = CCControlButton::create();
  // A control finds a script handler under the very events value it sends.
  auto sendEachEvent = [&] {
    // Bits 0 to 8 are the nine events covered by the mask 0x1FF, sent one at a time.
    for (int bit = 0; bit < 9; ++bit) button->sendActionsForControlEvents(1u << bit);
  };
  proxy->setCallback(button, 5, 0);
  sendEachEvent();
  EXPECT_EQ(script->countOf("dispatchEvent"), 0u) << "no events, no handlers";
  // The mask is split into single events, so nine sends give nine dispatches. One handler stored
  // under the combined value 0x1FF would not be found by any single-bit send.
  proxy->setCallback(button, 5, 0x1FF);
  sendEachEvent();
  const auto calls = script->callsOf("dispatchEvent");
  ASSERT_EQ(calls.size(), 9u);
  for (const RecordedScriptCall& call : calls) EXPECT_EQ(call.handler, 5);

  CCMenuItem* item = CCMenuItemImage::create();
  proxy->setCallback(item, 6);
  ASSERT_NE(item->getAllScriptEventListeners(), nullptr);
  EXPECT_EQ(item->getAllScriptEventListeners()->count(), 1u);
  // A plain node and a null target have nothing to attach a handler to; the test needs no more
  // than that both calls return.
  proxy->setCallback(CCNode::create(), 7, 0x1FF);
  proxy->setCallback(nullptr, 7, 0x1FF);
}

TEST_F(Proxy, ReadsFilesWithItselfAsOwnerWhenAsked) {
  scene_file::Writer writer;
  write("proxy.ccbi", writer.file(scene_file::Node("CCSprite")));
  CCBProxy* proxy = CCBProxy::create();
  CCBReader* plain = proxy->createCCBReader();
  // An empty name or a missing reader gives null instead of a node. The later reads pass the name
  // without its extension, which is added on loading.
  EXPECT_EQ(proxy->readCCBFromFile("", plain), nullptr);
  EXPECT_EQ(proxy->readCCBFromFile(path("proxy").c_str(), nullptr), nullptr);
  EXPECT_STREQ(proxy->getNodeTypeName(proxy->readCCBFromFile(path("proxy").c_str(), plain)), "CCSprite");
  // Without the third argument the owner stays null; passing true makes the proxy the owner.
  EXPECT_EQ(plain->getOwner(), nullptr);
  CCBReader* owned = proxy->createCCBReader();
  ASSERT_NE(proxy->readCCBFromFile(path("proxy").c_str(), owned, true), nullptr);
  EXPECT_EQ(owned->getOwner(), proxy);
}

}  // namespace
}  // namespace cocos2d::testing
