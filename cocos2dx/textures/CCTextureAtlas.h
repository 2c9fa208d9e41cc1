#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

class CCTexture2D;

// An array of textured, coloured quads sharing one texture, mirrored in a GL
// vertex buffer behind a fixed index buffer; any run of them draws with one
// indexed draw call. The quad array is the master copy: the vertex buffer
// catches up at the first draw after a change. Main (GL) thread only.
//
// Indices are 16-bit, so one draw call reaches at most kMaxQuadsPerDraw quads.
// Longer runs are drawn in several calls, each with the vertex attributes
// pointed at its own block of quads; the index buffer repeats every
// kMaxQuadsPerDraw quads so that every block reads the same indices.
class CCTextureAtlas : public CCObject {
 public:
  static constexpr unsigned int kMaxQuadsPerDraw = 65536 / 4;
  // Capacities above this are refused (96 bytes of memory and of GL buffer each).
  static constexpr unsigned int kMaxCapacity = 1u << 20;

  static CCTextureAtlas* create(const char* file, unsigned int capacity);
  static CCTextureAtlas* createWithTexture(CCTexture2D* texture, unsigned int capacity);

  CCTextureAtlas() = default;
  ~CCTextureAtlas() override;

  // The texture through the texture cache; false when it does not load.
  bool initWithFile(const char* file, unsigned int capacity);
  // The texture may be null. False when the quads cannot be allocated.
  bool initWithTexture(CCTexture2D* texture, unsigned int capacity);

  virtual unsigned int getTotalQuads() { return m_uTotalQuads; }
  virtual unsigned int getCapacity() { return m_uCapacity; }
  virtual CCTexture2D* getTexture() { return m_pTexture; }
  // Retains the new texture, releases the old.
  virtual void setTexture(CCTexture2D* texture);
  // Marks the atlas dirty: a caller that asks for the array is taken to change it.
  virtual ccV3F_C4B_T2F_Quad* getQuads();
  // Adopts a malloc'd array of getCapacity() quads, freeing the old one.
  virtual void setQuads(ccV3F_C4B_T2F_Quad* quads);

  const GLushort* getIndices() const { return m_pIndices; }
  bool isDirty() const { return m_uDirtyFirst < m_uDirtyEnd; }
  void setDirty(bool dirty) {
    m_uDirtyFirst = 0;
    m_uDirtyEnd = dirty ? kAllQuads : 0;
  }

  // Index arguments out of range are logged and ignored.
  // Total quads grows to index + 1 when needed; quads in between keep their bytes.
  void updateQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
    if (quad == nullptr) return;
    if (index >= m_uCapacity) {
      checkRange("updateQuad", index, 1, m_uCapacity);
      return;
    }
    if (index >= m_uTotalQuads) m_uTotalQuads = index + 1;
    m_pQuads[index] = *quad;
    markDirty(index, index + 1);
  }
  // Needs room for one more quad; later quads move up by one.
  void insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index);
  void removeQuadAtIndex(unsigned int index);
  void removeQuadsAtIndex(unsigned int index, unsigned int amount);
  // Changes no quad, so marks none dirty.
  void removeAllQuads();
  // Marks the quads it adds dirty, as every change that writes quads does: a
  // draw right after it would otherwise show what the buffer held there.
  void increaseTotalQuadsWith(unsigned int amount);
  // Moves a run of quads to start at newIndex; the quads in between make room.
  void moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex);
  // Moves every quad from oldIndex to the end so that they start at newIndex.
  void moveQuadsFromIndex(unsigned int oldIndex, unsigned int newIndex);
  void fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount);

  // Never happens by itself: users call it when they need room. A smaller
  // capacity drops the quads past it. False (atlas left empty, capacity 0)
  // when memory runs out or the capacity is above kMaxCapacity.
  bool resizeCapacity(unsigned int capacity);

  void drawQuads();
  // The caller has made its program current and set uniforms and blending.
  // A run past the total quads is cut to it.
  void drawNumberOfQuads(unsigned int count, unsigned int start);

 private:
  static constexpr unsigned int kAllQuads = ~0u;

  // Widens the range of quads the next draw uploads.
  void markDirty(unsigned int first, unsigned int end) {
    if (!isDirty()) {
      m_uDirtyFirst = first;
      m_uDirtyEnd = end;
      return;
    }
    if (first < m_uDirtyFirst) m_uDirtyFirst = first;
    if (end > m_uDirtyEnd) m_uDirtyEnd = end;
  }
  void setupIndices();
  void setupBuffers();
  void uploadBuffers();
  void pointAttributesAt(unsigned int firstQuad);
  bool checkRange(const char* operation, unsigned int index, unsigned int amount, unsigned int limit);

  GLushort* m_pIndices = nullptr;
  GLuint m_uVAOname = 0;
  GLuint m_pBuffersVBO[2] = {0, 0};  // vertices, indices
  // The quads [m_uDirtyFirst, m_uDirtyEnd) differ from the vertex buffer;
  // dirty while that range is not empty.
  unsigned int m_uDirtyFirst = 0;
  unsigned int m_uDirtyEnd = 0;
  unsigned int m_uTotalQuads = 0;
  unsigned int m_uCapacity = 0;
  // Quads the vertex buffer's store holds; a draw that fits rewrites it in place.
  unsigned int m_uBufferQuads = 0;
  CCTexture2D* m_pTexture = nullptr;
  ccV3F_C4B_T2F_Quad* m_pQuads = nullptr;
};

}  // namespace cocos2d
