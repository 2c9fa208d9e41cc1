/*
 * Turns particles into textured squares and draws them with OpenGL. An update writes one quad per
 * drawn particle through updateQuadWithParticle, afterUpdate copies the quads to the vertex
 * buffer, and draw renders as many as m_uParticleIdx says. m_pBatchNode decides where quads live:
 * while it is null the system owns two arrays and two GL buffers, otherwise it writes into its run
 * of the batch node's atlas and its own draw does nothing. setBatchNode moves the system between
 * these two states, and setTotalParticles resizes whichever storage is in use. Texture coordinates
 * are written separately, when the texture or its rectangle changes.
 */
#include "cocos2dx/particles/CCParticleSystemQuad.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/particles/CCParticleBatchNode.h"
#include "cocos2dx/particles/ParticleEnvironment.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLExtensions.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"

namespace cocos2d {

namespace {

constexpr size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
// Two triangles over the four corners of a quad, which share two of them.
constexpr size_t kIndicesPerQuad = 6;
constexpr GLsizei kVertexStride = sizeof(ccV3F_C4B_T2F);

// While a buffer object is bound, GL reads its pointer arguments as byte offsets into that buffer,
// so the cast never yields an address to dereference.
const GLvoid* byteOffset(size_t offset) { return reinterpret_cast<const GLvoid*>(static_cast<std::uintptr_t>(offset)); }

// Low 8 bits of the truncated product, as the vertex colour stores it (a
// script's NaN or huge colour gives 0 or the bound's low bits, not a bad cast).
GLubyte colourByte(float value) { return static_cast<GLubyte>(ccTruncatedInt(value * 255.0f) & 0xff); }

}  // namespace

// A new object starts with one reference. A failed init drops it, which destroys the half-built
// system; a good one hands it to the autorelease pool, so a caller that wants to keep the system
// must retain it.
CCParticleSystemQuad* CCParticleSystemQuad::create(const char* plistFile) {
  auto* system = new CCParticleSystemQuad();
  if (!system->initWithFile(plistFile)) {
    system->release();
    return nullptr;
  }
  system->autorelease();
  return system;
}

CCParticleSystemQuad* CCParticleSystemQuad::create() {
  auto* system = new CCParticleSystemQuad();
  if (!system->init()) {
    system->release();
    return nullptr;
  }
  system->autorelease();
  return system;
}

CCParticleSystemQuad* CCParticleSystemQuad::createWithTotalParticles(unsigned int numberOfParticles) {
  auto* system = new CCParticleSystemQuad();
  if (!system->initWithTotalParticles(numberOfParticles)) {
    system->release();
    return nullptr;
  }
  system->autorelease();
  return system;
}

CCParticleSystemQuad::CCParticleSystemQuad() = default;

CCParticleSystemQuad::~CCParticleSystemQuad() {
  // Both pointers may be null here, after batching or a failed init, and free accepts that.
  std::free(m_pQuads);
  std::free(m_pIndices);
  deleteBuffers();
}

bool CCParticleSystemQuad::initWithTotalParticles(unsigned int numberOfParticles) {
  // The base goes first because the buffers below are sized from m_uTotalParticles. Running init
  // again leaks no quads or GL names: allocateBuffers and setupVertexBuffers drop the old ones
  // first.
  if (!CCParticleSystem::initWithTotalParticles(numberOfParticles)) return false;
  if (m_pBatchNode == nullptr) {
    if (!allocateBuffers()) {
      CCLog("CCParticleSystemQuad: no memory for %u quads", numberOfParticles);
      return false;
    }
    initIndices();
    setupVertexBuffers();
  }
  setShaderProgram(CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTextureColor));
  return true;
}

// Leaves both arrays allocated or both null, so a null test on either one is enough elsewhere. A
// total of 0 counts as success with null arrays. The old contents are lost, including texture
// coordinates.
bool CCParticleSystemQuad::allocateBuffers() {
  std::free(m_pQuads);
  std::free(m_pIndices);
  m_pQuads = nullptr;
  m_pIndices = nullptr;
  if (m_uTotalParticles == 0) return true;
  m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(m_uTotalParticles, kQuadBytes));
  // For 150 particles this is 900 indices.
  m_pIndices = static_cast<GLushort*>(std::calloc(m_uTotalParticles * kIndicesPerQuad, sizeof(GLushort)));
  if (m_pQuads == nullptr || m_pIndices == nullptr) {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    return false;
  }
  return true;
}

void CCParticleSystemQuad::initIndices() {
  if (m_pIndices == nullptr) return;
  // Every block of kQuadsPerDraw quads reads the same indices; the draw points
  // the attributes at its block.
  for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
    // Particle 16383 gets vertices 65532 to 65535, the last a GLushort can name; particle 16384
    // starts again at 0.
    const auto first = static_cast<GLushort>(4 * (i % kQuadsPerDraw));
    GLushort* six = m_pIndices + kIndicesPerQuad * i;
    // The second quad gets 4 5 6, 7 6 5. The triangles run along their shared edge in opposite
    // directions, which gives both the same winding.
    six[0] = first;
    six[1] = static_cast<GLushort>(first + 1);
    six[2] = static_cast<GLushort>(first + 2);
    six[3] = static_cast<GLushort>(first + 3);
    six[4] = static_cast<GLushort>(first + 2);
    six[5] = static_cast<GLushort>(first + 1);
  }
}

// Can be called repeatedly and before any buffer exists, because the names are zeroed after
// deletion. Those zeros also tell draw and afterUpdate that there is nothing to use.
void CCParticleSystemQuad::deleteBuffers() {
  // Unbound first, so the state cache never holds a name GL may hand out again.
  ccGLCacheBindVAO(0);
  if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) glDeleteBuffers(2, m_pBuffersVBO);
  m_pBuffersVBO[0] = m_pBuffersVBO[1] = 0;
  if (m_uVAOname != 0) ccGLDeleteVertexArraysOES(1, &m_uVAOname);
  m_uVAOname = 0;
}

// Needs GL_ARRAY_BUFFER bound to the vertex buffer.
void CCParticleSystemQuad::pointAttributesAt(unsigned int firstQuad) {
  // Moving the base makes index 0 mean the first vertex of firstQuad, so quads past the reach of
  // 16-bit indices can reuse the same index values.
  const size_t base = static_cast<size_t>(firstQuad) * kQuadBytes;
  // Two components are read per position; GL supplies 0 for z and 1 for w.
  glVertexAttribPointer(kCCVertexAttrib_Position, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                        byteOffset(base + offsetof(ccV3F_C4B_T2F, vertices)));
  // GL_TRUE maps the bytes 0 to 255 onto 0 to 1 for the shader.
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                        byteOffset(base + offsetof(ccV3F_C4B_T2F, colors)));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                        byteOffset(base + offsetof(ccV3F_C4B_T2F, texCoords)));
}

void CCParticleSystemQuad::setupVertexBuffers() {
  deleteBuffers();
  if (ccGLSupportsVertexArrayObjects()) {
    ccGLGenVertexArraysOES(1, &m_uVAOname);
    // Bound before the steps below so that it records the attribute setup and the element buffer.
    // Without vertex array objects m_uVAOname stays 0 and draw sets both up itself.
    ccGLCacheBindVAO(m_uVAOname);
  }
  glGenBuffers(2, m_pBuffersVBO);

  glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
  // Fixes the size of the buffer. afterUpdate can overwrite its contents but not enlarge it, so a
  // larger total needs this method again.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uTotalParticles * kQuadBytes), m_pQuads, GL_DYNAMIC_DRAW);
  if (m_uVAOname != 0) {
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    pointAttributesAt(0);
  }
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uTotalParticles * kIndicesPerQuad * sizeof(GLushort)),
               m_pIndices, GL_STATIC_DRAW);

  // The element binding belongs to the vertex array object: unbind after it.
  ccGLCacheBindVAO(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// First quad of this system's run, or null when there are no quads or the run does not fit in the
// atlas.
ccV3F_C4B_T2F_Quad* CCParticleSystemQuad::quadsForTexCoords() {
  if (m_pBatchNode == nullptr) return m_pQuads;
  CCTextureAtlas* atlas = m_pBatchNode->getTextureAtlas();
  // Subtracting after the first comparison avoids an unsigned sum that could wrap. With capacity
  // 100 and index 90, a total of 20 is more than the 10 left and is refused.
  if (atlas == nullptr || m_uAtlasIndex > atlas->getCapacity() ||
      m_uTotalParticles > atlas->getCapacity() - m_uAtlasIndex)
    return nullptr;
  return atlas->getQuads() + m_uAtlasIndex;
}

// Scales the rectangle from points to pixels, then divides by the texture's pixel size. At scale 2
// on a texture 64 pixels wide, a rectangle at x 8 with width 16 runs from 16 / 64 = 0.25 to 0.25 +
// 32 / 64 = 0.75.
void CCParticleSystemQuad::initTexCoordsWithRect(const CCRect& pointRect) {
  const float scale = particleContentScaleFactor();
  const CCRect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);

  // Without a texture the rectangle's own size is the divisor, which spans 0 to 1 at scale 1 from
  // the origin.
  float wide = pointRect.size.width;
  float high = pointRect.size.height;
  if (m_pTexture != nullptr) {
    wide = static_cast<float>(m_pTexture->getPixelsWide());
    high = static_cast<float>(m_pTexture->getPixelsHigh());
  }

  const float left = rect.origin.x / wide;
  const float bottom = rect.origin.y / high;
  const float right = left + rect.size.width / wide;
  const float top = bottom + rect.size.height / high;

  ccV3F_C4B_T2F_Quad* quads = quadsForTexCoords();
  if (quads == nullptr) return;
  // Covers the whole pool, not just live particles: updateQuadWithParticle never writes texture
  // coordinates, so a slot must have them before a particle first uses it.
  for (unsigned int i = 0; i < m_uTotalParticles; ++i) {
    // The texture's vertical axis is inverted.
    quads[i].tl.texCoords = {left, bottom};
    quads[i].bl.texCoords = {left, top};
    quads[i].tr.texCoords = {right, bottom};
    quads[i].br.texCoords = {right, top};
  }
}

// The base setter is named explicitly because the virtual setTexture would call back into this
// method without end. The coordinates are recomputed even when the texture stays the same, since
// the rectangle may differ.
void CCParticleSystemQuad::setTextureWithRect(CCTexture2D* texture, const CCRect& rect) {
  if (m_pTexture == nullptr || texture == nullptr || m_pTexture->getName() != texture->getName())
    CCParticleSystem::setTexture(texture);
  initTexCoordsWithRect(rect);
}

void CCParticleSystemQuad::setTexture(CCTexture2D* texture) {
  // The old coordinates stay in the quads; draw returns early while there is no texture.
  if (texture == nullptr) {
    CCParticleSystem::setTexture(nullptr);
    return;
  }
  const CCSize size = texture->getContentSize();
  setTextureWithRect(texture, CCRect(0, 0, size.width, size.height));
}

void CCParticleSystemQuad::setDisplayFrame(CCSpriteFrame* frame) {
  if (frame == nullptr || frame->getTexture() == nullptr) {
    ccSayOnceOf(this, "setDisplayFrame was given %s; it keeps its texture",
                frame == nullptr ? "no frame (nil)" : "a frame without a texture");
    return;
  }
  // A frame of the current texture changes nothing, so a rectangle chosen with setTextureWithRect
  // survives. A different texture is shown whole.
  if (m_pTexture == nullptr || frame->getTexture()->getName() != m_pTexture->getName()) setTexture(frame->getTexture());
}

// Writes colour and corners of one quad. Batched, the slot comes from the particle's own
// atlasIndex within the run; unbatched, it is m_uParticleIdx, which this method reads but does not
// advance. A slot outside the storage is skipped, not written.
void CCParticleSystemQuad::updateQuadWithParticle(tCCParticle* particle, const CCPoint& newPosition) {
  ccV3F_C4B_T2F_Quad* quad = nullptr;
  if (m_pBatchNode != nullptr) {
    CCTextureAtlas* atlas = m_pBatchNode->getTextureAtlas();
    const unsigned int index = m_uAtlasIndex + particle->atlasIndex;
    if (index >= atlas->getCapacity()) return;
    quad = atlas->getQuads() + index;
  } else {
    if (m_pQuads == nullptr || m_uParticleIdx >= m_uTotalParticles) return;
    quad = m_pQuads + m_uParticleIdx;
  }

  const ccColor4F& c = particle->color;
  ccColor4B colour;
  if (m_bOpacityModifyRGB) {
    // Premultiplied colour: red 1 at alpha 0.5 is stored as 127. Products above 1 wrap instead of
    // clamping, so 1.5 becomes 382 and is stored as 126.
    colour = {colourByte(c.r * c.a), colourByte(c.g * c.a), colourByte(c.b * c.a), colourByte(c.a)};
  } else {
    colour = {colourByte(c.r), colourByte(c.g), colourByte(c.b), colourByte(c.a)};
  }
  quad->bl.colors = colour;
  quad->br.colors = colour;
  quad->tl.colors = colour;
  quad->tr.colors = colour;

  const float half = particle->size / 2;
  const float x = newPosition.x;
  const float y = newPosition.y;
  if (particle->rotation != 0.0f) {
    // Degrees to radians, negated so that positive rotation turns clockwise with y pointing up.
    // For size 10 and rotation 90, the top right corner moves from (5, 5) to (5, -5) around the
    // centre.
    const float radians = -particle->rotation * 0.017453292f;
    const float c1 = std::cos(radians);
    const float s = std::sin(radians);
    const float x1 = -half, y1 = -half, x2 = half, y2 = half;
    quad->bl.vertices.x = x1 * c1 - y1 * s + x;
    quad->bl.vertices.y = x1 * s + y1 * c1 + y;
    quad->br.vertices.x = x2 * c1 - y1 * s + x;
    quad->br.vertices.y = x2 * s + y1 * c1 + y;
    quad->tr.vertices.x = x2 * c1 - y2 * s + x;
    quad->tr.vertices.y = x2 * s + y2 * c1 + y;
    quad->tl.vertices.x = x1 * c1 - y2 * s + x;
    quad->tl.vertices.y = x1 * s + y2 * c1 + y;
  } else {
    quad->bl.vertices.x = x - half;
    quad->bl.vertices.y = y - half;
    quad->br.vertices.x = x + half;
    quad->br.vertices.y = y - half;
    quad->tl.vertices.x = x - half;
    quad->tl.vertices.y = y + half;
    quad->tr.vertices.x = x + half;
    quad->tr.vertices.y = y + half;
  }
}

void CCParticleSystemQuad::afterUpdate() {
  // A batched system stops here, having neither buffer nor quads of its own.
  if (m_pBuffersVBO[0] == 0 || m_pQuads == nullptr) return;
  glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
  // Uploads all slots of the current total, including unused ones; draw leaves those out by its
  // count.
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(m_uTotalParticles * kQuadBytes), m_pQuads);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void CCParticleSystemQuad::draw() {
  // Joining a batch node zeroes the buffer names, so a batched system does not draw itself a
  // second time.
  if (m_pTexture == nullptr || m_pShaderProgram == nullptr || m_pBuffersVBO[0] == 0) return;
  ccGLCacheEnable(static_cast<ccGLServerState>(m_eGLServerState));
  m_pShaderProgram->use();
  m_pShaderProgram->setBuiltinUniforms();
  ccGLCacheBindTexture2D(m_pTexture->getName());
  ccGLCacheBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);

  // The cap keeps the draw inside the current total if m_uParticleIdx still comes from a larger
  // one.
  const unsigned int filled = std::min(m_uParticleIdx, m_uTotalParticles);
  if (filled == 0) return;
  if (m_uVAOname != 0) {
    ccGLCacheBindVAO(m_uVAOname);
  } else {
    ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
  }
  // A vertex array object already points at the first block, so one block needs no new pointers.
  // Without the object, they must be set on each draw.
  const bool repoint = m_uVAOname == 0 || filled > kQuadsPerDraw;
  if (repoint) glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
  // 20000 quads take two calls: 16384 quads with 98304 indices, then 3616 quads with 21696.
  for (unsigned int first = 0; first < filled; first += kQuadsPerDraw) {
    const unsigned int count = std::min(kQuadsPerDraw, filled - first);
    if (repoint) pointAttributesAt(first);
    // The index offset stays 0 because the attribute pointers move from block to block instead.
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count * kIndicesPerQuad), GL_UNSIGNED_SHORT, byteOffset(0));
    CC_INCREMENT_GL_DRAWS(1);
  }
  // The vertex array object keeps its pointers: leave them at the first block.
  if (m_uVAOname != 0 && filled > kQuadsPerDraw) pointAttributesAt(0);
  if (repoint) glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (m_uVAOname != 0) {
    // Left bound, it would pick up the element buffer that later code binds.
    ccGLCacheBindVAO(0);
  } else {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  }
}

void CCParticleSystemQuad::setTotalParticles(unsigned int totalParticles) {
  // Refused before anything is touched, so the system keeps its count and its live particles.
  if (totalParticles > kMaxParticles) {
    ccSayOnceOf(this, "setTotalParticles: %u particles are more than the %u allowed", totalParticles, kMaxParticles);
    return;
  }
  if (m_pBatchNode != nullptr) {
    // The batch node's atlas holds the quads: it makes room for the new count.
    const unsigned int oldTotal = m_uTotalParticles;
    if (totalParticles > m_uAllocatedParticles) {
      // Kept in a local first: a failed realloc returns null but leaves the old block valid, and
      // m_pParticles must go on pointing at it.
      auto* particles = static_cast<tCCParticle*>(std::realloc(m_pParticles, totalParticles * sizeof(tCCParticle)));
      if (particles == nullptr) {
        CCLog("CCParticleSystemQuad::setTotalParticles: no memory for %u particles", totalParticles);
        return;
      }
      m_pParticles = particles;
      // Clears the old records too, not just the added ones, hence the live count of 0 below.
      std::fill_n(m_pParticles, totalParticles, tCCParticle{});
      m_uAllocatedParticles = totalParticles;
      m_uParticleCount = 0;
    }
    m_uTotalParticles = totalParticles;
    // Records past the new count would write into the next system's run.
    if (m_uParticleCount > totalParticles) m_uParticleCount = totalParticles;
    // The old total is passed along because m_uTotalParticles already holds the new one. On
    // failure it is put back.
    if (!m_pBatchNode->resizeRunOf(this, oldTotal)) {
      m_uTotalParticles = oldTotal;
      return;
    }
    // Cleared records have atlasIndex 0; without new numbers they would all write to the first
    // quad of the run.
    numberAtlasIndexes();
    resetSystem();
    return;
  }

  if (totalParticles > m_uAllocatedParticles) {
    const size_t count = totalParticles;
    auto* particles = static_cast<tCCParticle*>(std::realloc(m_pParticles, count * sizeof(tCCParticle)));
    // Stored at once, since a successful realloc may have freed the old block. If one of the other
    // two then fails, the counts stay as they were and the enlarged blocks still hold that many.
    if (particles != nullptr) m_pParticles = particles;
    auto* quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(m_pQuads, count * kQuadBytes));
    if (quads != nullptr) m_pQuads = quads;
    auto* indices = static_cast<GLushort*>(std::realloc(m_pIndices, count * kIndicesPerQuad * sizeof(GLushort)));
    if (indices != nullptr) m_pIndices = indices;
    if (particles == nullptr || quads == nullptr || indices == nullptr) {
      CCLog("CCParticleSystemQuad::setTotalParticles: no memory for %u particles; the system keeps %u", totalParticles,
            m_uTotalParticles);
      return;
    }
    std::fill_n(m_pParticles, count, tCCParticle{});
    std::memset(m_pQuads, 0, count * kQuadBytes);
    std::memset(m_pIndices, 0, count * kIndicesPerQuad * sizeof(GLushort));
    m_uAllocatedParticles = totalParticles;
    m_uTotalParticles = totalParticles;
    m_uParticleCount = 0;
    initIndices();
    // The GL buffers have the old size, so they are made anew before afterUpdate writes the larger
    // range.
    setupVertexBuffers();
  } else {
    m_uTotalParticles = totalParticles;
    if (m_uParticleCount > totalParticles) m_uParticleCount = totalParticles;
  }
  resetSystem();
}

void CCParticleSystemQuad::setBatchNode(CCParticleBatchNode* batchNode) {
  if (m_pBatchNode == batchNode) return;
  // Remembered because the texture is taken from the old batch node after m_pBatchNode has
  // changed.
  CCParticleBatchNode* oldBatch = m_pBatchNode;
  CCParticleSystem::setBatchNode(batchNode);

  if (batchNode == nullptr) {
    if (!allocateBuffers()) {
      CCLog("CCParticleSystemQuad: no memory for %u quads after leaving a batch node", m_uTotalParticles);
      return;
    }
    initIndices();
    // Comes after allocateBuffers, which gives it quads to write coordinates into, and before
    // setupVertexBuffers, so that the first upload already contains them.
    setTexture(oldBatch != nullptr ? oldBatch->getTexture() : nullptr);
    setupVertexBuffers();
  } else if (oldBatch == nullptr) {
    CCTextureAtlas* atlas = batchNode->getTextureAtlas();
    if (m_pQuads != nullptr && atlas != nullptr && m_uAtlasIndex <= atlas->getCapacity() &&
        m_uTotalParticles <= atlas->getCapacity() - m_uAtlasIndex) {
      // Carries over the quads as they stand, texture coordinates included. If the run does not
      // fit, nothing is copied, but the system's own arrays and buffers are still released.
      std::memcpy(atlas->getQuads() + m_uAtlasIndex, m_pQuads, m_uTotalParticles * kQuadBytes);
    }
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    deleteBuffers();
  }
}

}  // namespace cocos2d
