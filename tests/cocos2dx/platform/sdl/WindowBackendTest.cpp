/*
 * Tests the SDL window back end on a real X display: where frames are drawn and how they reach the
 * window, and how SDL events become touches, keys, lifecycle events and resizes. WindowTest starts
 * an engine session without a director for each test and stops it afterwards. Input tests push SDL
 * events, which take effect once RunLoop::main() is refreshed or run. The last test draws one
 * scene through the window and the headless back ends in turn and compares the two frames.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/clipping/CCClippingNode.h"
#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/HostLifecycle.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/host/sdl/WindowBackend.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/rendertexture/CCRenderTexture.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "cocos2dx/scene/EngineSession.h"

using namespace cocos2d;

namespace {

using Pixel = std::vector<unsigned char>;

// Records what the view reports: one phase letter for each callback and one location for each
// touch in its set. The two lists line up by index as long as each set holds a single touch.
struct TouchLog : EGLTouchDelegate {
  std::vector<char> phases;
  std::vector<CCPoint> locations;
  void note(char phase, CCSet* set) {
    phases.push_back(phase);
    for (CCSetIterator it = set->begin(); it != set->end(); ++it)
      locations.push_back(static_cast<CCTouch*>(*it)->getLocationInView());
  }
  void touchesBegan(CCSet* s, CCEvent*) override { note('b', s); }
  void touchesMoved(CCSet* s, CCEvent*) override { note('m', s); }
  void touchesEnded(CCSet* s, CCEvent*) override { note('e', s); }
  void touchesCancelled(CCSet* s, CCEvent*) override { note('c', s); }
};

// A window of 48 x 32 pixels (content scale 1) with its view, on the display
// xvfb-run provides.
class WindowTest : public ::testing::Test {
 protected:
  // The back end's setting goes in before the session starts, and the cast below confirms that a
  // window back end came of it. A fatal failure here makes GoogleTest skip the test body, but
  // TearDown still runs.
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display: run under xvfb-run -a";
    HostSettings::shared().set("host.backend", "window");
    EngineSessionConfig config;
    config.width = 48;
    config.height = 32;
    config.scale = 1;
    // These tests issue GL calls and events themselves, so no director is needed to draw frames.
    config.director = false;
    ASSERT_TRUE(session.start(config));
    backend = dynamic_cast<WindowBackend*>(HostBackend::shared());
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(RunLoop::main().isPaced());
    view = session.view();
    // The design size equals the window size, so view coordinates and window pixels agree one to
    // one.
    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(48, 32, kResolutionShowAll);
  }

  void TearDown() override {
    // The delegate is a local of the test body and is already gone by now, so the view must drop
    // its pointer before the session stops.
    CCEGLView::sharedOpenGLView()->setTouchDelegate(nullptr);
    session.stop();
    HostSettings::shared().remove("host.backend");
  }

  // Rows count from the bottom, as in GL. The renderer's framebuffer stays bound afterwards.
  Pixel rendererPixel(int x, int y) {
    Pixel rgba(4);
    glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  // Reads what has arrived in the window instead of the renderer's framebuffer; rows count from
  // the bottom here too.
  Pixel windowPixel(int x, int y) {
    Pixel rgba(4);
    EXPECT_TRUE(backend->readWindowPixels(x, y, 1, 1, rgba.data()));
    return rgba;
  }

  // Two colours into the bound framebuffer: red in the bottom-left third of the
  // width and quarter of the height (16 x 8 of 48 x 32), blue elsewhere.
  static void drawPatternOfSize(int width, int height) {
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // glClear ignores the viewport but obeys the scissor box, which is why the box limits the red.
    // It has to be switched off again, or later clears would touch this corner alone.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, width / 3, height / 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }
  // The pattern over the renderer's 48 x 32 framebuffer.
  void drawPattern() {
    glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
    drawPatternOfSize(48, 32);
  }

  // Coordinates are window pixels from the top left. The event is merely queued here; a refresh of
  // the run loop delivers it.
  void pushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    // SDL_Event is a union, so only the member that belongs to the type may be filled in.
    if (type == SDL_MOUSEMOTION) {
      event.motion.windowID = SDL_GetWindowID(backend->window());
      event.motion.x = x;
      event.motion.y = y;
    } else {
      event.button.windowID = SDL_GetWindowID(backend->window());
      event.button.button = SDL_BUTTON_LEFT;
      event.button.x = x;
      event.button.y = y;
    }
    SDL_PushEvent(&event);
  }

  EngineSession session;
  // Both pointers are borrowed from the running session and are not deleted here.
  WindowBackend* backend = nullptr;
  EAGLView* view = nullptr;
};

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};

}  // namespace

TEST_F(WindowTest, FrameDrawnIntoTheRendererAppearsInTheWindowTheRightWayUp) {
  drawPattern();
  // The source is checked first, so a wrong pattern is not mistaken for a wrong copy.
  EXPECT_EQ(rendererPixel(2, 2), kRed);
  EXPECT_EQ(rendererPixel(30, 20), kBlue);
  backend->copyToWindow(view->renderer()->defaultFrameBuffer(), 48, 32);
  // An upside-down copy would show blue here, since the red lies at the bottom left.
  EXPECT_EQ(windowPixel(2, 2), kRed);
  // The red block is 16 x 8, so (15, 7) is its last pixel and (16, 7) the first blue one beside
  // it. A copy shifted by one column would fail one of the two.
  EXPECT_EQ(windowPixel(15, 7), kRed);
  EXPECT_EQ(windowPixel(16, 7), kBlue);
  EXPECT_EQ(windowPixel(47, 31), kBlue);
  CCEGLView::sharedOpenGLView()->swapBuffers();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // The next frame of the same size replaces the last one.
  glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
  // A full clear to a third colour, so anything left of the first frame would show.
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  backend->copyToWindow(view->renderer()->defaultFrameBuffer(), 48, 32);
  const Pixel green{0, 255, 0, 255};
  EXPECT_EQ(windowPixel(2, 2), green);
  EXPECT_EQ(windowPixel(47, 31), green);
}

TEST_F(WindowTest, OnlyADrawableOfAnotherSizeThanTheWindowHasAFramebufferOfItsOwn) {
  // Pixel for pixel: the window's own framebuffer, with what the engine's would have.
  EXPECT_EQ(view->renderer()->defaultFrameBuffer(), 0u);
  EXPECT_EQ(view->renderer()->depthRenderbuffer(), 0u);
  // The binding starts at -1, a value GL does not report, so a query that wrote nothing could not
  // pass for framebuffer 0.
  GLint bound = -1, alpha = 0, depth = 0, stencil = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  glGetIntegerv(GL_ALPHA_BITS, &alpha);
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_EQ(alpha, 8);
  EXPECT_GE(depth, 24);
  EXPECT_EQ(stencil, 8);

  // Once the view's size differs from the window's, frames need a framebuffer of their own with
  // depth storage, and that one must be left bound and complete.
  view->setFrame(CCRect(0, 0, 24, 16));  // the window stays 48 x 32
  const GLuint own = view->renderer()->defaultFrameBuffer();
  ASSERT_NE(own, 0u);
  EXPECT_NE(view->renderer()->depthRenderbuffer(), 0u);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, GLint(own));
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  drawPatternOfSize(24, 16);
  // Scaled over the whole window, away from the colours' edge.
  backend->copyToWindow(own, 24, 16);
  // The 24 x 16 pattern has red in 8 x 4 pixels, which doubles to 16 x 8 in the window: (3, 2)
  // falls inside it and (30, 20) outside.
  EXPECT_EQ(windowPixel(3, 2), kRed);
  EXPECT_EQ(windowPixel(30, 20), kBlue);

  // Going back to the window's size must delete the extra framebuffer, not just unbind it, or each
  // change of size would leak one.
  view->setFrame(CCRect(0, 0, 48, 32));
  EXPECT_EQ(view->renderer()->defaultFrameBuffer(), 0u);
  EXPECT_FALSE(glIsFramebuffer(own));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(bound, 0);
  EXPECT_FLOAT_EQ(view->surfaceSize().width, 48);
}

// Sets up GL state the engine might rely on, presents a frame, then reads each value back. Code
// drawn after a present would otherwise start with a foreign texture, viewport or alignment.
TEST_F(WindowTest, PresentLeavesTheEngineGLStateAsItWas) {
  drawPattern();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_BLEND);
  // The viewport is an odd one and the alignment below is not GL's default of 4, so resetting to
  // defaults instead of restoring would be noticed.
  glViewport(1, 2, 3, 4);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  GLuint framebuffer = view->renderer()->defaultFrameBuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);

  view->swapBuffers();

  GLint value = 0, viewport[4] = {0, 0, 0, 0};
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  EXPECT_EQ(value, GLint(texture));
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &value);
  EXPECT_EQ(value, GLint(framebuffer));
  glGetIntegerv(GL_CURRENT_PROGRAM, &value);
  EXPECT_EQ(value, 0);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
  EXPECT_EQ(value, 2);
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{1, 2, 3, 4}));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // Undoes what the test itself switched on.
  glDisable(GL_BLEND);
  glDeleteTextures(1, &texture);
}

TEST_F(WindowTest, MouseAndFingersBecomeViewTouches) {
  TouchLog log;
  CCEGLView::sharedOpenGLView()->setTouchDelegate(&log);
  pushMouse(SDL_MOUSEMOTION, 1, 1);  // no button down: not a touch
  pushMouse(SDL_MOUSEBUTTONDOWN, 10, 20);
  pushMouse(SDL_MOUSEMOTION, 12, 21);
  pushMouse(SDL_MOUSEBUTTONUP, 12, 21);
  // SDL gives finger positions as fractions of the window: 0.5 of 48 is 24 and 0.25 of 32 is 8, as
  // expected for location 3 below.
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  SDL_PushEvent(&finger);
  // The same event can be changed and pushed again because SDL_PushEvent copies it into the queue.
  finger.type = SDL_FINGERUP;
  SDL_PushEvent(&finger);
  RunLoop::main().refresh();

  // Mouse down, move and up, then finger down and up. The first motion leaves no entry, as no
  // button was held.
  EXPECT_EQ(log.phases, (std::vector<char>{'b', 'm', 'e', 'b', 'e'}));
  ASSERT_EQ(log.locations.size(), 5u);
  EXPECT_FLOAT_EQ(log.locations[0].x, 10);
  EXPECT_FLOAT_EQ(log.locations[0].y, 20);
  EXPECT_FLOAT_EQ(log.locations[2].x, 12);
  EXPECT_FLOAT_EQ(log.locations[3].x, 24);
  EXPECT_FLOAT_EQ(log.locations[3].y, 8);
}

TEST_F(WindowTest, MinimisingAndRestoringReachTheLifecycleHandlerInThePlatformOrder) {
  RunLoop::main().refresh();  // the window's own start-up events go first
  std::vector<HostLifecycleEvent> posted;
  // The handler holds a reference to the local list, so it is removed before the test ends.
  HostLifecycle::setHandler([&](HostLifecycleEvent event) { posted.push_back(event); });
  // Minimised and hidden arrive one after the other but count as one trip to the background. With
  // the restore, three window events give four lifecycle events and no repeats.
  for (Uint8 change : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_RESTORED}) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(backend->window());
    event.window.event = change;
    SDL_PushEvent(&event);
  }
  RunLoop::main().refresh();
  HostLifecycle::setHandler(nullptr);
  EXPECT_EQ(posted, (std::vector<HostLifecycleEvent>{
                        HostLifecycleEvent::WillResignActive, HostLifecycleEvent::DidEnterBackground,
                        HostLifecycleEvent::WillEnterForeground, HostLifecycleEvent::DidBecomeActive}));
}

TEST_F(WindowTest, QuitEndsTheRunLoop) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The quit is already queued when the loop starts, so the result is 1 and not the 1000 passed
  // in.
  EXPECT_EQ(RunLoop::main().run(1000), 1u);
}

TEST_F(WindowTest, ResizedWindowLaysTheViewOutAgain) {
  // The wait below ends after a fixed number of refreshes, so a size event that never comes makes
  // the expectations fail instead of hanging the test.
  SDL_SetWindowSize(backend->window(), 64, 40);
  // The X server answers asynchronously; pump until its size event has come.
  for (int i = 0; i < 100000 && view->getWidth() != 64; ++i) RunLoop::main().refresh();
  EXPECT_FLOAT_EQ(view->surfaceSize().width, 64);
  EXPECT_FLOAT_EQ(view->surfaceSize().height, 40);
  EXPECT_EQ(view->getWidth(), 64);
}

namespace {

// Stands for a text field: it collects inserted text and counts backspaces and keyboard notices.
// Both can... methods answer true so that attaching and detaching are allowed.
struct KeyLog : CCIMEDelegate {
  std::string text;
  int backspaces = 0;
  int shows = 0, hides = 0;
  bool canAttachWithIME() override { return true; }
  bool canDetachWithIME() override { return true; }
  // Appends by the given length and does not look for a terminator.
  void insertText(const char* t, int length) override { text.append(t, std::size_t(length)); }
  void deleteBackward() override { ++backspaces; }
  void keyboardDidShow(CCIMEKeyboardNotificationInfo&) override { ++shows; }
  void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { ++hides; }
};

void pushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The event holds a small fixed array; snprintf cuts longer text to fit and still ends it with a
  // zero.
  std::snprintf(event.text.text, sizeof event.text.text, "%s", text);
  SDL_PushEvent(&event);
}

void pushKey(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

}  // namespace

TEST_F(WindowTest, TypedKeysReachTheAttachedDelegateOnlyWhileItHasTheKeyboard) {
  KeyLog log;
  // Nothing is attached yet, so this text must be lost and not saved up for later.
  pushText("early");
  RunLoop::main().refresh();
  ASSERT_TRUE(log.attachWithIME());
  // Attaching alone is not the whole of it: the keyboard is asked for separately, and that is what
  // brings the single show notice.
  CCEGLView::sharedOpenGLView()->setIMEKeyboardState(true);
  pushText("h\xc3\xa9");
  pushKey(SDLK_BACKSPACE);
  pushKey(SDLK_RETURN);
  RunLoop::main().refresh();
  // The two bytes of the UTF-8 letter arrive together, and Return arrives as a newline. Backspace
  // comes through deleteBackward, so it removes nothing from the logged text.
  EXPECT_EQ(log.text, "h\xc3\xa9\n");
  EXPECT_EQ(log.backspaces, 1);
  EXPECT_EQ(log.shows, 1) << "a desktop keyboard is announced once it is asked for";
  EXPECT_TRUE(view->isKeyboardShown());
  CCEGLView::sharedOpenGLView()->setIMEKeyboardState(false);
  // The delegate is still attached at this point, but the keyboard has been put away, so the text
  // must not reach it.
  pushText("late");
  RunLoop::main().refresh();
  EXPECT_EQ(log.text, "h\xc3\xa9\n");
  EXPECT_EQ(log.hides, 1);
  EXPECT_FALSE(view->isKeyboardShown());
  EXPECT_TRUE(log.detachWithIME());
}

namespace {

// The second frame of a scene drawn by the director through a back end, read
// as it is presented: a blue ground; red clipped by a stencil to the left 16 pixels;
// a render texture drawn during each frame (its own framebuffer, then back to
// the view's) showing white with a green corner; after it, magenta in the top
// left corner; and half-transparent yellow written as it stands (alpha too)
// in the top right corner.
std::vector<unsigned char> sceneFrame(bool window, bool* drawnIntoWindow) {
  HostSettings::shared().set("host.backend", window ? "window" : "headless");
  EngineSession session;
  EngineSessionConfig config;
  config.width = 48;
  config.height = 32;
  config.scale = 1;
  // Without a session the setting is still removed and an empty frame returned, which the caller's
  // size check turns into a failure.
  if (!session.start(config)) {
    HostSettings::shared().remove("host.backend");
    ADD_FAILURE() << "no session";
    return {};
  }
  *drawnIntoWindow = session.view()->renderer()->defaultFrameBuffer() == 0;
  CCEGLView::sharedOpenGLView()->setDesignResolutionSize(48, 32, kResolutionShowAll);
  // The create calls hand out autoreleased objects. The pool is popped only after runWithScene,
  // when the director holds the scene; popping earlier would free it.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCScene* scene = CCScene::create();
  scene->addChild(CCLayerColor::create(ccc4(0, 0, 255, 255)));

  // The stencil layer is 16 wide and 32 high, so of the red layer only columns 0 to 15 are drawn.
  CCClippingNode* clip = CCClippingNode::create(CCLayerColor::create(ccc4(255, 255, 255, 255), 16, 32));
  clip->addChild(CCLayerColor::create(ccc4(255, 0, 0, 255)));
  scene->addChild(clip);

  CCRenderTexture* texture = CCRenderTexture::create(16, 16, kCCTexture2DPixelFormat_RGBA8888, GL_DEPTH24_STENCIL8_OES);
  texture->setAutoDraw(true);
  texture->setClearFlags(GL_COLOR_BUFFER_BIT);
  texture->setClearColor(ccc4f(1, 1, 1, 1));
  texture->addChild(CCLayerColor::create(ccc4(0, 255, 0, 255), 6, 6));
  // The texture is centred on this point, so its 16 x 16 pixels cover columns 22 to 37 and rows 4
  // to 19, with the green corner at columns 22 to 27 and rows 4 to 9.
  texture->setPosition(CCPoint(30, 12));
  scene->addChild(texture);

  CCLayerColor* corner = CCLayerColor::create(ccc4(255, 0, 255, 255), 4, 4);
  corner->setPosition(CCPoint(0, 28));
  scene->addChild(corner);
  CCLayerColor* translucent = CCLayerColor::create(ccc4(255, 255, 0, 128), 4, 4);
  // One and zero replace what is there instead of mixing with it, so the layer's alpha of 128
  // lands in the framebuffer.
  translucent->setBlendFunc(ccBlendFunc{GL_ONE, GL_ZERO});
  translucent->setPosition(CCPoint(44, 28));
  scene->addChild(translucent);

  CCDirector* director = session.director();
  director->runWithScene(scene);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // The render texture shows what it drew the frame before.
  director->drawScene();
  CCES2Renderer* renderer = session.view()->renderer();
  // Must be asked for before the frame is drawn, as it applies to the next one.
  renderer->captureNextFrame();
  director->drawScene();
  std::vector<unsigned char> frame = renderer->capturedFrame();
  session.stop();
  HostSettings::shared().remove("host.backend");
  return frame;
}

}  // namespace

TEST(WindowFrame, SceneDrawnStraightIntoTheWindowReadsBackAsHeadless) {
  ASSERT_TRUE(std::getenv("DISPLAY")) << "needs an X display: run under xvfb-run -a";
  // Each flag starts as the opposite of what is expected, so a sceneFrame that failed before
  // setting it cannot pass.
  bool intoWindow = false, headlessIntoWindow = true;
  const std::vector<unsigned char> shown = sceneFrame(true, &intoWindow);
  const std::vector<unsigned char> headless = sceneFrame(false, &headlessIntoWindow);
  EXPECT_TRUE(intoWindow);
  EXPECT_FALSE(headlessIntoWindow);
  ASSERT_EQ(shown.size(), size_t(48 * 32 * 4));
  ASSERT_EQ(headless.size(), shown.size());

  // Cuts the four bytes of one pixel from the frame, rows counted from the bottom: (1, 30) starts
  // at (30 * 48 + 1) * 4 = 5764.
  auto at = [&](int x, int y) { return Pixel(shown.begin() + (y * 48 + x) * 4, shown.begin() + (y * 48 + x) * 4 + 4); };
  struct Case {
    int x, y;
    Pixel rgba;
  };
  // Columns 15 and 16 lie on either side of the stencil's edge. The next two points hit the render
  // texture's green corner and its white, then come the magenta corner and bare ground.
  for (const Case& c : {Case{2, 2, kRed},
                        {15, 20, kRed},
                        {16, 20, kBlue},
                        {23, 5, {0, 255, 0, 255}},
                        {35, 18, {255, 255, 255, 255}},
                        {1, 30, {255, 0, 255, 255}},
                        {40, 2, kBlue}})
    EXPECT_EQ(at(c.x, c.y), c.rgba) << c.x << "," << c.y;
  // The layer was written with alpha 128; an opaque window surface would give 255 here.
  EXPECT_LT(int(at(46, 30)[3]), 200) << "the window keeps alpha";

  int worst = 0;
  // The sizes were asserted equal above, so one index serves both frames. The largest difference
  // over all channels may be 1, which allows for rounding.
  for (size_t i = 0; i < shown.size(); ++i) worst = std::max(worst, std::abs(int(shown[i]) - int(headless[i])));
  EXPECT_LE(worst, 1);
}
