#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/input/CCIMEDispatcher.h"
#include "cocos2dx/platform/CCTouch.h"
#include "cocos2dx/platform/host/HostLifecycle.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/host/sdl/WindowBackend.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/scene/EngineSession.h"

using namespace cocos2d;

namespace {

using Pixel = std::vector<unsigned char>;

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
  void SetUp() override {
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "needs an X display: run under xvfb-run -a";
    HostSettings::shared().set("host.backend", "window");
    EngineSessionConfig config;
    config.width = 48;
    config.height = 32;
    config.scale = 1;
    config.director = false;
    ASSERT_TRUE(session.start(config));
    backend = dynamic_cast<WindowBackend*>(HostBackend::shared());
    ASSERT_NE(backend, nullptr);
    ASSERT_TRUE(RunLoop::main().isPaced());
    view = session.view();
    CCEGLView::sharedOpenGLView()->setDesignResolutionSize(48, 32, kResolutionShowAll);
  }

  void TearDown() override {
    CCEGLView::sharedOpenGLView()->setTouchDelegate(nullptr);
    session.stop();
    HostSettings::shared().remove("host.backend");
  }

  Pixel rendererPixel(int x, int y) {
    Pixel rgba(4);
    glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
  }

  Pixel windowPixel(int x, int y) {
    Pixel rgba(4);
    EXPECT_TRUE(backend->readWindowPixels(x, y, 1, 1, rgba.data()));
    return rgba;
  }

  // Two colours: red in the bottom-left 16 x 8 pixels, blue elsewhere.
  void drawPattern() {
    glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
    glViewport(0, 0, 48, 32);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 16, 8);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  }

  void pushMouse(Uint32 type, int x, int y) {
    SDL_Event event{};
    event.type = type;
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
  WindowBackend* backend = nullptr;
  EAGLView* view = nullptr;
};

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};

}  // namespace

TEST_F(WindowTest, FrameDrawnIntoTheRendererAppearsInTheWindowTheRightWayUp) {
  drawPattern();
  EXPECT_EQ(rendererPixel(2, 2), kRed);
  EXPECT_EQ(rendererPixel(30, 20), kBlue);
  backend->copyToWindow(view->renderer()->defaultFrameBuffer(), 48, 32);
  EXPECT_EQ(windowPixel(2, 2), kRed);
  EXPECT_EQ(windowPixel(15, 7), kRed);
  EXPECT_EQ(windowPixel(16, 7), kBlue);
  EXPECT_EQ(windowPixel(47, 31), kBlue);
  CCEGLView::sharedOpenGLView()->swapBuffers();
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  // The next frame of the same size replaces the last one.
  glBindFramebuffer(GL_FRAMEBUFFER, view->renderer()->defaultFrameBuffer());
  glClearColor(0, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  backend->copyToWindow(view->renderer()->defaultFrameBuffer(), 48, 32);
  const Pixel green{0, 255, 0, 255};
  EXPECT_EQ(windowPixel(2, 2), green);
  EXPECT_EQ(windowPixel(47, 31), green);
}

TEST_F(WindowTest, PresentLeavesTheEngineGLStateAsItWas) {
  drawPattern();
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  glEnable(GL_BLEND);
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
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.fingerId = 77;
  finger.tfinger.x = 0.5f;
  finger.tfinger.y = 0.25f;
  SDL_PushEvent(&finger);
  finger.type = SDL_FINGERUP;
  SDL_PushEvent(&finger);
  RunLoop::main().refresh();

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
  HostLifecycle::setHandler([&](HostLifecycleEvent event) { posted.push_back(event); });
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
  EXPECT_EQ(RunLoop::main().run(1000), 1u);
}

TEST_F(WindowTest, ResizedWindowLaysTheViewOutAgain) {
  SDL_SetWindowSize(backend->window(), 64, 40);
  // The X server answers asynchronously; pump until its size event has come.
  for (int i = 0; i < 100000 && view->getWidth() != 64; ++i) RunLoop::main().refresh();
  EXPECT_FLOAT_EQ(view->surfaceSize().width, 64);
  EXPECT_FLOAT_EQ(view->surfaceSize().height, 40);
  EXPECT_EQ(view->getWidth(), 64);
}

namespace {

struct KeyLog : CCIMEDelegate {
  std::string text;
  int backspaces = 0;
  int shows = 0, hides = 0;
  bool canAttachWithIME() override { return true; }
  bool canDetachWithIME() override { return true; }
  void insertText(const char* t, int length) override { text.append(t, std::size_t(length)); }
  void deleteBackward() override { ++backspaces; }
  void keyboardDidShow(CCIMEKeyboardNotificationInfo&) override { ++shows; }
  void keyboardDidHide(CCIMEKeyboardNotificationInfo&) override { ++hides; }
};

void pushText(const char* text) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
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
  pushText("early");
  RunLoop::main().refresh();
  ASSERT_TRUE(log.attachWithIME());
  CCEGLView::sharedOpenGLView()->setIMEKeyboardState(true);
  pushText("h\xc3\xa9");
  pushKey(SDLK_BACKSPACE);
  pushKey(SDLK_RETURN);
  RunLoop::main().refresh();
  EXPECT_EQ(log.text, "h\xc3\xa9\n");
  EXPECT_EQ(log.backspaces, 1);
  EXPECT_EQ(log.shows, 1) << "a desktop keyboard is announced once it is asked for";
  EXPECT_TRUE(view->isKeyboardShown());
  CCEGLView::sharedOpenGLView()->setIMEKeyboardState(false);
  pushText("late");
  RunLoop::main().refresh();
  EXPECT_EQ(log.text, "h\xc3\xa9\n");
  EXPECT_EQ(log.hides, 1);
  EXPECT_FALSE(view->isKeyboardShown());
  EXPECT_TRUE(log.detachWithIME());
}
