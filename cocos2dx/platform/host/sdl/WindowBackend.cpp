/*
 * Opens an SDL window with an OpenGL ES 2 context, shows finished frames in it and turns SDL
 * events into calls on the sink, the run loop and the lifecycle code. createContext starts SDL
 * video, finds a surface the display can give and builds the program and texture that copyToWindow
 * draws with; destroyContext undoes this in reverse and also clears up after a createContext that
 * failed half-way. A frame reaches present either already in framebuffer 0, which needs only the
 * swap, or in another framebuffer, which is copied over first. Events flow from pumpEvents through
 * handleEvent, and a change of text input waits for the next pumpEvents to be announced.
 */
#include "cocos2dx/platform/host/sdl/WindowBackend.h"

#include <SDL2/SDL.h>

#include <string>
#include <thread>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/platform/host/HostLifecycle.h"
#include "cocos2dx/platform/host/HostSettings.h"

namespace cocos2d {

namespace {

// SDL reports the mouse and each finger by ids of their own; the mouse gets
// one that no finger id of SDL's touch layer uses.
constexpr long long kMouseTouchId = -2;

// Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1, so the corner (-1, -1)
// samples (0, 0) and (1, 1) samples (1, 1). Both count from the bottom left, so the picture needs
// no flip.
const char* kPresentVertexShader =
    "attribute vec2 a_position;\n"
    "varying vec2 v_texCoord;\n"
    "void main() {\n"
    "  v_texCoord = a_position * 0.5 + 0.5;\n"
    "  gl_Position = vec4(a_position, 0.0, 1.0);\n"
    "}\n";

// The sampled texture is RGB, for which GL supplies an alpha of 1, so the window is written opaque
// whatever alpha the frame had.
const char* kPresentFragmentShader =
    "precision mediump float;\n"
    "varying vec2 v_texCoord;\n"
    "uniform sampler2D u_texture;\n"
    "void main() {\n"
    "  gl_FragColor = texture2D(u_texture, v_texCoord);\n"
    "}\n";

// Returns 0, which GL never uses for a shader object, when compiling fails; the failed object is
// deleted here, so a caller only owns a non-zero result.
GLuint compileShader(GLenum type, const char* source) {
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[512] = {0};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    CCLog("window: the present shader does not compile: %s", log);
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// The engine's GL state cache assumes GL keeps what it last set, so present
// puts back everything it changes.
struct SavedGLState {
  // Only vertex attribute 0 is kept, because the present program uses no other; createPresenter
  // pins a_position to it.
  GLint framebuffer, program, activeTexture, texture, arrayBuffer;
  GLint viewport[4];
  GLboolean colorMask[4];
  GLboolean blend, depthTest, stencilTest, scissorTest, cullFace;
  GLint attribEnabled, attribSize, attribType, attribNormalized, attribStride, attribBuffer;
  void* attribPointer;

  // Must run before the first GL change in copyToWindow, with the context current. It leaves
  // texture unit 0 active, which the copy and restore both count on.
  void save() {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // The texture binding belongs to the active unit. The unit in use is noted first, then unit 0
    // is selected so that the binding read next is the one the copy will replace.
    glActiveTexture(GL_TEXTURE0);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetBooleanv(GL_COLOR_WRITEMASK, colorMask);
    blend = glIsEnabled(GL_BLEND);
    depthTest = glIsEnabled(GL_DEPTH_TEST);
    stencilTest = glIsEnabled(GL_STENCIL_TEST);
    scissorTest = glIsEnabled(GL_SCISSOR_TEST);
    cullFace = glIsEnabled(GL_CULL_FACE);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &attribEnabled);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_SIZE, &attribSize);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_TYPE, &attribType);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &attribNormalized);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &attribStride);
    // An attribute remembers the buffer that was bound when its pointer was set, which may differ
    // from the one bound now, so both are saved.
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attribBuffer);
    glGetVertexAttribPointerv(0, GL_VERTEX_ATTRIB_ARRAY_POINTER, &attribPointer);
  }

  static void setEnabled(GLenum capability, GLboolean on) {
    if (on)
      glEnable(capability);
    else
      glDisable(capability);
  }

  // Expects unit 0 to be still active, as save left it. The order of the buffer and texture calls
  // matters; the rest are independent.
  void restore() const {
    // glVertexAttribPointer takes its buffer from the current GL_ARRAY_BUFFER binding, so the
    // attribute's own buffer goes in first and the general binding is put back only afterwards.
    glBindBuffer(GL_ARRAY_BUFFER, attribBuffer);
    glVertexAttribPointer(0, attribSize, attribType, attribNormalized, attribStride, attribPointer);
    if (attribEnabled)
      glEnableVertexAttribArray(0);
    else
      glDisableVertexAttribArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
    setEnabled(GL_BLEND, blend);
    setEnabled(GL_DEPTH_TEST, depthTest);
    setEnabled(GL_STENCIL_TEST, stencilTest);
    setEnabled(GL_SCISSOR_TEST, scissorTest);
    setEnabled(GL_CULL_FACE, cullFace);
    glColorMask(colorMask[0], colorMask[1], colorMask[2], colorMask[3]);
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // Rebinds on unit 0 before the engine's own unit is selected again; the other way round, the
    // texture would land on the wrong unit.
    glBindTexture(GL_TEXTURE_2D, texture);
    glActiveTexture(activeTexture);
    glUseProgram(program);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  }
};

}  // namespace

WindowBackend::~WindowBackend() { destroyContext(); }

// On success the context is current, framebuffer 0 is bound and surfaceBits_ is filled in. On
// failure after SDL video has started, destroyContext returns the object to its empty state, so
// the call can be tried again.
bool WindowBackend::createContext(int pixelWidth, int pixelHeight) {
  // A second call keeps the existing window and ignores the size asked for.
  if (context_) return makeCurrent();
  if (pixelWidth <= 0 || pixelHeight <= 0 || pixelWidth > 16384 || pixelHeight > 16384) {
    CCLog("window: a window of %dx%d pixels cannot be made", pixelWidth, pixelHeight);
    return false;
  }
  if (!videoStarted_) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      CCLog("window: SDL video cannot start: %s", SDL_GetError());
      return false;
    }
    // Records that this object holds a reference on SDL's video subsystem, so that destroyContext
    // gives back exactly one.
    videoStarted_ = true;
  }
  // SDL reads these attributes when it creates the window and the context, so they have to be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  // What the engine's own framebuffer has, so that a frame drawn straight into
  // the window draws and reads back the same: alpha, 24 bits of depth, a
  // stencil. A display without such a surface still gets its window; the
  // renderer then draws into a framebuffer of its own.
  const std::string& title = HostSettings::shared().values().appName;
  bool windowOpened = false;
  // The surface format is fixed when a window is made, so the second try needs a new window, not
  // just a new context. SDL treats the sizes as minimums: 0 accepts whatever the display offers.
  for (const bool engineBits : {true, false}) {
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, engineBits ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, engineBits ? 24 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, engineBits ? 8 : 0);
    window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, pixelWidth, pixelHeight,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    if (!window_) continue;
    windowOpened = true;
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (!context_) {
    // windowOpened tells the two failures apart, since window_ is null again by now in either
    // case.
    if (windowOpened)
      CCLog("window: SDL cannot create an OpenGL ES 2 context: %s", SDL_GetError());
    else
      CCLog("window: SDL cannot open a window: %s", SDL_GetError());
    destroyContext();
    return false;
  }
  // SDL starts with text input on; typing belongs to the view only once it asks.
  SDL_StopTextInput();
  // Keeps the flag equal to SDL's state; setTextInputActive returns early when the flag already
  // matches and would otherwise skip a needed start or stop.
  textInputActive_ = false;
  // The run loop paces frames; waiting for vertical sync as well would halve them.
  SDL_GL_SetSwapInterval(0);
  if (!makeCurrent() || !createPresenter()) {
    destroyContext();
    return false;
  }
  // The bit counts are those of the bound framebuffer, so the window's own must be bound before
  // asking. surfaceFramebuffer later hands them out without touching GL.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glGetIntegerv(GL_RED_BITS, &surfaceBits_.red);
  glGetIntegerv(GL_GREEN_BITS, &surfaceBits_.green);
  glGetIntegerv(GL_BLUE_BITS, &surfaceBits_.blue);
  glGetIntegerv(GL_ALPHA_BITS, &surfaceBits_.alpha);
  glGetIntegerv(GL_DEPTH_BITS, &surfaceBits_.depth);
  glGetIntegerv(GL_STENCIL_BITS, &surfaceBits_.stencil);
  keepGLDriversLoaded();
  return true;
}

// Each step checks its own member, so this may run on a partly built object or twice in a row; the
// destructor relies on that.
void WindowBackend::destroyContext() {
  if (context_) {
    // GL deletes objects in the current context, so ours is made current before the presenter's
    // program and texture go.
    makeCurrent();
    destroyPresenter();
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (videoStarted_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // SDL counts its subsystem users. The whole library is shut down only when no subsystem is
    // left running, so audio started elsewhere, for example, keeps going.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    videoStarted_ = false;
  }
  // A button held while the window goes away sends no release; without this, a later window would
  // take plain mouse movement for a drag.
  mouseDown_ = false;
  surfaceBits_ = HostSurfaceBits();
}

bool WindowBackend::makeCurrent() {
  if (!context_) return false;
  // Skips the switch when the context is already current on this thread, which makes the call
  // cheap to repeat.
  if (SDL_GL_GetCurrentContext() == context_) return true;
  if (SDL_GL_MakeCurrent(window_, context_) != 0) {
    CCLog("window: cannot make the context current: %s", SDL_GetError());
    return false;
  }
  return true;
}

void WindowBackend::clearCurrent() {
  if (window_) SDL_GL_MakeCurrent(window_, nullptr);
}

// The test of context_ is needed: with no context here and none current, the comparison would be
// null with null and come out true.
bool WindowBackend::isCurrent() const { return context_ && SDL_GL_GetCurrentContext() == context_; }

// Needs the context current. It puts back the program and texture binding it changes, and on
// failure leaves program_ at 0, which copyToWindow tests.
bool WindowBackend::createPresenter() {
  GLuint vertex = compileShader(GL_VERTEX_SHADER, kPresentVertexShader);
  GLuint fragment = compileShader(GL_FRAGMENT_SHADER, kPresentFragmentShader);
  if (!vertex || !fragment) {
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return false;
  }
  GLint previousProgram = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
  program_ = glCreateProgram();
  glAttachShader(program_, vertex);
  glAttachShader(program_, fragment);
  // Takes effect only at the next link, so it has to come before glLinkProgram.
  glBindAttribLocation(program_, 0, "a_position");
  glLinkProgram(program_);
  // An attached shader is only marked for deletion and lives until its program is deleted, so
  // nothing more has to be kept for cleaning up.
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint linked = 0;
  glGetProgramiv(program_, GL_LINK_STATUS, &linked);
  if (!linked) {
    CCLog("window: the present program does not link");
    glDeleteProgram(program_);
    program_ = 0;
    return false;
  }
  samplerLocation_ = glGetUniformLocation(program_, "u_texture");
  glUseProgram(program_);
  // The sampler's unit is stored in the program, so setting it once to unit 0 serves each later
  // frame.
  glUniform1i(samplerLocation_, 0);
  glUseProgram(previousProgram);

  GLint previousTexture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, previousTexture);
  // No copy has a size of 0, so the first copyToWindow sees a different size and allocates the
  // texture's storage.
  textureWidth_ = textureHeight_ = 0;
  return true;
}

void WindowBackend::destroyPresenter() {
  if (texture_) glDeleteTextures(1, &texture_);
  if (program_) glDeleteProgram(program_);
  texture_ = program_ = 0;
  textureWidth_ = textureHeight_ = 0;
}

// The context must be current; it is not made so here. The frame is stretched over the whole
// drawable, without keeping its proportions.
void WindowBackend::copyToWindow(unsigned framebuffer, int pixelWidth, int pixelHeight) {
  if (!context_ || !program_ || pixelWidth <= 0 || pixelHeight <= 0) return;
  SavedGLState saved;
  saved.save();

  // ES 2.0 has no framebuffer blit: the colour is copied into a texture
  // inside GL (no trip through memory of ours) and drawn over the window. RGB
  // because the window needs no alpha and a 565 colour buffer has none to copy.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // glCopyTexImage2D allocates storage anew, so it is used only when the frame size changes;
  // otherwise the copy goes into the storage already there.
  if (pixelWidth != textureWidth_ || pixelHeight != textureHeight_) {
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 0, 0, pixelWidth, pixelHeight, 0);
    textureWidth_ = pixelWidth;
    textureHeight_ = pixelHeight;
  } else {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, pixelWidth, pixelHeight);
  }

  // The drawable is measured in pixels and may have been resized since the frame was drawn. A
  // 960x640 frame in a 1920x1280 drawable is doubled with linear filtering.
  int windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
  // Pixel for pixel, the nearest texel is exact and much cheaper to sample.
  const GLint filter = windowWidth == pixelWidth && windowHeight == pixelHeight ? GL_NEAREST : GL_LINEAR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, windowWidth, windowHeight);
  // Blending, depth, stencil, scissor, culling or a partial colour mask left on by the engine
  // could drop or tint parts of the picture.
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glUseProgram(program_);
  static const GLfloat corners[] = {-1, -1, 1, -1, -1, 1, 1, 1};
  // With a buffer bound, the pointer below would be read as an offset into it; binding 0 makes GL
  // read the corners array from memory.
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
  glEnableVertexAttribArray(0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  saved.restore();
  CHECK_GL_ERROR_DEBUG();
}

// Tells the renderer whether it can draw straight into the window: only if the frame has exactly
// the drawable's size. If the result is false, bits is left untouched.
bool WindowBackend::surfaceFramebuffer(int pixelWidth, int pixelHeight, HostSurfaceBits* bits) const {
  if (!context_) return false;
  int windowWidth = 0, windowHeight = 0;
  SDL_GL_GetDrawableSize(window_, &windowWidth, &windowHeight);
  if (windowWidth != pixelWidth || windowHeight != pixelHeight) return false;
  if (bits) *bits = surfaceBits_;
  return true;
}

// Framebuffer 0 means the frame is already in the back buffer, so copying it would be wasted work.
void WindowBackend::present(unsigned framebuffer, int pixelWidth, int pixelHeight) {
  if (!context_) return;
  if (framebuffer != 0) copyToWindow(framebuffer, pixelWidth, pixelHeight);
  SDL_GL_SwapWindow(window_);
}

// rgba must hold width * height * 4 bytes. The contents of the back buffer are undefined after a
// swap, so read before present.
bool WindowBackend::readWindowPixels(int x, int y, int width, int height, unsigned char* rgba) {
  if (!context_ || !rgba || width <= 0 || height <= 0) return false;
  GLint previous = 0, alignment = 4;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // Packs the rows without gaps. With an alignment of 8, a row of 3 pixels, 12 bytes, would be
  // padded to 16 and overrun the caller's block.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindFramebuffer(GL_FRAMEBUFFER, previous);
  return glGetError() == GL_NO_ERROR;
}

// Coordinates are in drawable pixels. The touch is a local, so the pointer is good only during the
// call.
void WindowBackend::sendTouch(HostTouchPhase phase, long long id, float pixelX, float pixelY) {
  if (!sink_) return;
  HostTouch touch{id, pixelX, pixelY};
  sink_->hostTouches(phase, &touch, 1);
}

void WindowBackend::handleEvent(const SDL_Event& event) {
  // Mouse positions come in window units, which on a high-density display are larger than pixels:
  // with a window 800 wide and a drawable of 1600 the factor is 2, and a click at x = 100 becomes
  // 200. A window of no size gets a factor of 1 instead of a division by zero.
  int drawableWidth = 0, drawableHeight = 0, windowWidth = 1, windowHeight = 1;
  SDL_GL_GetDrawableSize(window_, &drawableWidth, &drawableHeight);
  SDL_GetWindowSize(window_, &windowWidth, &windowHeight);
  float toPixelsX = windowWidth > 0 ? float(drawableWidth) / windowWidth : 1.0f;
  float toPixelsY = windowHeight > 0 ? float(drawableHeight) / windowHeight : 1.0f;

  switch (event.type) {
    case SDL_QUIT:
      // Only asks the run loop to stop; pumpEvents still handles the events left in the queue.
      RunLoop::main().requestQuit();
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          if (sink_) sink_->hostResized(drawableWidth, drawableHeight);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          HostLifecycle::windowHidden();
          break;
        // SDL also sends RESTORED when a maximised window returns to normal size, so windowShown
        // can come without a windowHidden before it.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          HostLifecycle::windowShown();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          HostLifecycle::focusLost();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          HostLifecycle::focusGained();
          break;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      // Touches reach us as finger events; their synthetic mouse copies would count twice.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      sendTouch(HostTouchPhase::Began, kMouseTouchId, event.button.x * toPixelsX, event.button.y * toPixelsY);
      break;
    case SDL_MOUSEMOTION:
      // Movement with no button held is hovering, which has no counterpart among touches.
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      sendTouch(HostTouchPhase::Moved, kMouseTouchId, event.motion.x * toPixelsX, event.motion.y * toPixelsY);
      break;
    case SDL_MOUSEBUTTONUP:
      // Ended is sent only after a matching Began, so a release whose press was not seen is
      // dropped.
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_) break;
      mouseDown_ = false;
      sendTouch(HostTouchPhase::Ended, kMouseTouchId, event.button.x * toPixelsX, event.button.y * toPixelsY);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      HostTouchPhase phase = event.type == SDL_FINGERDOWN ? HostTouchPhase::Began
                             : event.type == SDL_FINGERUP ? HostTouchPhase::Ended
                                                          : HostTouchPhase::Moved;
      // SDL gives finger positions as fractions of the window, so they are multiplied by the
      // drawable size: 0.5 of 1600 is pixel 800.
      sendTouch(phase, static_cast<long long>(event.tfinger.fingerId), event.tfinger.x * drawableWidth,
                event.tfinger.y * drawableHeight);
      break;
    }
    case SDL_TEXTINPUT:
      // Text already queued when input was switched off can still arrive, hence the check of the
      // flag.
      if (sink_ && textInputActive_) sink_->hostTextInput(event.text.text);
      break;
    case SDL_TEXTEDITING:
      if (sink_ && textInputActive_) sink_->hostMarkedText(event.edit.text);
      break;
    case SDL_KEYDOWN:
      // Backspace and Return produce no SDL_TEXTINPUT event, so they are translated here. Key
      // repeats are not filtered out: holding Backspace goes on deleting.
      if (!sink_ || !textInputActive_) break;
      if (event.key.keysym.sym == SDLK_BACKSPACE)
        sink_->hostDeleteBackward();
      else if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)
        sink_->hostTextInput("\n");
      break;
    default:
      break;
  }
}

void WindowBackend::setTextInputActive(bool active) {
  if (active == textInputActive_) return;
  textInputActive_ = active;
  if (active)
    SDL_StartTextInput();
  else
    SDL_StopTextInput();
  // Switching on and off again between two pumps leads to one announcement, of the final state.
  keyboardChangePending_ = true;
}

void WindowBackend::announceKeyboard() {
  // Cleared before the sink is called, so that a listener which changes text input again gets a
  // new announcement at the next pump.
  keyboardChangePending_ = false;
  if (!sink_ || !window_) return;
  // A desktop keyboard takes no room on screen: a keyboard of no height at the
  // bottom edge, so listeners still hear it come and go.
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  HostRect edge{0, float(height), float(width), 0};
  if (textInputActive_) {
    sink_->hostKeyboard(HostKeyboardPhase::WillShow, edge, edge, 0);
    sink_->hostKeyboard(HostKeyboardPhase::DidShow, edge, edge, 0);
  } else {
    sink_->hostKeyboard(HostKeyboardPhase::WillHide, edge, edge, 0);
    sink_->hostKeyboard(HostKeyboardPhase::DidHide, edge, edge, 0);
  }
}

void WindowBackend::pumpEvents() {
  if (!window_) return;
  // Announced here, never from inside the responder change that caused it.
  if (keyboardChangePending_) announceKeyboard();
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
}

void WindowBackend::showMessageBox(const char* title, const char* message) {
  // The thread outlives this call, so it works on copies of the strings; null becomes an empty
  // text, as std::string cannot be built from null.
  std::string titleText = title ? title : "";
  std::string messageText = message ? message : "";
  CCLog("message box \"%s\": %s", titleText.c_str(), messageText.c_str());
  // SDL's message box waits for the user; the game must keep running.
  std::thread([titleText, messageText] {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, titleText.c_str(), messageText.c_str(), nullptr);
  }).detach();
}

}  // namespace cocos2d
