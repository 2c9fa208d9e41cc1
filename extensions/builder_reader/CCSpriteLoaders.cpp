/*
 * Creates plain sprites and nine-part sprites for the scene reader and applies their named
 * properties. The two loaders are independent and follow one pattern: test the name, cast the node
 * to the type their own createNode returns, call the setter, or else pass everything to
 * CCNodeLoader. They differ in the name under which the frame arrives, and the nine-part loader
 * also takes in some names without acting on them.
 */
#include "extensions/builder_reader/CCSpriteLoaders.h"

#include <string>

#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "extensions/controls/CCScale9Sprite.h"

namespace cocos2d::extension {

CCNode* CCSpriteLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCSprite::create();
}

void CCSpriteLoader::applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                                      CCBReader* reader) {
  if (std::string(name) != "displayFrame") return CCNodeLoader::applySpriteFrame(node, parent, name, value, reader);
  // A null frame leaves the sprite as it is, and the base loader is not called for it.
  if (value != nullptr) static_cast<CCSprite*>(node)->setDisplayFrame(value);
}

void CCSpriteLoader::applyFlip(CCNode* node, CCNode* parent, const char* name, const bool* value, CCBReader* reader) {
  // The value must point at two bools, horizontal first: {true, false} mirrors the sprite left to
  // right only.
  if (std::string(name) != "flip") return CCNodeLoader::applyFlip(node, parent, name, value, reader);
  static_cast<CCSprite*>(node)->setFlipX(value[0]);
  static_cast<CCSprite*>(node)->setFlipY(value[1]);
}

void CCSpriteLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) {
  if (std::string(name) != "color") return CCNodeLoader::applyColor3(node, parent, name, value, reader);
  static_cast<CCSprite*>(node)->setColor(value);
}

void CCSpriteLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) {
  // The value is an unsigned char, so it is within 0 to 255 by type and needs no range test.
  if (std::string(name) != "opacity") return CCNodeLoader::applyByte(node, parent, name, value, reader);
  static_cast<CCSprite*>(node)->setOpacity(value);
}

void CCSpriteLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                    CCBReader* reader) {
  if (std::string(name) != "blendFunc") return CCNodeLoader::applyBlendFunc(node, parent, name, value, reader);
  static_cast<CCSprite*>(node)->setBlendFunc(value);
}

CCNode* CCScale9SpriteLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCScale9Sprite::create();
}

void CCScale9SpriteLoader::applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                                            CCBReader* reader) {
  // The frame is called "spriteFrame" here but "displayFrame" in CCSpriteLoader; either name given
  // to the other loader goes to the base.
  if (std::string(name) != "spriteFrame") return CCNodeLoader::applySpriteFrame(node, parent, name, value, reader);
  if (value != nullptr) static_cast<CCScale9Sprite*>(node)->setSpriteFrame(value);
}

void CCScale9SpriteLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value,
                                       CCBReader* reader) {
  if (std::string(name) != "color") return CCNodeLoader::applyColor3(node, parent, name, value, reader);
  static_cast<CCScale9Sprite*>(node)->setColor(value);
}

void CCScale9SpriteLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value,
                                     CCBReader* reader) {
  if (std::string(name) != "opacity") return CCNodeLoader::applyByte(node, parent, name, value, reader);
  static_cast<CCScale9Sprite*>(node)->setOpacity(value);
}

void CCScale9SpriteLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                          CCBReader* reader) {
  // The name is accepted and has no effect on this kind of sprite. Returning here also keeps it
  // from the base loader, to which other names still go.
  if (std::string(name) == "blendFunc") return;
  CCNodeLoader::applyBlendFunc(node, parent, name, value, reader);
}

void CCScale9SpriteLoader::applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) {
  const std::string property = name;
  // Taken in and dropped, so that only "preferedSize" decides the size. Without this return the
  // base loader would receive the content size.
  if (property == "contentSize") return;
  // The spelling with a single r is the key that is compared, so it must stay as it is for
  // existing files to match.
  if (property == "preferedSize") return static_cast<CCScale9Sprite*>(node)->setPreferredSize(value);
  CCNodeLoader::applySize(node, parent, name, value, reader);
}

void CCScale9SpriteLoader::applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) {
  const std::string property = name;
  // Cast once ahead of the name tests; the pointer is used only in the inset branches.
  auto* sprite = static_cast<CCScale9Sprite*>(node);
  // Each inset arrives as a property of its own and is set alone, leaving the other three as they
  // were.
  if (property == "insetLeft") {
    sprite->setInsetLeft(value);
  } else if (property == "insetTop") {
    sprite->setInsetTop(value);
  } else if (property == "insetRight") {
    sprite->setInsetRight(value);
  } else if (property == "insetBottom") {
    sprite->setInsetBottom(value);
  } else {
    CCNodeLoader::applyFloat(node, parent, name, value, reader);
  }
}

}  // namespace cocos2d::extension
