/*
 * Models the key frames of a node timeline, with one type for each property or signal that can be
 * keyed. Entering a frame gives it the frame that follows; types that can tween store the distance
 * between the two values, and apply uses that stored distance without seeing the next frame again.
 * So enter has to come before apply, and a value changed in between leaves the stored distance
 * stale. Types that don't override apply hold their value until another frame is entered. Node and
 * timeline are plain back pointers, set from outside before a frame is used.
 */
#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {
class CCNode;
class CCSprite;
}  // namespace cocos2d

namespace cocostudio::timeline {

class Timeline;

// A key frame: sets one property of its node when entered and, with tween on,
// moves it linearly towards the next key frame's value. Neither the timeline
// nor the node is retained; the timeline clears both when it lets go.
class Frame : public cocos2d::CCObject {
 public:
  ~Frame() override = default;

  virtual void setFrameIndex(unsigned int frameIndex) { m_frameIndex = frameIndex; }
  virtual unsigned int getFrameIndex() const { return m_frameIndex; }
  virtual void setTimeline(Timeline* timeline) { m_timeline = timeline; }
  virtual Timeline* getTimeline() const { return m_timeline; }
  // Virtual so that a type can prepare for the node it will act on, as the texture frame does; an
  // override has to keep m_node right as well, since getNode reads it.
  virtual void setNode(cocos2d::CCNode* node) { m_node = node; }
  virtual cocos2d::CCNode* getNode() const { return m_node; }
  virtual void setTween(bool tween) { m_tween = tween; }
  virtual bool isTween() const { return m_tween; }

  // Shows this frame's value; with tween on, keeps next − own for apply.
  virtual void enter(Frame* nextFrame) = 0;
  // Empty by default, so a type without in-between values, such as visibility or z-order, needs no
  // override. In tweening types percent is the share of the way: from 10 to 30 the stored distance
  // is 20, and 0.25 shows 15.
  virtual void apply(float percent) { (void)percent; }
  // Autoreleased; own values, index and tween flag, no timeline, no node.
  virtual Frame* clone() = 0;
  virtual void raiseEvent();

 protected:
  // Protected, as frames are made through the create function of a concrete type.
  Frame() = default;
  void cloneProperty(Frame* from);

  unsigned int m_frameIndex = 0;
  // On by default, but it matters only to types that override apply; for the others the value
  // jumps either way.
  bool m_tween = true;
  Timeline* m_timeline = nullptr;
  cocos2d::CCNode* m_node = nullptr;
};

class VisibleFrame : public Frame {
 public:
  static VisibleFrame* create();
  void enter(Frame* nextFrame) override;
  Frame* clone() override;

  void setVisible(bool visible) { m_visible = visible; }
  bool isVisible() const { return m_visible; }

 private:
  bool m_visible = true;
};

// On a sprite, shows the sprite frame of that name, else the image file.
class TextureFrame : public Frame {
 public:
  static TextureFrame* create();
  void setNode(cocos2d::CCNode* node) override;
  void enter(Frame* nextFrame) override;
  Frame* clone() override;

  void setTextureName(const std::string& textureName) { m_textureName = textureName; }
  const std::string& getTextureName() const { return m_textureName; }

 private:
  // A second, sprite-typed pointer beside m_node and, like it, not an owner. The two must change
  // together, or this one could still point to a node the timeline has let go.
  cocos2d::CCSprite* m_sprite = nullptr;
  std::string m_textureName;
};

class RotationFrame : public Frame {
 public:
  static RotationFrame* create();
  void enter(Frame* nextFrame) override;
  void apply(float percent) override;
  Frame* clone() override;

  void setRotation(float rotation) { m_rotation = rotation; }
  float getRotation() const { return m_rotation; }

 private:
  float m_rotation = 0;
  // A signed difference, not the shortest turn: from 350 to 10 it is -340, so the tween turns back
  // almost full circle instead of 20 forward.
  float m_betweenRotation = 0;
};

// Subclasses reuse the whole tween and replace only show, the single place where the two values
// reach the node.
class SkewFrame : public Frame {
 public:
  static SkewFrame* create();
  void enter(Frame* nextFrame) override;
  void apply(float percent) override;
  Frame* clone() override;

  void setSkewX(float skewX) { m_skewX = skewX; }
  float getSkewX() const { return m_skewX; }
  void setSkewY(float skewY) { m_skewY = skewY; }
  float getSkewY() const { return m_skewY; }

 protected:
  // The node takes the two values; the rotation-skew frame sets rotations.
  virtual void show(float x, float y);

  float m_skewX = 0;
  float m_skewY = 0;
  float m_betweenSkewX = 0;
  float m_betweenSkewY = 0;
};

// The two values are rotations about X and Y.
class RotationSkewFrame : public SkewFrame {
 public:
  static RotationSkewFrame* create();
  // Needed although no field is added: a clone made as a plain skew frame would show skews in
  // place of rotations.
  Frame* clone() override;

 protected:
  void show(float x, float y) override;
};

class PositionFrame : public Frame {
 public:
  static PositionFrame* create();
  void enter(Frame* nextFrame) override;
  void apply(float percent) override;
  Frame* clone() override;

  void setPosition(const cocos2d::CCPoint& position) { m_position = position; }
  const cocos2d::CCPoint& getPosition() const { return m_position; }
  void setX(float x) { m_position.x = x; }
  void setY(float y) { m_position.y = y; }
  float getX() const { return m_position.x; }
  float getY() const { return m_position.y; }

 private:
  cocos2d::CCPoint m_position;
  float m_betweenX = 0;
  float m_betweenY = 0;
};

class ScaleFrame : public Frame {
 public:
  static ScaleFrame* create();
  void enter(Frame* nextFrame) override;
  void apply(float percent) override;
  Frame* clone() override;

  // Writes both axes, so a setScaleX or setScaleY meant to differ has to come after it.
  void setScale(float scale) { m_scaleX = m_scaleY = scale; }
  void setScaleX(float scaleX) { m_scaleX = scaleX; }
  float getScaleX() const { return m_scaleX; }
  void setScaleY(float scaleY) { m_scaleY = scaleY; }
  float getScaleY() const { return m_scaleY; }

 private:
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
  float m_betweenScaleX = 0;
  float m_betweenScaleY = 0;
};

class AnchorPointFrame : public Frame {
 public:
  static AnchorPointFrame* create();
  void enter(Frame* nextFrame) override;
  Frame* clone() override;

  void setAnchorPoint(const cocos2d::CCPoint& anchorPoint) { m_anchorPoint = anchorPoint; }
  const cocos2d::CCPoint& getAnchorPoint() const { return m_anchorPoint; }

 private:
  // The centre, which is also what the node reader assumes for a node without anchor fields.
  cocos2d::CCPoint m_anchorPoint{0.5f, 0.5f};
};

// Carries an inner action's type and start frame; sets nothing.
class InnerActionFrame : public Frame {
 public:
  static InnerActionFrame* create();
  // Nothing to show: whoever runs the inner action has to read type and start frame through the
  // getters.
  void enter(Frame* nextFrame) override { (void)nextFrame; }
  Frame* clone() override;

  void setInnerActionType(int type) { m_innerActionType = type; }
  int getInnerActionType() const { return m_innerActionType; }
  void setStartFrame(int startFrame) { m_startFrame = startFrame; }
  int getStartFrame() const { return m_startFrame; }

 private:
  int m_innerActionType = 0;
  int m_startFrame = 0;
};

class ColorFrame : public Frame {
 public:
  static ColorFrame* create();
  void enter(Frame* nextFrame) override;
  void apply(float percent) override;
  Frame* clone() override;

  void setAlpha(GLubyte alpha) { m_alpha = alpha; }
  GLubyte getAlpha() const { return m_alpha; }
  void setColor(const cocos2d::ccColor3B& color) { m_color = color; }
  const cocos2d::ccColor3B& getColor() const { return m_color; }

 private:
  GLubyte m_alpha = 255;
  cocos2d::ccColor3B m_color{255, 255, 255};
  // Signed and wider than the channels, because a difference runs from -255 to 255: fading from
  // alpha 200 to 50 stores -150, which a GLubyte can't hold.
  int m_betweenAlpha = 0;
  int m_betweenRed = 0;
  int m_betweenGreen = 0;
  int m_betweenBlue = 0;
};

// Hands itself to the action's frame-event callback when entered.
class EventFrame : public Frame {
 public:
  static EventFrame* create();
  void enter(Frame* nextFrame) override;
  Frame* clone() override;

  void setEvent(const std::string& event) { m_event = event; }
  const std::string& getEvent() const { return m_event; }

 private:
  std::string m_event;
};

// Whole steps only: there is no apply, so the order changes at the key frame itself.
class ZOrderFrame : public Frame {
 public:
  static ZOrderFrame* create();
  void enter(Frame* nextFrame) override;
  Frame* clone() override;

  void setZOrder(int zOrder) { m_zOrder = zOrder; }
  int getZOrder() const { return m_zOrder; }

 private:
  int m_zOrder = 0;
};

}  // namespace cocostudio::timeline
