#pragma once

#include "cocos2dx/actions/CCActionInstant.h"
#include "cocos2dx/actions/CCActionInterval.h"
#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {

class CCGridBase;
class CCGrid3D;
class CCTiledGrid3D;

// An action that deforms its target's picture through a grid. Starting gives
// the node a fresh grid of the action's kind and size, or carries on from
// the node's active grid when that one is marked for reuse and fits. The
// grid stays on the node after the action ends.
class CCGridAction : public CCActionInterval {
 public:
  using CCActionInterval::initWithDuration;
  virtual bool initWithDuration(float duration, const CCSize& gridSize);
  // A new autoreleased grid for this action, or null (the base has none).
  virtual CCGridBase* getGrid();

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  CCActionInterval* reverse() override;

  const CCSize& getGridSize() const { return m_sGridSize; }

 protected:
  // Whether a grid is of this action's kind (its size is checked apart).
  virtual bool isGridOfMyKind(CCGridBase* grid) const;

  CCSize m_sGridSize;
};

// The base of the effects that move the shared points of a CCGrid3D.
class CCGrid3DAction : public CCGridAction {
 public:
  CCGridBase* getGrid() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

  // Of the target's grid; the origin (and no write) when it has none of this kind and size.
  ccVertex3F originalVertex(const CCPoint& position);
  void setVertex(const CCPoint& position, const ccVertex3F& vertex);

 protected:
  bool isGridOfMyKind(CCGridBase* grid) const override;
  // The target's grid when it is a 3D grid of this action's size, else null.
  CCGrid3D* targetGrid() const;
};

// The base of the effects that move the separate tiles of a CCTiledGrid3D;
// on its own it shows the picture through an undeformed tiled grid.
class CCTiledGrid3DAction : public CCGridAction {
 public:
  static CCTiledGrid3DAction* create(float duration, const CCSize& gridSize);
  CCGridBase* getGrid() override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

  // Of the target's grid; an all-zero tile (and no write) when it has none of this kind and size.
  ccQuad3 originalTile(const CCPoint& position);
  void setTile(const CCPoint& position, const ccQuad3& coords);

 protected:
  bool isGridOfMyKind(CCGridBase* grid) const override;
  CCTiledGrid3D* targetGrid() const;
};

// The amplitude modifiers wrap an effect and drive its amplitude rate from the
// progress: up (accel), down (deccel), or up to the half-way point and down.
class CCAmplitudeModifier : public CCActionInterval, public CCPartHolder {
 public:
  ~CCAmplitudeModifier() override;
  // False (logged) without an action to wrap.
  bool initWithAction(CCAction* pAction, float duration);

  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

  float getRate() const { return m_fRate; }
  void setRate(float rate) { m_fRate = rate; }

 protected:
  virtual float amplitudeAt(float time) const = 0;
  // The copy wraps a copy of the inner action, with the same rate.
  void copyInto(CCAmplitudeModifier* copy, CCCopyZone* zone);

  float m_fRate = 1.0f;
  CCHeldPart<CCActionInterval> m_pOther{this, "modified action"};
};

class CCAccelDeccelAmplitude : public CCAmplitudeModifier {
 public:
  static CCAccelDeccelAmplitude* create(CCAction* pAction, float duration);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  CCActionInterval* reverse() override;

 protected:
  float amplitudeAt(float time) const override;
};

class CCAccelAmplitude : public CCAmplitudeModifier {
 public:
  static CCAccelAmplitude* create(CCAction* pAction, float duration);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  CCActionInterval* reverse() override;

 protected:
  float amplitudeAt(float time) const override;
};

class CCDeccelAmplitude : public CCAmplitudeModifier {
 public:
  static CCDeccelAmplitude* create(CCAction* pAction, float duration);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  CCActionInterval* reverse() override;

 protected:
  float amplitudeAt(float time) const override;
};

// Turns the target's active grid off; the grid stays on the node.
class CCStopGrid : public CCActionInstant {
 public:
  static CCStopGrid* create();
  void startWithTarget(CCNode* pTarget) override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;
};

// Lets the next grid actions on the node carry on from its current deformation.
class CCReuseGrid : public CCActionInstant {
 public:
  static CCReuseGrid* create(int times);
  bool initWithTimes(int times);
  void startWithTarget(CCNode* pTarget) override;
  CCObject* copyWithZone(CCCopyZone* pZone) override;

 protected:
  int m_nTimes = 0;
};

}  // namespace cocos2d
