/*
 * Creates plain, coloured and gradient layers and menus, and applies their scene-file properties
 * by name. Names that a loader does not know go through CCLayerLoader to CCNodeLoader, so the
 * touch and accelerometer flags work for all four kinds. createNode decides the class of the node
 * and the apply methods cast to it unchecked, so the two have to change together.
 */
#include "extensions/builder_reader/CCLayerLoaders.h"

#include <string>

#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/menu/CCMenu.h"

namespace cocos2d::extension {

CCNode* CCLayerLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCLayer::create();
}

void CCLayerLoader::applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) {
  const std::string property = name;
  // The cast also holds for the derived loaders, as the colour layer, gradient and menu they
  // create are all CCLayer objects.
  auto* layer = static_cast<CCLayer*>(node);
  if (property == "isTouchEnabled") {
    layer->setTouchEnabled(value);
  } else if (property == "isAccelerometerEnabled") {
    layer->setAccelerometerEnabled(value);
  } else if (property != "isMouseEnabled" && property != "isKeyboardEnabled") {
    CCNodeLoader::applyCheck(node, parent, name, value, reader);
  }
}

CCNode* CCLayerColorLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCLayerColor::create();
}

void CCLayerColorLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value,
                                     CCBReader* reader) {
  if (std::string(name) == "color") {
    static_cast<CCLayerColor*>(node)->setColor(value);
  } else {
    // CCLayerLoader does not handle colours, so this ends in CCNodeLoader, which reports the name.
    CCLayerLoader::applyColor3(node, parent, name, value, reader);
  }
}

void CCLayerColorLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value,
                                   CCBReader* reader) {
  if (std::string(name) == "opacity") {
    static_cast<CCLayerColor*>(node)->setOpacity(value);
  } else {
    CCLayerLoader::applyByte(node, parent, name, value, reader);
  }
}

void CCLayerColorLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                        CCBReader* reader) {
  if (std::string(name) == "blendFunc") {
    static_cast<CCLayerColor*>(node)->setBlendFunc(value);
  } else {
    CCLayerLoader::applyBlendFunc(node, parent, name, value, reader);
  }
}

CCNode* CCLayerGradientLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCLayerGradient::create();
}

void CCLayerGradientLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value,
                                        CCBReader* reader) {
  const std::string property = name;
  auto* gradient = static_cast<CCLayerGradient*>(node);
  // A gradient takes its colour as two ends. The single "color" of a colour layer is not accepted
  // here and is reported, because this loader derives from CCLayerLoader and not from
  // CCLayerColorLoader.
  if (property == "startColor") {
    gradient->setStartColor(value);
  } else if (property == "endColor") {
    gradient->setEndColor(value);
  } else {
    CCLayerLoader::applyColor3(node, parent, name, value, reader);
  }
}

void CCLayerGradientLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value,
                                      CCBReader* reader) {
  const std::string property = name;
  auto* gradient = static_cast<CCLayerGradient*>(node);
  // As with the colours, only the two ends are known; a plain "opacity" is reported as unexpected.
  if (property == "startOpacity") {
    gradient->setStartOpacity(value);
  } else if (property == "endOpacity") {
    gradient->setEndOpacity(value);
  } else {
    CCLayerLoader::applyByte(node, parent, name, value, reader);
  }
}

void CCLayerGradientLoader::applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value,
                                       CCBReader* reader) {
  // The direction is passed on as the two floats in the file, since parsePoint applies no
  // container size or scale.
  if (std::string(name) == "vector") {
    static_cast<CCLayerGradient*>(node)->setVector(value);
  } else {
    CCLayerLoader::applyPoint(node, parent, name, value, reader);
  }
}

void CCLayerGradientLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                           CCBReader* reader) {
  if (std::string(name) == "blendFunc") {
    static_cast<CCLayerGradient*>(node)->setBlendFunc(value);
  } else {
    CCLayerLoader::applyBlendFunc(node, parent, name, value, reader);
  }
}

CCNode* CCMenuLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCMenu::create();
}

}  // namespace cocos2d::extension
