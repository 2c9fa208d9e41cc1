// Where a layout puts its widget children, by layout type.
#include "cocos2dx/base/CCArray.h"
#include "extensions/studio/gui/Layout.h"
#include "extensions/studio/gui/LayoutParameter.h"
#include "extensions/studio/gui/UIHelper.h"

namespace cocos2d::ui {

namespace {

RelativeLayoutParameter* relativeParameterOf(Widget* widget) {
  return dynamic_cast<RelativeLayoutParameter*>(widget->getLayoutParameter(LAYOUT_PARAMETER_RELATIVE));
}

// Relies on the twelve sibling alignments being numbered without a gap from 10 to 21; a new one
// must fall inside that range to be recognised.
bool namesSibling(int align) {
  return align >= RELATIVE_LOCATION_ABOVE_LEFTALIGN && align <= RELATIVE_LOCATION_BELOW_RIGHTALIGN;
}

// Returns where the child's anchor point goes, before margins, with y growing upwards. For a 200
// by 100 layout and a 50 by 20 child anchored at its centre, left is 25, centreX 100, right 175,
// top 90, centreY 50 and bottom 10. With the anchor at (0, 0), centreX becomes 75, which centres
// the same box.
CCPoint relativeBasePosition(int align, const CCSize& layoutSize, Widget* child, Widget* sibling) {
  const CCPoint ap = child->getAnchorPoint();
  const CCSize cs = child->getSize();
  const float w = layoutSize.width;
  const float h = layoutSize.height;
  const float left = ap.x * cs.width;
  const float centreX = w * 0.5f - (0.5f - ap.x) * cs.width;
  const float right = w - (1.0f - ap.x) * cs.width;
  const float top = h - (1.0f - ap.y) * cs.height;
  const float centreY = h * 0.5f - (0.5f - ap.y) * cs.height;
  const float bottom = ap.y * cs.height;
  switch (align) {
    case RELATIVE_ALIGN_NONE:
    case RELATIVE_ALIGN_PARENT_TOP_LEFT:
      return CCPoint(left, top);
    case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
      return CCPoint(centreX, top);
    case RELATIVE_ALIGN_PARENT_TOP_RIGHT:
      return CCPoint(right, top);
    case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
      return CCPoint(left, centreY);
    case RELATIVE_CENTER_IN_PARENT:
      return CCPoint(centreX, centreY);
    case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL:
      return CCPoint(right, centreY);
    case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM:
      return CCPoint(left, bottom);
    case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL:
      return CCPoint(centreX, bottom);
    case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM:
      return CCPoint(right, bottom);
    default:
      break;
  }
  // An unknown alignment, or a sibling alignment with no sibling found, puts the anchor point at
  // the layout's origin.
  if (!namesSibling(align) || sibling == nullptr) return CCPointZero;

  // These edges must be final, which is why layoutRelative holds a child back until a sibling with
  // a relative parameter has been placed.
  const float sl = sibling->getLeftInParent();
  const float sb = sibling->getBottomInParent();
  const float sr = sibling->getRightInParent();
  const float st = sibling->getTopInParent();
  const CCSize ss = sibling->getSize();
  // For a sibling spanning x 20 to 80 and y 30 to 50, and a 50 by 20 child anchored at its centre,
  // aboveY is 60, belowY 20, besideCentreY 40 and alignedCentreX 50.
  const float aboveY = st + ap.y * cs.height;
  const float belowY = sb - (1.0f - ap.y) * cs.height;
  const float besideCentreY = sb + ss.height * 0.5f + ap.y * cs.height - cs.height * 0.5f;
  const float alignedCentreX = sl + ss.width * 0.5f + ap.x * cs.width - cs.width * 0.5f;
  switch (align) {
    case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
      return CCPoint(sl + ap.x * cs.width, aboveY);
    case RELATIVE_LOCATION_ABOVE_CENTER:
      return CCPoint(alignedCentreX, aboveY);
    case RELATIVE_LOCATION_ABOVE_RIGHTALIGN:
      return CCPoint(sr - (1.0f - ap.x) * cs.width, aboveY);
    case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
      return CCPoint(sl - (1.0f - ap.x) * cs.width, st - (1.0f - ap.y) * cs.height);
    case RELATIVE_LOCATION_LEFT_OF_CENTER:
      return CCPoint(sl - (1.0f - ap.x) * cs.width, besideCentreY);
    case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN:
      return CCPoint(sl - (1.0f - ap.x) * cs.width, sb + ap.y * cs.height);
    case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN:
      return CCPoint(sr + ap.x * cs.width, st - (1.0f - ap.y) * cs.height);
    case RELATIVE_LOCATION_RIGHT_OF_CENTER:
      return CCPoint(sr + ap.x * cs.width, besideCentreY);
    case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN:
      return CCPoint(sr + ap.x * cs.width, sb + ap.y * cs.height);
    case RELATIVE_LOCATION_BELOW_LEFTALIGN:
      return CCPoint(sl + ap.x * cs.width, belowY);
    case RELATIVE_LOCATION_BELOW_CENTER:
      return CCPoint(alignedCentreX, belowY);
    // Stands for below with right edges aligned, the one sibling alignment left after the
    // namesSibling test.
    default:
      return CCPoint(sr - (1.0f - ap.x) * cs.width, belowY);
  }
}

// Only the child's own margin counts; centring in the parent ignores it.
CCPoint withMargin(int align, CCPoint p, const Margin& m) {
  // A margin pushes the child away from the edge it is aligned to, and a centred axis takes none.
  // At the parent's top right, a base of (175, 90) with a right margin of 5 and a top margin of 10
  // becomes (170, 80).
  switch (align) {
    case RELATIVE_ALIGN_NONE:
    case RELATIVE_ALIGN_PARENT_TOP_LEFT:
    case RELATIVE_LOCATION_RIGHT_OF_TOPALIGN:
    case RELATIVE_LOCATION_BELOW_LEFTALIGN:
      return CCPoint(p.x + m.left, p.y - m.top);
    case RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL:
    case RELATIVE_LOCATION_BELOW_CENTER:
      return CCPoint(p.x, p.y - m.top);
    case RELATIVE_ALIGN_PARENT_TOP_RIGHT:
    case RELATIVE_LOCATION_LEFT_OF_TOPALIGN:
    case RELATIVE_LOCATION_BELOW_RIGHTALIGN:
      return CCPoint(p.x - m.right, p.y - m.top);
    case RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL:
    case RELATIVE_LOCATION_RIGHT_OF_CENTER:
      return CCPoint(p.x + m.left, p.y);
    case RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL:
    case RELATIVE_LOCATION_LEFT_OF_CENTER:
      return CCPoint(p.x - m.right, p.y);
    case RELATIVE_ALIGN_PARENT_LEFT_BOTTOM:
    case RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN:
    case RELATIVE_LOCATION_ABOVE_LEFTALIGN:
      return CCPoint(p.x + m.left, p.y + m.bottom);
    case RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL:
    case RELATIVE_LOCATION_ABOVE_CENTER:
      return CCPoint(p.x, p.y + m.bottom);
    case RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM:
    case RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN:
    case RELATIVE_LOCATION_ABOVE_RIGHTALIGN:
      return CCPoint(p.x - m.right, p.y + m.bottom);
    default:
      return p;
  }
}

}  // namespace

// An absolute layout moves nothing but still clears the flag, so the children keep the positions
// they were given.
void Layout::doLayout() {
  if (!m_bDoLayoutDirty) return;
  switch (m_eLayoutType) {
    case LAYOUT_LINEAR_VERTICAL:
      layoutLinearVertical();
      break;
    case LAYOUT_LINEAR_HORIZONTAL:
      layoutLinearHorizontal();
      break;
    case LAYOUT_RELATIVE:
      layoutRelative();
      break;
    default:
      break;
  }
  // Cleared after the children have moved, so a request raised during placement does not cause
  // another run.
  m_bDoLayoutDirty = false;
}

void Layout::layoutLinearVertical() {
  const CCSize layoutSize = getSize();
  // The upper limit for the next child, moving down from the layout's top edge. In a layout 100
  // high, a 20 high child anchored at the bottom with top and bottom margins of 5 lands at y 75
  // and leaves top at 70; the same child again then lands at 50.
  float top = layoutSize.height;
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i));
    if (child == nullptr) continue;
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    // A child without a linear parameter keeps its position and takes up no room in the column.
    if (parameter == nullptr) continue;
    const CCPoint ap = child->getAnchorPoint();
    const CCSize cs = child->getSize();
    const float y = top - (1.0f - ap.y) * cs.height;
    float x = ap.x * cs.width;
    switch (parameter->getGravity()) {
      case LINEAR_GRAVITY_CENTER_HORIZONTAL:
        x = layoutSize.width * 0.5f - (0.5f - ap.x) * cs.width;
        break;
      case LINEAR_GRAVITY_RIGHT:
        x = layoutSize.width - (1.0f - ap.x) * cs.width;
        break;
      // Other gravities, including the vertical ones, fall back to the left edge.
      default:
        break;
    }
    const Margin& m = parameter->getMargin();
    child->setPosition(CCPoint(x + m.left, y - m.top));
    // Read back after setPosition, so the child's top margin is already included and only the
    // bottom one is still to be taken off.
    top = child->getBottomInParent() - m.bottom;
  }
}

void Layout::layoutLinearHorizontal() {
  const CCSize layoutSize = getSize();
  // The left limit for the next child. Widths of 30 and 40, centred anchors and a right margin of
  // 5 on the first give x 15, then left 35, then x 55.
  float left = 0.0f;
  for (unsigned int i = 0; i < m_pWidgetChildren->data->count; ++i) {
    Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i));
    if (child == nullptr) continue;
    auto* parameter = dynamic_cast<LinearLayoutParameter*>(child->getLayoutParameter(LAYOUT_PARAMETER_LINEAR));
    if (parameter == nullptr) continue;
    const CCPoint ap = child->getAnchorPoint();
    const CCSize cs = child->getSize();
    const float x = left + ap.x * cs.width;
    float y = layoutSize.height - (1.0f - ap.y) * cs.height;
    switch (parameter->getGravity()) {
      case LINEAR_GRAVITY_BOTTOM:
        y = ap.y * cs.height;
        break;
      case LINEAR_GRAVITY_CENTER_VERTICAL:
        y = layoutSize.height * 0.5f - (0.5f - ap.y) * cs.height;
        break;
      // Other gravities keep the top alignment computed above.
      default:
        break;
    }
    const Margin& m = parameter->getMargin();
    child->setPosition(CCPoint(x + m.left, y - m.top));
    // The edge is read after the move, so it contains the left margin.
    left = child->getRightInParent() + m.right;
  }
}

void Layout::layoutRelative() {
  const CCSize layoutSize = getSize();
  const unsigned int count = m_pWidgetChildren->data->count;
  unsigned int remaining = 0;
  // Clears the flags left by the previous run and counts the children to place; those without a
  // relative parameter are neither moved nor counted.
  for (unsigned int i = 0; i < count; ++i) {
    Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i));
    if (child == nullptr) continue;
    if (RelativeLayoutParameter* parameter = relativeParameterOf(child)) {
      parameter->setLaidOut(false);
      ++remaining;
    }
  }

  // A pass that places nothing means the rest wait on each other (a cycle, or
  // a child naming itself): they go against no sibling, at (0, 0) plus margin.
  bool ignoreSiblings = false;
  // Repeats passes because a child may be listed before the sibling it depends on. If A is placed
  // against B and comes first, the first pass skips A and places B, and the second places A.
  while (remaining > 0) {
    unsigned int placed = 0;
    for (unsigned int i = 0; i < count; ++i) {
      Widget* child = dynamic_cast<Widget*>(ownChildAt(m_pWidgetChildren, i));
      if (child == nullptr) continue;
      RelativeLayoutParameter* parameter = relativeParameterOf(child);
      if (parameter == nullptr || parameter->isLaidOut()) continue;
      const int align = parameter->getAlign();
      Widget* sibling = nullptr;
      const char* siblingName = parameter->getRelativeToWidgetName();
      if (!ignoreSiblings && siblingName[0] != '\0') {
        sibling = UIHelper::seekWidgetByRelativeName(this, siblingName);
      }
      // A name matters only for the sibling alignments, so a child aligned to the parent never
      // waits. A sibling without a relative parameter is not waited for either, as this pass will
      // not move it; its present edges are used.
      if (sibling != nullptr && namesSibling(align)) {
        RelativeLayoutParameter* siblingParameter = relativeParameterOf(sibling);
        if (siblingParameter != nullptr && !siblingParameter->isLaidOut()) continue;
      }
      const CCPoint base = relativeBasePosition(align, layoutSize, child, sibling);
      child->setPosition(withMargin(align, base, parameter->getMargin()));
      // Set after the position is final, because children later in the same pass may read this
      // child's edges as soon as they see the flag.
      parameter->setLaidOut(true);
      --remaining;
      ++placed;
    }
    // A pass against no sibling places every child left; one that places
    // nothing means the rest were counted twice (a child listed twice, a
    // parameter shared by two children) and are laid out already.
    if (placed == 0) {
      if (ignoreSiblings) break;
      ignoreSiblings = true;
    }
  }
}

}  // namespace cocos2d::ui
