#pragma once

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCSprite;

// Scripts may store any other number as a type; such a timer draws nothing.
enum CCProgressTimerType : int {
  kCCProgressTimerTypeRadial = 0,
  kCCProgressTimerTypeBar = 1,
};

// Shows part of a sprite by a percentage: a pie swept around the midpoint
// (radial) or a rectangle grown from the midpoint (bar). The sprite is never a
// child: the timer reads its quad and draws its own fan or strips with the
// sprite's texture, blend function and colour. Unit coordinates run from the
// sprite's bottom-left (0, 0) to its top-right (1, 1).
class CCProgressTimer : public CCNode {
 public:
  CCProgressTimer() = default;
  ~CCProgressTimer() override;

  // Autoreleased; null (with a log line) for a null sprite.
  static CCProgressTimer* create(CCSprite* sprite);
  bool initWithSprite(CCSprite* sprite);

  // Clamped to 0..100; only a changed value rebuilds the vertices.
  void setPercentage(float percentage);
  float getPercentage() const { return m_fPercentage; }

  // A null sprite is refused (logged); a new one takes over the content size
  // and drops the vertices.
  void setSprite(CCSprite* sprite);
  CCSprite* getSprite() const { return m_pSprite; }

  void setType(CCProgressTimerType type);
  CCProgressTimerType getType() const { return m_eType; }

  // Drops the vertices; setReverseDirection only stores the flag.
  void setReverseProgress(bool reverse);
  void setReverseDirection(bool reverse) { m_bReverseDirection = reverse; }
  bool isReverseDirection() const { return m_bReverseDirection; }

  // Clamped per axis to 0..1.
  virtual void setMidpoint(const CCPoint& midpoint);
  virtual CCPoint getMidpoint() const { return m_tMidpoint; }
  virtual void setBarChangeRate(const CCPoint& rate) { m_tBarChangeRate = rate; }
  virtual CCPoint getBarChangeRate() const { return m_tBarChangeRate; }

  // The colour and opacity are the sprite's, through either interface.
  void setColor(const ccColor3B& color) override;
  const ccColor3B& getColor() const override;
  void setOpacity(GLubyte opacity) override;
  GLubyte getOpacity() const override;

  void draw() override;

  int getVertexCount() const { return m_nVertexDataCount; }
  // Null until the first progress update after a change of shape.
  const ccV2F_C4B_T2F* getVertexData() const { return m_pVertexData; }

 protected:
  void updateProgress();
  void updateRadial();
  void updateBar();
  void updateColor();
  void freeVertexData();
  bool allocateVertexData(int count);
  ccTex2F textureCoordFromAlphaPoint(CCPoint alpha) const;
  ccVertex2F vertexFromAlphaPoint(const CCPoint& alpha) const;
  void writeVertex(int index, const CCPoint& alpha);
  CCPoint boundaryTexCoord(int index) const;

  CCProgressTimerType m_eType = kCCProgressTimerTypeRadial;
  float m_fPercentage = 0.0f;
  CCHeldPart<CCSprite> m_pSprite{this, "sprite"};
  int m_nVertexDataCount = 0;
  ccV2F_C4B_T2F* m_pVertexData = nullptr;
  CCPoint m_tMidpoint;
  CCPoint m_tBarChangeRate;
  bool m_bReverseDirection = false;
};

}  // namespace cocos2d
