/*
 * Turns one keyframe of a studio animation into a cocos2d action that brings a node to the frame's
 * stored value over a given duration. Each concrete frame builds its own move, scale, rotate, tint
 * or fade action and passes it through getEasingAction, which wraps it in the curve chosen by
 * m_easingType. The easing type and its parameters therefore have to be set before getAction is
 * called, since they are read while the action is built.
 */
#include "extensions/studio/actions/ActionFrame.h"

#include <cstdint>

#include "cocos2dx/actions/CCActionAppearance.h"
#include "cocos2dx/actions/CCActionMotion.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/studio/actions/StudioEases.h"

namespace cocostudio {

using namespace cocos2d;

namespace {

// Only the first four parameters count: {0.2, 0.8} gives control values 0.2, 0.8, 0, 0, and a
// fifth is ignored.
CCActionInterval* bezierEase(CCActionInterval* action, const std::vector<float>& parameters) {
  CCEaseBezierAction* ease = CCEaseBezierAction::create(action);
  if (ease == nullptr) return nullptr;
  // Missing control values read as 0.
  float points[4] = {0, 0, 0, 0};
  for (size_t i = 0; i < 4 && i < parameters.size(); ++i) points[i] = parameters[i];
  ease->setControlPoints(points[0], points[1], points[2], points[3]);
  return ease;
}

}  // namespace

// Fallback for a frame that has no action of its own: it reports this and answers null, so callers
// must be ready for null.
CCActionInterval* ActionFrame::getAction(float duration) {
  (void)duration;
  ccSayOnceOf(this, "Need a definition of <getAction> for ActionFrame");
  return nullptr;
}

// The source frame matters only where the change depends on the starting value, as for rotation;
// here it is dropped.
CCActionInterval* ActionFrame::getAction(float duration, ActionFrame* source) {
  (void)source;
  return getAction(duration);
}

// Replaces the earlier values rather than adding to them. Only easing type -1 reads them.
void ActionFrame::setEasingParameters(const std::vector<float>& parameters) {
  m_easingParameters.clear();
  m_easingParameters.insert(m_easingParameters.end(), parameters.begin(), parameters.end());
}

// The result wraps the action passed in, so callers must run the result and not their own pointer.
// A null action gives null.
CCActionInterval* ActionFrame::getEasingAction(CCActionInterval* action) {
  if (action == nullptr) return nullptr;
  switch (m_easingType) {
    case -1:
      return bezierEase(action, m_easingParameters);
    case 1:
      return CCEaseSineIn::create(action);
    case 2:
      return CCEaseSineOut::create(action);
    case 3:
      return CCEaseSineInOut::create(action);
    case 4:
      return CCEaseQuadraticActionIn::create(action);
    case 5:
      return CCEaseQuadraticActionOut::create(action);
    case 6:
      return CCEaseQuadraticActionInOut::create(action);
    case 7:
      return CCEaseCubicActionIn::create(action);
    case 8:
      return CCEaseCubicActionOut::create(action);
    case 9:
      return CCEaseCubicActionInOut::create(action);
    case 10:
      return CCEaseQuarticActionIn::create(action);
    // The editor's type 11 eases as type 5 does.
    case 11:
      return CCEaseQuadraticActionOut::create(action);
    case 12:
      return CCEaseQuarticActionInOut::create(action);
    case 13:
      return CCEaseQuinticActionIn::create(action);
    case 14:
      return CCEaseQuinticActionOut::create(action);
    case 15:
      return CCEaseQuinticActionInOut::create(action);
    case 16:
      return CCEaseExponentialIn::create(action);
    case 17:
      return CCEaseExponentialOut::create(action);
    case 18:
      return CCEaseExponentialInOut::create(action);
    case 19:
      return CCEaseCircleActionIn::create(action);
    case 20:
      return CCEaseCircleActionOut::create(action);
    case 21:
      return CCEaseCircleActionInOut::create(action);
    case 22:
      return CCEaseElasticIn::create(action);
    case 23:
      return CCEaseElasticOut::create(action);
    case 24:
      return CCEaseElasticInOut::create(action);
    case 25:
      return CCEaseBackIn::create(action);
    case 26:
      return CCEaseBackOut::create(action);
    case 27:
      return CCEaseBackInOut::create(action);
    case 28:
      return CCEaseBounceIn::create(action);
    case 29:
      return CCEaseBounceOut::create(action);
    case 30:
      return CCEaseBounceInOut::create(action);
    // Type 0 and numbers outside the table leave the action uneased, at linear speed.
    default:
      return action;
  }
}

CCActionInterval* ActionMoveFrame::getAction(float duration) {
  return getEasingAction(CCMoveTo::create(duration, m_position));
}

CCActionInterval* ActionScaleFrame::getAction(float duration) {
  return getEasingAction(CCScaleTo::create(duration, m_scaleX, m_scaleY));
}

CCActionInterval* ActionRotationFrame::getAction(float duration) {
  return getEasingAction(CCRotateTo::create(duration, m_rotation));
}

// Turns by the signed difference, so the direction and full turns between the two frames survive:
// from 10 to 370 is one whole turn of 360, and from 350 to 10 goes back by 340. A source of
// another kind, or null, falls back to the absolute target.
CCActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* source) {
  auto* from = dynamic_cast<ActionRotationFrame*>(source);
  if (from == nullptr) return getAction(duration);
  return getEasingAction(CCRotateBy::create(duration, m_rotation - from->getRotation()));
}

CCActionInterval* ActionTintFrame::getAction(float duration) {
  return getEasingAction(CCTintTo::create(duration, m_color.r, m_color.g, m_color.b));
}

CCActionInterval* ActionFadeFrame::getAction(float duration) {
  // Keeps the low eight bits, so values outside 0 to 255 wrap instead of clamping: 300 becomes 44
  // and -1 becomes 255.
  const auto opacity = static_cast<GLubyte>(static_cast<int64_t>(m_opacity) & 0xFF);
  return getEasingAction(CCFadeTo::create(duration, opacity));
}

}  // namespace cocostudio
