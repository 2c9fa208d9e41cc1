#pragma once

#include <cstdint>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/render/ccDrawTarget.h"

namespace cocos2d {

class CCGLProgram;
class CCGrabber;
class CCNode;
class CCTexture2D;

// A node's picture as a deformable mesh: the node's subtree is rendered into
// a window-sized texture (beforeDraw .. afterDraw), which is then drawn
// through the mesh. Vertices are in points; the grab holds the window at its
// full pixel resolution, so texture coordinates are points times the content
// scale over the texture's pixels.
class CCGridBase : public CCObject {
 public:
  ~CCGridBase() override;

  // A grab texture of the window's pixel size rounded up to powers of two.
  // False for a grid size that is not whole columns and rows of at least 1,
  // for a mesh past 16-bit indices, or when the buffer cannot be allocated.
  bool initWithSize(const CCSize& gridSize);
  bool initWithSize(const CCSize& gridSize, CCTexture2D* texture);

  bool isActive() const { return m_bActive; }
  // Turning a grid off applies the director's projection again.
  void setActive(bool active);

  int getReuseGrid() const { return m_nReuseGrid; }
  void setReuseGrid(int reuseGrid) { m_nReuseGrid = reuseGrid; }
  const CCSize& getGridSize() const { return m_sGridSize; }
  const CCPoint& getStep() const { return m_obStep; }
  void setStep(const CCPoint& step) { m_obStep = step; }
  CCTexture2D* getTexture() const { return m_pTexture; }
  CCGrabber* getGrabber() const { return m_pGrabber; }

  // Viewport and orthographic projection over the window, identity model-view.
  void set2DProjection();
  // The grab is the draw target until afterDraw; a grid on a whole scene
  // (no parent) is told apart from one on a node below a scene.
  void beforeDraw(ccDrawTargetKind kind = ccDrawTargetKind::NodeGrid);
  void afterDraw(CCNode* target);

  virtual void blit();
  virtual void reuse();
  virtual void calculateVertexPoints();

 protected:
  CCGridBase() = default;
  // Points the mesh of a grid of this size needs; 0 when it cannot be built.
  virtual uint64_t meshPointsFor(const CCSize& gridSize) const;
  // The texture coordinate of a point at x points across a texture of pixels wide.
  float texCoord(float points, unsigned int pixels) const;
  void drawMesh(const float* vertices, const float* texCoords, const GLushort* indices, size_t indexCount);

  bool m_bActive = false;
  int m_nReuseGrid = 0;
  CCSize m_sGridSize;
  CCTexture2D* m_pTexture = nullptr;
  CCPoint m_obStep;
  CCGrabber* m_pGrabber = nullptr;
  CCGLProgram* m_pShaderProgram = nullptr;  // not retained: the shader cache keeps it
  int m_directorProjection = 1;
  unsigned int m_targetTicket = 0;
  float m_fContentScale = 1.0f;
};

// A continuous surface: (columns + 1) x (rows + 1) shared points, the point
// (i, j) at index i * (rows + 1) + j.
class CCGrid3D : public CCGridBase {
 public:
  static CCGrid3D* create(const CCSize& gridSize);

  // Positions outside the grid read as the origin and are not written.
  ccVertex3F originalVertex(const CCPoint& pos) const;
  ccVertex3F vertex(const CCPoint& pos) const;
  void setVertex(const CCPoint& pos, const ccVertex3F& vertex);

  void blit() override;
  void reuse() override;
  void calculateVertexPoints() override;

  const std::vector<ccVertex3F>& getVertices() const { return m_vertices; }
  const std::vector<ccVertex3F>& getOriginalVertices() const { return m_originalVertices; }
  const std::vector<ccVertex2F>& getTexCoordinates() const { return m_texCoordinates; }
  const std::vector<GLushort>& getIndices() const { return m_indices; }

 protected:
  uint64_t meshPointsFor(const CCSize& gridSize) const override;
  // The index of a position, or -1 outside the grid.
  long indexOf(const CCPoint& pos) const;

  std::vector<ccVertex3F> m_vertices;
  std::vector<ccVertex3F> m_originalVertices;
  std::vector<ccVertex2F> m_texCoordinates;
  std::vector<GLushort> m_indices;
};

// Separate tiles: columns x rows quads (bottom-left, bottom-right, top-left,
// top-right), the tile (i, j) at index i * rows + j, so tiles can part.
class CCTiledGrid3D : public CCGridBase {
 public:
  static CCTiledGrid3D* create(const CCSize& gridSize);

  // Positions outside the grid read as an all-zero tile and are not written.
  ccQuad3 originalTile(const CCPoint& pos) const;
  ccQuad3 tile(const CCPoint& pos) const;
  void setTile(const CCPoint& pos, const ccQuad3& coords);

  void blit() override;
  void reuse() override;
  void calculateVertexPoints() override;

  const std::vector<ccQuad3>& getVertices() const { return m_vertices; }
  const std::vector<ccQuad3>& getOriginalVertices() const { return m_originalVertices; }
  const std::vector<ccQuad2>& getTexCoordinates() const { return m_texCoordinates; }
  const std::vector<GLushort>& getIndices() const { return m_indices; }

 protected:
  uint64_t meshPointsFor(const CCSize& gridSize) const override;
  long indexOf(const CCPoint& pos) const;

  std::vector<ccQuad3> m_vertices;
  std::vector<ccQuad3> m_originalVertices;
  std::vector<ccQuad2> m_texCoordinates;
  std::vector<GLushort> m_indices;
};

}  // namespace cocos2d
