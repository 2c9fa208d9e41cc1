// Layers, scenes, sprites and batch nodes from Lua.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Runs layers, scenes, sprites and batch nodes through their Lua bindings over a headless 64 x 48
// view with a director. Tests build objects in a script as globals, then compare what eval and
// errorOf return, or look at the C++ object behind a global. They cover the accepted argument
// forms, how numbers are narrowed, the exact error texts, and calls with nil or unknown names. The
// view must exist before the Lua state is set up and must end before it is torn down. Picture
// files go to a scratch folder that belongs to the fixture.
class LayerSpriteBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
  }

  // The session ends the director while the test's Lua engine is installed.
  void TearDown() override {
    // Done by hand because the member's own destructor would run too late, after the base class
    // has torn down its part.
    gl_.reset();
    BindingTest::TearDown();
  }

  // An opaque 8x4 image in the scratch folder; its full path.
  std::string image() {
    // 8 x 4 pixels of four bytes make 128 bytes, and 255 throughout is opaque white.
    std::vector<unsigned char> rgba(8 * 4 * 4, 255);
    CCImage* picture = new CCImage();
    // These checks are EXPECT, not ASSERT, because the fatal kind cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(picture->initWithRawData(rgba.data(), int(rgba.size()), 8, 4, 8, true));
    std::string path = folder_.path("block.png");
    // The false keeps the alpha channel in the saved file.
    EXPECT_TRUE(picture->saveToFile(path.c_str(), false));
    // Gives back the reference from new; the sprites load the saved file and do not need this
    // object.
    picture->release();
    return path;
  }

  // Returns the object a script stored in a global, or nullptr when the global is nil. Nothing
  // checks that it really is a T, and the caller gets no reference of its own.
  template <typename T>
  T* global(const char* name) {
    lua_getglobal(L, name);
    T* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return object;
  }

  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

TEST_F(LayerSpriteBinding, ColourLayerCreateFormsAndTheirErrors) {
  // The colour comes first, and a size may follow. Without one the layer takes the size of the
  // view, 64 x 48, and without a colour it is fully transparent.
  run("plain = CCLayerColor:create() red = CCLayerColor:create(ccc4(255, 0, 0, 255)) "
      "small = CCLayerColor:create(ccc4(0, 255, 0, 128), 100, 50)");
  EXPECT_EQ(eval("plain:getOpacity() .. ' ' .. plain:getContentSize().width .. 'x' .. plain:getContentSize().height"),
            "0 64x48");
  EXPECT_EQ(eval("red:getColor().r .. ' ' .. red:getOpacity() .. ' ' .. red:getContentSize().width"), "255 255 64");
  EXPECT_EQ(eval("small:getContentSize().width .. 'x' .. small:getContentSize().height"), "100x50");
  EXPECT_EQ(eval("tolua.type(small)"), "CCLayerColor");
  // A width without a height fits no form. The class is argument 1, the colour 2 and the width 3,
  // so the missing height is 4.
  EXPECT_EQ(errorOf("CCLayerColor:create(ccc4(0, 0, 0, 0), 100)"),
            positioned(argumentError("create", 4, "[no object]", "number")));
  EXPECT_EQ(errorOf("CCLayerGradient:create(ccc4(0, 0, 0, 0), ccc4(1, 1, 1, 1), nil)"),
            positioned(argumentError("create", 4, "nil", "value")));

  struct Case {
    const char* value;
    const char* expected;
  };
  // Opacity ends up in one byte: 12.9 loses its fraction, 300 becomes 300 - 256 = 44, and -1 wraps
  // to 255.
  for (auto [value, want] : {Case{"12.9", "12"}, {"300", "44"}, {"-1", "255"}}) {
    run(std::string("red:setOpacity(") + value + ")");
    EXPECT_EQ(eval("red:getOpacity()"), want) << value;
  }
  // With a dot call the 5 lands in the place of self, so the error names argument 1 and the class
  // expected there.
  EXPECT_EQ(errorOf("CCLayerColor.setOpacity(5)"),
            positioned(argumentError("setOpacity", 1, "number", "CCLayerColor")));
  // The second call changes the width alone, so the height of 20 from the first one stays.
  run("small:changeWidthAndHeight(10, 20) small:changeWidth(30)");
  EXPECT_EQ(eval("small:getContentSize().width .. 'x' .. small:getContentSize().height"), "30x20");
  run("small:setBlendFunc(ccBlendFunc:new_local())");
  EXPECT_EQ(eval("small:getBlendFunc().src"), "0");
}

TEST_F(LayerSpriteBinding, GradientCopiesAndInheritedMethods) {
  // The alpha parts of the two colours, 40 and 80, become the start and end opacity.
  run("g = CCLayerGradient:create(ccc4(10, 20, 30, 40), ccc4(50, 60, 70, 80), ccp(1, 0))");
  EXPECT_EQ(eval("g:getStartOpacity() .. ' ' .. g:getEndOpacity() .. ' ' .. g:getVector().x"), "40 80 1");
  run("c = g:getStartColor() c.r = 99");
  EXPECT_EQ(eval("g:getStartColor().r"), "10") << "the getter returns a copy";
  run("g:setStartColor(ccc3(1, 2, 3)) g:setEndOpacity(300) g:setCompressedInterpolation(false)");
  // The new start colour has blue 3, and the end opacity of 300 is cut to one byte, 44.
  EXPECT_EQ(eval("g:getStartColor().b .. ' ' .. g:getEndOpacity()"), "3 44");
  EXPECT_EQ(eval("g:isCompressedInterpolation()"), "false");
  run("g:changeWidth(7)");  // a CCLayerColor method
  EXPECT_EQ(eval("g:getContentSize().width"), "7");

  run("scene = CCScene:create() scene:setKeypadEnabled(true)");
  EXPECT_EQ(eval("scene:isKeypadEnabled()"), "true");
  run("scene:setKeypadEnabled(nil)");
  EXPECT_EQ(eval("scene:isKeypadEnabled()"), "false") << "nil reads as false";
  // An omitted flag is an error, while an explicit nil was accepted as false just above.
  EXPECT_EQ(errorOf("scene:setKeypadEnabled()"),
            positioned(argumentError("setKeypadEnabled", 2, "[no object]", "boolean")));
  EXPECT_EQ(errorOf("CCLayer.isKeypadEnabled(nil)"), positioned("invalid 'self' in function 'isKeypadEnabled'"));
  // This interval is not read back; the line shows that a fractional number is accepted without an
  // error.
  run("scene:setAccelerometerInterval(0.125)");
  EXPECT_EQ(eval("CCLayer:create():isAccelerometerEnabled()"), "false");
}

TEST_F(LayerSpriteBinding, MultiplexSwitchesByTruncatedIndex) {
  // The first layer, index 0, becomes the visible child at once; b waits at index 1 without a
  // parent.
  run("a = CCLayer:create() b = CCLayer:create() mux = CCLayerMultiplex:createWithLayer(a) mux:addLayer(b)");
  EXPECT_EQ(eval("a:getParent() == mux"), "true");
  // 1.7 is cut to 1, so b takes the place of a, and a loses its parent.
  run("mux:switchTo(1.7)");
  EXPECT_EQ(eval("b:getParent() == mux and a:getParent() == nil"), "true");
  // A negative index arrives as 0 and brings a back.
  run("mux:switchTo(-1)");
  EXPECT_EQ(eval("a:getParent() == mux and b:getParent() == nil"), "true");
  run("mux:switchTo(7)");  // past the layers: the engine refuses it
  EXPECT_EQ(eval("a:getParent() == mux"), "true");
}

TEST_F(LayerSpriteBinding, SpriteCreateFormsAndTheirErrors) {
  std::string file = image();
  run("file = '" + file + "'");
  // The three forms: no picture, a whole file, and a part of one. The part's rectangle begins at
  // 2,1 and is 4 x 2 in size.
  run("bare = CCSprite:create() sprite = CCSprite:create(file) part = CCSprite:create(file, CCRectMake(2, 1, 4, 2))");
  EXPECT_EQ(eval("tolua.type(sprite:getTexture())"), "CCTexture2D");
  EXPECT_EQ(eval("sprite:getTextureRect().size.width .. 'x' .. sprite:getTextureRect().size.height"), "8x4");
  EXPECT_EQ(eval("part:getTextureRect().origin.x .. ',' .. part:getTextureRect().size.width"), "2,4");
  // An unknown file, a nil frame or an unknown frame name gives nil rather than an error, so
  // scripts have to test the result.
  EXPECT_EQ(eval("CCSprite:create('no-such-image.png')"), "nil");
  EXPECT_EQ(eval("CCSprite:createWithSpriteFrame(nil)"), "nil");
  EXPECT_EQ(eval("CCSprite:createWithSpriteFrameName('no such frame')"), "nil");
  EXPECT_EQ(eval("tolua.type(CCSprite:createWithTexture(sprite:getTexture(), CCRectMake(0, 0, 2, 2)))"), "CCSprite");

  EXPECT_EQ(errorOf("CCSprite:create(file, 5)"), positioned(argumentError("create", 3, "number", "CCRect")));
  EXPECT_EQ(errorOf("CCSprite:create(true)"), positioned(argumentError("create", 2, "boolean", "string")));
  // The rotation flag is accepted only together with a size. With self as 1, the rectangle as 2
  // and the flag as 3, the size is missing at 4.
  EXPECT_EQ(errorOf("sprite:setTextureRect(CCRectMake(0, 0, 1, 1), true)"),
            positioned(argumentError("setTextureRect", 4, "[no object]", "CCSize")));
  EXPECT_EQ(errorOf("sprite:getDisplayFrame(1)"),
            positioned(argumentError("getDisplayFrame", 2, "number", "[no object]")));
  // The message names displayFrame although the script called getDisplayFrame, while the argument
  // error above uses the called name.
  EXPECT_EQ(errorOf("CCSprite.getDisplayFrame(nil)"), positioned("invalid 'self' in function 'displayFrame'"));
  EXPECT_EQ(errorOf("CCSprite.isFlipX(nil)"), positioned("invalid 'self' in function 'isFlipX'"));
}

TEST_F(LayerSpriteBinding, GraySpriteCreateFormsDrawInGrey) {
  run("file = '" + image() + "'");
  struct Case {
    const char* expression;
    const char* expected;
  };
  // Each way of making a grey sprite has to yield the derived class, not CCSprite, and a failed
  // load has to yield nil.
  for (auto [expression, want] : {
           Case{"tolua.type(CCGraySprite:create())", "CCGraySprite"},
           {"tolua.type(CCGraySprite:create(file))", "CCGraySprite"},
           {"CCGraySprite:create(file, CCRectMake(2, 1, 4, 2)):getTextureRect().size.width", "4"},
           {"tolua.type(CCGraySprite:createWithTexture(CCSprite:create(file):getTexture()))", "CCGraySprite"},
           {"CCGraySprite:createWithTexture(CCSprite:create(file):getTexture(), CCRectMake(0, 0, 2, 2))"
            ":getContentSize().width",
            "2"},
           {"tolua.type(CCGraySprite:createWithSpriteFrame(CCSprite:create(file):displayFrame()))", "CCGraySprite"},
           {"CCGraySprite:create('no-such-image.png')", "nil"},
           {"CCGraySprite:createWithSpriteFrame(nil)", "nil"},
           {"CCGraySprite:createWithSpriteFrameName('no such frame')", "nil"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // Puts a frame into the shared cache under a known name, so that the lookup by name, which gave
  // nil for an unknown one above, can succeed.
  run("CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFrame(CCSprite:create(file):displayFrame(), 'block')");
  EXPECT_EQ(eval("tolua.type(CCGraySprite:createWithSpriteFrameName('block'))"), "CCGraySprite");
  run("grey = CCGraySprite:create(file):getShaderProgram()");
  // Two separately made grey sprites share one program, and the next line shows that it differs
  // from the one of an ordinary sprite.
  EXPECT_EQ(eval("grey == CCGraySprite:create():getShaderProgram()"), "true");
  EXPECT_EQ(eval("grey ~= CCSprite:create(file):getShaderProgram()"), "true");
  // A call that fits no form names where the forms that went furthest failed.
  struct Failure {
    const char* call;
    const char* function;
    int index;
    const char* given;
    const char* expected;
  };
  // Here the expected type reads const CCRect, whereas the same mistake with CCSprite names
  // CCRect, so the two classes' texts are not interchangeable.
  for (auto [call, function, index, given, expected] : {
           Failure{"CCGraySprite:create(true)", "create", 2, "boolean", "string"},
           {"CCGraySprite:create(file, 5)", "create", 3, "number", "const CCRect"},
           {"CCGraySprite:createWithTexture(true)", "createWithTexture", 2, "boolean", "CCTexture2D"},
           {"CCGraySprite:createWithTexture(CCSprite:create(file):getTexture(), 5)", "createWithTexture", 3, "number",
            "const CCRect"},
       })
    EXPECT_EQ(errorOf(call), positioned(argumentError(function, index, given, expected))) << call;
  EXPECT_EQ(eval("CCGraySprite:create(5)"), "nil") << "a number passes as the file name \"5\"";
}

TEST_F(LayerSpriteBinding, SpriteStateFramesAndTextures) {
  run("file = '" + image() + "' sprite = CCSprite:create(file)");
  run("sprite:setFlipX(true)");
  EXPECT_EQ(eval("sprite:isFlipX() and not sprite:isFlipY()"), "true");
  run("frame = sprite:getDisplayFrame() other = sprite:displayFrame()");
  EXPECT_EQ(eval("tolua.type(frame) .. ' ' .. tostring(frame == other)"), "CCSpriteFrame false")
      << "a new frame each time";
  // The frame was built from the sprite's present state, so the sprite must recognise it as the
  // one on display.
  EXPECT_EQ(eval("sprite:isFrameDisplayed(frame)"), "true");
  // The long form sets the rectangle, the rotation flag and the size together.
  run("sprite:setTextureRect(CCRectMake(1, 1, 2, 2), false, CCSizeMake(2, 2))");
  EXPECT_EQ(eval("sprite:getTextureRect().size.width .. ' ' .. tostring(sprite:isTextureRectRotated())"), "2 false");
  EXPECT_EQ(eval("sprite:getOffsetPosition().x"), "0");
  run("sprite:setDirty(true)");
  EXPECT_EQ(eval("sprite:isDirty()"), "true");
}

// The default capacity is checked against a batch created with 29, then against the number itself
// for the form that takes a texture.
TEST_F(LayerSpriteBinding, BatchNodeDefaultsToTheEngineCapacityAndIndexesItsSprites) {
  run("file = '" + image() +
      "' batch = CCSpriteBatchNode:create(file) sized = CCSpriteBatchNode:create(file, 29) "
      "fromTexture = CCSpriteBatchNode:createWithTexture(batch:getTexture())");
  ASSERT_NE(global<CCSpriteBatchNode>("batch"), nullptr);
  EXPECT_EQ(global<CCSpriteBatchNode>("batch")->getTextureAtlas()->getCapacity(),
            global<CCSpriteBatchNode>("sized")->getTextureAtlas()->getCapacity());
  EXPECT_EQ(global<CCSpriteBatchNode>("fromTexture")->getTextureAtlas()->getCapacity(), 29u);
  // The sprites are made from the batch's own texture because a batch node accepts only children
  // that share it.
  run("s1 = CCSprite:createWithTexture(batch:getTexture()) s2 = CCSprite:createWithTexture(batch:getTexture()) "
      "batch:addChild(s1) batch:addChild(s2)");
  // Quads are numbered in the order in which the sprites were added.
  EXPECT_EQ(eval("s1:getAtlasIndex() .. ' ' .. s2:getAtlasIndex()"), "0 1");
  EXPECT_EQ(eval("batch:highestAtlasIndexInChild(s1) .. ' ' .. batch:lowestAtlasIndexInChild(s2)"), "0 1");
  EXPECT_EQ(eval("type(batch:atlasIndexForChild(s2, -5))"), "number");
  EXPECT_EQ(eval("tolua.type(batch:getBlendFunc())"), "ccBlendFunc");
  // The first sprite goes and one child is left.
  run("batch:removeChildAtIndex(-1, true)");  // a negative index arrives as 0
  EXPECT_EQ(eval("batch:getChildrenCount()"), "1");
  EXPECT_EQ(errorOf("CCSpriteBatchNode:create()"), positioned(argumentError("create", 2, "[no object]", "string")));
}

// Scripts can pass nil or names that do not exist where the engine needs an
// object: a log line and nothing done, never a crash.
// A node's children change only through the node: a script that reaches for
// the array itself changes nothing, so the node never reads a stranger as a
// child of its kind, nor keeps pointing at a child it no longer holds.
TEST_F(LayerSpriteBinding, ChildrenArraysChangeOnlyThroughTheirNode) {
  // Both parents get two sprites. The stranger is an array and not a node, so a parent that took
  // it for a child would be reading the wrong type.
  run("file = '" + image() +
      "' batch = CCSpriteBatchNode:create(file) node = CCNode:create() "
      "for _, parent in ipairs({batch, node}) do "
      "  parent:addChild(CCSprite:create(file)) parent:addChild(CCSprite:create(file)) "
      "end "
      "stranger = CCArray:create() own = CCArray:create() own:addObject(stranger)");
  // Must exist before the refused calls below, because the last check searches the output they
  // print.
  CapturedStdout captured;
  for (std::string parent : {"batch", "node"}) {
    // The calls cover adding, replacing, removing and reordering. The ones written with first and
    // c use the globals that the loop sets just before the call.
    for (const char* call :
         {"addObject(stranger)", "insertObject(stranger, 0)", "replaceObjectAtIndex(0, stranger)",
          "addObjectsFromArray(own)", "removeObject(first)", "removeObjectAtIndex(0)", "removeLastObject()",
          "fastRemoveObject(first)", "fastRemoveObjectAtIndex(0)", "removeObjectsInArray(c)", "removeAllObjects()",
          "exchangeObjectAtIndex(0, 1)", "exchangeObject(first, c:objectAtIndex(1))", "reverseObjects()"}) {
      run("c = " + parent + ":getChildren() first = c:objectAtIndex(0) c:" + call);
      // The count alone would miss an exchange or a reversal, which keep it at 2, so the identity
      // of the first child is compared as well.
      EXPECT_EQ(eval(parent + ":getChildrenCount() .. ' ' .. tostring(c:objectAtIndex(0) == first)"), "2 true")
          << parent << ":getChildren():" << call;
    }
    // Visiting walks the children after all the attempts, and removal through the parent still
    // works.
    run(parent + ":visit() " + parent + ":removeAllChildrenWithCleanup(true)");
    EXPECT_EQ(eval(parent + ":getChildrenCount()"), "0");
  }
  // A batch of particles is held to the same rule even while it has no children yet.
  run("CCParticleBatchNode:create(file):getChildren():addObject(stranger)");
  EXPECT_NE(captured.text().find("CCArray:addObject: the array holds a node's children"), std::string::npos)
      << captured.text();

  // A script's own arrays, and copies of a children array, change as before.
  run("own:reverseObjects() own:addObject(stranger) own:removeObjectAtIndex(0) "
      "copy = CCArray:createWithArray(node:getChildren() or CCArray:create()) copy:addObject(stranger)");
  EXPECT_EQ(eval("own:count() .. ' ' .. copy:count()"), "1 1");
}

TEST_F(LayerSpriteBinding, MissingObjectsAndNamesAreRefusedWithoutHarm) {
  run("sprite = CCSprite:create('" + image() + "')");
  struct Case {
    const char* code;
    const char* check;
    const char* expected;
  };
  // Each row runs some code, then evaluates an expression that shows the state left behind. An
  // object that cannot be made is nil, and one that exists keeps what it had: one layer, no flip,
  // a width of 8.
  const Case cases[] = {
      {"m = CCLayerMultiplex:createWithLayer(nil)", "m", "nil"},
      {"m = CCLayerMultiplex:createWithArray(nil)", "m", "nil"},
      {"m = CCLayerMultiplex:create() m:addLayer(CCLayer:create()) m:switchTo(0) m:switchToAndReleaseMe(0)",
       "m:getChildrenCount()", "0"},
      {"m = CCLayerMultiplex:createWithLayer(CCLayer:create()) m:addLayer(nil)", "m:getChildrenCount()", "1"},
      {"sprite:setDisplayFrameWithAnimationName('no such animation', -1)", "sprite:isFlipX()", "false"},
      {"sprite:setDisplayFrame(nil)", "sprite:getTextureRect().size.width", "8"},
      {"b = CCSpriteBatchNode:create('no-such-image.png')", "b", "nil"},
      {"b = CCSpriteBatchNode:createWithTexture(nil)", "b", "nil"},
  };
  for (const auto& c : cases) {
    // The call itself must finish without a Lua error; the comparison after it then looks for side
    // effects.
    run(c.code);
    EXPECT_EQ(eval(c.check), c.expected) << c.code;
  }
}

}  // namespace
}  // namespace cocos2d::testing
