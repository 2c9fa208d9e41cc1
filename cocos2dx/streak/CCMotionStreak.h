#pragma once

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCTexture2D;

// A fading, textured ribbon behind a moving head. Setting the position moves
// the head, not the node (which stays at (0, 0)). Each scheduled update fades
// the points, drops the dead ones, appends the head when it has moved far
// enough and rebuilds the strip; all per-point storage is allocated once.
class CCMotionStreak : public CCNode, public CCTextureProtocol {
 public:
  // Autoreleased; null for a fade that is not positive or longer than kMaxFadeSeconds.
  static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);
  static CCMotionStreak* create(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);

  // Longer fades would size the point arrays beyond reason.
  static constexpr float kMaxFadeSeconds = 600.0f;

  CCMotionStreak() = default;
  ~CCMotionStreak() override;

  // A minimum segment of exactly -1 stands for stroke / 5.
  bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, CCTexture2D* texture);
  bool initWithFade(float fade, float minSeg, float stroke, const ccColor3B& color, const char* path);

  // Recolours the points in use; their fading alpha stays.
  void tintWithColor(const ccColor3B& color);
  // Forgets every point at once.
  void reset();

  using CCNode::setPosition;
  void setPosition(const CCPoint& position) override;
  void draw() override;
  void update(float delta) override;

  CCTexture2D* getTexture() override { return m_pTexture; }
  void setTexture(CCTexture2D* texture) override;
  void setBlendFunc(ccBlendFunc blendFunc) override { m_tBlendFunc = blendFunc; }
  ccBlendFunc getBlendFunc() override { return m_tBlendFunc; }

  // The ribbon's alpha is its fade: the node's opacity plays no part.
  void setOpacity(GLubyte opacity) override;
  GLubyte getOpacity() const override { return 0; }
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override { return false; }

  bool isFastMode() const { return m_bFastMode; }
  void setFastMode(bool fastMode) { m_bFastMode = fastMode; }
  bool isStartingPositionInitialized() const { return m_bStartingPositionInitialized; }
  void setStartingPositionInitialized(bool initialized) { m_bStartingPositionInitialized = initialized; }

  const CCPoint& getHeadPosition() const { return m_tPositionR; }
  float getStroke() const { return m_fStroke; }
  float getFadeDelta() const { return m_fFadeDelta; }
  // The square of the minimum distance between points.
  float getMinSegmentSquared() const { return m_fMinSeg; }
  unsigned int getMaxPoints() const { return m_uMaxPoints; }
  unsigned int getPointCount() const { return m_uNuPoints; }
  const CCPoint* getPointPositions() const { return m_pPointVertexes; }
  const float* getPointStates() const { return m_pPointState; }
  // Two RGBA colours a point: its left and right strip vertex.
  const GLubyte* getColors() const { return m_pColorPointer; }
  const ccVertex2F* getVertices() const { return m_pVertices; }
  const ccTex2F* getTexCoords() const { return m_pTexCoords; }

 protected:
  void fadePoints(float delta);
  void appendHead();
  void freeArrays();

  bool m_bFastMode = false;
  bool m_bStartingPositionInitialized = false;
  CCTexture2D* m_pTexture = nullptr;  // retained
  ccBlendFunc m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  CCPoint m_tPositionR;
  float m_fStroke = 0.0f;
  float m_fFadeDelta = 0.0f;
  float m_fMinSeg = 0.0f;
  unsigned int m_uMaxPoints = 0;
  unsigned int m_uNuPoints = 0;
  unsigned int m_uPreviousNuPoints = 0;
  CCPoint* m_pPointVertexes = nullptr;
  float* m_pPointState = nullptr;
  ccVertex2F* m_pVertices = nullptr;
  GLubyte* m_pColorPointer = nullptr;
  ccTex2F* m_pTexCoords = nullptr;
};

}  // namespace cocos2d
