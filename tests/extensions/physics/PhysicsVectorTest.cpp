/*
 * Exercises the physics vector and vector array: building vectors from angles and degrees,
 * arithmetic that changes the vector against calls that return a new one, and turning Lua tables
 * or point arrays into pairs of coordinates. The Lua cases each push a value onto the state L,
 * convert it by stack index, and then check that the stack height is unchanged. The polygon cases
 * add a physics world on top of the Lua host, so one table can be tried both as a whole body and
 * as a shape on an existing body.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "PhysicsTestSupport.h"
#include "cocos2dx/base/CCPointArray.h"
#include "extensions/physics/CCPhysicsVector.h"
#include "scripting/lua/LuaTestSupport.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

class PhysicsVectorTest : public LuaHostTest {};

void expectVector(CCPhysicsVector* v, float x, float y) {
  // Starting from NAN makes an output that getValue leaves unwritten fail the comparison, since
  // NAN is near nothing.
  float gotX = NAN, gotY = NAN;
  v->getValue(&gotX, &gotY);
  EXPECT_NEAR(gotX, x, 1e-6f);
  EXPECT_NEAR(gotY, y, 1e-6f);
}

TEST_F(PhysicsVectorTest, RotationNinetyPointsUpAndReadsBackClockwise) {
  CCPhysicsVector* v = CCPhysicsVector::createForRotation(90);
  expectVector(v, 0, 1);
  // The two calls differ in sign: 90 degrees in gives (0, 1), and the same vector reads back as
  // -90, so feeding rotation() into createForRotation mirrors the vector instead of copying it.
  EXPECT_NEAR(v->rotation(), -90.0f, 1e-4f);
}

TEST_F(PhysicsVectorTest, AngleRoundTripsOverTheHalfOpenCircle) {
  // 3.14159f lies just under pi, so it has to come back positive and not wrapped round to the
  // negative end.
  for (float a : {-3.1f, -1.5f, -0.25f, 0.0f, 0.5f, 2.0f, 3.14159f}) {
    EXPECT_NEAR(CCPhysicsVector::createForAngle(a)->angle(), a, 1e-5f) << a;
  }
}

// Sines and cosines are taken in double precision and only the components
// narrowed: on the angles where single precision lands on a neighbouring
// float, the vector holds the narrowed double exactly.
TEST_F(PhysicsVectorTest, AngleAndRotationTakeSinesInDoublePrecision) {
  struct Maker {
    const char* name;
    CCPhysicsVector* (*make)(float);
    float step;
    double (*radians)(float);
  };
  const Maker makers[] = {
      {"createForAngle", &CCPhysicsVector::createForAngle, 0.001f, [](float angle) { return double(angle); }},
      // The degrees' product is a float's, as a rotation's always was.
      {"createForRotation", &CCPhysicsVector::createForRotation, 0.1f,
       [](float rotation) { return double(rotation * 0.017453292f); }},
  };
  for (const Maker& maker : makers) {
    int differing = 0;
    // The steps cover -4 to 4 radians and -400 to 400 degrees, so both makers are also tried
    // beyond a half turn.
    for (int i = -4000; i <= 4000; ++i) {
      const float value = float(i) * maker.step;
      const double radians = maker.radians(value);
      const float wantX = float(std::cos(radians));
      const float wantY = float(std::sin(radians));
      // Counts the inputs where single precision would give another float for either component.
      // Only those can expose a float implementation, so the check after the loop demands at least
      // 20 of them.
      if (wantX != std::cos(float(radians)) || wantY != std::sin(float(radians))) ++differing;
      float x = NAN, y = NAN;
      maker.make(value)->getValue(&x, &y);
      EXPECT_EQ(x, wantX) << maker.name << "(" << value << ")";
      EXPECT_EQ(y, wantY) << maker.name << "(" << value << ")";
    }
    EXPECT_GE(differing, 20) << maker.name << ": too few values where the precisions differ to tell them apart";
  }
  float y = NAN;
  // A null output pointer skips that component, so y can be read alone.
  CCPhysicsVector::createForAngle(0.095f)->getValue(nullptr, &y);
  EXPECT_EQ(y, float(std::sin(double(0.095f))));
  // Read at run time: a compiler folds a constant's sine correctly rounded, hiding the float library's.
  volatile float angle = 0.095f;
  EXPECT_NE(y, std::sin(float(angle)));
}

TEST_F(PhysicsVectorTest, ArithmeticInPlaceAndNewVectors) {
  CCPhysicsVector* v = CCPhysicsVector::create(1, 2);
  expectVector(v->perp(), -2, 1);
  expectVector(v->rperp(), 2, -1);
  expectVector(v, 1, 2);  // perp and rperp make new vectors

  CCPhysicsVector* r = CCPhysicsVector::create(1, 0);
  // Rotation multiplies the two as complex numbers: (1, 0) turned by (0, 1) gives (0, 1).
  r->rotate(CCPhysicsVector::create(0, 1));
  expectVector(r, 0, 1);

  // The sum takes absolute values: 3 + 4 = 7, where a signed sum would give 1.
  EXPECT_FLOAT_EQ(CCPhysicsVector::create(-3, 4)->sum(), 7);
  EXPECT_FLOAT_EQ(CCPhysicsVector::create(3, 4)->length(), 5);
  EXPECT_FLOAT_EQ(CCPhysicsVector::create(3, 4)->lengthsq(), 25);
  EXPECT_FLOAT_EQ(v->dot(3, 4), 11);
  // The cross product is x1 * y2 - y1 * x2, here 1 * 4 - 2 * 3 = -2, so the order of the operands
  // decides the sign.
  EXPECT_FLOAT_EQ(v->cross(3, 4), -2);
  EXPECT_FLOAT_EQ(v->dist(4, 6), 5);

  // These calls change v itself: (1, 2) goes to (2, 3), then (1.5, 2.5), (3, 5) and finally (-3,
  // -5).
  v->add(1, 1);
  v->sub(CCPhysicsVector::create(0.5f, 0.5f));
  v->multi(2);
  v->negate();
  expectVector(v, -3, -5);
  EXPECT_TRUE(v->equal(-3, -5));
}

TEST_F(PhysicsVectorTest, NullOtherVectorIsLoggedAndReadsAsZero) {
  CCPhysicsVector* v = CCPhysicsVector::create(1, 2);
  CapturedStdout out;
  v->add(nullptr);
  EXPECT_FLOAT_EQ(v->dot(nullptr), 0);
  EXPECT_FALSE(v->equal(nullptr));
  EXPECT_NE(out.text().find("the other vector is null"), std::string::npos);
  expectVector(v, 1, 2);
}

TEST_F(PhysicsVectorTest, LuaTablesGivePairsOrNothing) {
  struct Case {
    const char* table;
    unsigned int vertexes;
  };
  // Elements count up to the first nil, and an odd count gives no pairs at all: {1, 2, nil, ...}
  // has two and makes one pair, while {1, 2, 3, nil, ...} has three and makes none. A value that
  // is not a table gives an empty array, not a null one.
  for (const Case& c : {Case{"{0, 0, 10, 0, 10, 10}", 3}, Case{"{0, 0, 10}", 0}, Case{"{}", 0},
                        Case{"{1, 2, nil, 4, 5, 6}", 1}, Case{"{1, 2, 3, nil, 5, 6}", 0}, Case{"42", 0},
                        Case{"'0 0 1 1 2 2'", 0}, Case{"{'1', '2', 3, 4, 'x', 6}", 3}}) {
    lua_settop(L, 0);
    ASSERT_EQ(luaL_dostring(L, (std::string("return ") + c.table).c_str()), 0) << c.table;
    const int top = lua_gettop(L);
    CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromLuaTable(L, 1);
    EXPECT_EQ(array->count(), c.vertexes) << c.table;
    EXPECT_EQ(lua_gettop(L), top) << "the stack is left as it was: " << c.table;
    if (c.vertexes == 0) {
      EXPECT_EQ(array->data(), nullptr) << c.table;
    }
  }
  lua_settop(L, 0);
}

TEST_F(PhysicsVectorTest, LuaTableValuesAreReadInPairsAndNonNumbersAsZero) {
  ASSERT_EQ(luaL_dostring(L, "return {'1', '2', 3.5, 4, 'x', 6}"), 0);
  CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromLuaTable(L, -1);
  ASSERT_EQ(array->count(), 3u);
  EXPECT_DOUBLE_EQ(array->data()[0].x, 1);
  EXPECT_DOUBLE_EQ(array->data()[0].y, 2);
  EXPECT_DOUBLE_EQ(array->data()[1].x, 3.5);
  // 'x' becomes 0 but keeps its place, so 6 is still the y of the third pair. Numeric strings such
  // as '1' are converted.
  EXPECT_DOUBLE_EQ(array->data()[2].x, 0);
  EXPECT_DOUBLE_EQ(array->data()[2].y, 6);
  lua_settop(L, 0);
}

TEST_F(PhysicsVectorTest, PointArraysConvertEveryPoint) {
  CCPointArray* points = CCPointArray::create(3);
  points->add(CCPoint(0, 0));
  points->add(CCPoint(0.1f, 5));
  CCPhysicsVectorArray* array = CCPhysicsVectorArray::createFromCCPointArray(points);
  ASSERT_EQ(array->count(), 2u);
  // The points hold floats, so the double expected is 0.1f widened, which is not the double 0.1.
  EXPECT_DOUBLE_EQ(array->data()[1].x, static_cast<double>(0.1f));
  EXPECT_EQ(CCPhysicsVectorArray::createFromCCPointArray(nullptr)->count(), 0u);
}

class LuaPolygonTest : public LuaHostTest, public PhysicsWorldScope {
 protected:
  // The Lua state comes up before the world and goes down after it, so it outlasts whatever the
  // world holds. SetUp and setUp are two different functions, one from each base.
  void SetUp() override {
    LuaHostTest::SetUp();
    setUp();
  }
  void TearDown() override {
    tearDown();
    LuaHostTest::TearDown();
  }
};

TEST_F(LuaPolygonTest, PolygonBodiesAndShapesFromLuaTables) {
  struct Case {
    const char* table;
    bool made;
  };
  // The first two outlines run in opposite directions and both are accepted. The last has enough
  // points, but they lie on one line and enclose no area.
  for (const Case& c : {Case{"{0, 0, 10, 0, 10, 10}", true}, Case{"{0, 0, 0, 10, 10, 10, 10, 0}", true},
                        Case{"{0, 0, 10}", false}, Case{"{}", false}, Case{"{0, 0, 5, 5, 10, 10}", false}}) {
    lua_settop(L, 0);
    // The leading 1 puts the table at index 2, which shows that the index argument is used and not
    // a fixed first slot.
    ASSERT_EQ(luaL_dostring(L, (std::string("return 1, ") + c.table).c_str()), 0) << c.table;
    CCPhysicsBody* body = world->createPolygonBody(1, L, 2, 5, 5);
    EXPECT_EQ(body != nullptr, c.made) << c.table;
    CCPhysicsBody* holder = CCPhysicsBody::create(world, 1, 1);
    EXPECT_EQ(holder->addPolygonShape(L, 2, 0, 0) != nullptr, c.made) << c.table;
    EXPECT_EQ(lua_gettop(L), 2) << c.table;
  }
  lua_settop(L, 0);
  CapturedStdout out;
  EXPECT_EQ(world->createPolygonBody(1, nullptr, 1, 0, 0), nullptr);
  EXPECT_NE(out.text().find("no Lua state"), std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
