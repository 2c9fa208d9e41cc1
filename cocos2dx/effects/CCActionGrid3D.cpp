/*
 * Waves, flips, bulges, ripples, shakes or twists a node's picture by moving the points of its 3D
 * grid. An update asks targetGrid for the grid and does nothing when that is null. Otherwise it
 * reads rest points, displaces them and writes them back, so a frame does not build on the points
 * of the frame before. The flips set their four corners themselves, while the other effects hand
 * forEachVertex a lambda that changes one vertex at a time. A copy gets its parameters by running
 * an init function again on the new object.
 */
#include "cocos2dx/effects/CCActionGrid3D.h"

#include <cmath>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/CCPointExtension.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/effects/GridEffectSupport.h"
#include "cocos2dx/node/CCGrid.h"

namespace cocos2d {

namespace {

// Calls visit(i, j, vertex) for every point of the grid, column by column,
// and writes the vertex back.
template <typename Visit>
void forEachVertex(CCGrid3D* grid, int first, int lastInsetBy, Visit visit) {
  // A side of n cells has n + 1 points, hence the + 1 below. At width 4, a call with 0, 0 visits
  // columns 0 to 4 and one with 1, 1 visits 1 to 3, leaving the border out.
  const CCSize size = grid->getGridSize();
  for (int i = first; i < size.width + 1 - lastInsetBy; ++i) {
    for (int j = first; j < size.height + 1 - lastInsetBy; ++j) {
      const CCPoint position(static_cast<float>(i), static_cast<float>(j));
      // Starts from the rest point, not the current one, so offsets do not pile up from frame to
      // frame.
      ccVertex3F v = grid->originalVertex(position);
      visit(i, j, v);
      // Runs even when visit returns early. The vertex is then still the rest point, so a point
      // now outside an effect's radius goes back to rest instead of keeping its last offset.
      grid->setVertex(position, v);
    }
  }
}

// One sine cycle, 2 pi, per wave while time goes from 0 to 1: with 2 waves the phase is pi at time
// 0.25 and 4 pi at the end.
float wavePhase(float time, unsigned int waves) { return kEffectPi * time * static_cast<float>(waves) * 2; }

}  // namespace

CCWaves3D* CCWaves3D::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
  return createWithDuration<CCWaves3D>(duration, gridSize, waves, amplitude);
}

bool CCWaves3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nWaves = waves;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  return true;
}

CCObject* CCWaves3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCWaves3D> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  // Running init on the copy puts its amplitude rate at 1, whatever the rate is here.
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
  return copy.object();
}

void CCWaves3D::update(float time) {
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  const float phase = wavePhase(time, m_nWaves);
  const float height = m_fAmplitude * m_fAmplitudeRate;
  // Points with the same x + y rise and sink together, and the pattern repeats about every 628
  // units of that sum (2 pi / 0.01). At phase 0 the point (100, 57) gives sin(1.57), close to 1,
  // and rises by nearly the full height.
  forEachVertex(grid, 0, 0, [&](int, int, ccVertex3F& v) { v.z += sinf(phase + (v.y + v.x) * 0.01f) * height; });
}

CCFlipX3D* CCFlipX3D::create(float duration) { return createWithDuration<CCFlipX3D>(duration); }

bool CCFlipX3D::initWithDuration(float duration) { return CCGrid3DAction::initWithDuration(duration, CCSize(1, 1)); }

bool CCFlipX3D::initWithSize(const CCSize& gridSize, float duration) {
  // flip works on the points (0, 0) to (1, 1) alone, so another size is refused before the action
  // is touched.
  if (gridSize.width != 1 || gridSize.height != 1) return false;
  return CCGrid3DAction::initWithDuration(duration, gridSize);
}

CCObject* CCFlipX3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFlipX3D> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithSize(m_sGridSize, m_fDuration);
  return copy.object();
}

namespace {

// One flip: the near corners swing out and forward, the far ones in and back.
// axis 0 flips about the vertical axis (x), 1 about the horizontal one (y).
void flip(CCGrid3D* grid, float time, int axis) {
  // forward goes from 0 up to 1 and back to 0, so the picture ends flat, while across only falls,
  // from 1 to 0, and carries the two edges to each other's place.
  const float angle = kEffectPi * time;
  const float forward = sinf(angle);
  const float across = cosf(angle / 2);

  // Two opposite corners tell which way the grid runs along the axis. The larger coordinate is
  // taken as the picture's extent and the other edge as lying at 0.
  const ccVertex3F a = grid->originalVertex(CCPoint(1, 1));
  const ccVertex3F b = grid->originalVertex(CCPoint(0, 0));
  const float aValue = axis == 0 ? a.x : a.y;
  const float bValue = axis == 0 ? b.x : b.y;
  const bool normal = aValue > bValue;
  const float extent = normal ? aValue : bValue;
  // Near corners: column (row) 0 of a normal grid, else column (row) 1.
  const float nearLine = normal ? 0.0f : 1.0f;
  const float farLine = 1.0f - nearLine;

  // With an extent of 480, shift is 0 at time 0. At time 2/3 across is 0.5 and shift 240, so both
  // edges meet and the picture is seen edge-on. At time 1 shift is 480 and the edges have changed
  // places.
  const float shift = extent - extent * across;
  // Peaks at a quarter of the extent at half time, 120 for 480, cut down to whole units.
  const float lift = fabsf(floorf(forward * extent * 0.25f));
  for (float other : {0.0f, 1.0f}) {
    const CCPoint nearCorner = axis == 0 ? CCPoint(nearLine, other) : CCPoint(other, nearLine);
    // The near edge rests at 0, so it is set to shift outright, while the far edge has shift taken
    // from its rest place.
    ccVertex3F v = grid->originalVertex(nearCorner);
    (axis == 0 ? v.x : v.y) = shift;
    v.z += lift;
    grid->setVertex(nearCorner, v);

    const CCPoint farCorner = axis == 0 ? CCPoint(farLine, other) : CCPoint(other, farLine);
    v = grid->originalVertex(farCorner);
    (axis == 0 ? v.x : v.y) -= shift;
    v.z -= lift;
    grid->setVertex(farCorner, v);
  }
}

}  // namespace

void CCFlipX3D::update(float time) {
  if (CCGrid3D* grid = targetGrid()) flip(grid, time, 0);
}

CCFlipY3D* CCFlipY3D::create(float duration) { return createWithDuration<CCFlipY3D>(duration); }

// No field is added to those of CCFlipX3D, so its copying, which runs initWithSize, is enough.
// What matters here is that the object made is a CCFlipY3D.
CCObject* CCFlipY3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFlipY3D> copy(pZone);
  CCFlipX3D::copyWithZone(copy.zone());
  return copy.object();
}

void CCFlipY3D::update(float time) {
  if (CCGrid3D* grid = targetGrid()) flip(grid, time, 1);
}

CCLens3D* CCLens3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius) {
  return createWithDuration<CCLens3D>(duration, gridSize, position, radius);
}

bool CCLens3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  // Gives setPosition a known value to compare with. If (-1, -1) is itself the wanted position,
  // setPosition returns early and the field is already right; the flag is set below in either
  // case.
  m_position = CCPoint(-1, -1);
  setPosition(position);
  m_fRadius = radius;
  m_fLensEffect = 0.7f;
  m_bConcave = false;
  m_bDirty = true;
  return true;
}

CCObject* CCLens3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCLens3D> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius);
  return copy.object();
}

void CCLens3D::setPosition(const CCPoint& position) {
  if (position.equals(m_position)) return;
  m_position = position;
  m_bDirty = true;
}

void CCLens3D::startWithTarget(CCNode* pTarget) {
  // The base comes first, as it gives the node the grid that the next update writes to.
  CCGrid3DAction::startWithTarget(pTarget);
  m_bDirty = true;
}

void CCLens3D::update(float time) {
  (void)time;
  // The lens does not depend on time, so points once written stay as they are until the flag is
  // set again.
  if (!m_bDirty) return;
  CCGrid3D* grid = targetGrid();
  // Leaves the flag set, so a later update tries again once a matching grid is there.
  if (grid == nullptr) return;
  forEachVertex(grid, 0, 0, [&](int, int, ccVertex3F& v) {
    const CCPoint d = ccpSub(m_position, CCPoint(v.x, v.y));
    const float r = ccpLength(d);
    // With a radius of zero or less no point gets past this test, so the division below never sees
    // a zero radius.
    if (!(r < m_fRadius)) return;
    float pre = (m_fRadius - r) / m_fRadius;
    // Keeps logf away from 0, where it gives minus infinity.
    if (pre == 0.0f) pre = 0.001f;
    // This is pre to the power of m_fLensEffect, times the radius. With radius 240, a point 120
    // from the centre and an effect of 0.7, pre is 0.5, newRadius about 148 and the change in z
    // about 103.
    const float newRadius = expf(logf(pre) * m_fLensEffect) * m_fRadius;
    // A point exactly at the centre has no direction to normalize and keeps its rest z.
    if (ccpLength(d) > 0) {
      const CCPoint scaled = ccpMult(ccpNormalize(d), newRadius);
      v.z += (m_bConcave ? -1.0f : 1.0f) * ccpLength(scaled) * m_fLensEffect;
    }
  });
  m_bDirty = false;
}

CCRipple3D* CCRipple3D::create(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                               unsigned int waves, float amplitude) {
  return createWithDuration<CCRipple3D>(duration, gridSize, position, radius, waves, amplitude);
}

bool CCRipple3D::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, float radius,
                                  unsigned int waves, float amplitude) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_position = position;
  m_fRadius = radius;
  m_nWaves = waves;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  return true;
}

CCObject* CCRipple3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCRipple3D> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_position, m_fRadius, m_nWaves, m_fAmplitude);
  return copy.object();
}

void CCRipple3D::update(float time) {
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  const float phase = wavePhase(time, m_nWaves);
  forEachVertex(grid, 0, 0, [&](int, int, ccVertex3F& v) {
    const float r = ccpLength(ccpSub(m_position, CCPoint(v.x, v.y)));
    if (!(r < m_fRadius)) return;
    const float inside = m_fRadius - r;
    // Squaring makes the ripple fade towards the rim: with radius 200, a point 100 from the centre
    // gets a rate of 0.25.
    const float rate = powf(inside / m_fRadius, 2);
    // inside shrinks with distance from the centre, so a growing phase carries the crests
    // outwards. They lie about 63 units apart (2 pi / 0.1).
    v.z += rate * sinf(phase + inside * 0.1f) * m_fAmplitude * m_fAmplitudeRate;
  });
}

CCShaky3D* CCShaky3D::create(float duration, const CCSize& gridSize, int range, bool shakeZ) {
  return createWithDuration<CCShaky3D>(duration, gridSize, range, shakeZ);
}

bool CCShaky3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nRandrange = range;
  m_bShakeZ = shakeZ;
  return true;
}

CCObject* CCShaky3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCShaky3D> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
  return copy.object();
}

void CCShaky3D::update(float time) {
  (void)time;
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  // Each coordinate has a draw of its own. As v starts at rest, points jitter around their rest
  // places and do not wander off.
  forEachVertex(grid, 0, 0, [&](int, int, ccVertex3F& v) {
    v.x += randomOffset(m_nRandrange);
    v.y += randomOffset(m_nRandrange);
    if (m_bShakeZ) v.z += randomOffset(m_nRandrange);
  });
}

CCLiquid* CCLiquid::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
  return createWithDuration<CCLiquid>(duration, gridSize, waves, amplitude);
}

bool CCLiquid::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nWaves = waves;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  return true;
}

CCObject* CCLiquid::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCLiquid> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
  return copy.object();
}

void CCLiquid::update(float time) {
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  const float phase = wavePhase(time, m_nWaves);
  const float height = m_fAmplitude * m_fAmplitudeRate;
  // A grid less than two cells wide or high has no inner points, so nothing moves there.
  forEachVertex(grid, 1, 1, [&](int, int, ccVertex3F& v) {
    // Each axis reads only its own coordinate, so the order of these two steps does not matter,
    // unlike in CCWaves.
    v.x = v.x + sinf(phase + v.x * 0.01f) * height;
    v.y = v.y + sinf(phase + v.y * 0.01f) * height;
  });
}

CCWaves* CCWaves::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical) {
  return createWithDuration<CCWaves>(duration, gridSize, waves, amplitude, horizontal, vertical);
}

bool CCWaves::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude,
                               bool horizontal, bool vertical) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nWaves = waves;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  m_bHorizontal = horizontal;
  m_bVertical = vertical;
  return true;
}

CCObject* CCWaves::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCWaves> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude, m_bHorizontal, m_bVertical);
  return copy.object();
}

void CCWaves::update(float time) {
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  const float phase = wavePhase(time, m_nWaves);
  const float height = m_fAmplitude * m_fAmplitudeRate;
  forEachVertex(grid, 0, 0, [&](int, int, ccVertex3F& v) {
    // With both flags set, the second step reads the x already moved by the first, so swapping
    // them would change the picture.
    if (m_bVertical) v.x = v.x + sinf(phase + v.y * 0.01f) * height;
    if (m_bHorizontal) v.y = v.y + sinf(phase + v.x * 0.01f) * height;
  });
}

CCTwirl* CCTwirl::create(float duration, const CCSize& gridSize, const CCPoint& position, unsigned int twirls,
                         float amplitude) {
  return createWithDuration<CCTwirl>(duration, gridSize, position, twirls, amplitude);
}

bool CCTwirl::initWithDuration(float duration, const CCSize& gridSize, const CCPoint& position, unsigned int twirls,
                               float amplitude) {
  if (!CCGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_position = position;
  m_nTwirls = twirls;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  return true;
}

CCObject* CCTwirl::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCTwirl> copy(pZone);
  CCGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_position, m_nTwirls, m_fAmplitude);
  return copy.object();
}

void CCTwirl::update(float time) {
  CCGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  const CCPoint c = m_position;
  const CCSize size = grid->getGridSize();
  // cos(pi / 2 + t) equals -sin(t), so the turn is 0 at the start and, rounding aside, at the end,
  // and the picture finishes untwisted. With one twirl it is -1 at time 0.25 and 1 at 0.75.
  const float turn = cosf(kEffectHalfPi + kEffectPi * time * static_cast<float>(m_nTwirls) * 2);
  forEachVertex(grid, 0, 0, [&](int i, int j, ccVertex3F& v) {
    // Counted in cells from the grid's middle, whereas the rotation below is about c, in vertex
    // coordinates.
    const CCPoint fromMiddle(static_cast<float>(i) - size.width / 2.0f, static_cast<float>(j) - size.height / 2.0f);
    // An angle in radians. On a 12 x 10 grid the point (12, 5) is 6 cells from the middle; with
    // amplitude 2, rate 1 and a turn of -1 it gets 6 * -1 * 0.2 = -1.2.
    const float a = ccpLength(fromMiddle) * turn * (m_fAmplitude * 0.1f * m_fAmplitudeRate);
    const float dx = v.x - c.x;
    const float dy = v.y - c.y;
    // Rotates (dx, dy) by a, which keeps the point's distance from c.
    const float x = c.x + sinf(a) * dy + cosf(a) * dx;
    const float y = c.y + cosf(a) * dy - sinf(a) * dx;
    v.x = x;
    v.y = y;
  });
}

}  // namespace cocos2d
