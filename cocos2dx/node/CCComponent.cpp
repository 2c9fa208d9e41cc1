/*
 * Base for node components: its hooks do nothing or report success, and subclasses override them.
 * The name ties a component to its node, as setOwner looks it up there.
 */
#include "cocos2dx/node/CCComponent.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCComponent::CCComponent() = default;

CCComponent::~CCComponent() = default;

CCComponent* CCComponent::create() {
  CCComponent* component = new CCComponent();
  component->autorelease();
  return component;
}

bool CCComponent::init() { return true; }

void CCComponent::onEnter() {}

void CCComponent::onExit() {}

void CCComponent::update(float dt) { (void)dt; }

bool CCComponent::serialize(void* r) {
  (void)r;
  return true;
}

bool CCComponent::isEnabled() const { return m_bEnabled; }

void CCComponent::setEnabled(bool enabled) { m_bEnabled = enabled; }

// The pointer holds only until the next setName or the component's end.
const char* CCComponent::getName() const { return m_strName.c_str(); }

// Name a component before adding it: the container's key is the name it had then.
void CCComponent::setName(const char* name) { m_strName = name != nullptr ? name : ""; }

CCNode* CCComponent::getOwner() const { return m_pOwner; }

void CCComponent::setOwner(CCNode* owner) {
  // Null and the present owner pass without a lookup.
  if (owner != nullptr && owner != m_pOwner && owner->getComponent(m_strName.c_str()) != this) {
    ccSayOnceOf(this,
                "setOwner: component %s is not one of that node's components (addComponent makes it one); "
                "its owner stays as it was",
                ccQuoted(m_strName).c_str());
    return;
  }
  m_pOwner = owner;
}

}  // namespace cocos2d
