/*
 * Holds the placement data that a layout reads from its children: a margin, plus a gravity or a
 * relative alignment in the derived kinds. Copying is split in two virtual steps, one that makes
 * an empty object of the same class and one that fills it, and clone in the base class runs them
 * in that order.
 */
#include "extensions/studio/gui/LayoutParameter.h"

namespace cocos2d::ui {

// The extern declaration in the header gives this constant external linkage, which a
// namespace-scope const would otherwise lack.
const Margin MarginZero;

void Margin::setMargin(float l, float t, float r, float b) {
  left = l;
  top = t;
  right = r;
  bottom = b;
}

// Exact comparison, with no tolerance for rounding.
bool Margin::equals(const Margin& other) const {
  return left == other.left && top == other.top && right == other.right && bottom == other.bottom;
}

LayoutParameter* LayoutParameter::create() {
  LayoutParameter* parameter = new LayoutParameter();
  parameter->autorelease();
  return parameter;
}

LayoutParameter* LayoutParameter::clone() {
  LayoutParameter* copy = newCloneInstance();
  copy->copyProperties(this);
  return copy;
}

LayoutParameter* LayoutParameter::newCloneInstance() { return LayoutParameter::create(); }

void LayoutParameter::copyProperties(LayoutParameter* model) {
  if (model != nullptr) m_margin = model->m_margin;
}

LinearLayoutParameter* LinearLayoutParameter::create() {
  LinearLayoutParameter* parameter = new LinearLayoutParameter();
  parameter->autorelease();
  return parameter;
}

LayoutParameter* LinearLayoutParameter::newCloneInstance() { return LinearLayoutParameter::create(); }

void LinearLayoutParameter::copyProperties(LayoutParameter* model) {
  LayoutParameter::copyProperties(model);
  // A model of another kind, or null, fails the cast; the gravity then stays as it was.
  if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model)) m_eLinearGravity = linear->m_eLinearGravity;
}

RelativeLayoutParameter* RelativeLayoutParameter::create() {
  RelativeLayoutParameter* parameter = new RelativeLayoutParameter();
  parameter->autorelease();
  return parameter;
}

LayoutParameter* RelativeLayoutParameter::newCloneInstance() { return RelativeLayoutParameter::create(); }

void RelativeLayoutParameter::copyProperties(LayoutParameter* model) {
  LayoutParameter::copyProperties(model);
  // The laid-out flag is left out on purpose of the copy: layoutRelative resets it at the start of
  // a run.
  if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
    m_eRelativeAlign = relative->m_eRelativeAlign;
    m_strRelativeLayoutName = relative->m_strRelativeLayoutName;
    m_strRelativeWidgetName = relative->m_strRelativeWidgetName;
  }
}

}  // namespace cocos2d::ui
