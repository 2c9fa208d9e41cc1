/*
 * Creates boxed bool, int, float and double objects that are already autoreleased, so a caller
 * that keeps one must retain it; in acceptVisitor the static type of this selects the matching
 * visit overload.
 */
#include "cocos2dx/base/CCBoxedValues.h"

#include "cocos2dx/base/CCDataVisitor.h"

namespace cocos2d {

CCBool* CCBool::create(bool v) {
  CCBool* p = new CCBool(v);
  p->autorelease();
  return p;
}

void CCBool::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCInteger* CCInteger::create(int v) {
  CCInteger* p = new CCInteger(v);
  p->autorelease();
  return p;
}

void CCInteger::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCFloat* CCFloat::create(float v) {
  CCFloat* p = new CCFloat(v);
  p->autorelease();
  return p;
}

void CCFloat::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCDouble* CCDouble::create(double v) {
  CCDouble* p = new CCDouble(v);
  p->autorelease();
  return p;
}

void CCDouble::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

}  // namespace cocos2d
