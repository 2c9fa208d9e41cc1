/*
 * Creates scroll views for the scene reader and maps named properties onto them. Names not
 * recognised here go on to the CCNodeLoader method of the same kind. The container comes in as an
 * already built node and replaces the view's own.
 */
#include "extensions/builder_reader/CCScrollViewLoader.h"

#include <string>

#include "extensions/controls/CCScrollView.h"

namespace cocos2d::extension {

CCNode* CCScrollViewLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCScrollView::create();
}

void CCScrollViewLoader::applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) {
  if (std::string(name) == "contentSize") {
    // The file's "contentSize" sets the view size, that is the visible window, and not the extent
    // of what is scrolled.
    static_cast<CCScrollView*>(node)->setViewSize(value);
  } else {
    CCNodeLoader::applySize(node, parent, name, value, reader);
  }
}

void CCScrollViewLoader::applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) {
  const std::string property = name;
  auto* view = static_cast<CCScrollView*>(node);
  if (property == "clipsToBounds") {
    view->setClippingToBounds(value);
  } else if (property == "bounces") {
    view->setBounceable(value);
  } else {
    CCNodeLoader::applyCheck(node, parent, name, value, reader);
  }
}

void CCScrollViewLoader::applyCCBFile(CCNode* node, CCNode* parent, const char* name, CCNode* value,
                                      CCBReader* reader) {
  if (std::string(name) != "container") return CCNodeLoader::applyCCBFile(node, parent, name, value, reader);
  // Without a node to show, the view keeps the container it has; the name is still treated as
  // handled.
  if (value == nullptr) return;
  auto* view = static_cast<CCScrollView*>(node);
  view->setContainer(value);
  // Must follow setContainer, so that the inset is worked out for the new container.
  view->updateInset();
}

void CCScrollViewLoader::applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) {
  if (std::string(name) == "scale") {
    node->setScale(value);
  } else {
    CCNodeLoader::applyFloat(node, parent, name, value, reader);
  }
}

void CCScrollViewLoader::applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value,
                                             CCBReader* reader) {
  if (std::string(name) == "direction") {
    // The integer is passed on as read, so the file's numbering has to agree with the one
    // setDirection uses.
    static_cast<CCScrollView*>(node)->setDirection(value);
  } else {
    CCNodeLoader::applyIntegerLabeled(node, parent, name, value, reader);
  }
}

}  // namespace cocos2d::extension
