/*
 * Each action here moves, bends or hides the tiles of its target's grid as time runs from 0 to 1.
 * An update takes a tile's original corners, changes that copy and writes it back, so offsets do
 * not pile up from frame to frame. The shuffling and turning-off actions build their tile order in
 * startWithTarget, and the splits read the window size there, so a start must come before the
 * first update. Random draws come from the process-wide rand(), so seeding one action also changes
 * what the others draw.
 */
#include "cocos2dx/effects/CCActionTiledGrid.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "cocos2dx/actions/ActionCopy.h"
#include "cocos2dx/base/ccCreate.h"
#include "cocos2dx/effects/GridEffectSupport.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d {

namespace {

// Calls visit(i, j, tile) for every tile, column by column, and writes it back.
template <typename Visit>
void forEachTile(CCTiledGrid3D* grid, Visit visit) {
  const CCSize size = grid->getGridSize();
  for (int i = 0; i < size.width; ++i) {
    for (int j = 0; j < size.height; ++j) {
      const CCPoint position(static_cast<float>(i), static_cast<float>(j));
      ccQuad3 q = grid->originalTile(position);
      visit(i, j, q);
      grid->setTile(position, q);
    }
  }
}

// Each corner gets its own draws, so a tile is distorted and pulls away from its neighbours
// instead of shifting whole. A range of 5 gives offsets from -5 to 4. The x draws come first, then
// y, then z; another order would give other shapes for the same seed.
void shakeTile(ccQuad3& q, int range, bool shakeZ) {
  ccVertex3F* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
  for (ccVertex3F* corner : corners) corner->x += randomOffset(range);
  for (ccVertex3F* corner : corners) corner->y += randomOffset(range);
  if (shakeZ)
    for (ccVertex3F* corner : corners) corner->z += randomOffset(range);
}

// 0, 1, ... count - 1 shuffled with rand(), after reseeding unless the seed is -1.
std::vector<unsigned int> shuffledOrder(int seed, unsigned int count) {
  if (seed != -1) std::srand(static_cast<unsigned int>(seed));
  std::vector<unsigned int> order(count);
  for (unsigned int k = 0; k < count; ++k) order[k] = k;
  // A Fisher-Yates shuffle from the back: entry k is swapped with one at or before it, then left
  // alone. The signed 64-bit index lets the loop end below 0, and a count of 0 starts at -1 and
  // draws nothing.
  for (long long k = static_cast<long long>(count) - 1; k >= 0; --k) {
    const long long r = std::rand() % (k + 1);
    std::swap(order[static_cast<size_t>(k)], order[static_cast<size_t>(r)]);
  }
  return order;
}

void addToCorners(ccQuad3& q, float dx, float dy) {
  for (ccVertex3F* corner : {&q.bl, &q.br, &q.tl, &q.tr}) {
    corner->x += dx;
    corner->y += dy;
  }
}

}  // namespace

CCShakyTiles3D* CCShakyTiles3D::create(float duration, const CCSize& gridSize, int range, bool shakeZ) {
  return createWithDuration<CCShakyTiles3D>(duration, gridSize, range, shakeZ);
}

bool CCShakyTiles3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shakeZ) {
  // The fields are set only once the base has accepted the duration and grid size.
  if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nRandrange = range;
  m_bShakeZ = shakeZ;
  return true;
}

CCObject* CCShakyTiles3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCShakyTiles3D> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  // The base copy knows nothing of the range and the z flag, so a second init on the new object
  // sets them.
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShakeZ);
  return copy.object();
}

// The time plays no part: each call draws new offsets around the original corners, so the shaking
// is as strong at the end as at the start.
void CCShakyTiles3D::update(float time) {
  (void)time;
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  forEachTile(grid, [&](int, int, ccQuad3& q) { shakeTile(q, m_nRandrange, m_bShakeZ); });
}

CCShatteredTiles3D* CCShatteredTiles3D::create(float duration, const CCSize& gridSize, int range, bool shatterZ) {
  return createWithDuration<CCShatteredTiles3D>(duration, gridSize, range, shatterZ);
}

bool CCShatteredTiles3D::initWithDuration(float duration, const CCSize& gridSize, int range, bool shatterZ) {
  if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nRandrange = range;
  m_bOnce = false;
  m_bShatterZ = shatterZ;
  return true;
}

CCObject* CCShatteredTiles3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCShatteredTiles3D> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  // This init also clears m_bOnce, so a copy of an action that has already scattered its tiles
  // scatters its own.
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nRandrange, m_bShatterZ);
  return copy.object();
}

void CCShatteredTiles3D::update(float time) {
  (void)time;
  if (m_bOnce) return;
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  forEachTile(grid, [&](int, int, ccQuad3& q) { shakeTile(q, m_nRandrange, m_bShatterZ); });
  // Set only after a grid was found and changed, so an update without a grid does not use up the
  // single scatter.
  m_bOnce = true;
}

CCShuffleTiles* CCShuffleTiles::create(float duration, const CCSize& gridSize, unsigned int seed) {
  return createWithDuration<CCShuffleTiles>(duration, gridSize, seed);
}

bool CCShuffleTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned int seed) {
  if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) return false;
  // The seed is kept signed so that 4294967295 becomes -1, the value that leaves rand() unseeded.
  m_nSeed = static_cast<int>(seed);
  m_pTilesOrder.clear();
  m_pTiles.clear();
  return true;
}

CCObject* CCShuffleTiles::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCShuffleTiles> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  // Only the seed is passed on, not the order; the copy shuffles for itself when it starts.
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, static_cast<unsigned int>(m_nSeed));
  return copy.object();
}

// Gives the way from a tile to its shuffled place, in whole tiles. Tiles are numbered column by
// column: in a grid 4 wide and 3 high, tile (2, 1) is number 2 * 3 + 1 = 7. If entry 7 of the
// order is 5, the place is column 5 / 3 = 1, row 5 % 3 = 2, and the delta is (-1, 1).
CCSize CCShuffleTiles::getDelta(const CCSize& pos) const {
  const unsigned int rows = static_cast<unsigned int>(m_sGridSize.height);
  const unsigned int idx = static_cast<unsigned int>(pos.width * m_sGridSize.height + pos.height);
  // An index past the order falls back to tile 0 rather than reading outside the vector.
  const unsigned int n = idx < m_pTilesOrder.size() ? m_pTilesOrder[idx] : 0;
  const float destX = static_cast<float>(n / rows), destY = static_cast<float>(n % rows);
  return CCSize(static_cast<float>(static_cast<int>(destX - pos.width)),
                static_cast<float>(static_cast<int>(destY - pos.height)));
}

void CCShuffleTiles::startWithTarget(CCNode* pTarget) {
  CCTiledGrid3DAction::startWithTarget(pTarget);
  // Emptied before the grid check, so a restart does not append to the last run's tiles, and a
  // start without a grid leaves update nothing to move.
  m_pTilesOrder.clear();
  m_pTiles.clear();
  m_nTilesCount = 0;
  // The counts come from the grid this action drives, which was checked when
  // it was made; without one nothing is shuffled.
  if (targetGrid() == nullptr) return;
  m_nTilesCount = static_cast<unsigned int>(m_sGridSize.width * m_sGridSize.height);
  // Must come before the loop below, because getDelta reads this order.
  m_pTilesOrder = shuffledOrder(m_nSeed, m_nTilesCount);
  m_pTiles.reserve(m_nTilesCount);
  for (int i = 0; i < m_sGridSize.width; ++i) {
    for (int j = 0; j < m_sGridSize.height; ++j) {
      const CCPoint at(static_cast<float>(i), static_cast<float>(j));
      m_pTiles.push_back(Tile{at, at, getDelta(CCSize(at.x, at.y))});
    }
  }
}

void CCShuffleTiles::placeTile(const CCPoint& pos, const Tile& tile) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  ccQuad3 q = grid->originalTile(pos);
  const CCPoint step = grid->getStep();
  // The offset is cut to a whole unit toward zero: 1.5 tiles of step 25 make 37.5, which becomes
  // 37, and -37.5 becomes -37.
  const float dx = static_cast<float>(static_cast<int>(tile.position.x * step.x));
  const float dy = static_cast<float>(static_cast<int>(tile.position.y * step.y));
  addToCorners(q, dx, dy);
  grid->setTile(pos, q);
}

void CCShuffleTiles::update(float time) {
  for (Tile& tile : m_pTiles) {
    // From the first update on, position holds the offset from the start in tiles, not a grid
    // coordinate. At time 1 it equals the whole delta, so the tile lies on its new place.
    tile.position = CCPoint(tile.delta.width, tile.delta.height) * time;
    placeTile(tile.startPosition, tile);
  }
}

CCFadeOutTRTiles* CCFadeOutTRTiles::create(float duration, const CCSize& gridSize) {
  return createWithDuration<CCFadeOutTRTiles>(duration, gridSize);
}

CCObject* CCFadeOutTRTiles::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeOutTRTiles> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  // There is no init call because this class adds no fields to those of the base.
  return copy.object();
}

// Compares the tile's diagonal with a front that moves out from (0, 0); the sixth power keeps the
// shrinking close behind the front. In a 10 by 10 grid at time 0.5 the front is at 10: tile (4, 4)
// gives 0.8 to the sixth, about 0.26, and tile (5, 5) gives 1 and stays whole.
float CCFadeOutTRTiles::testFunc(const CCSize& pos, float time) {
  const CCSize n(m_sGridSize.width * time, m_sGridSize.height * time);
  // At time 0 the front has no length; answering 1 keeps every tile whole and avoids a division by
  // zero.
  if (n.width + n.height == 0.0f) return 1.0f;
  return powf((pos.width + pos.height) / (n.width + n.height), 6);
}

void CCFadeOutTRTiles::turnOnTile(const CCPoint& pos) { setTile(pos, originalTile(pos)); }

// With all corners at one point the quad has no area, so nothing of the tile is drawn.
void CCFadeOutTRTiles::turnOffTile(const CCPoint& pos) { setTile(pos, ccQuad3{}); }

// Pulls each corner inward so that both sides shrink to distance times their length. With a step
// of 20 and a distance of 0.25 each corner moves 10 * 0.75 = 7.5, leaving a side of 5.
void CCFadeOutTRTiles::transformTile(const CCPoint& pos, float distance) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  ccQuad3 q = grid->originalTile(pos);
  const CCPoint step = grid->getStep();
  const float dx = (step.x / 2) * (1.0f - distance);
  const float dy = (step.y / 2) * (1.0f - distance);
  q.bl.x += dx;
  q.bl.y += dy;
  q.br.x -= dx;
  q.br.y += dy;
  q.tl.x += dx;
  q.tl.y -= dy;
  q.tr.x -= dx;
  q.tr.y -= dy;
  grid->setTile(pos, q);
}

// The fade subclasses share this loop and change only testFunc, and for some transformTile, which
// are virtual. Every tile is written on every call, so a time that runs backward brings tiles
// back.
void CCFadeOutTRTiles::update(float time) {
  if (targetGrid() == nullptr) return;
  for (int i = 0; i < m_sGridSize.width; ++i) {
    for (int j = 0; j < m_sGridSize.height; ++j) {
      const CCPoint pos(static_cast<float>(i), static_cast<float>(j));
      const float distance = testFunc(CCSize(pos.x, pos.y), time);
      // Only an exact 0 turns a tile off; small values still draw a tiny tile.
      if (distance == 0.0f)
        turnOffTile(pos);
      else if (distance < 1.0f)
        transformTile(pos, distance);
      else
        turnOnTile(pos);
    }
  }
}

CCFadeOutBLTiles* CCFadeOutBLTiles::create(float duration, const CCSize& gridSize) {
  return createWithDuration<CCFadeOutBLTiles>(duration, gridSize);
}

CCObject* CCFadeOutBLTiles::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeOutBLTiles> copy(pZone);
  CCFadeOutTRTiles::copyWithZone(copy.zone());
  return copy.object();
}

// The inverse ratio: the front shrinks toward (0, 0) and tiles beyond it fade. In a 10 by 10 grid
// at time 0.5, tile (6, 6) gives (10 / 12) to the sixth, about 0.33. At time 1 the front is 0,
// which turns off the tiles away from the origin.
float CCFadeOutBLTiles::testFunc(const CCSize& pos, float time) {
  const CCSize n(m_sGridSize.width * (1.0f - time), m_sGridSize.height * (1.0f - time));
  // Tile (0, 0) would divide by zero, so it counts as whole at any time.
  if (pos.width + pos.height == 0.0f) return 1.0f;
  return powf((n.width + n.height) / (pos.width + pos.height), 6);
}

CCFadeOutUpTiles* CCFadeOutUpTiles::create(float duration, const CCSize& gridSize) {
  return createWithDuration<CCFadeOutUpTiles>(duration, gridSize);
}

CCObject* CCFadeOutUpTiles::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeOutUpTiles> copy(pZone);
  CCFadeOutTRTiles::copyWithZone(copy.zone());
  return copy.object();
}

// Only the row counts, so a whole row fades together. With 10 rows at time 0.5 the front is at row
// 5, and row 4 gives 0.8 to the sixth, about 0.26.
float CCFadeOutUpTiles::testFunc(const CCSize& pos, float time) {
  const CCSize n(m_sGridSize.width * time, m_sGridSize.height * time);
  if (n.height == 0.0f) return 1.0f;
  return powf(pos.height / n.height, 6);
}

// Only y changes, so a tile keeps its full width and closes like a blind. With a step of 20 and a
// distance of 0.5, top and bottom each move 5, leaving a height of 10.
void CCFadeOutUpTiles::transformTile(const CCPoint& pos, float distance) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  ccQuad3 q = grid->originalTile(pos);
  const float dy = (grid->getStep().y / 2) * (1.0f - distance);
  q.bl.y += dy;
  q.br.y += dy;
  q.tl.y -= dy;
  q.tr.y -= dy;
  grid->setTile(pos, q);
}

CCFadeOutDownTiles* CCFadeOutDownTiles::create(float duration, const CCSize& gridSize) {
  return createWithDuration<CCFadeOutDownTiles>(duration, gridSize);
}

CCObject* CCFadeOutDownTiles::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCFadeOutDownTiles> copy(pZone);
  CCFadeOutUpTiles::copyWithZone(copy.zone());
  return copy.object();
}

// The front comes down from the top row, while the shrinking itself is inherited from
// CCFadeOutUpTiles. With 10 rows at time 0.5, row 8 gives (5 / 8) to the sixth, about 0.06.
float CCFadeOutDownTiles::testFunc(const CCSize& pos, float time) {
  const CCSize n(m_sGridSize.width * (1.0f - time), m_sGridSize.height * (1.0f - time));
  // Row 0 would divide by zero, so it counts as whole.
  if (pos.height == 0.0f) return 1.0f;
  return powf(n.height / pos.height, 6);
}

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize) {
  // A seed of 0 is still a seed: the start reseeds rand() with it, which makes the order repeat.
  return createWithDuration<CCTurnOffTiles>(duration, gridSize, 0u);
}

CCTurnOffTiles* CCTurnOffTiles::create(float duration, const CCSize& gridSize, unsigned int seed) {
  return createWithDuration<CCTurnOffTiles>(duration, gridSize, seed);
}

bool CCTurnOffTiles::initWithDuration(float duration, const CCSize& gridSize, unsigned int seed) {
  if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nSeed = static_cast<int>(seed);
  m_pTilesOrder.clear();
  return true;
}

CCObject* CCTurnOffTiles::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCTurnOffTiles> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, static_cast<unsigned int>(m_nSeed));
  return copy.object();
}

void CCTurnOffTiles::turnOnTile(const CCPoint& pos) { setTile(pos, originalTile(pos)); }

void CCTurnOffTiles::turnOffTile(const CCPoint& pos) { setTile(pos, ccQuad3{}); }

void CCTurnOffTiles::startWithTarget(CCNode* pTarget) {
  CCTiledGrid3DAction::startWithTarget(pTarget);
  // Cleared first so that a restart that finds no grid does not go on with the old order; update
  // takes an empty order as nothing to do.
  m_pTilesOrder.clear();
  m_nTilesCount = 0;
  if (targetGrid() == nullptr) return;
  m_nTilesCount = static_cast<unsigned int>(m_sGridSize.width * m_sGridSize.height);
  m_pTilesOrder = shuffledOrder(m_nSeed, m_nTilesCount);
}

void CCTurnOffTiles::update(float time) {
  // Tiles exist only once a start found a grid, whose size was checked then.
  if (m_pTilesOrder.empty()) return;
  const unsigned int rows = static_cast<unsigned int>(m_sGridSize.height);
  // The rows are a divisor below.
  if (rows == 0) return;
  // A script can drive update with any time: below 0 (or NaN) no tile is off, past 1 all are.
  const float share = static_cast<float>(m_nTilesCount) * time;
  // Fractions are dropped: 12 tiles at time 0.3 give 3.6, so 3 are off. The limits are tested
  // before the cast because converting a negative, NaN or too large float to unsigned is
  // undefined.
  const unsigned int off =
      share > 0 ? (share < static_cast<float>(m_nTilesCount) ? static_cast<unsigned int>(share) : m_nTilesCount) : 0;
  // The first entries of the order are off and the rest are restored, so the result depends on the
  // time alone and not on earlier updates.
  for (unsigned int k = 0; k < m_pTilesOrder.size(); ++k) {
    const unsigned int n = m_pTilesOrder[k];
    // Undoes the column-by-column numbering: with 3 rows, tile 7 is column 2, row 1.
    const CCPoint pos(static_cast<float>(n / rows), static_cast<float>(n % rows));
    if (k < off)
      turnOffTile(pos);
    else
      turnOnTile(pos);
  }
}

CCWavesTiles3D* CCWavesTiles3D::create(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
  return createWithDuration<CCWavesTiles3D>(duration, gridSize, waves, amplitude);
}

bool CCWavesTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int waves, float amplitude) {
  if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nWaves = waves;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  return true;
}

CCObject* CCWavesTiles3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCWavesTiles3D> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  // Init puts the amplitude rate back to 1, so a rate set on this action does not pass to the
  // copy.
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nWaves, m_fAmplitude);
  return copy.object();
}

void CCWavesTiles3D::update(float time) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  // Two pi for each wave, so every tile goes through m_nWaves full cycles between time 0 and 1.
  const float phase = kEffectPi * time * static_cast<float>(m_nWaves) * 2;
  forEachTile(grid, [&](int, int, ccQuad3& q) {
    // The bottom-left corner alone sets the height for all four, which keeps the tile flat. Its x
    // + y shifts the phase, so the wave runs diagonally and repeats about every 628 units of that
    // sum.
    const float z = sinf(phase + (q.bl.y + q.bl.x) * 0.01f) * m_fAmplitude * m_fAmplitudeRate;
    q.bl.z = q.br.z = q.tl.z = q.tr.z = z;
  });
}

CCJumpTiles3D* CCJumpTiles3D::create(float duration, const CCSize& gridSize, unsigned int jumps, float amplitude) {
  return createWithDuration<CCJumpTiles3D>(duration, gridSize, jumps, amplitude);
}

bool CCJumpTiles3D::initWithDuration(float duration, const CCSize& gridSize, unsigned int jumps, float amplitude) {
  if (!CCTiledGrid3DAction::initWithDuration(duration, gridSize)) return false;
  m_nJumps = jumps;
  m_fAmplitude = amplitude;
  m_fAmplitudeRate = 1.0f;
  return true;
}

CCObject* CCJumpTiles3D::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCJumpTiles3D> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_sGridSize, m_nJumps, m_fAmplitude);
  return copy.object();
}

void CCJumpTiles3D::update(float time) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  const float jumps = static_cast<float>(m_nJumps);
  const float even = sinf(kEffectPi * time * jumps * 2) * m_fAmplitude * m_fAmplitudeRate;
  // The extra pi turns the sine over, so odd is the negative of even. With 2 jumps at time 0.125
  // the angle is half pi: even tiles stand at the full amplitude and odd ones at minus that.
  const float odd = sinf(kEffectPi * (1 + time * jumps * 2)) * m_fAmplitude * m_fAmplitudeRate;
  forEachTile(grid, [&](int i, int j, ccQuad3& q) {
    // Column plus row picks the phase as on a chessboard, so tiles that share an edge move
    // opposite ways.
    const float lift = (i + j) % 2 == 0 ? even : odd;
    q.bl.z += lift;
    q.br.z += lift;
    q.tl.z += lift;
    q.tr.z += lift;
  });
}

CCSplitRows* CCSplitRows::create(float duration, unsigned int rows) {
  return createWithDuration<CCSplitRows>(duration, rows);
}

bool CCSplitRows::initWithDuration(float duration, unsigned int rows) {
  m_nRows = rows;
  // One column of full-width strips; update counts them with m_nRows.
  return CCTiledGrid3DAction::initWithDuration(duration, CCSize(1, static_cast<float>(rows)));
}

CCObject* CCSplitRows::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSplitRows> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_nRows);
  return copy.object();
}

void CCSplitRows::startWithTarget(CCNode* pTarget) {
  CCTiledGrid3DAction::startWithTarget(pTarget);
  // Read once for each run, so a window resized during the slide does not change the distance.
  m_winSize = directorWinSizeInPixels();
}

void CCSplitRows::update(float time) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  for (unsigned int j = 0; j < m_nRows; ++j) {
    const CCPoint pos(0, static_cast<float>(j));
    ccQuad3 q = grid->originalTile(pos);
    const float direction = j % 2 == 0 ? -1.0f : 1.0f;
    // Even rows go left and odd rows right. With a window 480 wide at time 0.5, row 0 moves by
    // -240 and row 1 by 240.
    addToCorners(q, direction * m_winSize.width * time, 0);
    grid->setTile(pos, q);
  }
}

CCSplitCols* CCSplitCols::create(float duration, unsigned int cols) {
  return createWithDuration<CCSplitCols>(duration, cols);
}

bool CCSplitCols::initWithDuration(float duration, unsigned int cols) {
  m_nCols = cols;
  // The row split turned on its side: one row of full-height strips.
  return CCTiledGrid3DAction::initWithDuration(duration, CCSize(static_cast<float>(cols), 1));
}

CCObject* CCSplitCols::copyWithZone(CCCopyZone* pZone) {
  ActionCopy<CCSplitCols> copy(pZone);
  CCTiledGrid3DAction::copyWithZone(copy.zone());
  copy.object()->initWithDuration(m_fDuration, m_nCols);
  return copy.object();
}

void CCSplitCols::startWithTarget(CCNode* pTarget) {
  CCTiledGrid3DAction::startWithTarget(pTarget);
  m_winSize = directorWinSizeInPixels();
}

void CCSplitCols::update(float time) {
  CCTiledGrid3D* grid = targetGrid();
  if (grid == nullptr) return;
  for (unsigned int i = 0; i < m_nCols; ++i) {
    const CCPoint pos(static_cast<float>(i), 0);
    ccQuad3 q = grid->originalTile(pos);
    const float direction = i % 2 == 0 ? -1.0f : 1.0f;
    // Even columns go down and odd ones up. With a window 320 high at time 0.25, column 0 moves by
    // -80 and column 1 by 80.
    addToCorners(q, 0, direction * m_winSize.height * time);
    grid->setTile(pos, q);
  }
}

}  // namespace cocos2d
