/*
 * Implements 2D vector arithmetic and builds vertex arrays for polygon shapes. The overloads
 * taking another vector fetch it through valueOf, and add, sub and rotate then share offsetBy and
 * rotateBy with their float overloads. Components are held in double precision but narrowed to
 * float on creation, so a vector changed in place can carry more precision than a new one. The two
 * array factories return an autoreleased object, left empty when the input is unusable.
 */
#include "extensions/physics/CCPhysicsVector.h"

#include <cmath>
#include <cstdlib>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCPointArray.h"
#include "cocos2dx/script/ccMistakes.h"

extern "C" {
#include <lua.h>
}

namespace cocos2d {

namespace {

const double kDegreesPerRadian = 57.29578;
const float kRadiansPerDegree = 0.017453292f;

cpVect make(double x, double y) {
  cpVect v;
  v.x = x;
  v.y = y;
  return v;
}

cpVect throughFloat(cpVect value) { return make(static_cast<float>(value.x), static_cast<float>(value.y)); }

double distanceSquared(cpVect a, cpVect b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

CCPhysicsVector* CCPhysicsVector::create(float x, float y) {
  auto* vector = new CCPhysicsVector(make(x, y));
  vector->autorelease();
  return vector;
}

CCPhysicsVector* CCPhysicsVector::create(const CCPoint& point) { return create(point.x, point.y); }

CCPhysicsVector* CCPhysicsVector::create(cpVect value) {
  auto* vector = new CCPhysicsVector(throughFloat(value));
  vector->autorelease();
  return vector;
}

// The sine and cosine are taken in double precision, as all arithmetic here
// is; only the stored components are narrowed (by create).
CCPhysicsVector* CCPhysicsVector::createForAngle(float angle) {
  const double radians = angle;
  return create(make(std::cos(radians), std::sin(radians)));
}

// The product is taken in float and widened afterwards. 90 gives about 1.5708 radians and a vector
// near (0, 1), for which rotation() answers about -90.
CCPhysicsVector* CCPhysicsVector::createForRotation(float rotation) {
  const double radians = rotation * kRadiansPerDegree;
  return create(make(std::cos(radians), std::sin(radians)));
}

// Returns a copy, so a vector may be passed to its own add, sub or rotate. With the (0, 0) used
// for null, add and sub change nothing and dist gives the plain length, but rotate collapses the
// vector to (0, 0).
cpVect CCPhysicsVector::valueOf(const CCPhysicsVector* vector, const char* operation) {
  if (vector != nullptr) return vector->m_vector;
  ccSayOnceHere("CCPhysicsVector::%s: the other vector is null; using (0, 0)", operation);
  return make(0, 0);
}

void CCPhysicsVector::getValue(float* x, float* y) const {
  if (x != nullptr) *x = static_cast<float>(m_vector.x);
  if (y != nullptr) *y = static_cast<float>(m_vector.y);
}

bool CCPhysicsVector::equal(CCPhysicsVector* other) const {
  if (other == nullptr) return false;
  return m_vector.x == other->m_vector.x && m_vector.y == other->m_vector.y;
}

// The comparison is exact, with no tolerance. A vector of x 0.1f after add(0.2f, 0) holds about
// 0.3000000045, while 0.3f widens to about 0.3000000119, so the two are not equal.
bool CCPhysicsVector::equal(float x, float y) const {
  return m_vector.x == static_cast<double>(x) && m_vector.y == static_cast<double>(y);
}

void CCPhysicsVector::add(CCPhysicsVector* other) {
  const cpVect o = valueOf(other, "add");
  offsetBy(o.x, o.y);
}

void CCPhysicsVector::offsetBy(double x, double y) {
  m_vector.x += x;
  m_vector.y += y;
}

void CCPhysicsVector::add(float x, float y) { offsetBy(x, y); }

void CCPhysicsVector::sub(CCPhysicsVector* other) {
  const cpVect o = valueOf(other, "sub");
  offsetBy(-o.x, -o.y);
}

void CCPhysicsVector::sub(float x, float y) { offsetBy(-static_cast<double>(x), -static_cast<double>(y)); }

void CCPhysicsVector::negate() {
  m_vector.x = -m_vector.x;
  m_vector.y = -m_vector.y;
}

void CCPhysicsVector::multi(float scale) {
  m_vector.x *= scale;
  m_vector.y *= scale;
}

float CCPhysicsVector::dot(CCPhysicsVector* other) const {
  const cpVect o = valueOf(other, "dot");
  return static_cast<float>(m_vector.x * o.x + m_vector.y * o.y);
}

float CCPhysicsVector::dot(float x, float y) const { return static_cast<float>(m_vector.x * x + m_vector.y * y); }

// Positive when the other vector lies counter-clockwise of this one: (1, 0) with (0, 1) gives 1 *
// 1 - 0 * 0 = 1.
float CCPhysicsVector::cross(CCPhysicsVector* other) const {
  const cpVect o = valueOf(other, "cross");
  return static_cast<float>(m_vector.x * o.y - m_vector.y * o.x);
}

float CCPhysicsVector::cross(float x, float y) const { return static_cast<float>(m_vector.x * y - m_vector.y * x); }

// A quarter turn counter-clockwise, as a new autoreleased vector: (3, 4) gives (-4, 3). rperp()
// turns the other way, to (4, -3).
CCPhysicsVector* CCPhysicsVector::perp() const { return create(make(-m_vector.y, m_vector.x)); }

CCPhysicsVector* CCPhysicsVector::rperp() const { return create(make(m_vector.y, -m_vector.x)); }

void CCPhysicsVector::rotate(CCPhysicsVector* other) {
  const cpVect o = valueOf(other, "rotate");
  rotateBy(o.x, o.y);
}

// Multiplies the two as complex numbers, so a unit vector only turns this one while another length
// also scales it: (1, 2) by (0, 2) gives (1 * 0 - 2 * 2, 1 * 2 + 2 * 0) = (-4, 2), twice as long.
// Both components are computed before the assignment, as each needs the old x and y.
void CCPhysicsVector::rotateBy(double x, double y) {
  m_vector = make(m_vector.x * x - m_vector.y * y, m_vector.x * y + m_vector.y * x);
}

void CCPhysicsVector::rotate(float x, float y) { rotateBy(x, y); }

// The squares are summed in double, so a component of 1e30, whose square is beyond a float, still
// gives its length.
float CCPhysicsVector::length() const { return static_cast<float>(std::sqrt(distanceSquared(m_vector, make(0, 0)))); }

float CCPhysicsVector::lengthsq() const { return static_cast<float>(distanceSquared(m_vector, make(0, 0))); }

float CCPhysicsVector::dist(CCPhysicsVector* other) const {
  return static_cast<float>(std::sqrt(distanceSquared(m_vector, valueOf(other, "dist"))));
}

float CCPhysicsVector::dist(float x, float y) const {
  return static_cast<float>(std::sqrt(distanceSquared(m_vector, make(x, y))));
}

float CCPhysicsVector::distsq(CCPhysicsVector* other) const {
  return static_cast<float>(distanceSquared(m_vector, valueOf(other, "distsq")));
}

float CCPhysicsVector::distsq(float x, float y) const {
  return static_cast<float>(distanceSquared(m_vector, make(x, y)));
}

float CCPhysicsVector::angle() const { return static_cast<float>(std::atan2(m_vector.y, m_vector.x)); }

// The negative factor turns atan2's counter-clockwise radians into clockwise degrees, the sense of
// a node's rotation in cocos2d: (0, 1) gives about -90.
float CCPhysicsVector::rotation() const {
  return static_cast<float>(std::atan2(m_vector.y, m_vector.x) * -kDegreesPerRadian);
}

// The sum of the absolute components, not the length: (-3, 4) gives 7, where length() gives 5.
float CCPhysicsVector::sum() const {
  return std::fabs(static_cast<float>(m_vector.x)) + std::fabs(static_cast<float>(m_vector.y));
}

// CCPhysicsVectorArray

CCPhysicsVectorArray::~CCPhysicsVectorArray() { delete[] m_verts; }

CCPhysicsVectorArray* CCPhysicsVectorArray::createFromCCPointArray(CCPointArray* points) {
  auto* array = new CCPhysicsVectorArray();
  array->autorelease();
  if (points == nullptr) {
    ccSayOnceHere("CCPhysicsVectorArray: the point array is null; no vertexes");
    return array;
  }
  const unsigned int count = points->count();
  if (count == 0) return array;
  array->m_verts = new cpVect[count];
  array->m_count = count;
  for (unsigned int i = 0; i < count; ++i) {
    const CCPoint point = points->get(i);
    array->m_verts[i] = make(point.x, point.y);
  }
  return array;
}

CCPhysicsVectorArray* CCPhysicsVectorArray::createFromLuaTable(lua_State* L, int luaTableIndex) {
  auto* array = new CCPhysicsVectorArray();
  array->autorelease();
  if (L == nullptr) {
    CCLog("CCPhysicsVectorArray: no Lua state to read the vertex table from");
    return array;
  }
  if (lua_type(L, luaTableIndex) != LUA_TTABLE) {
    ccSayOnceHere("CCPhysicsVectorArray: argument %d is a %s, not a table of coordinates", luaTableIndex,
                  lua_typename(L, lua_type(L, luaTableIndex)));
    return array;
  }
  // A relative index would move with the values pushed below.
  const int table = luaTableIndex < 0 ? lua_gettop(L) + luaTableIndex + 1 : luaTableIndex;
  unsigned int elements = 0;
  // Counts leading elements up to the first nil, popping each so that the stack stays level: {0,
  // 0, 10, 0, nil, 5} counts as 4, which makes two vertexes.
  for (;;) {
    lua_rawgeti(L, table, static_cast<int>(elements) + 1);
    const bool present = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!present) break;
    ++elements;
  }
  if (elements == 0 || elements % 2 != 0) {
    ccSayOnceHere("CCPhysicsVectorArray: the vertex table holds %u numbers; it needs pairs x, y", elements);
    return array;
  }
  array->m_count = elements / 2;
  array->m_verts = new cpVect[array->m_count];
  for (unsigned int k = 0; k < array->m_count; ++k) {
    // Lua tables count from 1, so vertex k is at 2k + 1 and 2k + 2: k = 1 reads elements 3 and 4.
    // After both pushes x is at -2 and y at -1.
    lua_rawgeti(L, table, static_cast<int>(2 * k + 1));
    lua_rawgeti(L, table, static_cast<int>(2 * k + 2));
    const float x = static_cast<float>(lua_tonumber(L, -2));
    const float y = static_cast<float>(lua_tonumber(L, -1));
    lua_pop(L, 2);
    array->m_verts[k] = make(x, y);
  }
  return array;
}

}  // namespace cocos2d
