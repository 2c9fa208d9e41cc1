/*
 * Sets up menu items from scene-file properties: the callback, the enabled flag and, for image
 * items, the three frames. Unknown names pass to the base loader, which stores flags and reports
 * blocks and frames. Null values under known names are skipped.
 */
#include "extensions/builder_reader/CCMenuItemLoaders.h"

#include <string>

#include "cocos2dx/menu/CCMenuItem.h"

namespace cocos2d::extension {

void CCMenuItemLoader::applyBlock(CCNode* node, CCNode* parent, const char* name, BlockData* value, CCBReader* reader) {
  if (std::string(name) != "block") return CCNodeLoader::applyBlock(node, parent, name, value, reader);
  // The value is null when parseBlock found no selector; the item then keeps its present target.
  // The name is tested first, so an unknown block is reported either way.
  if (value != nullptr) static_cast<CCMenuItem*>(node)->setTarget(value->target, value->selMenuHandler);
}

void CCMenuItemLoader::applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) {
  if (std::string(name) != "isEnabled") return CCNodeLoader::applyCheck(node, parent, name, value, reader);
  static_cast<CCMenuItem*>(node)->setEnabled(value);
}

CCNode* CCMenuItemImageLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCMenuItemImage::create();
}

void CCMenuItemImageLoader::applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                                             CCBReader* reader) {
  const std::string property = name;
  auto* item = static_cast<CCMenuItemImage*>(node);
  if (property == "normalSpriteFrame") {
    // A frame that could not be found leaves the item's current one in place.
    if (value != nullptr) item->setNormalSpriteFrame(value);
  } else if (property == "selectedSpriteFrame") {
    if (value != nullptr) item->setSelectedSpriteFrame(value);
  } else if (property == "disabledSpriteFrame") {
    if (value != nullptr) item->setDisabledSpriteFrame(value);
  } else {
    CCMenuItemLoader::applySpriteFrame(node, parent, name, value, reader);
  }
}

}  // namespace cocos2d::extension
