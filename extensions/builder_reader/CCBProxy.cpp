/*
 * Opens scene loading to scripts: it makes readers, loads a file with the proxy itself as optional
 * owner, names an object's class from an ordered table of checked casts, and ties script handlers
 * to menu items and controls. A handler belongs to the call that received it until a node takes it
 * over.
 */
#include "extensions/builder_reader/CCBProxy.h"

#include "cocos2dx/base/CCString.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/menu/CCMenu.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/CCScriptSupport.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCNodeLoaderLibrary.h"
#include "extensions/controls/CCControlButton.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/controls/CCScrollView.h"

namespace cocos2d::extension {

namespace {

template <typename Class>
bool is(CCObject* object) {
  return dynamic_cast<Class*>(object) != nullptr;
}

// Most derived first: a class is tested before every class it derives from.
struct NamedClass {
  const char* name;
  bool (*test)(CCObject*);
};

// The first match wins, so a base class placed above a derived one would hide it: CCMenuItemImage
// has to stand before CCMenuItemSprite, and CCMenuItemSprite before CCMenuItem.
const NamedClass kNodeClasses[] = {
    {"CCLabelTTF", is<CCLabelTTF>},
    {"CCLabelBMFont", is<CCLabelBMFont>},
    {"CCSprite", is<CCSprite>},
    {"CCControlButton", is<CCControlButton>},
    {"CCLayerGradient", is<CCLayerGradient>},
    {"CCLayerColor", is<CCLayerColor>},
    {"CCScale9Sprite", is<CCScale9Sprite>},
    {"CCMenu", is<CCMenu>},
    {"CCMenuItemAtlasFont", is<CCMenuItemAtlasFont>},
    {"CCMenuItemFont", is<CCMenuItemFont>},
    {"CCMenuItemLabel", is<CCMenuItemLabel>},
    {"CCMenuItemImage", is<CCMenuItemImage>},
    {"CCMenuItemToggle", is<CCMenuItemToggle>},
    {"CCMenuItemSprite", is<CCMenuItemSprite>},
    {"CCMenuItem", is<CCMenuItem>},
    {"CCScrollView", is<CCScrollView>},
    {"CCLayer", is<CCLayer>},
    {"CCString", is<CCString>},
    {"CCParticleSystemQuad", is<CCParticleSystemQuad>},
};

}  // namespace

CCBProxy* CCBProxy::create() {
  auto* proxy = new CCBProxy();
  if (!proxy->init()) {
    proxy->release();
    return nullptr;
  }
  proxy->autorelease();
  return proxy;
}

CCBReader* CCBProxy::createCCBReader() {
  auto* reader = new CCBReader(CCNodeLoaderLibrary::sharedLibrary(), nullptr, nullptr, nullptr);
  reader->autorelease();
  return reader;
}

CCNode* CCBProxy::readCCBFromFile(const char* fileName, CCBReader* reader, bool setOwner) {
  if (fileName == nullptr || fileName[0] == '\0' || reader == nullptr) return nullptr;
  // The window size stands in for the size of a parent, since the loaded root has none yet.
  return reader->load(fileName, setOwner ? this : nullptr, CCDirector::sharedDirector()->getWinSize());
}

const char* CCBProxy::getNodeTypeName(CCObject* node) {
  if (node == nullptr) return nullptr;
  for (const NamedClass& named : kNodeClasses)
    if (named.test(node)) return named.name;
  // An object that matches no entry gets this name, even when it is not a node at all.
  return "CCNode";
}

void CCBProxy::setCallback(CCNode* node, int handler, int controlEvents) {
  // Released unless a node takes it.
  ScriptHandler given(handler);
  if (node == nullptr) return;
  if (auto* item = dynamic_cast<CCMenuItem*>(node)) {
    item->addScriptEventListener(MENU_ITEM_CLICKED_EVENT, given.handOver(), 0);
    return;
  }
  if (auto* control = dynamic_cast<CCControl*>(node)) {
    bool taken = false;
    for (int bit = 0; bit < 9; ++bit) {
      const auto event = static_cast<CCControlEvent>(1u << bit);
      // Bits beyond the nine tested are ignored. With controlEvents 5 the handler is registered
      // for events 1 and 4; with 0 it is registered for none and stays with given.
      if ((static_cast<unsigned int>(controlEvents) & event) == 0) continue;
      control->addHandleOfControlEvent(given.id(), event);
      taken = true;
    }
    // One handler id serves all the events registered above, so ownership is given up once, after
    // the loop.
    if (taken) given.handOver();
  }
}

}  // namespace cocos2d::extension
