#pragma once

#include "cocos2dx/particles/CCParticleSystem.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class CCSpriteFrame;

// Draws every live particle as one textured, coloured, possibly rotated
// square. Unbatched it keeps one quad per pool slot in its own vertex buffer
// and draws them with one indexed call (one per 16384 quads, the reach of
// 16-bit indices); batched, its quads live in the batch node's atlas.
class CCParticleSystemQuad : public CCParticleSystem {
 public:
  // Autoreleased, or null.
  static CCParticleSystemQuad* create(const char* plistFile);
  static CCParticleSystemQuad* create();
  static CCParticleSystemQuad* createWithTotalParticles(unsigned int numberOfParticles);

  CCParticleSystemQuad();
  ~CCParticleSystemQuad() override;

  bool initWithTotalParticles(unsigned int numberOfParticles) override;

  // Quads addressable by one draw call.
  static constexpr unsigned int kQuadsPerDraw = 65536 / 4;

  void initIndices();
  // rect in points, of the current texture.
  void initTexCoordsWithRect(const CCRect& rect);
  void setTextureWithRect(CCTexture2D* texture, const CCRect& rect);
  // The whole texture.
  void setTexture(CCTexture2D* texture) override;
  // Only the frame's texture is taken; its rectangle and offset are not.
  void setDisplayFrame(CCSpriteFrame* frame);

  void updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition) override;
  void afterUpdate() override;
  void draw() override;
  // Grows or shrinks the system and restarts it; a batched system keeps its
  // batch node's atlas in step.
  void setTotalParticles(unsigned int totalParticles) override;
  void setBatchNode(CCParticleBatchNode* batchNode) override;

  // The own quads, null while batched.
  ccV3F_C4B_T2F_Quad* getQuads() { return m_pQuads; }

 private:
  bool allocateBuffers();
  void setupVertexBuffers();
  void deleteBuffers();
  void pointAttributesAt(unsigned int firstQuad);
  ccV3F_C4B_T2F_Quad* quadsForTexCoords();

  ccV3F_C4B_T2F_Quad* m_pQuads = nullptr;
  GLushort* m_pIndices = nullptr;
  GLuint m_uVAOname = 0;
  GLuint m_pBuffersVBO[2] = {0, 0};  // vertices, indices
};

}  // namespace cocos2d
