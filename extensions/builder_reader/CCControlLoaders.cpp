/*
 * Feeds named properties from a scene file into controls and control buttons. Each override
 * compares the name with the ones it knows, casts the node and calls a setter; an unknown name
 * goes on to the base loader, which stores or reports it. Button properties that exist once per
 * state carry the state in the name's suffix, which stateOf decodes. The casts are unchecked, so a
 * button loader must be given a CCControlButton and CCControlLoader some CCControl.
 */
#include "extensions/builder_reader/CCControlLoaders.h"

#include <string>

#include "cocos2dx/base/CCString.h"
#include "extensions/controls/CCControlButton.h"

namespace cocos2d::extension {

namespace {

// The control state that a "<prefix>|<n>" property name selects, or 0.
CCControlState stateOf(const std::string& name, const std::string& prefix) {
  // The length test comes first, so the character at prefix.size() exists and a longer property
  // cannot match a shorter prefix. With the prefix "title", "title|2" has 5 + 2 characters and
  // selects highlighted, while "titleTTF|2" has 10 and gives 0.
  if (name.size() != prefix.size() + 2 || name.compare(0, prefix.size(), prefix) != 0 || name[prefix.size()] != '|')
    return 0;
  switch (name.back()) {
    case '1':
      return CCControlStateNormal;
    case '2':
      return CCControlStateHighlighted;
    case '3':
      return CCControlStateDisabled;
    // To the callers zero is not a state but the sign to hand the property to the base loader, so
    // a string named "title|4" ends up among the custom properties of CCNodeLoader.
    default:
      return 0;
  }
}

}  // namespace

void CCControlLoader::applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) {
  const std::string property = name;
  if (property == "enabled") {
    static_cast<CCControl*>(node)->setEnabled(value);
  } else if (property == "selected") {
    static_cast<CCControl*>(node)->setSelected(value);
  } else {
    CCNodeLoader::applyCheck(node, parent, name, value, reader);
  }
}

void CCControlLoader::applyBlockControl(CCNode* node, CCNode* parent, const char* name, BlockCCControlData* value,
                                        CCBReader* reader) {
  // The value is used without a null test, because readProperty makes this call only when
  // parseBlockControl has found a selector.
  if (std::string(name) != "ccControl") return CCNodeLoader::applyBlockControl(node, parent, name, value, reader);
  static_cast<CCControl*>(node)->addTargetWithActionForControlEvents(value->target, value->selCCControlHandler,
                                                                     value->controlEvents);
}

CCNode* CCControlButtonLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCControlButton::create();
}

void CCControlButtonLoader::applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) {
  if (std::string(name) != "zoomOnTouchDown") return CCControlLoader::applyCheck(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setZoomOnTouchDown(value);
}

void CCControlButtonLoader::applyString(CCNode* node, CCNode* parent, const char* name, const char* value,
                                        CCBReader* reader) {
  const CCControlState state = stateOf(name, "title");
  if (state == 0) return CCControlLoader::applyString(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setTitleForState(CCString::create(value), state);
}

void CCControlButtonLoader::applyFontTTF(CCNode* node, CCNode* parent, const char* name, const char* value,
                                         CCBReader* reader) {
  const CCControlState state = stateOf(name, "titleTTF");
  if (state == 0) return CCControlLoader::applyFontTTF(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setTitleTTFForState(value, state);
}

void CCControlButtonLoader::applyFloatScale(CCNode* node, CCNode* parent, const char* name, float value,
                                            CCBReader* reader) {
  const CCControlState state = stateOf(name, "titleTTFSize");
  if (state == 0) return CCControlLoader::applyFloatScale(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setTitleTTFSizeForState(value, state);
}

void CCControlButtonLoader::applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value,
                                       CCBReader* reader) {
  if (std::string(name) != "labelAnchorPoint") return CCControlLoader::applyPoint(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setLabelAnchorPoint(value);
}

void CCControlButtonLoader::applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) {
  // The literal has to stay spelled as it is, since it is compared with the name in the file. Any
  // other spelling would send the size to the base loader, which reports it as unexpected.
  if (std::string(name) != "preferedSize") return CCControlLoader::applySize(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setPreferredSize(value);
}

void CCControlButtonLoader::applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                                             CCBReader* reader) {
  const CCControlState state = stateOf(name, "backgroundSpriteFrame");
  if (state == 0) return CCControlLoader::applySpriteFrame(node, parent, name, value, reader);
  // A null frame leaves the button's current background for that state, and the property still
  // counts as known, so nothing is reported here.
  if (value != nullptr) static_cast<CCControlButton*>(node)->setBackgroundSpriteFrameForState(value, state);
}

void CCControlButtonLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value,
                                        CCBReader* reader) {
  const CCControlState state = stateOf(name, "titleColor");
  if (state == 0) return CCControlLoader::applyColor3(node, parent, name, value, reader);
  static_cast<CCControlButton*>(node)->setTitleColorForState(value, state);
}

}  // namespace cocos2d::extension
