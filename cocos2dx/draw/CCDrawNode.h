#pragma once

#include "cocos2dx/base/CCProtocols.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

// A node that keeps soft-edged dots, capped segments and bordered polygons as
// coloured triangles in one vertex buffer and draws them all with one call
// each frame, until cleared. The texture coordinates of each vertex shape the
// soft rims: the program keeps a fragment only within distance 1 of (0, 0).
class CCDrawNode : public CCNode {
 public:
  static constexpr unsigned int kInitialCapacity = 512;

  CCDrawNode();
  ~CCDrawNode() override;

  // Autoreleased; null when init fails.
  static CCDrawNode* create();
  bool init() override;
  void draw() override;

  void drawDot(const CCPoint& position, float radius, const ccColor4F& color);
  void drawSegment(const CCPoint& from, const CCPoint& to, float radius, const ccColor4F& color);
  // Fewer than two points, or a null array, adds nothing (logged).
  void drawPolygon(const CCPoint* vertices, unsigned int count, const ccColor4F& fillColor, float borderWidth,
                   const ccColor4F& borderColor);
  // Forgets every shape; the capacity stays.
  void clear();

  ccBlendFunc getBlendFunc() const { return m_sBlendFunc; }
  void setBlendFunc(const ccBlendFunc& blendFunc) { m_sBlendFunc = blendFunc; }

  unsigned int getBufferCapacity() const { return m_uBufferCapacity; }
  unsigned int getBufferCount() const { return m_uBufferCount; }
  const ccV2F_C4B_T2F* getBuffer() const { return m_pBuffer; }

 protected:
  // Room for count more vertices: the capacity at least doubles. False when
  // the room cannot be had (the node then keeps what it has).
  bool ensureCapacity(unsigned int count);
  void render();

 private:
  void pointAttributes();

  GLuint m_uVao = 0;
  GLuint m_uVbo = 0;
  unsigned int m_uBufferCapacity = 0;
  unsigned int m_uBufferCount = 0;
  ccV2F_C4B_T2F* m_pBuffer = nullptr;
  ccBlendFunc m_sBlendFunc;
  bool m_bDirty = false;
};

}  // namespace cocos2d
