#pragma once

namespace cocos2d {

class CCTouch;
class CCEvent;
class CCSet;

// How a touch-enabled node receives touches.
enum {
  // The node gets the whole touch set of each phase.
  kCCTouchesAllAtOnce = 0,
  // The node gets one touch at a time.
  kCCTouchesOneByOne = 1,
};

// Event codes of the node touch handlers and of the script engine's touch
// dispatch. Added and removed happen only to touch sets: a further touch went
// down, or one of several touches went up, while the node is a target.
enum {
  CCTOUCHBEGAN = 0,
  CCTOUCHMOVED = 1,
  CCTOUCHENDED = 2,
  CCTOUCHCANCELLED = 3,
  CCTOUCHADDED = 4,
  CCTOUCHREMOVED = 5,
};

// Phase codes: capturing runs on the target's ancestors and the target itself
// before targeting runs on the target.
enum {
  NODE_TOUCH_CAPTURING_PHASE = 0,
  NODE_TOUCH_TARGETING_PHASE = 1,
};

// The touch callbacks through which the touch dispatcher reaches its delegates.
// The engine's implementations never read the event argument.
class CCTouchDelegate {
 public:
  CCTouchDelegate() = default;
  virtual ~CCTouchDelegate() = default;

  // Answers whether the delegate claims the touch; only claimed touches reach
  // the other three one-touch callbacks.
  virtual bool ccTouchBegan(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
    return false;
  }
  virtual void ccTouchMoved(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
  }
  virtual void ccTouchEnded(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
  }
  virtual void ccTouchCancelled(CCTouch* touch, CCEvent* event) {
    (void)touch;
    (void)event;
  }

  virtual void ccTouchesBegan(CCSet* touches, CCEvent* event) {
    (void)touches;
    (void)event;
  }
  virtual void ccTouchesMoved(CCSet* touches, CCEvent* event) {
    (void)touches;
    (void)event;
  }
  virtual void ccTouchesEnded(CCSet* touches, CCEvent* event) {
    (void)touches;
    (void)event;
  }
  virtual void ccTouchesCancelled(CCSet* touches, CCEvent* event) {
    (void)touches;
    (void)event;
  }
};

}  // namespace cocos2d
