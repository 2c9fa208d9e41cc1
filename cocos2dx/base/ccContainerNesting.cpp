/*
 * Bounds deep copies of nested containers and empties object arrays. Scopes on one thread share a
 * path of the containers now being copied, outermost first, and one element budget, so each scope
 * must end on its own thread in reverse order of creation.
 */
#include "cocos2dx/base/ccContainerNesting.h"

#include <algorithm>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccCArray.h"
#include "cocos2dx/base/ccWatchedContents.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

constexpr std::size_t kMaxCopyDepth = 256;
constexpr std::size_t kMaxCopyElements = 1000000;

thread_local std::vector<const CCObject*> t_copyPath;
thread_local std::size_t t_copyElements = 0;
thread_local bool t_copySpent = false;

}  // namespace

ContainerCopyScope::ContainerCopyScope(const CCObject* container, const char* kind) {
  // An empty path marks an outermost copy, which starts a new budget; nested scopes go on drawing
  // from it.
  if (t_copyPath.empty()) {
    t_copyElements = 0;
    t_copySpent = false;
  }
  if (std::find(t_copyPath.begin(), t_copyPath.end(), container) != t_copyPath.end()) {
    ccSayOnceHere("%s copy: the %s holds itself, which is not copied again", kind, kind);
    m_refused = true;
  } else if (t_copyPath.size() >= kMaxCopyDepth) {
    ccSayOnceHere("%s copy: nesting deeper than %zu levels is not copied", kind, kMaxCopyDepth);
    m_refused = true;
  } else if (t_copySpent) {
    // Refused without a line, since takeElement said it when it set t_copySpent.
    m_refused = true;
  } else {
    t_copyPath.push_back(container);
  }
}

ContainerCopyScope::~ContainerCopyScope() {
  // A refused scope pushed nothing; popping here would drop an enclosing container's entry.
  if (!m_refused) t_copyPath.pop_back();
}

bool ContainerCopyScope::takeElement() {
  // The 1,000,000th call passes at a count of 999,999; the next one is refused.
  if (t_copyElements >= kMaxCopyElements) {
    if (!t_copySpent) {
      ccSayOnceHere("container copy: more than %zu elements in one copy; the rest is not copied", kMaxCopyElements);
      t_copySpent = true;
    }
    return false;
  }
  ++t_copyElements;
  return true;
}

void releaseContainerElements(ccObjectArray* elements) {
  if (elements->count > 0) ccContentsChange(elements);
  // Each element leaves the array before its release, so a destructor that
  // touches this array sees only live elements.
  while (elements->count > 0) {
    CCObject* element = elements->items[--elements->count];
    // One whose last holder this was is destroyed after the container (CCObject::release).
    if (element != nullptr) element->release();
  }
}

}  // namespace cocos2d
