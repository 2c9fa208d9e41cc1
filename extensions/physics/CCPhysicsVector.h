#pragma once

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "extensions/physics/PhysicsTypes.h"

struct lua_State;

namespace cocos2d {

class CCPointArray;

// A reference-counted 2D vector for anchors, velocities, forces and impulses.
// Arithmetic is in double precision; results returned as float are narrowed
// only at the end. Most operations change the vector in place.
class CCPhysicsVector : public CCObject {
 public:
  static CCPhysicsVector* create(float x, float y);
  static CCPhysicsVector* create(const CCPoint& point);
  // Each component passes through single precision.
  static CCPhysicsVector* create(cpVect value);
  // Radians, counter-clockwise.
  static CCPhysicsVector* createForAngle(float angle);
  // Degrees, counter-clockwise (unlike rotation(), which answers clockwise).
  static CCPhysicsVector* createForRotation(float rotation);

  void getValue(float* x, float* y) const;
  cpVect getVector() const { return m_vector; }

  bool equal(CCPhysicsVector* other) const;
  bool equal(float x, float y) const;
  void add(CCPhysicsVector* other);
  void add(float x, float y);
  void sub(CCPhysicsVector* other);
  void sub(float x, float y);
  void negate();
  void multi(float scale);
  float dot(CCPhysicsVector* other) const;
  float dot(float x, float y) const;
  float cross(CCPhysicsVector* other) const;
  float cross(float x, float y) const;
  CCPhysicsVector* perp() const;
  CCPhysicsVector* rperp() const;
  void rotate(CCPhysicsVector* other);
  void rotate(float x, float y);
  float length() const;
  float lengthsq() const;
  float dist(CCPhysicsVector* other) const;
  float dist(float x, float y) const;
  float distsq(CCPhysicsVector* other) const;
  float distsq(float x, float y) const;
  float angle() const;
  float rotation() const;
  float sum() const;

 private:
  explicit CCPhysicsVector(cpVect value) : m_vector(value) {}
  void offsetBy(double x, double y);
  void rotateBy(double x, double y);
  // A null vector reads as (0, 0) after a log line.
  static cpVect valueOf(const CCPhysicsVector* vector, const char* operation);

  cpVect m_vector;
};

// Vertexes for chipmunk's polygon functions, from a point array or from a flat
// Lua table {x1, y1, x2, y2, ...}.
class CCPhysicsVectorArray : public CCObject {
 public:
  static CCPhysicsVectorArray* createFromCCPointArray(CCPointArray* points);
  // Empty when the value at the index of L is not a table of an even,
  // non-zero number of leading elements. The bindings hand L down: the Lua
  // host stands on a floor above the physics library.
  static CCPhysicsVectorArray* createFromLuaTable(lua_State* L, int luaTableIndex);
  ~CCPhysicsVectorArray() override;

  unsigned int count() const { return m_count; }
  cpVect* data() const { return m_verts; }

 private:
  CCPhysicsVectorArray() = default;

  cpVect* m_verts = nullptr;
  unsigned int m_count = 0;
};

}  // namespace cocos2d
