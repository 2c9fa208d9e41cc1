/*
 * Holds the behaviour of the armature records: copying one into another, taking the difference
 * between two poses, and filling and searching the lists and dictionaries inside them. The copy
 * methods build on each other, so a frame or sprite display first copies its base fields and then,
 * if the source is of its own kind, the rest. Records that are looked up by name are filed under
 * the name they carry when they are added, so that name has to be set first. Colour channels are
 * kept as int and cut to bytes when read as a colour, which lets the same record hold a pose or a
 * signed difference.
 */
#include "extensions/armature/data/CCDatas.h"

#include <algorithm>

#include "cocos2dx/base/ccTruncatedInt.h"

using namespace cocos2d;

namespace cocostudio {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr float kTwoPi = 6.2831855f;

// Makes a single correction, not a full reduction: 4.0 becomes about -2.28, but 10.0 becomes about
// 3.72 and is still above π.
float limitedSkew(float skew) {
  if (skew > kPi) return skew - kTwoPi;
  if (skew < -kPi) return skew + kTwoPi;
  return skew;
}
}  // namespace

CCBaseData* CCBaseData::create() {
  auto* data = new CCBaseData();
  data->autorelease();
  return data;
}

void CCBaseData::copy(const CCBaseData* other) {
  // A null source leaves the record as it was instead of resetting it.
  if (other == nullptr || other == this) return;
  x = other->x;
  y = other->y;
  zOrder = other->zOrder;
  skewX = other->skewX;
  skewY = other->skewY;
  scaleX = other->scaleX;
  scaleY = other->scaleY;
  tweenRotate = other->tweenRotate;
  hasColor = other->hasColor;
  a = other->a;
  r = other->r;
  g = other->g;
  b = other->b;
}

// Writes only the pose and colour fields; zOrder and tweenRotate keep what this record held
// before.
void CCBaseData::subtract(CCBaseData* from, CCBaseData* to, bool limit) {
  // Either record may be this one: read everything needed before writing.
  const bool anyColor = hasColor || from->hasColor || to->hasColor;
  const float toRotate = to->tweenRotate;
  x = to->x - from->x;
  y = to->y - from->y;
  skewX = to->skewX - from->skewX;
  skewY = to->skewY - from->skewY;
  scaleX = to->scaleX - from->scaleX;
  scaleY = to->scaleY - from->scaleY;
  // This record's own earlier flag counts too, so a record reused for successive differences goes
  // on computing channels once it has had colour.
  if (anyColor) {
    // Channels from a data file may lie at both ends of int's range.
    a = ccTruncatedInt(double(to->a) - double(from->a));
    r = ccTruncatedInt(double(to->r) - double(from->r));
    g = ccTruncatedInt(double(to->g) - double(from->g));
    b = ccTruncatedInt(double(to->b) - double(from->b));
    hasColor = true;
  } else {
    a = r = g = b = 0;
    hasColor = false;
  }
  if (limit) {
    skewX = limitedSkew(skewX);
    skewY = limitedSkew(skewY);
  }
  // Added after the limiting, which would otherwise take a requested full turn away again. With
  // toRotate 1 and a skew difference of 0.5 on both axes, skewX ends near 6.78 and skewY near
  // -5.78.
  if (toRotate != 0) {
    skewX += toRotate * kTwoPi;
    skewY -= toRotate * kTwoPi;
  }
}

void CCBaseData::setColor(const ccColor4B& color) {
  r = color.r;
  g = color.g;
  b = color.b;
  a = color.a;
}

ccColor4B CCBaseData::getColor() {
  // Values wrap instead of being clamped: 300 reads as 44 and -1 as 255.
  return ccc4(static_cast<GLubyte>(r & 0xFF), static_cast<GLubyte>(g & 0xFF), static_cast<GLubyte>(b & 0xFF),
              static_cast<GLubyte>(a & 0xFF));
}

void CCDisplayData::copy(const CCDisplayData* other) {
  if (other == nullptr || other == this) return;
  displayName = other->displayName;
  displayType = other->displayType;
}

void CCSpriteDisplayData::copy(const CCDisplayData* other) {
  CCDisplayData::copy(other);
  // From another kind of display only the name and type arrive, and skinData stays.
  if (const auto* sprite = dynamic_cast<const CCSpriteDisplayData*>(other)) skinData.copy(&sprite->skinData);
}

bool CCBoneData::init() { return displayDataList.init(); }

void CCBoneData::addDisplayData(CCDisplayData* displayData) { displayDataList.addObject(displayData); }

void CCArmatureData::addBoneData(CCBoneData* boneData) { boneRecords.setObject(boneData, boneData->name); }

CCBoneData* CCArmatureData::getBoneData(const std::string& boneName) {
  return static_cast<CCBoneData*>(boneRecords.objectForKey(boneName));
}

// The array belongs to this frame alone, which is why copy duplicates it instead of sharing the
// pointer.
CCFrameData::~CCFrameData() { delete[] easingParams; }

void CCFrameData::copy(const CCBaseData* other) {
  CCBaseData::copy(other);
  const auto* frame = dynamic_cast<const CCFrameData*>(other);
  if (frame == nullptr || frame == this) return;
  duration = frame->duration;
  tweenEasing = frame->tweenEasing;
  displayIndex = frame->displayIndex;
  blendFunc = frame->blendFunc;
  isTween = frame->isTween;
  // A negative count becomes 0, so it can never reach the allocation below.
  easingParamCount = std::max(frame->easingParamCount, 0);
  delete[] easingParams;
  easingParams = nullptr;
  if (easingParamCount != 0) {
    // Zero-filled, so a source with a count but no array still gives readable parameters.
    easingParams = new float[easingParamCount]();
    if (frame->easingParams != nullptr)
      std::copy(frame->easingParams, frame->easingParams + easingParamCount, easingParams);
  }
}

bool CCMovementBoneData::init() { return frameList.init(); }

void CCMovementBoneData::addFrameData(CCFrameData* frameData) { frameList.addObject(frameData); }

CCFrameData* CCMovementBoneData::getFrameData(int index) {
  // The negative test comes before the cast to unsigned; an empty list gives null for every index.
  if (index < 0 || static_cast<unsigned int>(index) >= frameList.count()) return nullptr;
  return static_cast<CCFrameData*>(frameList.objectAtIndex(static_cast<unsigned int>(index)));
}

void CCMovementData::addMovementBoneData(CCMovementBoneData* movementBoneData) {
  boneTracks.setObject(movementBoneData, movementBoneData->name);
}

CCMovementBoneData* CCMovementData::getMovementBoneData(const std::string& boneName) {
  return static_cast<CCMovementBoneData*>(boneTracks.objectForKey(boneName));
}

void CCAnimationData::addMovement(CCMovementData* movementData) {
  movementDictionary.setObject(movementData, movementData->name);
  // Adding "walk", "run", "walk" leaves three names here but two entries in the dictionary, so
  // getMovementCount may be smaller than the size of movementNames.
  movementNames.push_back(movementData->name);
}

CCMovementData* CCAnimationData::getMovement(const std::string& movementName) {
  return static_cast<CCMovementData*>(movementDictionary.objectForKey(movementName));
}

int CCAnimationData::getMovementCount() { return static_cast<int>(movementDictionary.count()); }

bool CCContourData::init() { return vertexList.init(); }

void CCContourData::addVertex(const CCPoint& vertex) {
  auto* contourVertex = new ContourVertex(vertex.x, vertex.y);
  vertexList.addObject(contourVertex);
  // Gives up the reference from new, leaving the list as the vertex's owner.
  contourVertex->release();
}

bool CCTextureData::init() { return contourDataList.init(); }

void CCTextureData::addContourData(CCContourData* contourData) { contourDataList.addObject(contourData); }

}  // namespace cocostudio
