#pragma once

namespace cocos2d {

class CCObject;
struct ccObjectArray;

// Arrays, dictionaries and sets hold objects of any kind, themselves and each
// other included, so a script can nest them as deep as it likes or make one
// hold itself. Copies, which walk that nesting, go through here and are
// bounded.

// One per container being deep-copied. Refuses a container already being
// copied further up (it holds itself), nesting past 256 levels, and, once an
// outermost copy has taken 1,000,000 elements, any more: a few shared
// sub-containers would otherwise multiply the copy without end. A refused copy
// answers null, as an object without a copy does.
class ContainerCopyScope {
 public:
  ContainerCopyScope(const CCObject* container, const char* kind);
  ~ContainerCopyScope();
  ContainerCopyScope(const ContainerCopyScope&) = delete;
  ContainerCopyScope& operator=(const ContainerCopyScope&) = delete;

  bool refused() const { return m_refused; }
  // Counts one element of the copy; false once the copy has taken its share.
  static bool takeElement();

 private:
  bool m_refused = false;
};

// Empties an array's record, releasing each element after it left the
// record; one whose last holder this was is destroyed after the array, not
// inside it (CCObject::release).
void releaseContainerElements(ccObjectArray* elements);

}  // namespace cocos2d
