#pragma once

#include <vector>

#include "cocos2dx/effects/CCActionGrid.h"

namespace cocos2d {

// Random offsets of up to range in every tile corner, drawn each frame.
class CCShakyTiles3D : public CCTiledGrid3DAction {
 public:
  static CCShakyTiles3D* create(float duration, const CCSize& gridSize, int range, bool shakeZ);
  virtual bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

 protected:
  int m_nRandrange = 0;
  bool m_bShakeZ = false;
};

// Scatters the tiles once, in its first update, and leaves them so.
class CCShatteredTiles3D : public CCTiledGrid3DAction {
 public:
  static CCShatteredTiles3D* create(float duration, const CCSize& gridSize, int range, bool shatterZ);
  virtual bool initWithDuration(float duration, const CCSize& gridSize, int range, bool shatterZ);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

 protected:
  int m_nRandrange = 0;
  bool m_bOnce = false;
  bool m_bShatterZ = false;
};

struct Tile {
  CCPoint position;
  CCPoint startPosition;
  CCSize delta;
};

// Moves every tile to a shuffled place; a seed other than -1 reseeds rand()
// at start, so the order repeats.
class CCShuffleTiles : public CCTiledGrid3DAction {
 public:
  static CCShuffleTiles* create(float duration, const CCSize& gridSize, unsigned int seed);
  virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int seed);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

  unsigned int getTilesCount() const { return m_nTilesCount; }
  const std::vector<unsigned int>& getTilesOrder() const { return m_pTilesOrder; }
  const std::vector<Tile>& getTiles() const { return m_pTiles; }

 protected:
  CCSize getDelta(const CCSize& pos) const;
  void placeTile(const CCPoint& pos, const Tile& tile);

  int m_nSeed = 0;
  unsigned int m_nTilesCount = 0;
  std::vector<unsigned int> m_pTilesOrder;
  std::vector<Tile> m_pTiles;
};

// Tiles vanish from the bottom-left corner toward the top-right, shrinking
// to their centres on the way.
class CCFadeOutTRTiles : public CCTiledGrid3DAction {
 public:
  static CCFadeOutTRTiles* create(float duration, const CCSize& gridSize);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  // 0: the tile is off; below 1: shrunk by that much; otherwise whole.
  virtual float testFunc(const CCSize& pos, float time);
  virtual void transformTile(const CCPoint& pos, float distance);
  void turnOnTile(const CCPoint& pos);
  void turnOffTile(const CCPoint& pos);
};

// From the top-right toward the bottom-left.
class CCFadeOutBLTiles : public CCFadeOutTRTiles {
 public:
  static CCFadeOutBLTiles* create(float duration, const CCSize& gridSize);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  float testFunc(const CCSize& pos, float time) override;
};

// From the bottom upward, tiles shrinking to their middle line.
class CCFadeOutUpTiles : public CCFadeOutTRTiles {
 public:
  static CCFadeOutUpTiles* create(float duration, const CCSize& gridSize);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  float testFunc(const CCSize& pos, float time) override;
  void transformTile(const CCPoint& pos, float distance) override;
};

// From the top downward.
class CCFadeOutDownTiles : public CCFadeOutUpTiles {
 public:
  static CCFadeOutDownTiles* create(float duration, const CCSize& gridSize);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  float testFunc(const CCSize& pos, float time) override;
};

// Turns the tiles off one by one in a shuffled order; without a seed the
// order is the same on every run.
class CCTurnOffTiles : public CCTiledGrid3DAction {
 public:
  static CCTurnOffTiles* create(float duration, const CCSize& gridSize);
  static CCTurnOffTiles* create(float duration, const CCSize& gridSize, unsigned int seed);
  virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int seed);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

  void turnOnTile(const CCPoint& pos);
  void turnOffTile(const CCPoint& pos);
  const std::vector<unsigned int>& getTilesOrder() const { return m_pTilesOrder; }

 protected:
  int m_nSeed = 0;
  unsigned int m_nTilesCount = 0;
  std::vector<unsigned int> m_pTilesOrder;
};

// Whole tiles rise and fall flat, in a wave across the grid.
class CCWavesTiles3D : public CCTiledGrid3DAction {
 public:
  static CCWavesTiles3D* create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
  virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude);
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
};

// Neighbouring tiles jump in opposite phase.
class CCJumpTiles3D : public CCTiledGrid3DAction {
 public:
  static CCJumpTiles3D* create(float duration, const CCSize& gridSize, unsigned int jumps, float amplitude);
  virtual bool initWithDuration(float duration, const CCSize& gridSize, unsigned int jumps, float amplitude);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void update(float time) override;

  float getAmplitude() const { return m_fAmplitude; }
  void setAmplitude(float amplitude) { m_fAmplitude = amplitude; }
  float getAmplitudeRate() override { return m_fAmplitudeRate; }
  void setAmplitudeRate(float rate) override { m_fAmplitudeRate = rate; }

 protected:
  unsigned int m_nJumps = 0;
  float m_fAmplitude = 0.0f;
  float m_fAmplitudeRate = 1.0f;
};

// Alternate rows slide out left and right by up to a window width.
class CCSplitRows : public CCTiledGrid3DAction {
 public:
  static CCSplitRows* create(float duration, unsigned int rows);
  using CCTiledGrid3DAction::initWithDuration;
  virtual bool initWithDuration(float duration, unsigned int rows);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  unsigned int m_nRows = 0;
  CCSize m_winSize;
};

// Alternate columns slide down and up by up to a window height.
class CCSplitCols : public CCTiledGrid3DAction {
 public:
  static CCSplitCols* create(float duration, unsigned int cols);
  using CCTiledGrid3DAction::initWithDuration;
  virtual bool initWithDuration(float duration, unsigned int cols);
  CCObject* copyWithZone(CCCopyZone* pZone) override;
  void startWithTarget(CCNode* pTarget) override;
  void update(float time) override;

 protected:
  unsigned int m_nCols = 0;
  CCSize m_winSize;
};

}  // namespace cocos2d
