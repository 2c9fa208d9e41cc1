#pragma once

#include "cocos2dx/platform/host/HostBackend.h"

// Declared here so that no user of this header needs the SDL headers.
struct SDL_Window;
union SDL_Event;

namespace cocos2d {

// An SDL2 window with a GLES 2 context. A frame shown pixel for pixel is drawn
// straight into the window's own framebuffer; a drawable of another size is
// drawn into the renderer's framebuffer, whose colour present scales onto the
// window. The left mouse button and touch-screen fingers become platform touches.
class WindowBackend : public HostBackend {
 public:
  WindowBackend() = default;
  ~WindowBackend() override;

  const char* name() const override { return "window"; }
  bool isPaced() const override { return true; }

  bool createContext(int pixelWidth, int pixelHeight) override;
  void destroyContext() override;
  bool makeCurrent() override;
  void clearCurrent() override;
  bool isCurrent() const override;
  bool hasContext() const override { return context_ != nullptr; }

  bool surfaceFramebuffer(int pixelWidth, int pixelHeight, HostSurfaceBits* bits) const override;
  void present(unsigned framebuffer, int pixelWidth, int pixelHeight) override;
  void setEventSink(HostEventSink* sink) override { sink_ = sink; }
  void pumpEvents() override;
  void showMessageBox(const char* title, const char* message) override;
  void setTextInputActive(bool active) override;

  SDL_Window* window() const { return window_; }
  // Draws a framebuffer's colour onto the window's back buffer, without the swap.
  void copyToWindow(unsigned framebuffer, int pixelWidth, int pixelHeight);
  // Reads the window's own (default) framebuffer, bottom row first, RGBA.
  bool readWindowPixels(int x, int y, int width, int height, unsigned char* rgba);

 private:
  void handleEvent(const SDL_Event& event);
  void sendTouch(HostTouchPhase phase, long long id, float pixelX, float pixelY);
  void announceKeyboard();
  bool createPresenter();
  void destroyPresenter();

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  HostEventSink* sink_ = nullptr;
  bool videoStarted_ = false;
  bool mouseDown_ = false;
  bool textInputActive_ = false;
  bool keyboardChangePending_ = false;
  HostSurfaceBits surfaceBits_;

  unsigned program_ = 0;
  unsigned texture_ = 0;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  int positionLocation_ = -1;
  int samplerLocation_ = -1;
};

}  // namespace cocos2d
