#include "extensions/controls/CCTableView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/controls/CCControlScriptEvent.h"

namespace cocos2d::extension {

namespace {

// One line per table and call for an index insertCellAtIndex or
// removeCellAtIndex cannot take.
void tellIndexOutOfRange(CCTableView* table, const char* call, unsigned int idx, unsigned int rows,
                         const char* counted) {
  ccSayOnce(table, std::string(call) + " out of range", [&] {
    const std::string name = nameOfView(table);
    if (rows == 0)
      return ccFormat("%s: %s(%u) changes nothing: the table %s no rows", name.c_str(), call, idx, counted);
    if (rows == 1)
      return ccFormat("%s: %s(%u) changes nothing: the table %s 1 row, 0", name.c_str(), call, idx, counted);
    return ccFormat("%s: %s(%u) changes nothing: the table %s %u rows, 0 to %u", name.c_str(), call, idx, counted, rows,
                    rows - 1);
  });
}

// One line per table and call for an index given to a table that shows no
// rows, for its length or a row size that is no finite number.
void tellContentRefused(CCTableView* table, const char* call, unsigned int idx) {
  ccSayOnce(table, std::string(call) + " content refused", [&] {
    return ccFormat(
        "%s: %s(%u) changes nothing: the table shows no rows, as its reload said; a reloadData() measures it "
        "again",
        nameOfView(table).c_str(), call, idx);
  });
}

}  // namespace

CCTableView::CCTableView() = default;

CCTableView::~CCTableView() { unregisterAllScriptHandler(); }

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size) {
  return create(dataSource, size, nullptr);
}

CCTableView* CCTableView::create(CCTableViewDataSource* dataSource, CCSize size, CCNode* container) {
  auto* table = new CCTableView();
  if (!table->initWithViewSize(size, container)) {
    delete table;
    return nullptr;
  }
  table->autorelease();
  table->setDataSource(dataSource);
  table->_updateCellPositions();
  table->_updateContentSize();
  return table;
}

bool CCTableView::initWithViewSize(CCSize size, CCNode* container) {
  if (!CCScrollView::initWithViewSize(size, container)) return false;
  if (!m_pCellsUsed) m_pCellsUsed.adopt(new CCArrayForObjectSorting());
  if (!m_pCellsFreed) m_pCellsFreed.adopt(new CCArrayForObjectSorting());
  m_pIndices.clear();
  m_eVordering = kCCTableViewFillBottomUp;
  setDirection(kCCScrollViewDirectionVertical);
  CCScrollView::setDelegate(this);
  return true;
}

void CCTableView::setVerticalFillOrder(CCTableViewVerticalFillOrder order) {
  if (m_eVordering == order) return;
  m_eVordering = order;
  if (m_pCellsUsed && m_pCellsUsed->count() > 0) reloadData();
}

unsigned int CCTableView::cellCount() { return m_contentTooLong ? 0 : countedCells(); }

unsigned int CCTableView::countedCells() {
  if (!m_pDataSource) return 0;
  const unsigned int count = m_pDataSource->numberOfCellsInTableView(this);
  if (count <= kMaxCellCount) return count;
  ccSayOnce(this, "too many rows", [&] {
    return ccFormat(
        "%s: the data source counts %u rows, more than the %u a table keeps the places of; it shows no rows",
        nameOfView(this).c_str(), count, kMaxCellCount);
  });
  return 0;
}

unsigned int CCTableView::rowsLaidOut() const {
  return m_vCellsPositions.empty() ? 0 : static_cast<unsigned int>(m_vCellsPositions.size() - 1);
}

bool CCTableView::hasIndex(unsigned int idx) const {
  return std::binary_search(m_pIndices.begin(), m_pIndices.end(), idx);
}

void CCTableView::addIndex(unsigned int idx) {
  auto at = std::lower_bound(m_pIndices.begin(), m_pIndices.end(), idx);
  if (at == m_pIndices.end() || *at != idx) m_pIndices.insert(at, idx);
}

void CCTableView::removeIndex(unsigned int idx) {
  auto at = std::lower_bound(m_pIndices.begin(), m_pIndices.end(), idx);
  if (at != m_pIndices.end() && *at == idx) m_pIndices.erase(at);
}

void CCTableView::rebuildIndices() {
  m_pIndices.clear();
  for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i)
    addIndex(static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i))->getIdx());
}

void CCTableView::reloadData() {
  if (!m_pCellsUsed) return;
  m_eOldDirection = kCCScrollViewDirectionNone;
  recycleCellsInUse();
  _updateCellPositions();
  _updateContentSize();
  if (cellCount() > 0) scrollViewDidScroll(this);
}

void CCTableView::recycleCellsInUse() {
  for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
    auto* cell = dynamic_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
    if (!cell) break;
    if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellWillRecycle(this, cell);
    m_pCellsFreed->addObject(cell);
    cell->reset();
    if (cell->getParent() == m_pContainer) m_pContainer->removeChild(cell, true);
  }
  m_pIndices.clear();
  m_pCellsUsed.adopt(new CCArrayForObjectSorting());
}

bool CCTableView::refusedAsTooLong() {
  if (!m_contentTooLong) return false;
  recycleCellsInUse();
  _updateContentSize();
  return true;
}

CCTableViewCell* CCTableView::cellAtIndex(unsigned int idx) {
  if (!m_pCellsUsed || !hasIndex(idx)) return nullptr;
  return dynamic_cast<CCTableViewCell*>(m_pCellsUsed->findByObjectID(idx));
}

CCTableViewCell* CCTableView::cellFromDataSource(unsigned int idx) {
  CCTableViewCell* cell = m_pDataSource ? m_pDataSource->tableCellForIndex(this, idx) : nullptr;
  if (!cell) ccSayOnceOf(this, "the data source gave no cell for index %u", idx);
  return cell;
}

void CCTableView::updateCellAtIndex(unsigned int idx) {
  if (idx == kCCInvalidIndex || !m_pCellsUsed) return;
  const unsigned int count = cellCount();
  if (count == 0 || idx > count - 1) return;
  if (CCTableViewCell* cell = cellAtIndex(idx)) _recycleCell(cell);
  CCTableViewCell* cell = cellFromDataSource(idx);
  if (!cell) return;
  // A cell function that reloaded the table has placed a cell here already.
  if (CCTableViewCell* placed = cellAtIndex(idx)) {
    if (placed == cell) return;
    _recycleCell(placed);
  }
  _placeCell(idx, cell);
  _attachCell(cell);
}

void CCTableView::insertCellAtIndex(unsigned int idx) {
  if (!m_pCellsUsed) return;
  if (m_contentTooLong) {
    tellContentRefused(this, "insertCellAtIndex", idx);
    return;
  }
  const unsigned int count = cellCount();
  if (idx >= count) {
    tellIndexOutOfRange(this, "insertCellAtIndex", idx, count, "counts");
    return;
  }
  // Every row from idx on moves one further; the cells in use are sorted by
  // index, so they stay sorted.
  for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
    auto* moved = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
    if (moved->getIdx() >= idx) moved->setIdx(moved->getIdx() + 1);
  }
  rebuildIndices();
  CCTableViewCell* cell = cellFromDataSource(idx);
  const float oldHeight = m_pContainer->getContentSize().height;
  _updateCellPositions();
  if (refusedAsTooLong()) return;
  _updateContentSize();
  // Placed from the new positions and, top down, the new height: a cell's
  // place counts from the content's top edge there.
  placeCellsInUse();
  if (cell) {
    // A cell function that reloaded the table has placed a cell here already.
    CCTableViewCell* placed = cellAtIndex(idx);
    if (placed && placed != cell) _recycleCell(placed);
    _placeCell(idx, cell);
    if (placed != cell) _attachCell(cell);
  }
  // Top down, the content grew below the rows before idx: its top edge stays
  // where it was in the view, so they do too. Nothing on the screen scrolls,
  // so no scroll is told, as an insert tells none.
  const float grown = m_pContainer->getContentSize().height - oldHeight;
  if (m_eVordering == kCCTableViewFillTopDown && grown != 0)
    m_pContainer->setPosition(m_pContainer->getPosition() - CCPoint(0, grown));
  // The rows that moved into the view, or out of it, as a reload shows them.
  layoutCellsInView(rowsLaidOut());
}

void CCTableView::removeCellAtIndex(unsigned int idx) {
  if (!m_pCellsUsed) return;
  if (m_contentTooLong) {
    tellContentRefused(this, "removeCellAtIndex", idx);
    return;
  }
  // Against the rows laid out, not a fresh count: a game that took the row
  // out of its data first asks for an index that count no longer has.
  const unsigned int rows = rowsLaidOut();
  if (idx >= rows) {
    tellIndexOutOfRange(this, "removeCellAtIndex", idx, rows, "has");
    return;
  }
  if (CCTableViewCell* cell = cellAtIndex(idx)) _recycleCell(cell);
  _updateCellPositions();
  if (refusedAsTooLong()) return;
  // The rows after idx move one back, seen or not: their cells would
  // otherwise show the rows after them.
  for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
    auto* moved = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
    if (moved->getIdx() > idx) _placeCell(moved->getIdx() - 1, moved);
  }
  rebuildIndices();
  // Told first, the data source still counts the row: the content keeps its
  // length and no cell is asked for, as it would answer for the rows as they were.
  if (rowsLaidOut() >= rows) return;
  const float oldHeight = m_pContainer->getContentSize().height;
  _updateContentSize();
  CCPoint offset = m_pContainer->getPosition();
  // Top down, the content lost its length below the rows before idx: its top
  // edge stays where it was in the view, so they do too.
  if (m_eVordering == kCCTableViewFillTopDown && getDirection() != kCCScrollViewDirectionHorizontal)
    offset.y += oldHeight - m_pContainer->getContentSize().height;
  // Where the view would pass the shorter content's end, the content comes
  // back to it, as a reload scrolled there shows it. No scroll is told, as
  // an insert tells none.
  const CCPoint least = minContainerOffset();
  const CCPoint most = maxContainerOffset();
  if (getDirection() == kCCScrollViewDirectionHorizontal)
    offset.x = std::min(std::max(offset.x, least.x), most.x);
  else
    offset.y = std::max(std::min(offset.y, most.y), least.y);
  m_pContainer->setPosition(offset);
  // Top down, a row's place counts from the content's top edge.
  placeCellsInUse();
  // A row that moved into the view gets its cell, one that left it goes.
  layoutCellsInView(rowsLaidOut());
}

void CCTableView::placeCellsInUse() {
  for (unsigned int i = 0; i < m_pCellsUsed->count(); ++i) {
    auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(i));
    _placeCell(cell->getIdx(), cell);
  }
}

CCTableViewCell* CCTableView::dequeueCell() {
  if (!m_pCellsFreed || m_pCellsFreed->count() == 0) return nullptr;
  auto* cell = static_cast<CCTableViewCell*>(m_pCellsFreed->objectAtIndex(0));
  cell->retain();
  m_pCellsFreed->removeObjectAtIndex(0);
  cell->autorelease();
  return cell;
}

void CCTableView::_updateCellPositions() {
  const unsigned int count = countedCells();
  // Filled apart: a size function that reloads the table lays out positions
  // of another count while this loop runs.
  std::vector<float> positions(count + 1, 0.0f);
  // Summed in double: a float sum of 200,000 rows of 43.7 points ends 13,597
  // points short, each step rounded to the float's step at its height.
  double position = 0;
  // Rows of a negative size lead back: the farthest place counts.
  double farthest = 0;
  // A size that is no number or infinite places no row after it.
  unsigned int notFinite = count;
  float notFiniteSize = 0;
  for (unsigned int i = 0; i < count && m_pDataSource; ++i) {
    positions[i] = static_cast<float>(position);
    const CCSize size = m_pDataSource->tableCellSizeForIndex(this, i);
    const float step = getDirection() == kCCScrollViewDirectionHorizontal ? size.width : size.height;
    if (!std::isfinite(step) && notFinite == count) {
      notFinite = i;
      notFiniteSize = step;
    }
    position += step;
    farthest = std::max(farthest, std::fabs(position));
  }
  positions[count] = static_cast<float>(position);
  m_contentTooLong = notFinite < count || farthest > kMaxContentLength;
  if (m_contentTooLong) {
    positions.assign(1, 0.0f);
    if (notFinite < count) {
      ccSayOnce(this, "row size not finite", [&] {
        return ccFormat("%s: row %u of its %u has a size of %s, which is not a finite number; it shows no rows",
                        nameOfView(this).c_str(), notFinite, count,
                        std::isnan(notFiniteSize) ? "nan"
                        : notFiniteSize > 0       ? "inf"
                                                  : "-inf");
      });
    } else {
      ccSayOnce(this, "content too long", [&] {
        return ccFormat(
            "%s: its %u rows are %.12g points long, longer than the %.0f points a table places each row within a "
            "point of where it belongs; it shows no rows",
            nameOfView(this).c_str(), count, farthest, kMaxContentLength);
      });
    }
  }
  m_vCellsPositions = std::move(positions);
}

void CCTableView::_updateContentSize() {
  CCSize size(0, 0);
  const unsigned int count = cellCount();
  if (count > 0 && count < m_vCellsPositions.size()) {
    const float end = m_vCellsPositions[count];
    size = getDirection() == kCCScrollViewDirectionHorizontal ? CCSize(end, m_tViewSize.height)
                                                              : CCSize(m_tViewSize.width, end);
  }
  setContentSize(size);
  if (m_eOldDirection != getDirection()) {
    if (getDirection() == kCCScrollViewDirectionHorizontal)
      setContentOffset(CCPoint(0, 0));
    else
      setContentOffset(CCPoint(0, minContainerOffset().y));
    m_eOldDirection = getDirection();
  }
}

CCPoint CCTableView::_cellOffsetForIndex(unsigned int index) {
  const float start = index < m_vCellsPositions.size() ? m_vCellsPositions[index] : 0.0f;
  CCPoint offset = getDirection() == kCCScrollViewDirectionHorizontal ? CCPoint(start, 0) : CCPoint(0, start);
  if (m_eVordering == kCCTableViewFillTopDown) {
    const double height = m_pDataSource ? m_pDataSource->tableCellSizeForIndex(this, index).height : 0.0;
    // Rounded once: each float step of a long content's height is a point.
    offset.y = static_cast<float>(double(m_pContainer->getContentSize().height) - start - height);
  }
  return offset;
}

int CCTableView::_cellIndexForOffset(CCPoint offset) {
  const int maxIdx = int(cellCount()) - 1;
  if (m_eVordering == kCCTableViewFillTopDown)
    offset.y = static_cast<float>(double(m_pContainer->getContentSize().height) - offset.y);
  int index = _searchCellIndex(offset);
  if (index != -1) {
    index = std::max(0, index);
    if (index > maxIdx) index = -1;
  }
  return index;
}

int CCTableView::_searchCellIndex(CCPoint offset) {
  const float search = getDirection() == kCCScrollViewDirectionHorizontal ? offset.x : offset.y;
  // The positions, not a fresh count: a data source whose count changed
  // since the last reload must not lead the search past the table.
  int low = 0;
  int high = int(m_vCellsPositions.size()) - 2;
  while (high >= low) {
    const int middle = low + (high - low) / 2;
    const float start = m_vCellsPositions[middle];
    const float end = m_vCellsPositions[middle + 1];
    // A point on a boundary belongs to the lower cell, wherever the bisection lands.
    if (search == start && middle > 0) return middle - 1;
    if (search >= start && search <= end) return middle;
    if (search < start)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return low <= 0 ? 0 : -1;
}

void CCTableView::_placeCell(unsigned int index, CCTableViewCell* cell) {
  cell->setAnchorPoint(CCPoint(0, 0));
  cell->setPosition(_cellOffsetForIndex(index));
  cell->setIdx(index);
}

void CCTableView::_attachCell(CCTableViewCell* cell) {
  if (cell->getParent() != m_pContainer) m_pContainer->addChild(cell);
  m_pCellsUsed->insertSorted(cell);
  addIndex(cell->getIdx());
}

void CCTableView::_recycleCell(CCTableViewCell* cell) {
  if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellWillRecycle(this, cell);
  m_pCellsFreed->addObject(cell);
  m_pCellsUsed->removeSorted(cell);
  removeIndex(cell->getIdx());
  cell->reset();
  if (cell->getParent() == m_pContainer) m_pContainer->removeChild(cell, true);
}

void CCTableView::scrollViewDidScroll(CCScrollView*) {
  if (!m_pCellsUsed || !m_pContainer) return;
  const unsigned int count = cellCount();
  if (count == 0) return;
  if (m_pTableViewDelegate) m_pTableViewDelegate->scrollViewDidScroll(this);
  layoutCellsInView(count);
}

void CCTableView::layoutCellsInView(unsigned int count) {
  if (!m_pCellsUsed || !m_pContainer || count == 0) return;

  CCPoint offset = getContentOffset() * -1;
  const unsigned int maxIdx = count - 1;
  const float viewHeight = m_tViewSize.height / m_pContainer->getScaleY();
  if (m_eVordering == kCCTableViewFillTopDown) offset.y += viewHeight;
  int startIdx = _cellIndexForOffset(offset);
  if (startIdx == -1) startIdx = int(maxIdx);
  if (m_eVordering == kCCTableViewFillTopDown)
    offset.y -= viewHeight;
  else
    offset.y += viewHeight;
  offset.x += m_tViewSize.width / m_pContainer->getScaleX();
  int endIdx = _cellIndexForOffset(offset);
  if (endIdx == -1) endIdx = int(maxIdx);

  const auto start = unsigned(startIdx);
  const auto end = unsigned(endIdx);
  while (m_pCellsUsed->count() > 0) {
    auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->objectAtIndex(0));
    if (cell->getIdx() >= start) break;
    _recycleCell(cell);
  }
  while (m_pCellsUsed->count() > 0) {
    auto* cell = static_cast<CCTableViewCell*>(m_pCellsUsed->lastObject());
    const unsigned int idx = cell->getIdx();
    if (idx > maxIdx || idx <= end) break;
    _recycleCell(cell);
  }
  for (unsigned int i = start; i <= end && i <= maxIdx; ++i)
    if (!hasIndex(i)) updateCellAtIndex(i);
}

void CCTableView::scrollViewDidZoom(CCScrollView*) {}

void CCTableView::unregisterAllScriptHandler() {
  for (int kind = kTableViewScroll; kind <= kNumberOfCellsInTableView; ++kind) unregisterScriptHandler(kind);
}

bool CCTableView::ccTouchBegan(CCTouch* touch, CCEvent* event) {
  if (!isVisible()) return false;
  const bool claimed = CCScrollView::ccTouchBegan(touch, event);
  if (m_pTouches && m_pTouches->count() == 1) {
    const int index = _cellIndexForOffset(m_pContainer->convertTouchToNodeSpace(touch));
    m_pTouchedCell = index == -1 ? nullptr : cellAtIndex(unsigned(index));
    if (m_pTouchedCell && m_pTableViewDelegate) m_pTableViewDelegate->tableCellHighLight(this, m_pTouchedCell);
  } else if (m_pTouchedCell) {
    if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellUnhighLight(this, m_pTouchedCell);
    m_pTouchedCell = nullptr;
  }
  return claimed;
}

void CCTableView::ccTouchMoved(CCTouch* touch, CCEvent* event) {
  CCScrollView::ccTouchMoved(touch, event);
  if (m_pTouchedCell && isTouchMoved()) {
    if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellUnhighLight(this, m_pTouchedCell);
    m_pTouchedCell = nullptr;
  }
}

void CCTableView::ccTouchEnded(CCTouch* touch, CCEvent* event) {
  if (!isVisible()) return;
  if (m_pTouchedCell) {
    CCRect box =
        CCRectApplyAffineTransform(CCRect(0, 0, m_tViewSize.width, m_tViewSize.height), nodeToParentTransform());
    if (m_pParent) box.origin = m_pParent->convertToWorldSpace(box.origin);
    if (box.containsPoint(touch->getLocation()) && m_pTableViewDelegate) {
      m_pTableViewDelegate->tableCellUnhighLight(this, m_pTouchedCell);
      m_pTableViewDelegate->tableCellTouched(this, m_pTouchedCell);
    }
    m_pTouchedCell = nullptr;
  }
  CCScrollView::ccTouchEnded(touch, event);
}

void CCTableView::ccTouchCancelled(CCTouch* touch, CCEvent* event) {
  CCScrollView::ccTouchCancelled(touch, event);
  if (m_pTouchedCell) {
    if (m_pTableViewDelegate) m_pTableViewDelegate->tableCellUnhighLight(this, m_pTouchedCell);
    m_pTouchedCell = nullptr;
  }
}

}  // namespace cocos2d::extension
