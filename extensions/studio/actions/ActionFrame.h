#pragma once

#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"

namespace cocos2d {
class CCActionInterval;
}

namespace cocostudio {

// The frame type is also the index of the frame list in an action node.
enum FrameType : int {
  kKeyframeMove = 0,
  kKeyframeScale = 1,
  kKeyframeRotate = 2,
  kKeyframeTint = 3,
  kKeyframeFade = 4,
  kKeyframeMax = 5
};

// One key frame of an interface action: its own value, an index on the time
// line and an easing type. getAction builds the engine action that tweens the
// widget to the value, wrapped in the ease the easing type names.
class ActionFrame : public cocos2d::CCObject {
 public:
  ActionFrame() = default;

  // Autoreleased; the base has none and logs.
  virtual cocos2d::CCActionInterval* getAction(float duration);
  // The tween from the source frame; only rotation frames use the source.
  virtual cocos2d::CCActionInterval* getAction(float duration, ActionFrame* source);
  virtual void setEasingParameters(const std::vector<float>& parameters);
  // The action wrapped by the ease of the easing type; null for null.
  virtual cocos2d::CCActionInterval* getEasingAction(cocos2d::CCActionInterval* action);

  void setFrameIndex(int index) { m_frameIndex = index; }
  int getFrameIndex() const { return m_frameIndex; }
  void setEasingType(int type) { m_easingType = type; }
  int getEasingType() const { return m_easingType; }
  int getFrameType() const { return m_frameType; }
  const std::vector<float>& getEasingParameters() const { return m_easingParameters; }

 protected:
  int m_frameType = 0;
  int m_frameIndex = 0;
  int m_easingType = 0;
  std::vector<float> m_easingParameters;
};

class ActionMoveFrame : public ActionFrame {
 public:
  ActionMoveFrame() { m_frameType = kKeyframeMove; }
  using ActionFrame::getAction;
  cocos2d::CCActionInterval* getAction(float duration) override;
  void setPosition(const cocos2d::CCPoint& position) { m_position = position; }
  const cocos2d::CCPoint& getPosition() const { return m_position; }

 private:
  cocos2d::CCPoint m_position;
};

class ActionScaleFrame : public ActionFrame {
 public:
  ActionScaleFrame() { m_frameType = kKeyframeScale; }
  using ActionFrame::getAction;
  cocos2d::CCActionInterval* getAction(float duration) override;
  void setScaleX(float scale) { m_scaleX = scale; }
  float getScaleX() const { return m_scaleX; }
  void setScaleY(float scale) { m_scaleY = scale; }
  float getScaleY() const { return m_scaleY; }

 private:
  float m_scaleX = 1.0f;
  float m_scaleY = 1.0f;
};

class ActionRotationFrame : public ActionFrame {
 public:
  ActionRotationFrame() { m_frameType = kKeyframeRotate; }
  cocos2d::CCActionInterval* getAction(float duration) override;
  // A relative turn from the source's rotation.
  cocos2d::CCActionInterval* getAction(float duration, ActionFrame* source) override;
  void setRotation(float rotation) { m_rotation = rotation; }
  float getRotation() const { return m_rotation; }

 private:
  float m_rotation = 0.0f;
};

class ActionTintFrame : public ActionFrame {
 public:
  ActionTintFrame() { m_frameType = kKeyframeTint; }
  using ActionFrame::getAction;
  cocos2d::CCActionInterval* getAction(float duration) override;
  void setColor(const cocos2d::ccColor3B& color) { m_color = color; }
  const cocos2d::ccColor3B& getColor() const { return m_color; }

 private:
  cocos2d::ccColor3B m_color = {255, 255, 255};
};

class ActionFadeFrame : public ActionFrame {
 public:
  ActionFadeFrame() { m_frameType = kKeyframeFade; }
  using ActionFrame::getAction;
  cocos2d::CCActionInterval* getAction(float duration) override;
  void setOpacity(int opacity) { m_opacity = static_cast<float>(opacity); }
  float getOpacity() const { return m_opacity; }

 private:
  float m_opacity = 255.0f;
};

}  // namespace cocostudio
