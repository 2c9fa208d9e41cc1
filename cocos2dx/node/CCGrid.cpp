/*
 * Shows a node's subtree through a deformable mesh: the base class handles the grab texture,
 * projection and draw call, and the two subclasses build and edit the mesh. Creation goes through
 * initWithSize, which asks meshPointsFor whether the size can be built, prepares texture, grabber
 * and step, and ends in calculateVertexPoints. When drawing, beforeDraw sends output into the
 * grab, and afterDraw restores the earlier target and projection and calls blit. These two calls
 * must be paired, because afterDraw uses the projection and ticket that beforeDraw stored.
 */
#include "cocos2dx/node/CCGrid.h"

#include <cmath>
#include <cstdlib>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccUtils.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCCamera.h"
#include "cocos2dx/node/CCGrabber.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/ccPixelBox.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCConfiguration.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

namespace {

// 16-bit indices address at most this many points.
constexpr uint64_t kMaxMeshPoints = 65536;

// NaN fails the first comparison and 2.5 fails the floor test. The upper bound keeps the later
// integer casts and 64-bit products in range.
bool wholeAtLeastOne(float value) { return value >= 1.0f && value <= 65536.0f && std::floor(value) == value; }

// The largest side a grab texture may have: the GL's limit (a common one when
// the GL has not told it yet).
float grabTextureLimit() {
  const int limit = CCConfiguration::sharedConfiguration()->gatheredMaxTextureSize();
  return static_cast<float>(limit > 0 ? limit : 16384);
}

template <typename Grid>
Grid* createGrid(const CCSize& gridSize) {
  // The reference from new passes to the autorelease pool, so a caller that keeps the grid must
  // retain it.
  Grid* grid = new Grid();
  if (!grid->initWithSize(gridSize)) {
    grid->release();
    return nullptr;
  }
  grid->autorelease();
  return grid;
}

}  // namespace

CCGridBase::~CCGridBase() {
  CC_SAFE_RELEASE(m_pTexture);
  CC_SAFE_RELEASE(m_pGrabber);
}

// Zero makes both initWithSize overloads refuse, so a subclass has to override this before it can
// be initialised.
uint64_t CCGridBase::meshPointsFor(const CCSize& gridSize) const {
  (void)gridSize;
  return 0;
}

bool CCGridBase::initWithSize(const CCSize& gridSize) {
  if (meshPointsFor(gridSize) == 0) {
    ccSayOnceHere("CCGridBase: a grid of %g x %g cannot be built (whole sizes of at least 1, at most %llu points)",
                  gridSize.width, gridSize.height, static_cast<unsigned long long>(kMaxMeshPoints));
    return false;
  }
  const CCSize size = directorWinSizeInPixels();
  // A window no texture can grab (or no size at all, as a script may set)
  // gets no grid, rather than an allocation of its size.
  const float limit = grabTextureLimit();
  // Written as a negated range so that NaN is refused too; casting a NaN or negative size to
  // unsigned long below would be undefined.
  if (!(size.width >= 0 && size.width <= limit && size.height >= 0 && size.height <= limit)) {
    ccSayOnceHere("CCGridBase: a window of %g x %g pixels is too large to grab for a grid (at most %g)", size.width,
                  size.height, limit);
    return false;
  }
  const unsigned long width = ccNextPowerOfTwo(static_cast<unsigned long>(size.width));
  const unsigned long height = ccNextPowerOfTwo(static_cast<unsigned long>(size.height));
  // No window (no director yet) still gives a texture, of one pixel.
  const size_t bytes = static_cast<size_t>(width ? width : 1) * (height ? height : 1) * 4;
  // Four bytes per RGBA pixel: a 960 x 640 window rounds up to 1024 x 1024 and takes 4194304
  // bytes. The zero fill makes the texture start fully transparent.
  void* data = std::calloc(bytes, 1);
  if (data == nullptr) {
    CCLog("CCGridBase: not enough memory for a %lu x %lu grab texture", width, height);
    return false;
  }
  CCTexture2D* texture = new CCTexture2D();
  texture->initWithData(data, kCCTexture2DPixelFormat_RGBA8888, static_cast<unsigned int>(width),
                        static_cast<unsigned int>(height), size);
  std::free(data);
  // The overload retains the texture for the grid, so the release below gives up only the
  // reference from new, whether or not it succeeded.
  const bool ok = initWithSize(gridSize, texture);
  texture->release();
  return ok;
}

bool CCGridBase::initWithSize(const CCSize& gridSize, CCTexture2D* texture) {
  if (texture == nullptr || meshPointsFor(gridSize) == 0) return false;
  m_bActive = false;
  m_nReuseGrid = 0;
  m_sGridSize = gridSize;
  // Retained before the old one is released, so passing the texture the grid already holds cannot
  // free it.
  texture->retain();
  CC_SAFE_RELEASE(m_pTexture);
  m_pTexture = texture;
  m_fContentScale = directorContentScaleFactor();
  const CCSize content = texture->getContentSize();
  // The size of one cell: content of 480 x 320 under a 12 x 8 grid gives a step of 40 x 40.
  m_obStep = CCPoint(content.width / gridSize.width, content.height / gridSize.height);
  CC_SAFE_RELEASE(m_pGrabber);
  m_pGrabber = new CCGrabber();
  m_pGrabber->grab(m_pTexture);
  m_pShaderProgram = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture);
  // Has to come last: the overrides read the grid size, texture, step and content scale set above.
  calculateVertexPoints();
  return true;
}

void CCGridBase::setActive(bool active) {
  m_bActive = active;
  if (!active) directorSetProjection(directorProjection());
}

// For example, 480 points at a content scale of 2 across 1024 pixels gives 960 / 1024 = 0.9375,
// which leaves out the padding added by the power-of-two rounding. A texture of zero pixels gives
// 0 instead of a division by zero.
float CCGridBase::texCoord(float points, unsigned int pixels) const {
  return pixels == 0 ? 0.0f : points * m_fContentScale / static_cast<float>(pixels);
}

// Overwrites the top of both matrix stacks without pushing, so a caller that needs its model-view
// matrix must push it first. The model-view stack is left selected.
void CCGridBase::set2DProjection() {
  const CCSize size = directorWinSizeInPixels();
  const ccPixelBoxInts box = ccPixelBox("CCGridBase::set2DProjection", {0, 0, size.width, size.height});
  glViewport(box[0], box[1], box[2], box[3]);
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackLoadIdentity();
  // Over the window in points, so that the subtree fills the grab at its
  // pixel resolution whatever the content scale.
  const float scale = m_fContentScale > 0.0f ? m_fContentScale : 1.0f;
  // An empty window would make the orthographic matrix divide by zero, so the projection then
  // stays the identity. A 960 x 640 window at scale 2 spans 480 x 320 points.
  if (size.width > 0 && size.height > 0) {
    ccMat4 ortho;
    ccMat4Ortho(&ortho, 0, size.width / scale, 0, size.height / scale, -1, 1);
    ccMatrixStackMultiply(&ortho);
  }
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackLoadIdentity();
  ccGLCacheProjectionChanged();
}

void CCGridBase::beforeDraw(ccDrawTargetKind kind) {
  // Read before set2DProjection replaces the matrices; afterDraw passes this value back to the
  // director.
  m_directorProjection = directorProjection();
  set2DProjection();
  m_pGrabber->beforeRender(m_pTexture);
  ccDrawTarget grab;
  grab.kind = kind;
  grab.stencilBits = m_pGrabber->getStencilBits();
  m_targetTicket = ccBeginDrawTarget(grab, m_pGrabber->getPreviousFramebuffer());
}

void CCGridBase::afterDraw(CCNode* target) {
  m_pGrabber->afterRender(m_pTexture);
  ccEndDrawTarget(m_targetTicket);
  directorSetProjection(m_directorProjection);
  if (target != nullptr) {
    CCCamera* camera = target->getCamera();
    // getCamera makes the camera on first use, hence no null test. The two translations around
    // locate make the camera act about the node's anchor point instead of the origin.
    if (camera->isDirty()) {
      const CCPoint anchor = target->getAnchorPointInPoints();
      ccMatrixStackTranslate(anchor.x, anchor.y, 0);
      camera->locate();
      ccMatrixStackTranslate(-anchor.x, -anchor.y, 0);
    }
  }
  // drawMesh binds no texture itself, so the grab must be bound here before blit.
  ccGLCacheBindTexture2D(m_pTexture->getName());
  blit();
}

void CCGridBase::blit() {}
void CCGridBase::reuse() {}
void CCGridBase::calculateVertexPoints() {}

// Draws from client memory, so the arrays must stay alive through the call, and no array or
// element buffer may be bound, or GL would read the pointers as offsets.
void CCGridBase::drawMesh(const float* vertices, const float* texCoords, const GLushort* indices, size_t indexCount) {
  if (m_pShaderProgram == nullptr || indexCount == 0) return;
  ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords);
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();
  // A stride of 0 means tightly packed, so the vertex and quad structs must hold nothing but their
  // floats.
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, 0, vertices);
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
  CC_INCREMENT_GL_DRAWS(1);
}

CCGrid3D* CCGrid3D::create(const CCSize& gridSize) { return createGrid<CCGrid3D>(gridSize); }

// A grid of 255 x 255 needs 256 * 256 = 65536 points and just fits; 256 x 255 needs 65792 and is
// refused.
uint64_t CCGrid3D::meshPointsFor(const CCSize& gridSize) const {
  if (!wholeAtLeastOne(gridSize.width) || !wholeAtLeastOne(gridSize.height)) return 0;
  const uint64_t points = (static_cast<uint64_t>(gridSize.width) + 1) * (static_cast<uint64_t>(gridSize.height) + 1);
  return points <= kMaxMeshPoints ? points : 0;
}

// Both upper bounds are inclusive, as there is one more point than cells along each side. With 4
// rows, (2, 3) gives 2 * 5 + 3 = 13. The negated test also turns NaN away.
long CCGrid3D::indexOf(const CCPoint& pos) const {
  const float rows = m_sGridSize.height;
  if (!(pos.x >= 0 && pos.x <= m_sGridSize.width && pos.y >= 0 && pos.y <= rows)) return -1;
  const long index = static_cast<long>(pos.x * (rows + 1) + pos.y);
  return index < static_cast<long>(m_vertices.size()) ? index : -1;
}

ccVertex3F CCGrid3D::originalVertex(const CCPoint& pos) const {
  const long index = indexOf(pos);
  // An index checked against m_vertices also fits here, because both arrays are filled together
  // and keep equal sizes.
  return index < 0 ? vertex3(0, 0, 0) : m_originalVertices[static_cast<size_t>(index)];
}

ccVertex3F CCGrid3D::vertex(const CCPoint& pos) const {
  const long index = indexOf(pos);
  return index < 0 ? vertex3(0, 0, 0) : m_vertices[static_cast<size_t>(index)];
}

// Moves only the current point. Its texture coordinate stays, so the picture stretches with it,
// and the original stays until reuse copies over it.
void CCGrid3D::setVertex(const CCPoint& pos, const ccVertex3F& vertex) {
  const long index = indexOf(pos);
  if (index >= 0) m_vertices[static_cast<size_t>(index)] = vertex;
}

void CCGrid3D::blit() {
  drawMesh(&m_vertices.data()->x, &m_texCoordinates.data()->x, m_indices.data(), m_indices.size());
}

// Each pending count is spent on one copy, which makes the present deformation the starting shape
// for whatever reads the originals next.
void CCGrid3D::reuse() {
  if (m_nReuseGrid <= 0) return;
  m_originalVertices = m_vertices;
  --m_nReuseGrid;
}

// Neighbouring cells share corners, so an inner point is written by four cells and the last write
// stands. A 2 x 2 grid has 9 points and 24 indices.
void CCGrid3D::calculateVertexPoints() {
  const unsigned int columns = static_cast<unsigned int>(m_sGridSize.width);
  const unsigned int rows = static_cast<unsigned int>(m_sGridSize.height);
  const unsigned int wide = m_pTexture->getPixelsWide();
  const unsigned int high = m_pTexture->getPixelsHigh();
  const size_t points = size_t(columns + 1) * (rows + 1);
  m_vertices.assign(points, vertex3(0, 0, 0));
  m_texCoordinates.assign(points, vertex2(0, 0));
  m_indices.assign(size_t(columns) * rows * 6, 0);

  for (unsigned int x = 0; x < columns; ++x) {
    for (unsigned int y = 0; y < rows; ++y) {
      const float x1 = static_cast<float>(x) * m_obStep.x;
      const float x2 = x1 + m_obStep.x;
      const float y1 = static_cast<float>(y) * m_obStep.y;
      const float y2 = y1 + m_obStep.y;
      // In a 2 x 2 grid, cell (1, 0) gets a = 3, b = 6, c = 7, d = 4, drawn as triangles 3, 6, 4
      // and 6, 7, 4. The casts lose nothing, since meshPointsFor caps the points at 65536.
      const GLushort a = static_cast<GLushort>(x * (rows + 1) + y);
      const GLushort b = static_cast<GLushort>((x + 1) * (rows + 1) + y);
      const GLushort c = static_cast<GLushort>((x + 1) * (rows + 1) + y + 1);
      const GLushort d = static_cast<GLushort>(x * (rows + 1) + y + 1);
      // Indices run row by row although points run column by column, so cells are drawn from the
      // bottom row up.
      GLushort* cell = &m_indices[(size_t(y) * columns + x) * 6];
      const GLushort order[6] = {a, b, d, b, c, d};
      for (int k = 0; k < 6; ++k) cell[k] = order[k];

      const ccVertex3F corners[4] = {vertex3(x1, y1, 0), vertex3(x2, y1, 0), vertex3(x2, y2, 0), vertex3(x1, y2, 0)};
      // Must name the corners in the same order as the array above, or positions land on the wrong
      // points.
      const GLushort at[4] = {a, b, c, d};
      for (int k = 0; k < 4; ++k) {
        m_vertices[at[k]] = corners[k];
        m_texCoordinates[at[k]] = vertex2(texCoord(corners[k].x, wide), texCoord(corners[k].y, high));
      }
    }
  }
  m_originalVertices = m_vertices;
}

CCTiledGrid3D* CCTiledGrid3D::create(const CCSize& gridSize) { return createGrid<CCTiledGrid3D>(gridSize); }

// Four unshared points per tile: 128 x 128 tiles need exactly 65536, while 129 x 128 need 66048
// and are refused.
uint64_t CCTiledGrid3D::meshPointsFor(const CCSize& gridSize) const {
  if (!wholeAtLeastOne(gridSize.width) || !wholeAtLeastOne(gridSize.height)) return 0;
  const uint64_t points = static_cast<uint64_t>(gridSize.width) * static_cast<uint64_t>(gridSize.height) * 4;
  return points <= kMaxMeshPoints ? points : 0;
}

long CCTiledGrid3D::indexOf(const CCPoint& pos) const {
  const float rows = m_sGridSize.height;
  // The upper bounds are exclusive because positions name tiles, not points: y equal to rows would
  // otherwise land on the first tile of the next column.
  if (!(pos.x >= 0 && pos.x < m_sGridSize.width && pos.y >= 0 && pos.y < rows)) return -1;
  const long index = static_cast<long>(pos.x * rows + pos.y);
  return index < static_cast<long>(m_vertices.size()) ? index : -1;
}

ccQuad3 CCTiledGrid3D::originalTile(const CCPoint& pos) const {
  const long index = indexOf(pos);
  return index < 0 ? ccQuad3{} : m_originalVertices[static_cast<size_t>(index)];
}

ccQuad3 CCTiledGrid3D::tile(const CCPoint& pos) const {
  const long index = indexOf(pos);
  return index < 0 ? ccQuad3{} : m_vertices[static_cast<size_t>(index)];
}

void CCTiledGrid3D::setTile(const CCPoint& pos, const ccQuad3& coords) {
  const long index = indexOf(pos);
  if (index >= 0) m_vertices[static_cast<size_t>(index)] = coords;
}

// Each quad is read as four consecutive vertices, the layout the index list counts on.
void CCTiledGrid3D::blit() {
  drawMesh(&m_vertices.data()->bl.x, &m_texCoordinates.data()->bl.x, m_indices.data(), m_indices.size());
}

void CCTiledGrid3D::reuse() {
  if (m_nReuseGrid <= 0) return;
  m_originalVertices = m_vertices;
  --m_nReuseGrid;
}

void CCTiledGrid3D::calculateVertexPoints() {
  const unsigned int columns = static_cast<unsigned int>(m_sGridSize.width);
  const unsigned int rows = static_cast<unsigned int>(m_sGridSize.height);
  const unsigned int wide = m_pTexture->getPixelsWide();
  const unsigned int high = m_pTexture->getPixelsHigh();
  const size_t tiles = size_t(columns) * rows;
  m_vertices.assign(tiles, ccQuad3{});
  m_texCoordinates.assign(tiles, ccQuad2{});
  m_indices.assign(tiles * 6, 0);

  for (unsigned int x = 0; x < columns; ++x) {
    for (unsigned int y = 0; y < rows; ++y) {
      const size_t k = size_t(x) * rows + y;
      const float x1 = static_cast<float>(x) * m_obStep.x;
      const float x2 = x1 + m_obStep.x;
      const float y1 = static_cast<float>(y) * m_obStep.y;
      const float y2 = y1 + m_obStep.y;
      // Corner order is bottom-left, bottom-right, top-left, top-right; the texture quad below and
      // the index pattern both follow it.
      m_vertices[k] = ccQuad3{vertex3(x1, y1, 0), vertex3(x2, y1, 0), vertex3(x1, y2, 0), vertex3(x2, y2, 0)};
      const float u1 = texCoord(x1, wide), u2 = texCoord(x2, wide);
      const float v1 = texCoord(y1, high), v2 = texCoord(y2, high);
      m_texCoordinates[k] = ccQuad2{vertex2(u1, v1), vertex2(u2, v1), vertex2(u1, v2), vertex2(u2, v2)};
    }
  }
  for (size_t k = 0; k < tiles; ++k) {
    const GLushort base = static_cast<GLushort>(k * 4);
    // Tile 1 gives 4, 5, 6 and 5, 6, 7. The two triangles wind in opposite directions, so face
    // culling would drop one half of every undeformed tile.
    const GLushort order[6] = {
        base, GLushort(base + 1), GLushort(base + 2), GLushort(base + 1), GLushort(base + 2), GLushort(base + 3)};
    for (int i = 0; i < 6; ++i) m_indices[k * 6 + size_t(i)] = order[i];
  }
  m_originalVertices = m_vertices;
}

}  // namespace cocos2d
