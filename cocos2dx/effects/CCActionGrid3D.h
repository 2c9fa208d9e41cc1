/*
 * Declares timed effects that distort a node's picture by moving the points its grid cells share.
 * Parameters arrive through create or an init function, stay in the object and are read by update,
 * so a changed amplitude shows from the next update on. The amplitude rate is reached through
 * virtual accessors, which lets a wrapper that holds an effect only as a CCActionInterval drive
 * it. CCLens3D alone keeps its result between updates, guarded by a dirty flag.
 */
#pragma once

#include "cocos2dx/effects/CCActionGrid.h"

namespace cocos2d {

// Every update recomputes the current points from the rest points of the
// target's grid; the wave effects scale their displacement by the amplitude
// rate, which the amplitude modifiers drive.

class CCWaves3D : public CCGrid3DAction {
 public:
  // waves is the number of sine cycles over the whole duration, and amplitude the greatest offset
  // in z at rate 1.
  static CCWaves3D* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
  // When the base init fails this returns false with the wave fields unchanged; on success the
  // rate is back at 1.
  bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  float getAmplitude() const { return m_fAmplitude; }
  void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
  float getAmplitudeRate() override { return m_fAmplitudeRate; }
  void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }

 protected:
  unsigned int m_nWaves = 0;
  float m_fAmplitude = 0.0f;
  // Multiplies the amplitude at each update: amplitude 40 at rate 0.5 moves points by at most 20.
  float m_fAmplitudeRate = 1.0f;
};

// Turns the picture about its vertical axis; the grid is always 1 x 1.
class CCFlipX3D : public CCGrid3DAction {
 public:
  static CCFlipX3D* create(float duration);
  using CCGrid3DAction::initWithDuration;
  // Supplies the 1 x 1 size itself, so callers give just a duration.
  virtual bool initWithDuration(float duration);
  // False unless the size is 1 x 1.
  virtual bool initWithSize(const CCSize& gridSize, float duration);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
};

// Turns the picture about its horizontal axis.
class CCFlipY3D : public CCFlipX3D {
 public:
  static CCFlipY3D* create(float duration);
  // Needed although no field is added: the inherited version would make a CCFlipX3D, which turns
  // about the other axis.
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;
};

// A lens over the picture, computed once after each change of position.
class CCLens3D : public CCGrid3DAction {
 public:
  static CCLens3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius);
  bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // A new grid starts flat, so the lens is computed again on every start.
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

  const CCPoint& getPosition() const { return m_position; }
  // Marks the lens for computing again only if the position differs from the current one.
  void setPosition(const CCPoint& position);
  float getLensEffect() const { return m_fLensEffect; }
  void setLensEffect(float lensEffect) { m_fLensEffect = lensEffect; }
  bool isConcave() const { return m_bConcave; }
  void setConcave(bool concave) { m_bConcave = concave; }

 protected:
  // In the coordinates of the grid's vertices, not in columns and rows.
  CCPoint m_position;
  // Points at this distance or further are left at rest, so a radius of 0 gives no lens at all.
  float m_fRadius = 0.0f;
  // Used twice: as the exponent that shapes the bulge and as a factor on its height, so 0 leaves
  // the picture flat.
  float m_fLensEffect = 0.7f;
  // Turns the sign of the offset, sending points to lower z instead of higher.
  bool m_bConcave = false;
  // Set by init, by each start and by a change of position; cleared by update only after the
  // points have been written.
  bool m_bDirty = true;
};

// Sends rings outwards from a centre by moving points in z alone, at full strength in the centre
// and fading to nothing at the radius. The points are computed at every update, so a new position
// needs no dirty flag.
class CCRipple3D : public CCGrid3DAction {
 public:
  static CCRipple3D* create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                            unsigned int waves, float amplitude);
  bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                        unsigned int waves, float amplitude);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  const CCPoint& getPosition() const { return m_position; }
  void setPosition(const CCPoint& position) { m_position = position; }
  float getAmplitude() const { return m_fAmplitude; }
  void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
  float getAmplitudeRate() override { return m_fAmplitudeRate; }
  void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }

 protected:
  CCPoint m_position;
  float m_fRadius = 0.0f;
  unsigned int m_nWaves = 0;
  float m_fAmplitude = 0.0f;
  float m_fAmplitudeRate = 1.0f;
};

// Random offsets of up to range in every point, drawn from rand() each frame.
class CCShaky3D : public CCGrid3DAction {
 public:
  static CCShaky3D* create(float duration, const CCSize& gridSize, int range, bool shakeZ);
  bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

 protected:
  // Passed to randomOffset separately for x, y and, if wanted, z.
  int m_nRandrange = 0;
  bool m_bShakeZ = false;
};

// Moves the inner points on waves; the border stays still.
class CCLiquid : public CCGrid3DAction {
 public:
  static CCLiquid* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
  bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  float getAmplitude() const { return m_fAmplitude; }
  void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
  float getAmplitudeRate() override { return m_fAmplitudeRate; }
  void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }

 protected:
  unsigned int m_nWaves = 0;
  // The greatest offset along x and along y, each taken separately; z is not touched.
  float m_fAmplitude = 0.0f;
  float m_fAmplitudeRate = 1.0f;
};

// Sways the picture within its own plane, leaving z at rest. The vertical wave shifts x according
// to y, and the horizontal one shifts y according to x; with both off nothing moves.
class CCWaves : public CCGrid3DAction {
 public:
  static CCWaves* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);
  bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude, bool horizontal,
                        bool vertical);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  float getAmplitude() const { return m_fAmplitude; }
  void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
  float getAmplitudeRate() override { return m_fAmplitudeRate; }
  void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }

 protected:
  unsigned int m_nWaves = 0;
  float m_fAmplitude = 0.0f;
  float m_fAmplitudeRate = 1.0f;
  // Declared in the opposite order to the parameters of create and initWithDuration, which take
  // horizontal first.
  bool m_bVertical = false;
  bool m_bHorizontal = false;
};

// Turns the points about a centre, further the further they are from the grid's middle.
class CCTwirl : public CCGrid3DAction {
 public:
  static CCTwirl* create(float duration, const CCSize& gridSize, const CCPoint& position, unsigned int twirls,
                         float amplitude);
  bool initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, unsigned int twirls,
                        float amplitude);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  const CCPoint& getPosition() const { return m_position; }
  void setPosition(const CCPoint& position) { m_position = position; }
  float getAmplitude() const { return m_fAmplitude; }
  void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
  float getAmplitudeRate() override { return m_fAmplitudeRate; }
  void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }

 protected:
  // The point that the others turn about, in vertex coordinates. It does not affect how far they
  // turn, which depends on the distance from the grid's middle.
  CCPoint m_position;
  // Number of swings over the duration, each going one way, back through rest and then the other
  // way.
  unsigned int m_nTwirls = 0;
  // A tenth of this is the peak angle, in radians, for each cell of distance from the middle: 2
  // gives 0.2 per cell.
  float m_fAmplitude = 0.0f;
  float m_fAmplitudeRate = 1.0f;
};

}  // namespace cocos2d
