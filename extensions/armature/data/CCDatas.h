#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/CCAffineTransform.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocostudio {

// The passive records of an armature, built by the data reader and kept by
// the data manager. Containers are held by value and retain what they hold.

// A pose and colour sample: the base of bone and frame data.
class CCBaseData : public cocos2d::CCObject {
 public:
  CCBaseData() = default;
  static CCBaseData* create();

  // All thirteen fields.
  virtual void copy(const CCBaseData* other);
  // This record becomes to − from; with limit, skews are brought towards
  // [−π, π] by one step of 2π each.
  virtual void subtract(CCBaseData* from, CCBaseData* to, bool limit);
  // Leaves hasColor as it is.
  virtual void setColor(const cocos2d::ccColor4B& color);
  // The low 8 bits of each channel.
  virtual cocos2d::ccColor4B getColor();

  float x = 0;
  float y = 0;
  int zOrder = 0;
  float skewX = 0;
  float skewY = 0;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float tweenRotate = 0;
  bool hasColor = false;
  int a = 255;
  int r = 255;
  int g = 255;
  int b = 255;
};

enum CCDisplayType { CS_DISPLAY_SPRITE = 0, CS_DISPLAY_ARMATURE = 1, CS_DISPLAY_PARTICLE = 2, CS_DISPLAY_MAX = 3 };

class CCDisplayData : public cocos2d::CCObject {
 public:
  CCDisplayData() = default;
  virtual void copy(const CCDisplayData* other);

  int displayType = CS_DISPLAY_MAX;
  std::string displayName;
};

class CCSpriteDisplayData : public CCDisplayData {
 public:
  CCSpriteDisplayData() { displayType = CS_DISPLAY_SPRITE; }
  void copy(const CCDisplayData* other) override;

  // The skin's offset from its bone.
  CCBaseData skinData;
};

class CCArmatureDisplayData : public CCDisplayData {
 public:
  CCArmatureDisplayData() { displayType = CS_DISPLAY_ARMATURE; }
};

class CCParticleDisplayData : public CCDisplayData {
 public:
  CCParticleDisplayData() { displayType = CS_DISPLAY_PARTICLE; }
};

class CCBoneData : public CCBaseData {
 public:
  CCBoneData() = default;
  virtual bool init();
  void addDisplayData(CCDisplayData* displayData);

  std::string name;
  std::string parentName;
  cocos2d::CCArray displayDataList;
  cocos2d::CCAffineTransform boneDataTransform{};
};

class CCArmatureData : public cocos2d::CCObject {
 public:
  CCArmatureData() = default;
  bool init() { return true; }
  // A later bone of the same name replaces the earlier.
  void addBoneData(CCBoneData* boneData);
  CCBoneData* getBoneData(const std::string& boneName);

  std::string name;
  cocos2d::CCDictionary boneRecords;
  float dataVersion = 0.1f;
};

class CCFrameData : public CCBaseData {
 public:
  CCFrameData() = default;
  ~CCFrameData() override;
  // The base fields and, from another frame, the timing, display and easing
  // fields; frameID and the texts stay.
  void copy(const CCBaseData* other) override;

  int frameID = 0;
  int duration = 1;
  int tweenEasing = 0;
  int easingParamCount = 0;
  float* easingParams = nullptr;
  bool isTween = true;
  int displayIndex = 0;
  cocos2d::ccBlendFunc blendFunc{1, 0x303};
  std::string eventName;
  std::string childMovement;
  std::string soundName;
  std::string soundEffectName;
};

class CCMovementBoneData : public cocos2d::CCObject {
 public:
  CCMovementBoneData() = default;
  virtual bool init();
  void addFrameData(CCFrameData* frameData);
  // Null outside the list.
  CCFrameData* getFrameData(int index);

  float delay = 0;
  float scale = 1.0f;
  float duration = 0;
  std::string name;
  cocos2d::CCArray frameList;
};

class CCMovementData : public cocos2d::CCObject {
 public:
  CCMovementData() = default;
  void addMovementBoneData(CCMovementBoneData* movementBoneData);
  CCMovementBoneData* getMovementBoneData(const std::string& boneName);

  std::string name;
  int duration = 0;
  float scale = 1.0f;
  int durationTo = 0;
  int durationTween = 0;
  bool loop = true;
  int tweenEasing = 0;
  cocos2d::CCDictionary boneTracks;
};

class CCAnimationData : public cocos2d::CCObject {
 public:
  CCAnimationData() = default;
  // The name is appended to movementNames even when already present.
  void addMovement(CCMovementData* movementData);
  CCMovementData* getMovement(const std::string& movementName);
  int getMovementCount();

  std::string name;
  cocos2d::CCDictionary movementDictionary;
  std::vector<std::string> movementNames;
};

class ContourVertex : public cocos2d::CCObject {
 public:
  ContourVertex() = default;
  ContourVertex(float vertexX, float vertexY) : x(vertexX), y(vertexY) {}

  float x = 0;
  float y = 0;
};

class CCContourData : public cocos2d::CCObject {
 public:
  CCContourData() = default;
  virtual bool init();
  virtual void addVertex(const cocos2d::CCPoint& vertex);

  cocos2d::CCArray vertexList;
};

class CCTextureData : public cocos2d::CCObject {
 public:
  CCTextureData() = default;
  virtual bool init();
  void addContourData(CCContourData* contourData);

  float height = 0;
  float width = 0;
  float pivotX = 0.5f;
  float pivotY = 0.5f;
  std::string name;
  cocos2d::CCArray contourDataList;
};

}  // namespace cocostudio
