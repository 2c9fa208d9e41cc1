// Particle systems, their batch node and the ready-made effects from Lua.

#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"

#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Exercises particle systems, their batch node and the ready-made effects through Lua chunks,
// checking defaults, value conversions, overload errors and object lifetimes. The table-driven
// tests pair a chunk or class name with the string expected back, and the others keep their
// objects in Lua globals from one chunk to the next. The lifetime tests drain the autorelease pool
// or force a garbage collection at chosen points, so the order of retain, drain and release is
// what they test.
struct Case {
  const char* expression;
  const char* expected;
};

// The chunks read the globals t, a texture, and file, its image name, which no test here sets, so
// the base fixture has to provide them.
class ParticleBinding : public TexturedBindingTest {};

TEST_F(ParticleBinding, ReadyMadeEffectsHaveTheirOwnParticleCounts) {
  for (auto [effect, count] : {Case{"CCParticleFire", "250"},
                               {"CCParticleFireworks", "1500"},
                               {"CCParticleSun", "350"},
                               {"CCParticleGalaxy", "200"},
                               {"CCParticleFlower", "250"},
                               {"CCParticleMeteor", "150"},
                               {"CCParticleSpiral", "500"},
                               {"CCParticleExplosion", "700"},
                               {"CCParticleSmoke", "200"},
                               {"CCParticleSnow", "700"},
                               {"CCParticleRain", "1000"}}) {
    // The expression creates a new effect each time it is evaluated, so the count and the type are
    // read from two separate objects.
    const std::string made = std::string(effect) + ":create()";
    EXPECT_EQ(eval(made + ":getTotalParticles()"), count) << effect;
    EXPECT_EQ(eval("tolua.type(" + made + ")"), effect);
    // A count given by the script wins over the effect's own, so 10 comes back even from an effect
    // that defaults to 1500.
    EXPECT_EQ(eval(std::string(effect) + ":createWithTotalParticles(10):getTotalParticles()"), "10") << effect;
  }
  EXPECT_EQ(eval("CCParticleFire:create():init()"), "true");
}

TEST_F(ParticleBinding, BatchNodeCapacityDefaultsTo500) {
  // a and c leave the capacity out while b and d give it, so both forms of each creator are
  // called.
  run("a = CCParticleBatchNode:createWithTexture(t) b = CCParticleBatchNode:createWithTexture(t, 500) "
      "c = CCParticleBatchNode:create(file) d = CCParticleBatchNode:create(file, 7)");
  EXPECT_EQ(eval("tolua.type(a) .. ' ' .. tostring(a:getTexture() == t) .. ' ' .. tostring(c:getTexture() == t)"),
            "CCParticleBatchNode true true");
  // Each system has 501 particles, one more than the 500 that b was created with, and addChild
  // must still accept it.
  run("p = CCParticleSystemQuad:createWithTotalParticles(501) p:setTexture(t) a:addChild(p) "
      "q = CCParticleSystemQuad:createWithTotalParticles(501) q:setTexture(t) b:addChild(q)");
  EXPECT_EQ(eval("tostring(p:getBatchNode() == a) .. ' ' .. tostring(q:getBatchNode() == b)"), "true true");
  run("f = a:getBlendFunc() f.src = 0 a:setBlendFunc(f)");
  // Only a was given the changed function; b still reads 1, so the two nodes do not share their
  // blend state.
  EXPECT_EQ(eval("a:getBlendFunc().src .. ' ' .. b:getBlendFunc().src"), "0 1");
  EXPECT_EQ(errorOf("a:setBlendFunc(nil)"), positioned(argumentError("setBlendFunc", 2, "nil", "value")));
  // The class is argument 1, so the third value passed is number 4, the first that the longer form
  // has no place for.
  EXPECT_EQ(errorOf("CCParticleBatchNode:create(file, 1, 2)"),
            positioned(argumentError("create", 4, "number", "[no object]")));
  // Index 0 is followed by one below the range and one far above it. Nothing is read back: the
  // calls only have to run through.
  run("a:disableParticle(0) a:disableParticle(-1) a:disableParticle(100000)");
}

// A script may point a system at a batch node that is not its parent: when
// the batch node dies the system lets it go, and a system that dies first is
// forgotten by the batch node.
TEST_F(ParticleBinding, SystemsPointedAtABatchNodeOutliveItOrDieFirst) {
  // Popping the pool releases what was autoreleased into it, and pushing a new one gives the next
  // create calls somewhere to go.
  auto drainPool = [] {
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  };
  // Only s is retained. The batch node is held by the pool alone, so the drain destroys it while s
  // still points at it.
  run("s = CCParticleSystemQuad:createWithTotalParticles(10) s:setTexture(t) s:retain() "
      "s:setBatchNode(CCParticleBatchNode:createWithTexture(t)) collectgarbage('collect')");
  drainPool();
  EXPECT_EQ(eval("s:getBatchNode()"), "nil");
  // Updating and resizing after the batch node has gone shows that the system works on its own
  // again.
  run("s:update(0.1) s:setTotalParticles(20) s:update(0.1) s:release()");

  // Here the roles are swapped: the batch node is retained and the system goes with the pool.
  run("b = CCParticleBatchNode:createWithTexture(t) b:retain() "
      "CCParticleSystemQuad:createWithTotalParticles(10):setBatchNode(b) collectgarbage('collect')");
  drainPool();
  // Create and retain gave two references and the drain took one, so this release destroys the
  // batch node after the system that pointed at it has gone.
  run("b:release()");
  drainPool();
}

TEST_F(ParticleBinding, PropertiesRoundTripThroughTheirConversions) {
  run("s = CCParticleSystemQuad:create()");
  // Several rows pin a conversion. The position type comes back unsigned, so -1 reads as
  // 4294967295, while the emitter mode stays signed and reads -1. A particle count of -5 becomes
  // 0, and 12.9 is cut to 12. The string '20' passes as a number and nil passes as false.
  for (auto [code, expected] : {Case{"s:setPositionType(kCCPositionTypeGrouped) r = s:getPositionType()", "2"},
                                {"s:setPositionType(-1) r = s:getPositionType()", "4294967295"},
                                {"s:setEmitterMode(-1) r = s:getEmitterMode()", "-1"},
                                {"s:setTotalParticles(-5) r = s:getTotalParticles()", "0"},
                                {"s:setTotalParticles(12.9) r = s:getTotalParticles()", "12"},
                                {"s:setDuration(kCCParticleDurationInfinity) r = s:getDuration()", "-1"},
                                {"s:setLife(1.5) r = s:getLife()", "1.5"},
                                {"s:setSpeedVar(2) r = s:getSpeedVar()", "2"},
                                {"s:setRotatePerSecond(90) r = s:getRotatePerSecond()", "90"},
                                {"s:setEmissionRate('20') r = s:getEmissionRate()", "20"},
                                {"s:setRotationIsDir(true) r = s:getRotationIsDir()", "true"},
                                {"s:setBlendAdditive(true) r = s:isBlendAdditive()", "true"},
                                {"s:setOpacityModifyRGB(nil) r = s:getOpacityModifyRGB()", "false"},
                                {"s:setAutoRemoveOnFinish(true) r = s:isAutoRemoveOnFinish()", "true"},
                                {"s:setGravity(ccp(1, -2)) r = s:getGravity().y", "-2"},
                                {"s:setSourcePosition(ccp(3, 4)) r = s:getSourcePosition().x", "3"},
                                {"s:setPosVar(ccp(5, 6)) r = s:getPosVar().y", "6"}}) {
    // Each chunk leaves its result in the global r, which the next line reads.
    run(code);
    EXPECT_EQ(eval("r"), expected) << code;
  }
  // Colours come back as copies.
  run("c = s:getStartColor() c.r = 0.25");
  // Changing c.r did not reach the system, which still has 1; the new value counts only after
  // setStartColor hands the colour back.
  EXPECT_EQ(eval("s:getStartColor().r"), "1");
  run("s:setStartColor(c)");
  EXPECT_EQ(eval("s:getStartColor().r"), "0.25");
  EXPECT_EQ(errorOf("s:setStartColor(nil)"), positioned(argumentError("setStartColor", 2, "nil", "value")));
  EXPECT_EQ(errorOf("s:setLife(1, 2)"), positioned(argumentError("setLife", 3, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCParticleSystem.getLife(nil)"), positioned("invalid 'self' in function 'getLife'"));
}

TEST_F(ParticleBinding, NewSystemsAreTheScriptsUntilReleased) {
  // An object from new belongs to the script, so it stays alive without a retain and the script
  // has to release it below.
  run("s = CCParticleSystemQuad:new()");
  EXPECT_EQ(eval("s:initWithTotalParticles(100)"), "true");
  EXPECT_EQ(eval("s:getParticleCount() .. ' ' .. s:getTotalParticles() .. ' ' .. tostring(s:isFull())"), "0 100 false");
  EXPECT_EQ(eval("s:addParticle()"), "true");
  EXPECT_EQ(eval("s:getParticleCount()"), "1");
  run("s:stopSystem()");
  EXPECT_EQ(eval("s:isActive()"), "false");
  run("s:resetSystem() s:updateWithNoTime()");
  // stopSystem made the system inactive; resetSystem makes it active again and clears the one
  // particle added above.
  EXPECT_EQ(eval("s:isActive() and s:getParticleCount() == 0"), "true");
  run("s:release()");

  // A collected-for userdata of a living system does not take it down.
  run("local l = CCParticleSystemQuad() l:initWithTotalParticles(3) kept = CCArray:create() kept:addObject(l) "
      "l = nil collectgarbage('collect')");
  // The array's own reference keeps the system alive after the userdata is collected, with its
  // type and its 3 particles intact.
  EXPECT_EQ(eval("tolua.type(kept:objectAtIndex(0)) .. ' ' .. kept:objectAtIndex(0):getTotalParticles()"),
            "CCParticleSystemQuad 3");
  // delete gives back the script's reference only; the array keeps its own.
  run("local l = CCParticleSystemQuad:new_local() l:initWithTotalParticles(4) kept:addObject(l) l:delete()");
  // The second system was added after the first, so it is at index 1.
  EXPECT_EQ(eval("kept:objectAtIndex(1):getTotalParticles()"), "4");
  EXPECT_EQ(errorOf("CCParticleSystemQuad:new(1)"), positioned(argumentError("new", 2, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCParticleSystemQuad.delete(nil)"), positioned("invalid 'self' in function 'delete'"));
}

TEST_F(ParticleBinding, OverloadSetsReportTheirFirstRegisteredForm) {
  run("s = CCParticleSystemQuad:createWithTotalParticles(10)");
  run("s:setTextureWithRect(t, CCRect(0, 0, 4, 4))");
  EXPECT_EQ(eval("s:getTexture() == t"), "true");
  // A nil is reported against 'value' for a rectangle or a texture that must be present, with the
  // index of the argument at fault.
  EXPECT_EQ(errorOf("s:setTextureWithRect(t, nil)"),
            positioned(argumentError("setTextureWithRect", 3, "nil", "value")));
  EXPECT_EQ(errorOf("s:setTextureWithRect(nil, CCRect(0, 0, 1, 1))"),
            positioned(argumentError("setTextureWithRect", 2, "nil", "value")));
  EXPECT_EQ(errorOf("s:setTexture(nil)"), positioned(argumentError("setTexture", 2, "nil", "value")));
  EXPECT_EQ(errorOf("s:updateQuadWithParticle(nil, ccp(0, 0))"),
            positioned(argumentError("updateQuadWithParticle", 2, "nil", "value")));
  EXPECT_EQ(errorOf("s:initWithDictionary(1)"),
            positioned(argumentError("initWithDictionary", 2, "number", "CCDictionary")));
  // The form with a directory name is reached by its second argument, and it accepts an empty
  // dictionary.
  EXPECT_EQ(eval("s:initWithDictionary(CCDictionary:create(), 'dir')"), "true");
  EXPECT_EQ(errorOf("CCParticleSystemQuad:create({})"), positioned(argumentError("create", 2, "table", "string")));
  // For a file that cannot be loaded, create answers nil and initWithFile answers false; neither
  // raises a Lua error.
  EXPECT_EQ(eval("CCParticleSystemQuad:create('/no/such.plist')"), "nil");
  EXPECT_EQ(eval("s:initWithFile('/no/such.plist')"), "false");
  EXPECT_EQ(errorOf("s:setDisplayFrame(1)"),
            positioned(argumentError("setDisplayFrame", 2, "number", "CCSpriteFrame")));
  run("s:setDisplayFrame(CCSpriteFrame:createWithTexture(t, CCRect(0, 0, 8, 8)))");
  // Unlike setTexture, setBatchNode accepts nil. The three calls only have to run through.
  run("s:initTexCoordsWithRect(CCRect(0, 0, 2, 2)) s:initIndices() s:setBatchNode(nil)");
}

}  // namespace
}  // namespace cocos2d::testing
