#include "cocos2dx/node/CCComponentContainer.h"

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/node/CCComponent.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

CCComponentContainer::CCComponentContainer(CCNode* owner) : m_pComponents(owner, "components"), m_pOwner(owner) {}

CCComponentContainer::~CCComponentContainer() = default;

CCComponent* CCComponentContainer::get(const char* name) const {
  if (name == nullptr || m_pComponents == nullptr) return nullptr;
  return dynamic_cast<CCComponent*>(m_pComponents->objectForKey(std::string(name)));
}

bool CCComponentContainer::add(CCComponent* component) {
  if (component == nullptr) return false;
  if (m_pComponents == nullptr) m_pComponents.adopt(new CCDictionary());
  const std::string name = component->getName();
  if (m_pComponents->objectForKey(name) != nullptr) return false;
  if (!ccMayHoldPart(m_pOwner, component, "component")) return false;
  component->attachTo(m_pOwner);
  m_pComponents->setObject(component, name);
  component->onEnter();
  return true;
}

// The component is held across onExit, so that a hook which touches the
// container cannot destroy it half-way; the container's own reference goes
// with its entry.
void CCComponentContainer::detach(CCComponent* component, bool removeEntry) {
  component->retain();
  component->onExit();
  component->attachTo(nullptr);
  if (removeEntry) {
    const std::string name = component->getName();
    if (m_pComponents->objectForKey(name) == component) m_pComponents->removeObjectForKey(name);
  }
  component->release();
}

bool CCComponentContainer::remove(const char* name) {
  if (name == nullptr || m_pComponents == nullptr || m_pComponents->count() == 0) return false;
  CCComponent* component = get(name);
  if (component == nullptr) return false;
  detach(component, true);
  return true;
}

bool CCComponentContainer::remove(CCComponent* component) {
  if (m_pComponents == nullptr) return false;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pComponents, element) {
    if (element->getObject() == component) {
      detach(component, true);
      break;
    }
  }
  return true;
}

void CCComponentContainer::removeAll() {
  if (m_pComponents == nullptr) return;
  // Taken out all at once first: an onExit that adds or removes components
  // must not change the set being walked.
  std::vector<CCComponent*> leaving;
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(m_pComponents, element) {
    if (auto* component = dynamic_cast<CCComponent*>(element->getObject())) {
      component->retain();
      leaving.push_back(component);
    }
  }
  m_pComponents->removeAllObjects();
  for (CCComponent* component : leaving) {
    detach(component, false);
    component->release();
  }
  if (m_pOwner != nullptr) m_pOwner->unscheduleUpdate();
}

void CCComponentContainer::visit(float dt) {
  if (m_pComponents == nullptr || m_pComponents->count() == 0) return;
  std::vector<CCComponent*> nested;
  std::vector<CCComponent*>& batch = m_bVisiting ? nested : m_visiting;
  const bool outermost = !m_bVisiting;
  m_bVisiting = true;
  batch.clear();
  CCDictionaryElement* element = nullptr;
  // Only add stores entries, and it takes components.
  CCDICT_FOREACH(m_pComponents, element) {
    auto* component = static_cast<CCComponent*>(element->getObject());
    component->retain();
    batch.push_back(component);
  }
  // An update may remove components: one removed earlier in the walk has lost its owner and is skipped.
  for (CCComponent* component : batch) {
    if (component->getOwner() == m_pOwner) component->update(dt);
  }
  for (CCComponent* component : batch) component->release();
  batch.clear();
  if (outermost) m_bVisiting = false;
}

bool CCComponentContainer::isEmpty() const { return m_pComponents == nullptr || m_pComponents->count() == 0; }

}  // namespace cocos2d
