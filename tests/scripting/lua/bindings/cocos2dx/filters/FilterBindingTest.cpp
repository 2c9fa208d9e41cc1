// Sprite filters from Lua: creation forms, filter lists, the read-only shader
// name, lifetimes, and a hue-filtered sprite drawn and read back.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/filters/CCBlurFilters.h"
#include "cocos2dx/filters/CCColorFilters.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/filters/CCMaskFilter.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "tests/scripting/lua/bindings/TexturedBindingTest.h"

namespace cocos2d::testing {
namespace {

// Fixture for filters made by Lua chunks and checked from both sides: eval reads what the script
// sees, and global() fetches the C++ object behind a Lua name. The picture helpers write small PNG
// files into the scratch folder and answer paths that the chunks can load.
class FilterBinding : public TexturedBindingTest {
 protected:
  // The globals are dropped and collected first, while the Lua state still exists. The frame cache
  // is shared by the process, so it is purged lest a frame registered by one test be found by the
  // next. Tests that use other global names clear them themselves.
  void TearDown() override {
    run("m = nil o = nil f = nil s = nil list = nil a = nil b = nil native = nil h = nil "
        "collectgarbage('collect')");
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    TexturedBindingTest::TearDown();
  }

  // Answers null if the global is nil or its object is not a T. The userdata's pointer is read as
  // a CCObject, so the name must hold an object of a CCObject class. The pointer is borrowed:
  // nothing is retained here.
  template <typename T>
  T* global(const char* name) {
    lua_getglobal(L, name);
    auto* object = static_cast<CCObject*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    return dynamic_cast<T*>(object);
  }

  // Saves 8 x 8 RGBA pixels as a PNG in the scratch folder; answers its path.
  std::string saved(const char* name, const std::vector<unsigned char>& rgba) {
    // The image starts with one reference, owned here and given up by the release below. A failed
    // step is only recorded as a test failure, and the path is still answered.
    CCImage* picture = new CCImage();
    EXPECT_TRUE(picture->initWithRawData(const_cast<unsigned char*>(rgba.data()), int(rgba.size()), 8, 8, 8, true));
    const std::string path = folder_.path(name);
    // Passing false keeps the alpha channel in the file; the clear half of a mask depends on it.
    EXPECT_TRUE(picture->saveToFile(path.c_str(), false));
    picture->release();
    return path;
  }

  // An 8 x 8 mask, opaque white on one half and clear on the other; answers
  // its path.
  std::string halfMask(const char* name, bool keepLeft) {
    std::vector<unsigned char> rgba(8 * 8 * 4, 0);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      // i / 4 is the pixel and % 8 its column, so columns 0 to 3 are the left half. For i = 20 the
      // pixel is 5 in column 5: it is filled only when keepLeft is false.
      if ((i / 4 % 8 < 4) == keepLeft) std::fill_n(rgba.begin() + ptrdiff_t(i), 4, 255);
    }
    return saved(name, rgba);
  }

  // An 8 x 8 image of one opaque colour; answers its path.
  std::string image(const char* name, unsigned char r, unsigned char g, unsigned char b) {
    // Starting from 255 leaves each alpha byte opaque, as the loop overwrites only the three
    // colour bytes.
    std::vector<unsigned char> rgba(8 * 8 * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = r;
      rgba[i + 1] = g;
      rgba[i + 2] = b;
    }
    return saved(name, rgba);
  }
};

// The error the code raises, cut to the length of the expected start.
std::string startOf(const std::string& error, const std::string& start) { return error.substr(0, start.size()); }

TEST_F(FilterBinding, GetFilterReadsItsIndexAsAnUnsignedNumber) {
  // The order of adding sets the indices: a is 0 and b is 1 in the list of m, while o holds b as
  // its single filter.
  run("m = CCFilteredSpriteWithMulti:create(file) a = CCGrayFilter:create() b = CCHueFilter:create(90) "
      "list = CCArray:create() list:addObject(a) list:addObject(b) m:setFilters(list) "
      "o = CCFilteredSpriteWithOne:create(file) o:setFilter(b)");
  struct Case {
    const char* expression;
    const char* expected;
  };
  // A missing index means 0 and 1.7 truncates to 1. An index past the end, such as 2 or 2^40,
  // gives nil instead of an error, and -1 comes out as the first filter. The single-filter sprite
  // ignores the index, so 5 still answers b.
  for (auto [expression, expected] : {Case{"m:getFilter() == a", "true"},
                                      {"m:getFilter(1.7) == b", "true"},
                                      {"m:getFilter(-1) == a", "true"},
                                      {"m:getFilter(2)", "nil"},
                                      {"m:getFilter(2^40)", "nil"},
                                      {"o:getFilter(5) == b", "true"},
                                      {"tolua.type(m:getFilter(1))", "CCHueFilter"},
                                      {"m:getFilters():count()", "2"}})
    EXPECT_EQ(eval(expression), expected) << expression;

  // Each kind takes its filters one way only; the other way changes nothing.
  run("o:setFilters(list) m:setFilter(a)");
  // The list given to o is ignored: its one filter is still b, and getFilters reports that one.
  EXPECT_EQ(eval("o:getFilters():count() .. ' ' .. tostring(o:getFilter() == b)"), "1 true");
  EXPECT_EQ(eval("m:getFilters():count()"), "2");
  // Clearing empties the list, so even index 0 now has nothing to answer.
  run("m:clearFilter()");
  EXPECT_EQ(eval("m:getFilter()"), "nil");
}

TEST_F(FilterBinding, AFilterFirstSeenThroughGetFilterIsACCFilter) {
  // The sprite and the filter are autoreleased into this pool of the test's own, so the pop below
  // decides when they die.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCFilteredSpriteWithOne* sprite = CCFilteredSpriteWithOne::create();
  CCHueFilter* hue = CCHueFilter::create(10);
  sprite->setFilter(hue);
  luaPushEngineObject(L, sprite, "CCFilteredSpriteWithOne");
  lua_setglobal(L, "native");
  // C++ made this filter, and Lua first meets it as the result of getFilter, so it gets that
  // function's declared type. A filter created from Lua keeps its own type, as the CCHueFilter row
  // of the previous test shows.
  EXPECT_EQ(eval("tolua.type(native:getFilter())"), "CCFilter");
  EXPECT_EQ(eval("native:getFilter() == native:getFilter()"), "true");
  EXPECT_EQ(eval("native:getFilter().shaderName"), hue->shaderName);
  EXPECT_EQ(eval("native:getFilter().setParameter"), "nil") << "only the functions of CCFilter and CCObject";
  // The Lua variable does not keep the filter alive. After the pop the sprite is gone, and with it
  // the last reference to the filter, so using f must raise an error.
  run("f = native:getFilter()");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  const std::string dead = "test:1: invalid 'self' in function 'initSprite'";
  EXPECT_EQ(startOf(errorOf("f:initSprite(CCFilteredSpriteWithOne:create())"), dead), dead)
      << "the filter died with its sprite";
}

TEST_F(FilterBinding, CreationFormsFollowTheirArguments) {
  // The number of arguments picks the form. With two, CCSharpenFilter takes a sharpness and a
  // whole-number amount; with three, the last two are the width and height factors.
  run("s1 = CCSharpenFilter:create(0.5, 3) s2 = CCSharpenFilter:create(0.5, 3, 2) s3 = CCSharpenFilter:create(1, -2.9) "
      "g = CCGrayFilter:create(0.3, 0.6, 0.1) d1 = CCDropShadowFilter:create(5) d2 = CCDropShadowFilter:create() "
      "h = CCHueFilter:create('30') z = CCZoomBlurFilter:create(2, 0.25, 0.75) r = CCRGBFilter:create(1, 0.5, 0)");
  auto* s1 = global<CCSharpenFilter>("s1");
  // Stops the test before the null pointer would be used.
  ASSERT_NE(s1, nullptr);
  EXPECT_FLOAT_EQ(s1->getSharpness(), 0.5f);
  EXPECT_EQ(s1->getAmount(), 3);
  auto* s2 = global<CCSharpenFilter>("s2");
  ASSERT_NE(s2, nullptr);
  EXPECT_FLOAT_EQ(s2->getWidthFactor(), 3.0f);
  EXPECT_FLOAT_EQ(s2->getHeightFactor(), 2.0f);
  EXPECT_EQ(global<CCSharpenFilter>("s3")->getAmount(), -2) << "truncated toward zero";
  // setParameter chooses by argument count just as create does: 7.8 is cut to the amount 7, and
  // the longer call sets the factors, here a height factor of 5.
  run("s1:setParameter(2, 7.8)");
  EXPECT_EQ(s1->getAmount(), 7);
  run("s1:setParameter(2, 4, 5)");
  EXPECT_FLOAT_EQ(s1->getHeightFactor(), 5.0f);

  const ccColor4F& weights = global<CCGrayFilter>("g")->getGrayParam();
  EXPECT_FLOAT_EQ(weights.r, 0.3f);
  EXPECT_FLOAT_EQ(weights.b, 0.1f);
  // Lua passed only three weights; the fourth component stays 0.
  EXPECT_FLOAT_EQ(weights.a, 0.0f);

  EXPECT_EQ(eval("tolua.type(d1) .. ' ' .. tolua.type(d2) .. ' ' .. tostring(d1.shaderName == d2.shaderName)"),
            "CCDropShadowFilter CCDropShadowFilter true");
  run("d1:setParameter(3)");
  EXPECT_EQ(eval("tolua.type(h)"), "CCHueFilter");
  // The string '30' is accepted as a number. The filter stores radians, so 30 degrees reads back
  // as about 0.5236.
  EXPECT_NEAR(global<CCHueFilter>("h")->getParameter(), 30 * M_PI / 180, 1e-5);
  EXPECT_FLOAT_EQ(global<CCZoomBlurFilter>("z")->getBlurCenter().y, 0.75f);
  EXPECT_FLOAT_EQ(global<CCRGBFilter>("r")->getGreen(), 0.5f);
  EXPECT_EQ(eval("g.shaderName"), "ccFilterShader_gray");

  // The single-value setParameter of the base reaches each subclass's own rule.
  run("CCSingleFloatParamFilter.setParameter(h, 390)");
  EXPECT_NEAR(global<CCHueFilter>("h")->getParameter(), 30 * M_PI / 180, 1e-5);
  // TearDown does not clear these names; h is left to it.
  run("s1 = nil s2 = nil s3 = nil g = nil d1 = nil d2 = nil z = nil r = nil");
}

// An explicit nil counts as an argument: CCHueFilter:create() is valid, as a later row uses it,
// but CCHueFilter:create(nil) is refused. Calling with a dot and nil makes self the bad value,
// which has a message of its own.
TEST_F(FilterBinding, MismatchesRaiseTheErrorOfTheFirstForm) {
  struct Case {
    const char* code;
    const char* start;
  };
  // Only the first row needs to name Case: it fixes the element type of the list, and the other
  // rows convert to it.
  for (auto [code, start] :
       {Case{"CCHueFilter:create(nil)", "test:1: error in function 'create'."},
        {"CCFilteredSpriteWithOne:create(file, nil)", "test:1: error in function 'create'."},
        {"CCFilteredSpriteWithMulti:createWithTexture(t, nil)", "test:1: error in function 'createWithTexture'."},
        {"CCSharpenFilter:create():setParameter(1)", "test:1: error in function 'setParameter'."},
        {"CCMaskFilter:create():setIsSpriteFrame()", "test:1: error in function 'setIsSpriteFrame'."},
        {"CCMaskFilter:create():setIsSpriteFrame(nil)", "test:1: error in function 'setIsSpriteFrame'."},
        {"CCHueFilter:create():initSprite(nil)", "test:1: error in function 'initSprite'."},
        {"CCFilteredSprite.getFilter(nil)", "test:1: invalid 'self' in function 'getFilter'"},
        {"CCFilteredSpriteWithOne:create(file):getFilter('x')", "test:1: error in function 'getFilter'."},
        {"CCGrayFilter:create(1, 2)", "test:1: error in function 'create'."}})
    EXPECT_EQ(startOf(errorOf(code), start), start) << code;

  // shaderName has no setter: the filter's own name stays.
  run("h = CCHueFilter:create(1) pcall(function() h.shaderName = 'other' end)");
  EXPECT_STREQ(global<CCHueFilter>("h")->shaderName, "ccFilterShader_hue");
}

TEST_F(FilterBinding, NilObjectsLeaveTheSpritesAlone) {
  // In these places nil is a valid object argument, unlike the calls in the test above, so the
  // whole chunk must run without an error.
  run("o = CCFilteredSpriteWithOne:create(file) o:setFilter(nil) o:setFilters(nil) "
      "m = CCFilteredSpriteWithMulti:create(file) m:setFilters(nil) m:setFilter(nil) m:clearFilter() "
      "mask = CCMaskFilter:create(nil) mask:setParameter(nil) mask:initSprite(o) "
      "empty = CCMaskFilter:create() framed = CCMaskFilter:createWithSpriteFrameName(CCString:create('none'))");
  EXPECT_EQ(eval("o:getFilter()"), "nil");
  // A mask filter made without a mask has no shader name yet, and the null name reaches Lua as
  // nil.
  EXPECT_EQ(eval("tolua.type(empty) .. ' ' .. tostring(empty.shaderName)"), "CCMaskFilter nil");
  // createWithSpriteFrameName sets the flag even though no frame is called 'none'; the setter can
  // then turn it off.
  EXPECT_TRUE(global<CCMaskFilter>("framed")->isSpriteFrame());
  run("framed:setIsSpriteFrame(false)");
  EXPECT_FALSE(global<CCMaskFilter>("framed")->isSpriteFrame());
  // A missing picture or frame is reported by a nil result, not by an error, so scripts have to
  // test what create answers.
  EXPECT_EQ(eval("CCFilteredSpriteWithOne:createWithSpriteFrameName('missing')"), "nil");
  EXPECT_EQ(eval("CCFilteredSpriteWithOne:createWithSpriteFrameName(nil)"), "nil");
  EXPECT_EQ(eval("CCFilteredSpriteWithOne:create(nil)"), "nil");
  EXPECT_EQ(eval("CCFilteredSpriteWithMulti:create(nil, CCRect(0, 0, 2, 2))"), "nil");
  EXPECT_EQ(eval("CCFilteredSpriteWithMulti:create('missing.png')"), "nil");
  run("mask = nil empty = nil framed = nil");
}

TEST_F(FilterBinding, AFilterLeftUnheldIsGoneAfterTheFrame) {
  // The pool stands in for one frame: popping it releases what the chunk created. f was never
  // given to a sprite, so nothing else holds it, while kept survives through its own retain.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("f = CCHueFilter:create(30) s = CCFilteredSpriteWithOne:create(file) "
      "kept = CCBrightnessFilter:create(0.5) kept:retain()");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  struct Case {
    const char* code;
    const char* start;
  };
  // Calls on the dead objects fail the check of self. The message for reading a field starts
  // without the 'test:1:' position that the function calls have.
  for (auto [code, start] : {Case{"f:setParameter(1)", "test:1: invalid 'self' in function 'setParameter'"},
                             {"s:getFilters()", "test:1: invalid 'self' in function 'getFilters'"},
                             {"local name = f.shaderName", "invalid 'self' in accessing variable 'shaderName'"}})
    EXPECT_EQ(startOf(errorOf(code), start), start) << code;
  EXPECT_EQ(eval("kept.shaderName"), "ccFilterShader_brightness");
  // Balances the retain above, and drops a name that TearDown does not clear.
  run("kept:release() kept = nil");
}

// The hue filter's rotation in YIQ space, on an opaque colour of bytes.
HeadlessGL::Pixel hueTurned(double r, double g, double b, double degrees) {
  // Works on the 0 to 1 scale; the results return to bytes at the end.
  r /= 255, g /= 255, b /= 255;
  const double y = 0.299 * r + 0.587 * g + 0.114 * b;
  const double i = 0.595716 * r - 0.274453 * g - 0.321263 * b;
  const double q = 0.211456 * r - 0.522591 * g + 0.31135 * b;
  // The pair (i, q) is a vector whose angle is the hue and whose length is the chroma. Turning
  // subtracts the angle and leaves the length and the brightness y alone.
  const double hue = std::atan2(q, i) - degrees * M_PI / 180;
  const double chroma = std::hypot(i, q);
  const double ti = chroma * std::cos(hue), tq = chroma * std::sin(hue);
  // Turned colours can leave the 0 to 1 range, so they are clamped before rounding. Pure red
  // turned by 120 degrees gives about (-0.20, 0.73, -0.63), which becomes (0, 187, 0).
  auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return {byte(y + 0.9563 * ti + 0.6210 * tq), byte(y - 0.2721 * ti - 0.6474 * tq), byte(y - 1.1070 * ti + 1.7046 * tq),
          255};
}

// A name that is both a sprite frame (keeping the right half) and an image
// file (keeping the left): `create` masks with the frame and
// `createWithSpriteFrameName` with the file.
TEST_F(FilterBinding, MaskFilterTakesAFrameFromCreateAndAFileFromCreateWithSpriteFrameName) {
  // The full path of the left mask serves as both file name and frame name, so the result shows
  // which of the two a creator looked up.
  const std::string name = halfMask("mask.png", true);
  CCTexture2D* right = CCTextureCache::sharedTextureCache()->addImage(halfMask("right.png", false).c_str());
  ASSERT_NE(right, nullptr);
  // Registers the right mask under the left mask's path.
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(right, CCRect(0, 0, 8, 8)), name.c_str());
  struct Case {
    const char* creator;
    bool keepsLeft;
  };
  for (auto [creator, keepsLeft] : {Case{"create", false}, {"createWithSpriteFrameName", true}}) {
    // The retain keeps the sprite alive until the explicit release at the end of each round.
    run(std::string("s = CCFilteredSpriteWithOne:create(file) s:setPosition(CCPoint(16, 16)) s:retain() "
                    "s:setFilter(CCMaskFilter:") +
        creator + "(CCString:create('" + name + "')))");
    auto* sprite = global<CCNode>("s");
    ASSERT_NE(sprite, nullptr);
    // Clearing, drawing and reading back all need the same target, so the default frame buffer is
    // bound explicitly first.
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    sprite->visit();
    const HeadlessGL::Pixel white = {255, 255, 255, 255}, black = {0, 0, 0, 255};
    // The sprite is centred on x = 16, so x = 13 samples its left half and x = 18 its right. A
    // masked-out half shows the black clear colour.
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(13, 16), keepsLeft ? white : black, 2)) << creator;
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(18, 16), keepsLeft ? black : white, 2)) << creator;
    run("s:release() s = nil");
  }
}

TEST_F(FilterBinding, AHueFilteredSpriteFromLuaDrawsTurnedColours) {
  const std::string red = image("red.png", 255, 0, 0);
  // The sprite is 8 pixels wide and centred on (16, 16), so it covers 12 to 20 on both axes; the
  // sample points below follow from that.
  run("h = CCFilteredSpriteWithOne:create('" + red +
      "') h:setFilter(CCHueFilter:create(120)) h:setPosition(CCPoint(16, 16)) h:retain()");
  auto* sprite = global<CCNode>("h");
  ASSERT_NE(sprite, nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  sprite->visit();
  // The expected colour is computed on the CPU, about (0, 187, 0) here; a difference of up to 3
  // per channel allows for rounding in the shader.
  const HeadlessGL::Pixel turned = hueTurned(255, 0, 0, 120);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(16, 16), turned, 3))
      << int(gl_->pixel(16, 16)[0]) << " " << int(gl_->pixel(16, 16)[1]) << " " << int(gl_->pixel(16, 16)[2]);
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(13, 18), turned, 3));
  // The tolerance is 0, because a pixel the sprite never touches must hold exactly the clear
  // colour.
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(4, 4), {0, 0, 0, 255}, 0)) << "nothing outside the sprite";

  // Without its filter the sprite must show its own red again, so the picture itself was not
  // altered by the filtering.
  run("h:clearFilter()");
  glClear(GL_COLOR_BUFFER_BIT);
  sprite->visit();
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(16, 16), {255, 0, 0, 255}, 2));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  run("h:release()");
}

// The hue filter `f` gets its program only after it was attached, so `s`
// first draws through its own program; once attached again it must show the
// value set last, not the one `a` left in the shared program.
TEST_F(FilterBinding, AFilterThatGotItsProgramLateDrawsTheValueSetLast) {
  const std::string red = image("red.png", 255, 0, 0);
  // The sprites cover x from 4 to 12 and from 20 to 28, so they never overlap and each can be
  // sampled at its centre. The order at the end matters: f is attached while still without a
  // value, and only then set to 90.
  run("a = CCFilteredSpriteWithOne:create('" + red +
      "') a:setFilter(CCHueFilter:create(120)) a:setPosition(CCPoint(8, 16)) a:retain() "
      "s = CCFilteredSpriteWithOne:create('" +
      red +
      "') s:setPosition(CCPoint(24, 16)) s:retain() "
      "f = CCHueFilter:create() s:setFilter(f) f:setParameter(90)");
  auto* a = global<CCNode>("a");
  auto* s = global<CCNode>("s");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(s, nullptr);
  // Clears before drawing, so each call shows only the sprites it was given, in the given order.
  auto frame = [&](std::initializer_list<CCNode*> sprites) {
    glBindFramebuffer(GL_FRAMEBUFFER, gl_->view()->renderer()->defaultFrameBuffer());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    for (CCNode* sprite : sprites) sprite->visit();
  };
  const HeadlessGL::Pixel at120 = hueTurned(255, 0, 0, 120), at90 = hueTurned(255, 0, 0, 90);

  // Drawing a first leaves its 120 degrees in the shared program, the value that s must not pick
  // up later.
  frame({a});
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(8, 16), at120, 3));
  frame({s});
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(24, 16), {255, 0, 0, 255}, 2)) << "drawn through its own program";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // Attaching the same filter again lets the sprite take up the program that f has by now.
  run("s:setFilter(f)");
  frame({s});
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(24, 16), at90, 3))
      << int(gl_->pixel(24, 16)[0]) << " " << int(gl_->pixel(24, 16)[1]) << " " << int(gl_->pixel(24, 16)[2]);

  // Sharing the program, each draws its own value, in either order.
  for (auto order : {std::initializer_list<CCNode*>{a, s}, {s, a}}) {
    frame(order);
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(8, 16), at120, 3));
    EXPECT_TRUE(HeadlessGL::near(gl_->pixel(24, 16), at90, 3));
  }
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  run("a:release() s:release()");
}

}  // namespace
}  // namespace cocos2d::testing
