#pragma once

namespace cocos2d {

class CCObject;
struct ccObjectArray;

// Arrays, dictionaries and sets hold objects of any kind, themselves and each
// other included, so a script can nest them as deep as it likes or make one
// hold itself. Copies and teardowns, which walk that nesting, go through
// here: a copy is bounded, and a teardown never nests one container's inside
// another's.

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

// Releases an element a container lets go of. A container whose last holder
// this is, met while another is being torn down, is torn down after it rather
// than inside it: a chain of nested containers of any length is freed one
// link at a time.
void releaseContainerElement(CCObject* element);
// Empties an array's record, each element through releaseContainerElement.
void releaseContainerElements(ccObjectArray* elements);

}  // namespace cocos2d
