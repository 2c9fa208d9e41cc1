#pragma once

#include <string>

#include "extensions/dragonbones/core/DBLink.h"

namespace dragonBones {

// Skeleton space: angles in radians, y pointing down.
struct DBTransform {
  float x = 0.0f;
  float y = 0.0f;
  float skewX = 0.0f;
  float skewY = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;

  float getRotation() const { return skewX; }
  void setRotation(float rotation) { skewX = skewY = rotation; }
  std::string toString() const { return std::string(); }
};

struct Point {
  float x = 0.0f;
  float y = 0.0f;
};

struct Rectangle {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// (x, y) maps to (a x + c y + tx, b x + d y + ty).
struct AffineMatrix {
  float a = 1.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 1.0f;
  float tx = 0.0f;
  float ty = 0.0f;
};

// Common base of everything a slot can show and of texture atlases, so that
// the runtime can hold engine objects without knowing the engine.
class Object {
 public:
  // Told of every Object, DBObject and animation state that goes away, with
  // its address, so that a script host can drop its handles on it; null when
  // none listens.
  static inline void (*destroyListener)(void* address) = nullptr;

  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object() {
    links.breakAll();
    if (destroyListener != nullptr) destroyListener(this);
  }

  LinkTargets& linkTargets() { return links; }

  // Whoever deletes the object: a slot its displays, an armature its display
  // container, a node its armature; null while a script or nobody does.
  const void* getOwner() const { return owner; }
  // Whether newOwner may delete the object from now on: one that nobody, or
  // newOwner already, owns may be taken; one that another owner deletes may
  // not (it would be deleted twice).
  bool adopt(const void* newOwner) {
    if (owner != nullptr && owner != newOwner) return false;
    owner = newOwner;
    return true;
  }

 private:
  LinkTargets links;
  const void* owner = nullptr;
};

class IAnimatable : public Object {
 public:
  virtual void advanceTime(float passedTime) = 0;
};

constexpr float kAngleToRadian = 0.0174532924f;
constexpr float kRadianToAngle = 57.29578f;
constexpr float kPi = 3.1415927f;
constexpr float kDoublePi = 6.2831855f;
// Largest float: an infinite time scale.
constexpr float kInfiniteTimeScale = 3.4028235e38f;

void matrixFromTransform(const DBTransform& transform, AffineMatrix& matrix);
// No test for a zero determinant: callers pass invertible matrices or accept inf.
AffineMatrix invertMatrix(const AffineMatrix& matrix);
// Turns a transform given in the parent's space into one relative to parent.
void toParentSpace(DBTransform& transform, const DBTransform& parent);
// Into (-pi, pi]; non-finite input gives 0.
float normalizeAngle(float radians);
// x + 0.5 truncated toward zero.
float toNearestInt(float x);
inline bool isNaN(float x) { return x != x; }
// Truncates toward zero, saturating at the int range; NaN gives 0.
int clampToInt(double value);

}  // namespace dragonBones
