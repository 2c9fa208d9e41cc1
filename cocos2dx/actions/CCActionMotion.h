#pragma once

#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

// Interval actions that change a node's rotation, position, skew and scale.
// A "to" action takes its change from the node's value at each start; a "by"
// action applies a given change. Position actions stack: each adds its own
// displacement to whatever moved the node since its previous update.

class CCRotateTo : public CCActionInterval {
 public:
  // Both axes turn to the same angle (degrees).
  static CCRotateTo* create(float fDuration, float fDeltaAngle);
  static CCRotateTo* create(float fDuration, float fDeltaAngleX, float fDeltaAngleY);
  using CCActionInterval::initWithDuration;
  virtual bool initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // Takes the short way round from the start angle reduced to (-360, 360).
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  float m_fDstAngleX = 0.0f;
  float m_fStartAngleX = 0.0f;
  float m_fDiffAngleX = 0.0f;
  float m_fDstAngleY = 0.0f;
  float m_fStartAngleY = 0.0f;
  float m_fDiffAngleY = 0.0f;
};

class CCRotateBy : public CCActionInterval {
 public:
  static CCRotateBy* create(float fDuration, float fDeltaAngle);
  static CCRotateBy* create(float fDuration, float fDeltaAngleX, float fDeltaAngleY);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float fDuration, float fDeltaAngleX, float fDeltaAngleY);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  CCActionInterval* reverse() override;

 protected:
  float m_fDeltaAngleX = 0.0f;
  float m_fStartAngleX = 0.0f;
  float m_fDeltaAngleY = 0.0f;
  float m_fStartAngleY = 0.0f;
};

class CCMoveBy : public CCActionInterval {
 public:
  static CCMoveBy* create(float fDuration, const CCPoint& deltaPosition);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float fDuration, const CCPoint& deltaPosition);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // For a move-to: the change of its last start (zero before any start).
  CCActionInterval* reverse() override;

 protected:
  CCPoint m_positionDelta;
  CCPoint m_startPosition;
  CCPoint m_previousPosition;
};

class CCMoveTo : public CCMoveBy {
 public:
  static CCMoveTo* create(float fDuration, const CCPoint& position);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float fDuration, const CCPoint& position);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;

 protected:
  CCPoint m_endPosition;
};

class CCSkewTo : public CCActionInterval {
 public:
  static CCSkewTo* create(float t, float sx, float sy);
  using CCActionInterval::initWithDuration;
  virtual bool initWithDuration(float t, float sx, float sy);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // Skew X starts reduced to (-180, 180), skew Y to (-360, 360).
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  // Used by CCSkewBy only.
  float m_fSkewByX = 0.0f;
  float m_fSkewByY = 0.0f;
  float m_fStartSkewX = 0.0f;
  float m_fStartSkewY = 0.0f;
  float m_fEndSkewX = 0.0f;
  float m_fEndSkewY = 0.0f;
  float m_fDeltaX = 0.0f;
  float m_fDeltaY = 0.0f;
};

// Moves from the reduced start skew by the given deltas.
class CCSkewBy : public CCSkewTo {
 public:
  static CCSkewBy* create(float t, float deltaSkewX, float deltaSkewY);
  bool initWithDuration(float t, float deltaSkewX, float deltaSkewY) override;

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  CCActionInterval* reverse() override;
};

class CCJumpBy : public CCActionInterval {
 public:
  static CCJumpBy* create(float duration, const CCPoint& position, float height, unsigned int jumps);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // For a jump-to: the change of its last start (zero before any start).
  CCActionInterval* reverse() override;

 protected:
  CCPoint m_startPosition;
  CCPoint m_delta;
  float m_height = 0.0f;
  unsigned int m_nJumps = 0;
  CCPoint m_previousPos;
};

class CCJumpTo : public CCJumpBy {
 public:
  static CCJumpTo* create(float duration, const CCPoint& position, float height, unsigned int jumps);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, const CCPoint& position, float height, unsigned int jumps);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;

 protected:
  CCPoint m_endPosition;
};

// A cubic Bezier curve; for the "by" action every point is relative to the start.
struct ccBezierConfig {
  CCPoint endPosition;
  CCPoint controlPoint_1;
  CCPoint controlPoint_2;
};

class CCBezierBy : public CCActionInterval {
 public:
  static CCBezierBy* create(float t, const ccBezierConfig& c);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float t, const ccBezierConfig& c);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;
  // For a bezier-to: the curve of its last start (zero before any start).
  CCActionInterval* reverse() override;

 protected:
  ccBezierConfig m_sConfig;
  CCPoint m_startPosition;
  CCPoint m_previousPosition;
};

class CCBezierTo : public CCBezierBy {
 public:
  static CCBezierTo* create(float t, const ccBezierConfig& c);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float t, const ccBezierConfig& c);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;

 protected:
  ccBezierConfig m_sToConfig;
};

class CCScaleTo : public CCActionInterval {
 public:
  static CCScaleTo* create(float duration, float s);
  static CCScaleTo* create(float duration, float sx, float sy);
  using CCActionInterval::initWithDuration;
  bool initWithDuration(float duration, float s);
  bool initWithDuration(float duration, float sx, float sy);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  float m_fStartScaleX = 0.0f;
  float m_fStartScaleY = 0.0f;
  float m_fEndScaleX = 0.0f;
  float m_fEndScaleY = 0.0f;
  float m_fDeltaX = 0.0f;
  float m_fDeltaY = 0.0f;
};

// The end scales hold the factors.
class CCScaleBy : public CCScaleTo {
 public:
  static CCScaleBy* create(float duration, float s);
  static CCScaleBy* create(float duration, float sx, float sy);

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  // Scales by 1 / factor (infinite for a factor 0).
  CCActionInterval* reverse() override;
};

}  // namespace cocos2d
