/*
 * Keeps together a bone's display node, its data record and its collision detector, and governs
 * how long each is held. The node and the detector go through held parts, while the data record is
 * retained and released by hand.
 */
#include "extensions/armature/display/CCDecorativeDisplay.h"

#include "cocos2dx/base/ccMacros.h"

#include "extensions/armature/physics/CCColliderDetector.h"

using namespace cocos2d;

namespace cocostudio {

namespace {
template <typename T>
void replaceRetained(T*& slot, T* value) {
  if (slot == value) return;
  // Retained before the old value is released, because that release could otherwise destroy the
  // new value if the old one was its last owner.
  CC_SAFE_RETAIN(value);
  CC_SAFE_RELEASE(slot);
  slot = value;
}
}  // namespace

CCDecorativeDisplay* CCDecorativeDisplay::create() {
  auto* display = new CCDecorativeDisplay();
  display->init();
  display->autorelease();
  return display;
}

CCDecorativeDisplay::~CCDecorativeDisplay() {
  m_pDisplay.hold(nullptr);
  CC_SAFE_RELEASE_NULL(m_pDisplayData);
  m_pColliderDetector.hold(nullptr);
}

void CCDecorativeDisplay::setDisplay(CCNode* display) { m_pDisplay.hold(display); }

void CCDecorativeDisplay::setDisplayData(CCDisplayData* data) { replaceRetained(m_pDisplayData, data); }

void CCDecorativeDisplay::setColliderDetector(CCColliderDetector* detector) { m_pColliderDetector.hold(detector); }

}  // namespace cocostudio
