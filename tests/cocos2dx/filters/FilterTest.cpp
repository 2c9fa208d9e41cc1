/*
 * Checks the filter objects themselves: what their create calls store after clamping or unit
 * conversion, when each gets its shader program, and what attaching to a sprite adds. Filters that
 * depend on a sprite's size receive it through CCFilteredSpriteWithOne::setFilter, so their
 * derived values are read only after that call, while the rest are read straight after create.
 * Programs are kept in the shared shader cache under the filter's shaderName, which is why the
 * tests compare pointers and cache entries. Pixel results are not compared here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "cocos2dx/base/CCString.h"
#include "cocos2dx/filters/CCBlurFilters.h"
#include "cocos2dx/filters/CCColorFilters.h"
#include "cocos2dx/filters/CCFilteredSprite.h"
#include "cocos2dx/filters/CCMaskFilter.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "tests/cocos2dx/filters/FilterFixture.h"

namespace cocos2d::testing {
namespace {

using Filters = FilterFixture;

TEST_F(Filters, SingleParametersClampAndConvert) {
  struct Case {
    const char* name;
    std::function<CCSingleFloatParamFilter*()> make;
    float stored;
  };
  // The hue rows show degrees wrapped to one turn and stored as radians: 370 leaves 10, and 10 *
  // pi / 180 = 0.17453292. The wrap keeps the sign, so -30 becomes -0.52359878 and not the
  // equivalent of 330.
  const Case cases[] = {
      {"exposure 12", [] { return CCExposureFilter::create(12); }, 10},
      {"exposure -12", [] { return CCExposureFilter::create(-12); }, -10},
      {"exposure 2.5", [] { return CCExposureFilter::create(2.5f); }, 2.5f},
      {"brightness 2", [] { return CCBrightnessFilter::create(2); }, 1},
      {"brightness -3", [] { return CCBrightnessFilter::create(-3); }, -1},
      {"contrast 5", [] { return CCContrastFilter::create(5); }, 4},
      {"contrast -1", [] { return CCContrastFilter::create(-1); }, 0},
      {"saturation -1", [] { return CCSaturationFilter::create(-1); }, 0},
      {"saturation 3", [] { return CCSaturationFilter::create(3); }, 2},
      {"gamma 0", [] { return CCGammaFilter::create(0); }, 0},
      {"gamma 4", [] { return CCGammaFilter::create(4); }, 3},
      {"hue 370", [] { return CCHueFilter::create(370); }, 0.17453292f},
      {"hue -30", [] { return CCHueFilter::create(-30); }, -0.52359878f},
      {"hue 180", [] { return CCHueFilter::create(180); }, 3.14159265f},
      {"contrast default", [] { return CCContrastFilter::create(); }, 1},
      {"saturation default", [] { return CCSaturationFilter::create(); }, 1},
      {"gamma default", [] { return CCGammaFilter::create(); }, 1},
      {"exposure default", [] { return CCExposureFilter::create(); }, 0},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.make()->getParameter(), c.stored, 1e-6f) << c.name;

  // Both haze values are limited to -0.5..0.5, so 1 and -1 come back as the two ends.
  CCHazeFilter* haze = CCHazeFilter::create(1, -1);
  EXPECT_EQ(haze->getHazeDistance(), 0.5f);
  EXPECT_EQ(haze->getSlope(), -0.5f);
  // The RGB factors are not clamped: 3 and -1 lie outside 0..1 and must come back unchanged.
  CCRGBFilter* rgb = CCRGBFilter::create(3, -1, 0.5f);
  EXPECT_EQ(rgb->getRed(), 3.0f);
  EXPECT_EQ(rgb->getGreen(), -1.0f);
  EXPECT_EQ(rgb->getBlue(), 0.5f);
  CCGrayFilter* grey = CCGrayFilter::create();
  EXPECT_FLOAT_EQ(grey->getGrayParam().g, 0.587f);
  EXPECT_EQ(grey->getGrayParam().a, 0.0f);
}

TEST_F(Filters, BlursKeepTheirSizeApart) {
  CCHBlurFilter* blur = CCHBlurFilter::create(0.3f);
  EXPECT_FLOAT_EQ(blur->getBlurSize(), 0.3f);
  EXPECT_EQ(blur->getParameter(), 0.0f) << "the inherited parameter stays 0";
  EXPECT_FLOAT_EQ(CCVBlurFilter::create()->getBlurSize(), 0.1f);

  // The resolution is 800 until initSprite sets it to 1024. It does so even for a null sprite, so
  // the value cannot come from the sprite's size.
  CCGaussianVBlurFilter* gaussian = CCGaussianVBlurFilter::create();
  EXPECT_EQ(gaussian->getResolution(), 800.0f);
  gaussian->initSprite(nullptr);
  EXPECT_EQ(gaussian->getResolution(), 1024.0f);
  EXPECT_EQ(gaussian->getProgram(), nullptr) << "attaching does not build the program";

  CCZoomBlurFilter* zoom = CCZoomBlurFilter::create();
  EXPECT_EQ(zoom->getBlurSize(), 1.0f);
  EXPECT_TRUE(zoom->getBlurCenter().equals(CCPoint(0.5f, 0.5f)));
}

TEST_F(Filters, SharpenAndMotionTakeTheSpriteSizeWhenAttached) {
  // Width and height differ so that a factor divided by the wrong side shows: the amount 2 gives 2
  // / 100 = 0.02 across and 2 / 50 = 0.04 down.
  CCFilteredSpriteWithOne* sprite = CCFilteredSpriteWithOne::createWithTexture(solid(100, 50, {9, 9, 9, 255}));
  ASSERT_NE(sprite, nullptr);

  CCSharpenFilter* sharpen = CCSharpenFilter::create(1, 2);
  EXPECT_EQ(sharpen->getProgram(), nullptr) << "create only stores";
  sprite->setFilter(sharpen);
  EXPECT_FLOAT_EQ(sharpen->getWidthFactor(), 0.02f);
  EXPECT_FLOAT_EQ(sharpen->getHeightFactor(), 0.04f);
  EXPECT_NE(sharpen->getProgram(), nullptr);
  EXPECT_EQ(sprite->getShaderProgram(), sharpen->getProgram());

  CCSharpenFilter* factors = CCSharpenFilter::create(0.5f, 0.1f, 0.2f);
  sprite->setFilter(factors);
  EXPECT_FLOAT_EQ(factors->getWidthFactor(), 0.1f) << "without an amount the factors stay";

  // A negative size is clamped to 0, and with no length the step is zero whatever the angle.
  CCMotionBlurFilter* still = CCMotionBlurFilter::create(-3, 45);
  EXPECT_EQ(still->getBlurSize(), 0.0f);
  sprite->setFilter(still);
  EXPECT_TRUE(still->getTexelStep().equals(CCPointZero));

  // At 90 degrees the cosine removes x, and y is 10 / 100 = 0.1. Dividing by the height would give
  // 0.2.
  CCMotionBlurFilter* diagonal = CCMotionBlurFilter::create(10, 90);
  EXPECT_EQ(diagonal->getProgram(), nullptr);
  sprite->setFilter(diagonal);
  EXPECT_NEAR(diagonal->getTexelStep().x, 0.0f, 1e-6f);
  EXPECT_NEAR(diagonal->getTexelStep().y, 0.1f, 1e-6f) << "both components are steps of the width";

  // The resolution stays 480 x 320 although the sprite is 100 x 50, so attaching builds the
  // program but does not copy the sprite's size.
  CCDropShadowFilter* sepia = CCDropShadowFilter::create();
  EXPECT_EQ(sepia->getProgram(), nullptr);
  sprite->setFilter(sepia);
  EXPECT_TRUE(sepia->getResolution().equals(CCSize(480, 320)));
  EXPECT_NE(sepia->getProgram(), nullptr);
}

TEST_F(Filters, ProgramsAreBuiltOncePerShaderNameAndShared) {
  CCHueFilter* plain = CCHueFilter::create();
  EXPECT_EQ(plain->getProgram(), nullptr) << "create without arguments builds nothing";
  // Drawing without a program has to be harmless. No expectation follows, as the check is that the
  // call returns.
  plain->onDraw();

  // Two different angles must end in one program, so the angle cannot be part of it and has to be
  // sent for each draw.
  CCHueFilter* a = CCHueFilter::create(90);
  CCHueFilter* b = CCHueFilter::create(180);
  ASSERT_NE(a->getProgram(), nullptr);
  EXPECT_TRUE(a->getProgram()->isLinked());
  EXPECT_EQ(a->getProgram(), b->getProgram());
  EXPECT_EQ(CCShaderCache::sharedShaderCache()->programForKey("ccFilterShader_hue"), a->getProgram());
  EXPECT_STREQ(a->shaderName, "ccFilterShader_hue");
  CCGLProgram* held = a->getProgram();
  a->setParameter(10);
  EXPECT_EQ(a->getProgram(), held);

  EXPECT_NE(CCGrayFilter::create()->getProgram(), nullptr) << "the grey filter builds at once";

  // Every program compiles and links on GLES 2.
  const std::function<CCFilter*()> all[] = {
      [] { return CCExposureFilter::create(1); },
      [] { return CCBrightnessFilter::create(0.1f); },
      [] { return CCContrastFilter::create(2); },
      [] { return CCSaturationFilter::create(0.5f); },
      [] { return CCGammaFilter::create(2); },
      [] { return CCRGBFilter::create(1, 2, 3); },
      [] { return CCHazeFilter::create(0.1f, 0.2f); },
      [] { return CCGrayFilter::create(1, 0, 0, 0); },
      [] { return CCHBlurFilter::create(0.1f); },
      [] { return CCVBlurFilter::create(0.1f); },
      [] { return CCGaussianHBlurFilter::create(1); },
      [] { return CCGaussianVBlurFilter::create(1); },
      [] { return CCZoomBlurFilter::create(1, 0.5f, 0.5f); },
  };
  for (const auto& make : all) {
    CCFilter* filter = make();
    ASSERT_NE(filter->getProgram(), nullptr) << filter->shaderName;
    EXPECT_TRUE(filter->getProgram()->isLinked()) << filter->shaderName;
    EXPECT_EQ(CCShaderCache::sharedShaderCache()->programForKey(filter->shaderName), filter->getProgram());
  }
  // OpenGL keeps an error flag until it is read, so one read here covers the builds above.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Filters, MaskFilterKeepsItsNameAndHasNoProgram) {
  CCString* name = new CCString("mask.png");
  CCMaskFilter* mask = CCMaskFilter::createWithSpriteFrameName(name);
  // The mask holds the name once its creator releases it. Popping the pool drops the autoreleased
  // references, so the extra retain keeps the mask alive and the name then lives only through the
  // mask. The push gives later create calls a pool again.
  mask->retain();
  name->release();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  ASSERT_NE(mask->getMaskName(), nullptr);
  EXPECT_STREQ(mask->getMaskName()->getCString(), "mask.png");
  EXPECT_TRUE(mask->isSpriteFrame());
  EXPECT_FALSE(CCMaskFilter::create(CCString::create("m.png"))->isSpriteFrame());
  EXPECT_EQ(mask->shaderName, nullptr);
  // With a null shaderName there is nothing to build, so asking for the program must leave it
  // null.
  mask->ensureProgram();
  EXPECT_EQ(mask->getProgram(), nullptr);
  mask->release();
}

}  // namespace
}  // namespace cocos2d::testing
