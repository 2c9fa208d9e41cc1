#pragma once

#include "cocos2dx/base/CCGeometry.h"

namespace cocos2d {

class CCSet;
class CCEvent;

// Fixed to int so that any value a script passes is a valid one (treated as ExactFit).
enum ResolutionPolicy : int {
  // The design area is stretched to the frame; the scales differ.
  kResolutionExactFit = 0,
  // The design area covers the frame; part of it falls outside.
  kResolutionNoBorder = 1,
  // The whole design area is visible, with bars at two sides.
  kResolutionShowAll = 2,
  // The design height fills the frame; the design width follows.
  kResolutionFixedHeight = 3,
  // The design width fills the frame; the design height follows.
  kResolutionFixedWidth = 4,
  kResolutionUnKnown = 5,
};

// Receives the view's touches as sets of CCTouch; the event is always null.
class EGLTouchDelegate {
 public:
  virtual void touchesBegan(CCSet* touches, CCEvent* event) = 0;
  virtual void touchesMoved(CCSet* touches, CCEvent* event) = 0;
  virtual void touchesEnded(CCSet* touches, CCEvent* event) = 0;
  virtual void touchesCancelled(CCSet* touches, CCEvent* event) = 0;
  virtual ~EGLTouchDelegate() = default;
};

// The platform-independent half of the GL view: frame size in pixels, design
// resolution in points and the policy between them, and the touch slots that
// turn platform touches into CCTouch objects in design points.
class CCEGLViewProtocol {
 public:
  // Touches tracked at once; more simultaneous fingers are ignored.
  static constexpr int kMaxTouches = 5;
  static constexpr int kMaxViewNameLength = 50;

  CCEGLViewProtocol();
  virtual ~CCEGLViewProtocol();

  virtual void end() = 0;
  virtual bool isOpenGLReady() = 0;
  virtual void swapBuffers() = 0;
  virtual void setIMEKeyboardState(bool open) = 0;

  virtual const CCSize& getFrameSize() const;
  // Sets frame and design size; scale, policy and viewport stay.
  virtual void setFrameSize(float width, float height);
  virtual CCSize getVisibleSize() const;
  virtual CCPoint getVisibleOrigin() const;
  // A zero width or height changes nothing, not even the policy.
  virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
  virtual const CCSize& getDesignResolutionSize() const;
  virtual void setTouchDelegate(EGLTouchDelegate* delegate);
  virtual void setViewPortInPoints(float x, float y, float w, float h);
  virtual void setScissorInPoints(float x, float y, float w, float h);
  virtual bool isScissorEnabled();
  virtual CCRect getScissorRect();
  virtual void setViewName(const char* pszViewName);
  const char* getViewName() const { return m_szViewName; }

  // One platform event: count parallel entries of platform ids and pixel
  // positions (y downward). Counts below 1 or null arrays dispatch nothing.
  virtual void handleTouchesBegin(int num, int ids[], float xs[], float ys[]);
  virtual void handleTouchesMove(int num, int ids[], float xs[], float ys[]);
  virtual void handleTouchesEnd(int num, int ids[], float xs[], float ys[]);
  virtual void handleTouchesCancel(int num, int ids[], float xs[], float ys[]);

  const CCRect& getViewPortRect() const { return m_obViewPortRect; }
  float getScaleX() const { return m_fScaleX; }
  float getScaleY() const { return m_fScaleY; }
  ResolutionPolicy getResolutionPolicy() const { return m_eResolutionPolicy; }

 private:
  void getSetOfTouchesEndOrCancel(CCSet& set, int num, int ids[], float xs[], float ys[]);

 protected:
  EGLTouchDelegate* m_pDelegate;
  CCSize m_obScreenSize;
  CCSize m_obDesignResolutionSize;
  CCRect m_obViewPortRect;
  char m_szViewName[kMaxViewNameLength + 1];
  float m_fScaleX;
  float m_fScaleY;
  ResolutionPolicy m_eResolutionPolicy;
};

}  // namespace cocos2d
