/*
 * Puts layers on a director with a headless GL view and checks them through their accessors,
 * through pixels read back and through the input they receive. Showing a scene runs one frame; a
 * later change to a layer needs another frame before its pixels can be read. Pixel rows count from
 * the bottom edge, as layer positions do. The keypad and accelerometer tests turn on one rule: a
 * layer is registered while it is both enabled and running, so either the setter or entering and
 * leaving the stage can change the registration.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/input/CCAccelerometer.h"
#include "cocos2dx/input/CCKeypadDispatcher.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/CapturedStdout.h"
#include "support/EngineTest.h"
#include "support/RecordingScriptEngine.h"

namespace cocos2d::testing {
namespace {

using Pixel = HeadlessGL::Pixel;

// The director over a 64 x 48 headless view; frames run on the run loop's
// virtual clock.
class Layers : public EngineTest {
 protected:
  Layers() : EngineTest(64, 48) {}

  void SetUp() override {
    // Any free port, so parallel test binaries never share the accelerometer's.
    HostSettings::shared().set("accelerometer.port", "0");
    // The port is set before the base set-up and removed after the base tear-down, so it holds for
    // as long as the engine is up. The assertion stops here if the base fails, before gl_ and
    // director_ are used.
    ASSERT_NO_FATAL_FAILURE(EngineTest::SetUp());
    // The design size equals the view size, so one unit of layer position is one pixel and the
    // tests can use the same numbers for both.
    gl_->glView()->setDesignResolutionSize(64, 48, kResolutionExactFit);
    director_->setProjection(kCCDirectorProjection2D);
  }

  void TearDown() override {
    EngineTest::TearDown();
    HostSettings::shared().remove("accelerometer.port");
  }

  // Shows the scene and draws one frame.
  void show(CCScene* scene) {
    // Only the first scene starts the director; a later one replaces the scene that is running.
    // The flag is kept beside the director's own answer, so a second call never starts it twice.
    if (director_->getRunningScene() == nullptr && !shown_) {
      director_->runWithScene(scene);
      shown_ = true;
    } else {
      director_->replaceScene(scene);
    }
    RunLoop::main().runFrames(1);
  }

  static bool nearRGB(const Pixel& actual, const Pixel& expected, int tolerance) {
    for (int i = 0; i < 3; ++i) {
      if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) return false;
    }
    return true;
  }

  bool shown_ = false;
};

::testing::AssertionResult pixelIs(const HeadlessGL& gl, int x, int y, Pixel expected, int tolerance) {
  Pixel actual = gl.pixel(x, y);
  // Only red, green and blue are compared, each within the tolerance. The alpha in an expected
  // pixel has no effect on the result.
  for (int i = 0; i < 3; ++i) {
    if (std::abs(int(actual[i]) - int(expected[i])) > tolerance) {
      return ::testing::AssertionFailure()
             << "pixel (" << x << ", " << y << ") is " << int(actual[0]) << "," << int(actual[1]) << ","
             << int(actual[2]) << " not " << int(expected[0]) << "," << int(expected[1]) << "," << int(expected[2]);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Layers, PlainLayerCoversTheWindowFromItsLowerLeftCorner) {
  CCLayer* layer = CCLayer::create();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getContentSize().width, 64);
  EXPECT_EQ(layer->getContentSize().height, 48);
  EXPECT_EQ(layer->getAnchorPoint().x, 0.5f);
  EXPECT_EQ(layer->getAnchorPoint().y, 0.5f);
  EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
  EXPECT_EQ(layer->getTouchMode(), kCCTouchesOneByOne);
  layer->setPosition(CCPoint(5, 6));
  // The anchor is the middle of the layer, yet it is ignored for positioning. If it counted, the
  // box would start at (5 - 32, 6 - 24) = (-27, -18) instead of (5, 6).
  CCRect box = layer->boundingBox();
  EXPECT_EQ(box.origin.x, 5);
  EXPECT_EQ(box.origin.y, 6);
  CCRect cascade = layer->getCascadeBoundingBox();
  EXPECT_EQ(cascade.size.width, 64) << "a layer counts as the whole window for hit tests";
  EXPECT_EQ(cascade.size.height, 48);
}

TEST_F(Layers, ColorLayerFillsItsRectangleAndBlendsByItsAlpha) {
  CCScene* scene = CCScene::create();
  CCLayerColor* opaque = CCLayerColor::create(ccc4(255, 0, 0, 255), 32, 16);
  opaque->setPosition(CCPoint(8, 8));
  scene->addChild(opaque);
  // Added second, so it is drawn over the red layer where they overlap, x 32 to 39 and y 16 to 23.
  // There the blend gives 255 * 128/255 = 128 blue and leaves 255 * 127/255 = 127 red.
  CCLayerColor* half = CCLayerColor::create(ccc4(0, 0, 255, 128), 16, 16);
  half->setPosition(CCPoint(32, 16));
  scene->addChild(half);
  show(scene);

  const Pixel black{0, 0, 0, 255}, red{255, 0, 0, 255};
  // The red layer covers x 8 to 39 and y 8 to 23. The first two points lie inside it, and the
  // three black ones lie just beyond its left, right and top edges.
  EXPECT_TRUE(pixelIs(*gl_, 9, 9, red, 1));
  EXPECT_TRUE(pixelIs(*gl_, 30, 22, red, 1));
  EXPECT_TRUE(pixelIs(*gl_, 7, 9, black, 1));
  EXPECT_TRUE(pixelIs(*gl_, 40, 9, black, 1));
  EXPECT_TRUE(pixelIs(*gl_, 9, 24, black, 1));
  // Alpha 128 blended over red and over black.
  EXPECT_TRUE(pixelIs(*gl_, 34, 18, Pixel{127, 0, 128, 255}, 2));
  EXPECT_TRUE(pixelIs(*gl_, 45, 30, Pixel{0, 0, 128, 255}, 2));
  EXPECT_TRUE(pixelIs(*gl_, 49, 18, black, 1));

  // The right edge moves from 32 + 16 = 48 to 32 + 24 = 56, so x 53 is now covered, while x 49 was
  // still black in the frame before.
  half->changeWidth(24);
  opaque->setColor(ccc3(0, 255, 0));
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(pixelIs(*gl_, 53, 30, Pixel{0, 0, 128, 255}, 2)) << "the wider layer";
  EXPECT_TRUE(pixelIs(*gl_, 9, 9, Pixel{0, 255, 0, 255}, 1)) << "setColor reaches the drawn colours";
}

TEST_F(Layers, ColorLayerValues) {
  // Without a size the layer takes that of the window, hence the width of 64 below.
  CCLayerColor* layer = CCLayerColor::create(ccc4(10, 20, 30, 128));
  EXPECT_EQ(layer->getDisplayedOpacity(), 128);
  // The corner colours are stored as floats from 0 to 1, so each byte is divided by 255.
  EXPECT_FLOAT_EQ(layer->getSquareColors()[3].a, 128 / 255.0f);
  EXPECT_FLOAT_EQ(layer->getSquareColors()[0].g, 20 / 255.0f);
  EXPECT_EQ(layer->getContentSize().width, 64);
  for (CCLayerColor* made : {layer, CCLayerColor::create(), CCLayerColor::create(ccc4(1, 2, 3, 4), 5, 6)}) {
    EXPECT_EQ(made->getBlendFunc().src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(made->getBlendFunc().dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
  }
  // Constructed without init, this layer still has its initial blend function. The create calls
  // above end with the alpha blend whichever arguments they take.
  CCLayerColor bare;
  EXPECT_EQ(bare.getBlendFunc().src, static_cast<GLenum>(GL_ONE)) << "before init";
  layer->changeWidthAndHeight(7, 9);
  // The corners run lower left, lower right, upper left, upper right. The corner colours use the
  // same order, which the gradient tests rely on.
  const ccVertex2F* v = layer->getSquareVertices();
  EXPECT_EQ(v[1].x, 7);
  EXPECT_EQ(v[1].y, 0);
  EXPECT_EQ(v[2].x, 0);
  EXPECT_EQ(v[2].y, 9);
  EXPECT_EQ(v[3].x, 7);
  EXPECT_EQ(v[3].y, 9);
  // A colour layer does not take this flag: it still reads false after being set.
  layer->setOpacityModifyRGB(true);
  EXPECT_FALSE(layer->isOpacityModifyRGB());
}

TEST_F(Layers, GradientRunsFromStartToEndAlongItsVector) {
  CCScene* scene = CCScene::create();
  CCLayerGradient* gradient = CCLayerGradient::create(ccc4(255, 0, 0, 255), ccc4(0, 0, 255, 255));
  scene->addChild(gradient);
  show(scene);
  // The default vector (0, -1): start colour at the top edge, end colour at the bottom.
  EXPECT_TRUE(pixelIs(*gl_, 32, 47, Pixel{255, 0, 0, 255}, 6));
  // A pixel is sampled at its centre, half a pixel in from the edge, so the colour is already off
  // by about 255 * 0.5/48, or 3. The tolerance of 6 allows for that.
  EXPECT_TRUE(pixelIs(*gl_, 32, 0, Pixel{0, 0, 255, 255}, 6));
  // Row 24 is half way up, where both colours weigh the same. Two points far apart on that row
  // show that the colour does not vary sideways.
  EXPECT_TRUE(pixelIs(*gl_, 5, 24, Pixel{128, 0, 128, 255}, 6));
  EXPECT_TRUE(pixelIs(*gl_, 60, 24, Pixel{128, 0, 128, 255}, 6));

  // Vector (1, 1), compressed: exactly the start colour at (0, 0), the end at (w, h).
  gradient->setVector(CCPoint(1, 1));
  // Index 0 is the lower left corner and index 3 the upper right, the two ends of this diagonal.
  const ccColor4F* corners = gradient->getSquareColors();
  EXPECT_FLOAT_EQ(corners[0].r, 1);
  EXPECT_NEAR(corners[0].b, 0, 1e-6);
  EXPECT_NEAR(corners[3].r, 0, 1e-6);
  EXPECT_FLOAT_EQ(corners[3].b, 1);
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(pixelIs(*gl_, 0, 0, Pixel{255, 0, 0, 255}, 8));
  EXPECT_TRUE(pixelIs(*gl_, 63, 47, Pixel{0, 0, 255, 255}, 8));

  // A zero vector gives no direction to spread the colours along. Opposite corners are read to
  // show that the whole layer has one colour.
  gradient->setVector(CCPoint(0, 0));
  RunLoop::main().runFrames(1);
  EXPECT_TRUE(pixelIs(*gl_, 63, 0, Pixel{255, 0, 0, 255}, 1)) << "a zero vector shows the plain start colour";
  EXPECT_TRUE(pixelIs(*gl_, 0, 47, Pixel{255, 0, 0, 255}, 1));
}

TEST_F(Layers, GradientOpacitiesAndAccessors) {
  CCLayerGradient* gradient = CCLayerGradient::create(ccc4(255, 255, 255, 200), ccc4(0, 0, 0, 100), CCPoint(0, -1));
  EXPECT_EQ(gradient->getStartOpacity(), 200);
  EXPECT_EQ(gradient->getEndOpacity(), 100);
  // The layer's own opacity is separate from the start and end opacities and stays at full here.
  EXPECT_EQ(gradient->getDisplayedOpacity(), 255);
  EXPECT_TRUE(gradient->isCompressedInterpolation());
  // The pointer is fetched once and read again after the setters below, so the checks also depend
  // on the colours being updated in place.
  const ccColor4F* corners = gradient->getSquareColors();
  EXPECT_NEAR(corners[2].a, 200 / 255.0f, 1e-5) << "top edge: start opacity";
  EXPECT_NEAR(corners[0].a, 100 / 255.0f, 1e-5) << "bottom edge: end opacity";
  // 51 is a fifth of 255, so the start opacity goes from 200 to 40 and the end opacity from 100 to
  // 20.
  gradient->setOpacity(51);
  EXPECT_NEAR(corners[2].a, 200 * 0.2f / 255.0f, 1e-5) << "the layer's opacity scales both";
  EXPECT_NEAR(corners[0].a, 100 * 0.2f / 255.0f, 1e-5);

  gradient->setStartColor(ccc3(1, 2, 3));
  EXPECT_EQ(gradient->getStartColor().b, 3);
  gradient->setEndColor(ccc3(4, 5, 6));
  EXPECT_EQ(gradient->getEndColor().g, 5);
  // The vector points down, so the lower left corner carries the end colour, with its new green of
  // 5.
  EXPECT_NEAR(corners[0].g, 5 / 255.0f, 1e-5);
  gradient->setCompressedInterpolation(false);
  EXPECT_FALSE(gradient->isCompressedInterpolation());
  CCLayerGradient* plain = CCLayerGradient::create();
  EXPECT_EQ(plain->getStartOpacity(), 255);
  EXPECT_EQ(plain->getVector().y, -1);
}

TEST_F(Layers, MultiplexShowsOneLayerAtATime) {
  CCLayer* first = CCLayer::create();
  CCLayer* second = CCLayer::create();
  CCLayer* third = CCLayer::create();
  // The null pointer ends the argument list. The first layer is the one shown until a switch.
  CCLayerMultiplex* multiplex = CCLayerMultiplex::create(first, second, nullptr);
  ASSERT_NE(multiplex, nullptr);
  multiplex->addLayer(third);
  CCScene* scene = CCScene::create();
  scene->addChild(multiplex);
  show(scene);
  EXPECT_EQ(first->getParent(), multiplex);
  EXPECT_TRUE(first->isRunning());

  // Indices start at 0, so 2 is the layer appended by addLayer. The layer shown before leaves the
  // children and stops running, but it stays in the multiplex for a later switch.
  multiplex->switchTo(2);
  EXPECT_EQ(first->getParent(), nullptr);
  EXPECT_FALSE(first->isRunning());
  EXPECT_EQ(third->getParent(), multiplex);
  EXPECT_TRUE(third->isRunning()) << "the new layer enters the running scene";
  EXPECT_EQ(multiplex->getEnabledLayer(), 2u);

  // This extra reference keeps the layer alive through the release below, so its count can still
  // be read. Without it the two references dropped there could be the last ones.
  third->retain();
  const unsigned thirdRefs = third->retainCount();
  multiplex->switchToAndReleaseMe(1);
  EXPECT_EQ(third->retainCount(), thirdRefs - 2) << "removed from the children and let go by the array";
  EXPECT_FALSE(third->isRunning());
  third->release();
  EXPECT_EQ(second->getParent(), multiplex);

  CapturedStdout out;
  // Slot 2 was emptied by the release but still counts, which is why the message for index 7
  // speaks of 3 layers. Both refusals must leave the second layer in place.
  multiplex->switchTo(2);
  multiplex->switchTo(7);
  EXPECT_EQ(second->getParent(), multiplex) << "a released or missing layer is refused";
  EXPECT_NE(out.text().find("that layer was released"), std::string::npos) << out.text();
  EXPECT_NE(out.text().find("there are only 3 layers"), std::string::npos) << out.text();

  CCLayerMultiplex* empty = CCLayerMultiplex::create();
  empty->addLayer(first);
  empty->switchTo(0);
  EXPECT_EQ(empty->getChildrenCount(), 0u);
  // An array without layers gives nothing to show, so creation fails with a null result.
  EXPECT_EQ(CCLayerMultiplex::createWithArray(CCArray::create()), nullptr);
  CCLayerMultiplex* fromArray = CCLayerMultiplex::createWithArray(CCArray::create(first, second, nullptr));
  ASSERT_NE(fromArray, nullptr);
  // The array holds two layers, but only the one being shown becomes a child.
  EXPECT_EQ(fromArray->getChildrenCount(), 1u);
}

// A layer that notes the keypad messages it hears.
class KeypadLayer : public CCLayer {
 public:
  // The layer borrows the list and writes to it on every key, so the list must outlive its use.
  // The result is autoreleased: a caller that wants to keep it has to retain it or add it to a
  // parent.
  static KeypadLayer* create(std::vector<std::string>* heard, const std::string& name) {
    auto* layer = new KeypadLayer();
    layer->init();
    layer->heard_ = heard;
    layer->name_ = name;
    layer->autorelease();
    return layer;
  }
  void onBackClicked() override {
    heard_->push_back(name_ + " back");
    // The base method forwards the key to script listeners, so the override records first and then
    // lets that go on.
    CCLayer::onBackClicked();
  }
  void onMenuClicked() override {
    heard_->push_back(name_ + " menu");
    CCLayer::onMenuClicked();
  }

 private:
  std::vector<std::string>* heard_ = nullptr;
  std::string name_;
};

TEST_F(Layers, KeypadBackAndMenuReachEnabledRunningLayersOnly) {
  std::vector<std::string> heard;
  CCScene* scene = CCScene::create();
  KeypadLayer* enabled = KeypadLayer::create(&heard, "enabled");
  KeypadLayer* disabled = KeypadLayer::create(&heard, "disabled");
  // This layer is enabled but never joins the scene. Its name must therefore be absent from every
  // list below, which shows that the flag alone does not register a layer.
  KeypadLayer* early = KeypadLayer::create(&heard, "early");
  enabled->setKeypadEnabled(true);
  early->setKeypadEnabled(true);
  scene->addChild(enabled);
  scene->addChild(disabled);
  CCKeypadDispatcher* keypad = director_->getKeypadDispatcher();
  keypad->dispatchKeypadMSG(kTypeBackClicked);
  EXPECT_TRUE(heard.empty()) << "not running yet: only the flag is stored";

  show(scene);
  keypad->dispatchKeypadMSG(kTypeBackClicked);
  keypad->dispatchKeypadMSG(kTypeMenuClicked);
  EXPECT_EQ(heard, (std::vector<std::string>{"enabled back", "enabled menu"}));

  heard.clear();
  // Both layers are running now, so the setters register and unregister at once, with no need to
  // leave and enter again.
  disabled->setKeypadEnabled(true);
  enabled->setKeypadEnabled(false);
  keypad->dispatchKeypadMSG(kTypeBackClicked);
  EXPECT_EQ(heard, (std::vector<std::string>{"disabled back"}));

  heard.clear();
  // The keypad flag is still set here; leaving the scene is what ends the registration. The count
  // reaches zero because the enabled layer was switched off before and the early one never
  // entered.
  disabled->removeFromParent();
  keypad->dispatchKeypadMSG(kTypeBackClicked);
  EXPECT_TRUE(heard.empty()) << "a layer leaving the stage unregisters";
  EXPECT_EQ(keypad->getDelegateCount(), 0u);
  (void)early;
}

// A layer that only the keypad dispatcher holds, left by hand: it leaves to
// the end and goes after.
TEST_F(Layers, ALayerOnlyTheKeypadHoldsLeavesAndThenGoes) {
  // The destructor reports through the pointer, so it has to be set before the layer can be
  // destroyed.
  struct NotedLayer : CCLayer {
    bool* gone = nullptr;
    ~NotedLayer() override { *gone = true; }
  };
  bool gone = false;
  // The inner pool collects whatever is autoreleased while the layer is set up, and the pop below
  // drains it. No pending autorelease from this stretch can then keep the layer alive in the
  // dispatcher's place.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  auto* layer = new NotedLayer();
  layer->gone = &gone;
  layer->init();
  // Not running yet, so this only stores the flag; onEnter does the registering.
  layer->setKeypadEnabled(true);
  layer->onEnter();
  // Gives up the reference from new, which leaves the dispatcher as the last holder.
  layer->release();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  ASSERT_FALSE(gone) << "the keypad dispatcher holds it";
  // Unregistering drops the last reference while onExit is still at work, so the layer has to
  // survive until that call is done. Afterwards the pointer is dead and must not be used.
  layer->onExit();
  EXPECT_TRUE(gone);
  EXPECT_EQ(director_->getKeypadDispatcher()->getDelegateCount(), 0u);
}

TEST_F(Layers, KeypadAndAccelerometerReachScriptListeners) {
  ScopedRecordingScriptEngine engine;
  CCScene* scene = CCScene::create();
  CCLayer* layer = CCLayer::create();
  layer->addScriptEventListener(KEYPAD_EVENT, 3);
  layer->setKeypadEnabled(true);
  layer->setAccelerometerEnabled(true);
  scene->addChild(layer);
  show(scene);
  director_->getKeypadDispatcher()->dispatchKeypadMSG(kTypeBackClicked);
  director_->getKeypadDispatcher()->dispatchKeypadMSG(kTypeMenuClicked);
  std::vector<RecordedScriptCall> keys = engine->callsOf("dispatchKeypadEvent");
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0].subject, layer);
  // The number tells the keys apart: 1 for back, 2 for menu.
  EXPECT_EQ(keys[0].number, 1);
  EXPECT_EQ(keys[1].number, 2);

  CCAcceleration sample;
  sample.x = 0.5;
  layer->didAccelerate(&sample);
  std::vector<RecordedScriptCall> samples = engine->callsOf("dispatchAccelerometerEvent");
  ASSERT_EQ(samples.size(), 1u);
  // The script call carries the address of the caller's sample, not that of a copy.
  EXPECT_EQ(samples[0].argument, &sample);

  // This layer is called directly, without a dispatcher, so only its lack of listeners can hold
  // the script call back.
  CCLayer* silent = CCLayer::create();
  silent->onBackClicked();
  silent->didAccelerate(&sample);
  EXPECT_EQ(engine->countOf("dispatchKeypadEvent"), 2u) << "no listeners, no script call";
  // The layer leaves the stage while the recording engine is still installed, before the scope
  // ends.
  layer->removeAllScriptEventListeners();
  layer->removeFromParent();
}

TEST_F(Layers, AccelerometerDelegateFollowsTheRunningState) {
  // The dispatcher is shared and reports a single delegate, so the test ends with the layer
  // removed and the delegate back at null.
  AccelerometerDispatcher* dispatcher = AccelerometerDispatcher::sharedAccelerometerDispather();
  CCScene* scene = CCScene::create();
  CCLayer* layer = CCLayer::create();
  layer->setAccelerometerEnabled(true);
  scene->addChild(layer);
  EXPECT_EQ(dispatcher->getDelegate(), nullptr) << "not running: only the flag is stored";
  show(scene);
  EXPECT_EQ(dispatcher->getDelegate(), layer);
  // While the layer is running the setter takes effect at once, in both directions. Before the
  // scene was shown the same call had only set the flag.
  layer->setAccelerometerEnabled(false);
  EXPECT_EQ(dispatcher->getDelegate(), nullptr);
  layer->setAccelerometerEnabled(true);
  EXPECT_EQ(dispatcher->getDelegate(), layer);
  layer->removeFromParent();
  EXPECT_EQ(dispatcher->getDelegate(), nullptr) << "leaving the stage clears the delegate";
}

}  // namespace
}  // namespace cocos2d::testing
