#pragma once

#include <map>

#include "cocos2dx/actions/CCActionTween.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/script/ScriptHandler.h"

namespace cocos2d {
class CCArray;
class CCDictionary;
}  // namespace cocos2d

namespace cocos2d::extension {

enum CCScrollViewDirection : int {
  kCCScrollViewDirectionNone = -1,
  kCCScrollViewDirectionHorizontal = 0,
  kCCScrollViewDirectionVertical,
  kCCScrollViewDirectionBoth
};

class CCScrollView;

// Hears every move and zoom of a scroll view's content.
class CCScrollViewDelegate {
 public:
  virtual ~CCScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(CCScrollView* view) = 0;
  virtual void scrollViewDidZoom(CCScrollView* view) = 0;
};

// A window of viewSize onto a larger container node: one finger drags the
// container (its position is the content offset), a released drag slides on
// and slows down, two fingers zoom (the container's scale), and drawing is
// clipped to the window with the scissor test.
class CCScrollView : public CCLayer, public CCActionTweenDelegate {
 public:
  enum { kScrollViewScroll = 0, kScrollViewZoom = 1 };

  // Fraction of an inch a finger must travel before a drag moves anything.
  static constexpr float kMoveInch = 7.0f / 160.0f;

  CCScrollView();
  ~CCScrollView() override;

  static CCScrollView* create();
  static CCScrollView* create(CCSize size, CCNode* container = nullptr);

  bool init() override;
  // A null container gets a fresh layer.
  virtual bool initWithViewSize(CCSize size, CCNode* container = nullptr);

  void setContentOffset(CCPoint offset, bool animated = false);
  CCPoint getContentOffset();
  void setContentOffsetInDuration(CCPoint offset, float dt);
  void setZoomScale(float s);
  void setZoomScale(float s, bool animated);
  float getZoomScale();
  void setZoomScaleInDuration(float s, float dt);
  CCPoint minContainerOffset();
  CCPoint maxContainerOffset();
  bool isNodeVisible(CCNode* node);
  void pause(CCObject* sender);
  void resume(CCObject* sender);

  bool isDragging() const { return m_bDragging; }
  bool isTouchMoved() const { return m_bTouchMoved; }
  bool isBounceable() const { return m_bBounceable; }
  void setBounceable(bool bounceable) { m_bBounceable = bounceable; }
  void setFminScale(float scale) { m_fMinScale = scale; }
  void setFmaxScale(float scale) { m_fMaxScale = scale; }
  CCSize getViewSize() const { return m_tViewSize; }
  void setViewSize(CCSize size);
  CCNode* getContainer() const { return m_pContainer; }
  void setContainer(CCNode* container);
  int getDirection() const { return m_eDirection; }
  virtual void setDirection(int direction) { m_eDirection = direction; }
  CCScrollViewDelegate* getDelegate() const { return m_pDelegate; }
  void setDelegate(CCScrollViewDelegate* delegate) { m_pDelegate = delegate; }
  bool isClippingToBounds() const { return m_bClippingToBounds; }
  void setClippingToBounds(bool clipping) { m_bClippingToBounds = clipping; }
  CCPoint getMinInset() const { return m_fMinInset; }
  CCPoint getMaxInset() const { return m_fMaxInset; }
  CCPoint getScrollDistance() const { return m_tScrollDistance; }

  // Bounds of the offset while bouncing: the container's bounds widened by a
  // fifth of the view; only with a container.
  void updateInset();
  // The view rectangle in world space, with every ancestor's scale applied.
  CCRect getViewRect();

  // The container's size; the view's own size is the view size.
  void setContentSize(const CCSize& size) override;
  const CCSize& getContentSize() const override;

  // Other children go into the container; every one is placed by its corner.
  // Into a container a script took out of the view they still go, and the
  // first says so (once per view).
  void addChild(CCNode* child) override;
  void addChild(CCNode* child, int zOrder) override;
  void addChild(CCNode* child, int zOrder, int tag) override;

  void visit() override;
  void setTouchEnabled(bool enabled) override;
  bool ccTouchBegan(CCTouch* touch, CCEvent* event) override;
  void ccTouchMoved(CCTouch* touch, CCEvent* event) override;
  void ccTouchEnded(CCTouch* touch, CCEvent* event) override;
  void ccTouchCancelled(CCTouch* touch, CCEvent* event) override;

  void updateTweenValue(float value, const char* key) override;

  // Keeps the object alive as long as the view lives, under the key (a new
  // object under a key releases the one before): the delegates that scripts
  // install, which the view holds as plain pointers, whatever happens to its
  // user object.
  void keepObject(const char* key, CCObject* object);

  // Handler ids of scripts by kind. The view owns each id it is given: a
  // replaced or unregistered handler, and each one the view holds as it
  // ends, is released.
  void registerScriptHandler(int handler, int kind);
  void unregisterScriptHandler(int kind);
  int getScriptHandler(int kind) const;

  // Whether a drag of distance points has gone far enough to move, on a
  // screen of dpi dots per inch with the GL view's mean scale.
  static bool passesMoveThreshold(float distance, float glScale, int dpi);

 protected:
  void settleContainer(bool animated);
  void deaccelerateScrolling(float dt);
  void performedAnimatedScroll(float dt);
  void stoppedAnimatedScroll(CCNode* node);
  void beginClipping();
  void endClipping();
  // Takes the container, retained.
  void keepContainer(CCNode* container);
  // False, with a log line, for a node that holds the view (the view itself,
  // an ancestor): held as the container, it would keep the view alive for ever.
  bool canHoldContainer(CCNode* container);

  CCScrollViewDelegate* m_pDelegate = nullptr;
  int m_eDirection = kCCScrollViewDirectionBoth;
  bool m_bDragging = false;
  // Held also when it is not the view's child: removing the view's children
  // (removeAllChildren, the container's own removeFromParent) detaches it but
  // never leaves the view pointing at a freed node.
  CCHeldPart<CCNode> m_pContainer{this, "container"};
  bool m_bTouchMoved = false;
  CCPoint m_fMaxInset;
  CCPoint m_fMinInset;
  bool m_bBounceable = false;
  bool m_bClippingToBounds = false;
  CCPoint m_tScrollDistance;
  CCPoint m_tTouchPoint;
  float m_fTouchLength = 0;
  CCHeldPart<CCArray> m_pTouches{this, "touches"};
  CCHeldPart<CCDictionary> m_pKeptObjects{this, "kept objects"};
  CCSize m_tViewSize;
  float m_fMinScale = 0;
  float m_fMaxScale = 0;
  CCRect m_tParentScissorRect;
  bool m_bScissorRestored = false;
  std::map<int, ScriptHandler> m_mapScriptHandler;
};

}  // namespace cocos2d::extension
