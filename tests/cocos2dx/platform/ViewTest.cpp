/*
 * Exercises the GL view without a window: framebuffer set-up, point-to-pixel mapping, frame ticks,
 * touch delivery and the choice of back end. Typically a HeadlessGL object creates the view, the
 * test calls it as the platform would, and the results are read from GL state, pixels, captured
 * stdout or the two recording doubles below. The director bridge, touch delegate, settings, back
 * end and main run loop outlive a single test, so tests that set one clear it again before their
 * local objects go away.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/platform/CCCommon.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/DirectorBridge.h"
#include "cocos2dx/platform/host/InputScript.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCDirectorCaller.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"

using namespace cocos2d;

namespace {

using Pixel = HeadlessGL::Pixel;

// Counts each phase's calls and the touches they carried.
struct CountingDelegate : EGLTouchDelegate {
  int began = 0, moved = 0, ended = 0, cancelled = 0;
  int beganTouches = 0, endedTouches = 0;
  std::vector<CCPoint> beganAt;
  void touchesBegan(CCSet* s, CCEvent*) override {
    ++began;
    beganTouches += s->count();
    for (CCSetIterator it = s->begin(); it != s->end(); ++it)
      beganAt.push_back(static_cast<CCTouch*>(*it)->getLocationInView());
  }
  void touchesMoved(CCSet*, CCEvent*) override { ++moved; }
  void touchesEnded(CCSet* s, CCEvent*) override {
    ++ended;
    endedTouches += s->count();
  }
  void touchesCancelled(CCSet*, CCEvent*) override { ++cancelled; }
};

struct RecordingDirector : DirectorBridge {
  int frames = 0, draws = 0;
  bool contextCurrentAtTick = false;
  void mainLoop() override {
    ++frames;
    contextCurrentAtTick = EAGLView::sharedEGLView()->context()->isCurrent();
  }
  void drawScene() override { ++draws; }
  void designResolutionChanged(const CCSize&) override {}
  CCPoint convertToGL(const CCPoint& p) override { return p; }
};

// Returns the name of the renderbuffer on one attachment point of the currently bound framebuffer,
// so callers must bind first. Zero means that nothing is attached or that the object is not a
// renderbuffer. The type is asked for first because ES 2 raises a GL error when the name is
// queried on an empty attachment, and that error would linger for a later check.
GLint attachedName(GLenum attachment) {
  GLint type = GL_NONE, name = 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type != GL_RENDERBUFFER) return 0;
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  return name;
}

}  // namespace

TEST(HeadlessView, ClearsThroughTheViewScissorAndReadsBack) {
  HeadlessGL gl(64, 64);
  ASSERT_TRUE(gl.ok());
  CCEGLView* view = gl.glView();
  view->setDesignResolutionSize(32, 32, kResolutionShowAll);  // 2 pixels a point

  // Blue is laid down with the scissor off, so whatever stays blue after the red clear lies
  // outside the box.
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_SCISSOR_TEST);
  // The corner 4, 8 doubles to 8, 16 and the size 10, 6 to 20, 12. The far edge 28 is exclusive,
  // which is why pixel 27 is red and 28 is blue.
  view->setScissorInPoints(4, 8, 10, 6);  // pixels (8, 16) to (28, 28)
  EXPECT_TRUE(view->isScissorEnabled());
  CCRect box = view->getScissorRect();
  EXPECT_TRUE(box.equals(CCRect(4, 8, 10, 6)));
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  view->swapBuffers();
  EXPECT_EQ(reportPendingGLError("test", 0), GLenum(GL_NO_ERROR));

  EXPECT_TRUE(HeadlessGL::near(gl.pixel(8, 16), Pixel{255, 0, 0, 255}));
  EXPECT_TRUE(HeadlessGL::near(gl.pixel(27, 27), Pixel{255, 0, 0, 255}));
  EXPECT_TRUE(HeadlessGL::near(gl.pixel(28, 27), Pixel{0, 0, 255, 255}));
  EXPECT_TRUE(HeadlessGL::near(gl.pixel(7, 16), Pixel{0, 0, 255, 255}));
  EXPECT_TRUE(HeadlessGL::near(gl.pixel(63, 63), Pixel{0, 0, 255, 255}));

  view->setViewPortInPoints(1, 2, 3, 4);
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{2, 4, 6, 8}));
}

// A box past int's range has no defined cast: it is clamped (NaN gives 0)
// and logged, for the viewport and the scissor alike.
TEST(HeadlessView, BoxesPastThePixelRangeAreClamped) {
  HeadlessGL gl(64, 64);
  ASSERT_TRUE(gl.ok());
  CCEGLView* view = gl.glView();
  view->setDesignResolutionSize(64, 64, kResolutionShowAll);
  const float nan = std::nanf("");
  // 3e9 exceeds INT_MAX (2147483647) and -1e30 lies under INT_MIN; one coordinate per case is out
  // of range while the other must pass through unchanged.
  struct Case {
    float x, y;
    GLint pixelX, pixelY;
  } cases[] = {
      {3e9f, 5, INT_MAX, 5},
      {nan, 7, 0, 7},
      {2, -1e30f, 2, INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pixelX);
    // GL bounds the viewport's corner itself: compare with what it makes of the clamped one.
    GLint expectedViewport[4], viewport[4], scissor[4];
    glViewport(c.pixelX, c.pixelY, 10, 10);
    glGetIntegerv(GL_VIEWPORT, expectedViewport);
    // The viewport is put back to a known value so that the comparison cannot pass on what the
    // reference call left behind.
    glViewport(0, 0, 64, 64);
    CapturedStdout log;
    view->setViewPortInPoints(c.x, c.y, 10, 10);
    view->setScissorInPoints(c.x, c.y, 10, 10);
    const std::string text = log.text();
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), std::vector<GLint>(expectedViewport, expectedViewport + 4));
    EXPECT_EQ(std::vector<GLint>(scissor, scissor + 2), (std::vector<GLint>{c.pixelX, c.pixelY}));
    EXPECT_NE(text.find("setViewPortInPoints"), std::string::npos);
    EXPECT_NE(text.find("setScissorInPoints"), std::string::npos);
  }
}

TEST(HeadlessView, PackedDepthStencilIsAttachedTwiceWithEightStencilBits) {
  HeadlessGL gl(16, 16);
  ASSERT_TRUE(gl.ok());
  CCES2Renderer* renderer = gl.view()->renderer();
  // The bit counts are those of the bound framebuffer, so the view's own must be bound before
  // asking.
  glBindFramebuffer(GL_FRAMEBUFFER, renderer->defaultFrameBuffer());
  GLint stencilBits = 0, depthBits = 0;
  glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  EXPECT_EQ(stencilBits, 8);
  EXPECT_GE(depthBits, 24);
  ASSERT_NE(renderer->depthRenderbuffer(), 0u);
  // One renderbuffer holds both depth and stencil, so the same name has to appear at both points.
  EXPECT_EQ(attachedName(GL_DEPTH_ATTACHMENT), GLint(renderer->depthRenderbuffer()));
  EXPECT_EQ(attachedName(GL_STENCIL_ATTACHMENT), GLint(renderer->depthRenderbuffer()));
  EXPECT_EQ(attachedName(GL_COLOR_ATTACHMENT0), GLint(renderer->colorRenderBuffer()));
  EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
  EXPECT_EQ(renderer->pixelFormat(), GLuint(GL_RGBA8_OES));
  EXPECT_EQ(renderer->msaaFrameBuffer(), 0u);
}

TEST(HeadlessView, OtherDepthFormatsAttachDepthOnlyOrNothing) {
  {
    // The braces end the first HeadlessGL before the second is built with format 0, which means no
    // depth buffer at all.
    HeadlessGL gl(16, 16, GL_DEPTH_COMPONENT16);
    ASSERT_TRUE(gl.ok());
    glBindFramebuffer(GL_FRAMEBUFFER, gl.view()->renderer()->defaultFrameBuffer());
    EXPECT_NE(attachedName(GL_DEPTH_ATTACHMENT), 0);
    EXPECT_EQ(attachedName(GL_STENCIL_ATTACHMENT), 0);
  }
  {
    HeadlessGL gl(16, 16, 0);
    ASSERT_TRUE(gl.ok());
    glBindFramebuffer(GL_FRAMEBUFFER, gl.view()->renderer()->defaultFrameBuffer());
    EXPECT_EQ(gl.view()->renderer()->depthRenderbuffer(), 0u);
    EXPECT_EQ(attachedName(GL_DEPTH_ATTACHMENT), 0);
  }
}

TEST(HeadlessView, LayoutReallocatesAtTheNewSizeKeepsTheDepthNameAndDrawsAFrame) {
  HeadlessGL gl(16, 16);
  ASSERT_TRUE(gl.ok());
  RecordingDirector director;
  DirectorBridge::install(&director);
  EAGLView* view = gl.view();
  GLuint depth = view->renderer()->depthRenderbuffer();
  CapturedStdout out;
  // Resizing lays the view out and draws a frame at once: drawScene is counted although the test
  // turns no run loop.
  view->hostResized(40, 24);  // a window resize, in pixels
  std::string log = out.text();
  DirectorBridge::install(nullptr);
  EXPECT_NE(log.find("cocos2d: surface size: 40x24"), std::string::npos) << log;
  EXPECT_EQ(view->renderer()->depthRenderbuffer(), depth);
  EXPECT_FLOAT_EQ(view->surfaceSize().width, 40);
  EXPECT_FLOAT_EQ(view->surfaceSize().height, 24);
  EXPECT_EQ(director.draws, 1);
  glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Pixel 39, 23 is the far corner of the new size and lies outside the old 16x16, so it shows
  // that the colour storage really grew.
  EXPECT_TRUE(HeadlessGL::near(gl.pixel(39, 23), Pixel{0, 255, 0, 255}));
  CCPoint surface = view->convertPointFromViewToSurface(CCPoint(20, 12));
  EXPECT_FLOAT_EQ(surface.x, 20);
  EXPECT_FLOAT_EQ(surface.y, 12);
}

TEST(HeadlessView, PixelsFollowTheScreenScale) {
  // The scale is set before the view is built, so 320x568 points give 640x1136 pixels.
  HostSettings::shared().set("screen.scale", "2");
  HostBackend::setShared(std::make_unique<HeadlessBackend>());
  // The view belongs to this pool: popping it destroys the view, which clears the shared pointer
  // while the back end is still installed.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EAGLView* view = EAGLView::viewWithFrame(CCRect(0, 0, 320, 568), kEAGLColorFormatRGBA8, GL_DEPTH24_STENCIL8_OES,
                                           false, nullptr, false, 0);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(EAGLView::sharedEGLView(), view);
  EXPECT_EQ(view->getWidth(), 640);
  EXPECT_EQ(view->getHeight(), 1136);
  EXPECT_FLOAT_EQ(view->surfaceSize().height, 1136);
  CCRect r = view->convertRectFromViewToSurface(CCRect(10, 20, 30, 40));
  EXPECT_TRUE(r.equals(CCRect(20, 40, 60, 80)));
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(EAGLView::sharedEGLView(), nullptr);
  HostSettings::shared().remove("screen.scale");
  HostBackend::setShared(nullptr);
}

TEST(HeadlessView, ColourFormatNames) {
  EXPECT_EQ(EAGLView::convertPixelFormat("EAGLColorFormat565"), GLenum(GL_RGB565));
  EXPECT_EQ(EAGLView::convertPixelFormat(kEAGLColorFormatRGBA8), GLenum(GL_RGBA8_OES));
  // Unknown names and null fall back to RGBA8 instead of failing.
  EXPECT_EQ(EAGLView::convertPixelFormat("anything"), GLenum(GL_RGBA8_OES));
  EXPECT_EQ(EAGLView::convertPixelFormat(nullptr), GLenum(GL_RGBA8_OES));
}

#ifndef NDEBUG
TEST(HeadlessView, PendingGLErrorIsReportedWithItsCodeFunctionAndLine) {
  HeadlessGL gl(16, 16);
  ASSERT_TRUE(gl.ok());
  glEnable(0x7FFF);
  CapturedStdout out;
  GLenum error = CHECK_GL_ERROR_DEBUG();
  // This must stay directly under the macro call, since the expected text holds the line of that
  // call. TestBody is the method gtest generates around a test.
  int line = __LINE__ - 1;
  EXPECT_EQ(error, GLenum(GL_INVALID_ENUM));
  EXPECT_EQ(out.text(), "OpenGL error 0x0500 in TestBody " + std::to_string(line) + "\n");
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
#else
TEST(HeadlessView, OptimisedBuildsLeaveAPendingGLErrorUnreported) {
  HeadlessGL gl(16, 16);
  ASSERT_TRUE(gl.ok());
  glEnable(0x7FFF);
  CapturedStdout out;
  // With NDEBUG the macro yields GL_NO_ERROR without fetching the error from GL, which therefore
  // stays pending until glGetError reads it below.
  EXPECT_EQ(CHECK_GL_ERROR_DEBUG(), GLenum(GL_NO_ERROR));
  EXPECT_EQ(out.text(), "");
  EXPECT_EQ(glGetError(), GLenum(GL_INVALID_ENUM));
}
#endif

TEST(HeadlessView, TicksMakeTheContextCurrentAndEndStopsThem) {
  HeadlessGL gl(16, 16);
  ASSERT_TRUE(gl.ok());
  RunLoop::main().reset();
  RecordingDirector director;
  DirectorBridge::install(&director);
  CCDirectorCaller::sharedDirectorCaller()->startMainLoop();
  // Dropping the context first means the director can find it current only if something in the
  // tick makes it so.
  gl.view()->context()->clearCurrent();
  RunLoop::main().runFrames(3);
  EXPECT_EQ(director.frames, 3);
  EXPECT_TRUE(director.contextCurrentAtTick);

  // Ending takes the view out of its window, so an extra reference keeps it alive until it is
  // added back; the release below balances this once the window has it again.
  gl.view()->retain();
  CCEGLView::sharedOpenGLView()->end();
  EXPECT_FALSE(gl.view()->isInWindow());
  RunLoop::main().runFrames(3);
  EXPECT_EQ(director.frames, 3);
  EXPECT_TRUE(CCEGLView::sharedOpenGLView()->isOpenGLReady());
  gl.view()->addToWindow();  // back for the fixture to take down
  gl.view()->release();
  DirectorBridge::install(nullptr);
  RunLoop::main().reset();
}

TEST(HeadlessView, PlatformTouchesReachTheDelegateInChunksOfTen) {
  HeadlessGL gl(64, 64);
  ASSERT_TRUE(gl.ok());
  CountingDelegate delegate;
  CCEGLView* view = gl.glView();
  view->setDesignResolutionSize(64, 64, kResolutionShowAll);
  view->setTouchDelegate(&delegate);

  std::vector<HostTouch> touches;
  // The 23 touches are handed on as 10, 10 and 3. Their ids exceed 32 bits, so they must be kept
  // in a 64-bit type.
  for (int i = 0; i < 23; ++i) touches.push_back({0x100000000LL + i, float(i), 2.0f * i});
  gl.view()->hostTouches(HostTouchPhase::Began, touches.data(), int(touches.size()));
  // The first part of ten fills the five slots; the two later parts find none free.
  EXPECT_EQ(delegate.began, 1);
  EXPECT_EQ(delegate.beganTouches, 5);
  gl.view()->hostTouches(HostTouchPhase::Ended, touches.data(), int(touches.size()));
  // An end calls the delegate for all three parts even when a part matches no slot, whereas a
  // began without a free slot stays silent. The touch total is still the five that were tracked.
  EXPECT_EQ(delegate.ended, 3);
  EXPECT_EQ(delegate.endedTouches, 5);

  // While the keyboard is up a began never arrives, but its end still does;
  // the view keeps the keyboard.
  gl.view()->setKeyboardShown(true);
  gl.view()->becomeFirstResponder();
  gl.view()->hostTouches(HostTouchPhase::Began, touches.data(), 1);
  gl.view()->hostTouches(HostTouchPhase::Moved, touches.data(), 1);
  gl.view()->hostTouches(HostTouchPhase::Ended, touches.data(), 1);
  EXPECT_TRUE(gl.view()->isFirstResponder());
  gl.view()->resignFirstResponder();
  EXPECT_EQ(delegate.began, 1);
  // Moves of a touch that never got a slot are dropped, while its end adds a call with an empty
  // set: ended goes from 3 to 4 and endedTouches stays 5.
  EXPECT_EQ(delegate.moved, 0);
  EXPECT_EQ(delegate.ended, 4);
  EXPECT_EQ(delegate.endedTouches, 5);
  gl.view()->setKeyboardShown(false);
  view->setTouchDelegate(nullptr);
}

TEST(HeadlessView, InputScriptTapsThroughTheSameTouchPath) {
  HeadlessGL gl(64, 64);
  ASSERT_TRUE(gl.ok());
  RunLoop::main().reset();
  CountingDelegate delegate;
  CCEGLView* view = gl.glView();
  view->setDesignResolutionSize(32, 32, kResolutionShowAll);
  view->setTouchDelegate(&delegate);
  InputScript script;
  // The fields are refresh, phase, touch id and a position in pixels; at 2 pixels a unit, 20, 40
  // reaches the delegate as 10, 20.
  ASSERT_TRUE(script.loadText("1 began 4 20 40\n2 moved 4 22 42\n3 ended 4 22 42\n"));
  InputScriptPlayer player(script, gl.view());
  player.start(RunLoop::main());
  RunLoop::main().runFrames(5);
  EXPECT_EQ(delegate.began, 1);
  EXPECT_EQ(delegate.moved, 1);
  EXPECT_EQ(delegate.ended, 1);
  ASSERT_EQ(delegate.beganAt.size(), 1u);
  EXPECT_FLOAT_EQ(delegate.beganAt[0].x, 10);
  EXPECT_FLOAT_EQ(delegate.beganAt[0].y, 20);
  view->setTouchDelegate(nullptr);
  player.stop();
  RunLoop::main().reset();
}

TEST(HeadlessView, NoViewWithoutAGLContext) {
  // Refusing the context is enough to make creation fail: the caller gets null, a line is logged
  // and no shared view is left.
  struct NoGL : HeadlessBackend {
    bool createContext(int, int) override { return false; }
  };
  HostBackend::setShared(std::make_unique<NoGL>());
  CapturedStdout out;
  EXPECT_EQ(EAGLView::viewWithFrame(CCRect(0, 0, 16, 16)), nullptr);
  EXPECT_NE(out.text().find("OpenGL ES 2.O is required."), std::string::npos);
  EXPECT_EQ(EAGLView::sharedEGLView(), nullptr);
  HostBackend::setShared(nullptr);
}

TEST(HeadlessView, MessageBoxIsALogLine) {
  HostBackend::setShared(std::make_unique<HeadlessBackend>());
  CapturedStdout out;
  // A null title is printed as an empty pair of quotes.
  CCMessageBox("Saved.", nullptr);
  EXPECT_EQ(out.text(), "Cocos2d: message box \"\": Saved.\n");
  HostBackend::setShared(nullptr);
}

TEST(HostBackendChoice, SettingAndDisplayPickTheBackEnd) {
  struct Case {
    const char* setting;
    const char* display;
    const char* expected;
  };
  const char* savedDisplay = std::getenv("DISPLAY");
  // Copied because later setenv and unsetenv calls may invalidate what getenv returned; the raw
  // pointers serve afterwards just to tell set from unset.
  std::string saved = savedDisplay ? savedDisplay : "";
  const char* savedWayland = std::getenv("WAYLAND_DISPLAY");
  std::string savedW = savedWayland ? savedWayland : "";
  // With this unset, the DISPLAY value of a case alone decides whether a display counts as
  // present.
  unsetenv("WAYLAND_DISPLAY");
  CapturedStdout out;
  // No setting means headless even with a display, and auto follows the display. Asking for a
  // window without a display, or for an unknown name, falls back to headless and logs why.
  for (auto [setting, display, want] : {Case{nullptr, ":99", "headless"},
                                        {"auto", ":99", "window"},
                                        {"auto", nullptr, "headless"},
                                        {"window", ":99", "window"},
                                        {"window", nullptr, "headless"},
                                        {"metal", ":99", "headless"}}) {
    if (setting)
      HostSettings::shared().set("host.backend", setting);
    else
      HostSettings::shared().remove("host.backend");
    if (display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    EXPECT_STREQ(HostBackend::createFromSettings()->name(), want) << (setting ? setting : "(unset)");
  }
  std::string log = out.text();
  EXPECT_NE(log.find("no display is present"), std::string::npos);
  EXPECT_NE(log.find("\"metal\" is unknown"), std::string::npos);
  HostSettings::shared().remove("host.backend");
  if (savedDisplay)
    setenv("DISPLAY", saved.c_str(), 1);
  else
    unsetenv("DISPLAY");
  // It was unset above, so it needs restoring just when it had a value.
  if (savedWayland) setenv("WAYLAND_DISPLAY", savedW.c_str(), 1);
}
