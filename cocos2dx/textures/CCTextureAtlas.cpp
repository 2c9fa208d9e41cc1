/*
 * Keeps an array of quads in memory and draws runs of them from a GL vertex buffer. The editing
 * methods change that array and widen a dirty range; drawNumberOfQuads copies the range into the
 * buffer just before it draws. Initialising and resizing allocate the arrays, then fill the
 * indices, then give both GL buffers new stores, in that order, since each step reads the one
 * before. Where vertex array objects are supported, the attribute layout is recorded once;
 * elsewhere each draw sets it again.
 */
#include "cocos2dx/textures/CCTextureAtlas.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/ccDrawCounter.h"
#include "cocos2dx/render/ccGLExtensions.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

namespace {

constexpr size_t kQuadBytes = sizeof(ccV3F_C4B_T2F_Quad);
// Two triangles of three 16-bit indices: 12 bytes a quad.
constexpr size_t kIndexBytesPerQuad = 6 * sizeof(GLushort);
constexpr GLsizei kVertexStride = sizeof(ccV3F_C4B_T2F);

// With a buffer bound, GL reads the pointer argument as a byte offset into that buffer.
const void* byteOffset(size_t offset) { return reinterpret_cast<const void*>(offset); }

}  // namespace

// The one reference from new goes to the autorelease pool, so a caller that keeps the atlas must
// retain it. A failed init releases the object here and gives null.
CCTextureAtlas* CCTextureAtlas::create(const char* file, unsigned int capacity) {
  auto* atlas = new CCTextureAtlas();
  if (!atlas->initWithFile(file, capacity)) {
    atlas->release();
    return nullptr;
  }
  atlas->autorelease();
  return atlas;
}

CCTextureAtlas* CCTextureAtlas::createWithTexture(CCTexture2D* texture, unsigned int capacity) {
  auto* atlas = new CCTextureAtlas();
  if (!atlas->initWithTexture(texture, capacity)) {
    atlas->release();
    return nullptr;
  }
  atlas->autorelease();
  return atlas;
}

// Both arrays come from the malloc family, so they are freed with free, which also accepts the
// null pointers of an atlas of capacity 0.
CCTextureAtlas::~CCTextureAtlas() {
  std::free(m_pQuads);
  std::free(m_pIndices);
  // Unbound before deletion, so the cache never holds a name GL may hand out again.
  ccGLCacheBindVAO(0);
  if (m_pBuffersVBO[0] != 0 || m_pBuffersVBO[1] != 0) glDeleteBuffers(2, m_pBuffersVBO);
  if (m_uVAOname != 0) ccGLDeleteVertexArraysOES(1, &m_uVAOname);
  if (m_pTexture != nullptr) m_pTexture->release();
}

bool CCTextureAtlas::initWithFile(const char* file, unsigned int capacity) {
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(file);
  // The image's reader said why a named image gave no texture.
  if (texture == nullptr) {
    if (file == nullptr || *file == '\0') ccSayOnceHere("CCTextureAtlas: no image file is named; no atlas is made");
    return false;
  }
  return initWithTexture(texture, capacity);
}

// May run again on a live atlas: the arrays are replaced, while setupBuffers reuses GL names that
// already exist.
bool CCTextureAtlas::initWithTexture(CCTexture2D* texture, unsigned int capacity) {
  if (capacity > kMaxCapacity) {
    ccSayOnceHere("CCTextureAtlas: a capacity of %u quads is above the limit of %u", capacity, kMaxCapacity);
    return false;
  }
  m_uTotalQuads = 0;
  m_uCapacity = capacity;
  // Retained before the old one is released, so that passing the texture already held cannot
  // destroy it in between.
  if (texture != nullptr) texture->retain();
  if (m_pTexture != nullptr) m_pTexture->release();
  m_pTexture = texture;

  std::free(m_pQuads);
  std::free(m_pIndices);
  m_pQuads = nullptr;
  m_pIndices = nullptr;
  // Capacity 0 is a valid empty atlas. Skipping calloc keeps its null pointers from being taken
  // for a lack of memory.
  if (capacity != 0) {
    m_pQuads = static_cast<ccV3F_C4B_T2F_Quad*>(std::calloc(capacity, kQuadBytes));
    m_pIndices = static_cast<GLushort*>(std::calloc(capacity, kIndexBytesPerQuad));
    // One allocation may have succeeded, so both are freed; the texture is let go too, leaving an
    // empty atlas.
    if (m_pQuads == nullptr || m_pIndices == nullptr) {
      CCLog("CCTextureAtlas: no memory for %u quads", capacity);
      std::free(m_pQuads);
      std::free(m_pIndices);
      m_pQuads = nullptr;
      m_pIndices = nullptr;
      m_uCapacity = 0;
      if (m_pTexture != nullptr) m_pTexture->release();
      m_pTexture = nullptr;
      return false;
    }
  }
  // The indices must be in memory before setupBuffers uploads them: that copy is not refreshed by
  // draws.
  setupIndices();
  setupBuffers();
  setDirty(true);
  return true;
}

void CCTextureAtlas::setTexture(CCTexture2D* texture) {
  if (texture != nullptr) texture->retain();
  if (m_pTexture != nullptr) m_pTexture->release();
  m_pTexture = texture;
}

// The pointer goes stale once the array is replaced or resized. The next draw clears the dirty
// mark, so a caller that writes through a kept pointer after it must ask again or mark the atlas
// dirty.
ccV3F_C4B_T2F_Quad* CCTextureAtlas::getQuads() {
  setDirty(true);
  return m_pQuads;
}

void CCTextureAtlas::setQuads(ccV3F_C4B_T2F_Quad* quads) {
  // Handing back the current array must not free it.
  if (quads != m_pQuads) std::free(m_pQuads);
  m_pQuads = quads;
  setDirty(true);
}

// Quad 1 gets 4, 5, 6, 7, 6, 5: two triangles sharing the edge between its second and third
// vertices. Quad 16383 reaches vertex 65535, the last a GLushort can name, so quad 16384 starts
// again at 0 and relies on pointAttributesAt to move the base.
void CCTextureAtlas::setupIndices() {
  for (unsigned int i = 0; i < m_uCapacity; ++i) {
    const auto first = static_cast<GLushort>(4 * (i % kMaxQuadsPerDraw));
    GLushort* six = m_pIndices + 6 * static_cast<size_t>(i);
    six[0] = first;
    six[1] = static_cast<GLushort>(first + 1);
    six[2] = static_cast<GLushort>(first + 2);
    six[3] = static_cast<GLushort>(first + 3);
    six[4] = static_cast<GLushort>(first + 2);
    six[5] = static_cast<GLushort>(first + 1);
  }
}

// Needs GL_ARRAY_BUFFER bound to the vertex buffer.
void CCTextureAtlas::pointAttributesAt(unsigned int firstQuad) {
  // Vertex 0 of the following draw becomes the first vertex of firstQuad.
  const size_t base = static_cast<size_t>(firstQuad) * kQuadBytes;
  glVertexAttribPointer(kCCVertexAttrib_Position, 3, GL_FLOAT, GL_FALSE, kVertexStride,
                        byteOffset(base + offsetof(ccV3F_C4B_T2F, vertices)));
  // GL_TRUE scales each colour byte from 0..255 to 0..1 for the shader.
  glVertexAttribPointer(kCCVertexAttrib_Color, 4, GL_UNSIGNED_BYTE, GL_TRUE, kVertexStride,
                        byteOffset(base + offsetof(ccV3F_C4B_T2F, colors)));
  glVertexAttribPointer(kCCVertexAttrib_TexCoords, 2, GL_FLOAT, GL_FALSE, kVertexStride,
                        byteOffset(base + offsetof(ccV3F_C4B_T2F, texCoords)));
}

void CCTextureAtlas::setupBuffers() {
  const GLsizeiptr vertexBytes = static_cast<GLsizeiptr>(m_uCapacity * kQuadBytes);
  const GLsizeiptr indexBytes = static_cast<GLsizeiptr>(m_uCapacity * kIndexBytesPerQuad);
  if (m_pBuffersVBO[0] == 0) glGenBuffers(2, m_pBuffersVBO);
  if (m_uVAOname == 0 && ccGLSupportsVertexArrayObjects()) ccGLGenVertexArraysOES(1, &m_uVAOname);

  // While this object is bound it records the enabled attributes, their pointers and the element
  // buffer, so a draw of the first block needs no more than to bind it.
  if (m_uVAOname != 0) {
    ccGLCacheBindVAO(m_uVAOname);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, m_pQuads, GL_DYNAMIC_DRAW);
    // Remembers the size of the store, which decides in drawNumberOfQuads between rewriting it and
    // making a new one.
    m_uBufferQuads = m_uCapacity;
    glEnableVertexAttribArray(kCCVertexAttrib_Position);
    glEnableVertexAttribArray(kCCVertexAttrib_Color);
    glEnableVertexAttribArray(kCCVertexAttrib_TexCoords);
    pointAttributesAt(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, m_pIndices, GL_STATIC_DRAW);
    // The element binding belongs to the vertex array object: unbind after it.
    ccGLCacheBindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  } else {
    uploadBuffers();
  }
}

// Gives both buffers new stores for the current capacity under the same names, so what a vertex
// array object recorded stays valid. Binding object 0 first keeps the element buffer calls below
// from changing the bindings of whichever object was current.
void CCTextureAtlas::uploadBuffers() {
  ccGLCacheBindVAO(0);
  glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kQuadBytes), m_pQuads, GL_DYNAMIC_DRAW);
  m_uBufferQuads = m_uCapacity;
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m_uCapacity * kIndexBytesPerQuad), m_pIndices,
               GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool CCTextureAtlas::checkRange(const char* operation, unsigned int index, unsigned int amount, unsigned int limit) {
  // Subtracting avoids the wrap of index + amount: with index 5, amount 4294967295 and limit 10
  // the sum would wrap to 4 and pass, whereas amount <= 5 fails. An index equal to the limit
  // passes with amount 0.
  if (index <= limit && amount <= limit - index) return true;
  ccSayOnceOf(this, "CCTextureAtlas::%s: quads %u to %u are outside the %u available; ignored", operation, index,
              index + amount, limit);
  return false;
}

void CCTextureAtlas::insertQuad(const ccV3F_C4B_T2F_Quad* quad, unsigned int index) {
  if (quad == nullptr || !checkRange("insertQuad", index, 1, m_uCapacity)) return;
  if (m_uTotalQuads >= m_uCapacity) {
    ccSayOnceOf(this, "insertQuad: the atlas is full (%u quads)", m_uCapacity);
    return;
  }
  const unsigned int oldTotal = m_uTotalQuads++;
  // The ranges overlap, hence memmove. With 5 quads and index 2, quads 2 to 4 move to 3 to 5.
  if (index < oldTotal) std::memmove(m_pQuads + index + 1, m_pQuads + index, (oldTotal - index) * kQuadBytes);
  m_pQuads[index] = *quad;
  setDirty(true);
}

void CCTextureAtlas::removeQuadAtIndex(unsigned int index) { removeQuadsAtIndex(index, 1); }

void CCTextureAtlas::removeQuadsAtIndex(unsigned int index, unsigned int amount) {
  if (!checkRange("removeQuadsAtIndex", index, amount, m_uTotalQuads)) return;
  // With 10 quads, index 3 and amount 2, the 5 quads from 5 on move down to 3, and the total
  // becomes 8. The check above keeps this subtraction from wrapping.
  const unsigned int after = m_uTotalQuads - index - amount;
  if (after > 0) std::memmove(m_pQuads + index, m_pQuads + index + amount, after * kQuadBytes);
  m_uTotalQuads -= amount;
  setDirty(true);
}

// The array, capacity and vertex store stay as they are, ready for reuse.
void CCTextureAtlas::removeAllQuads() { m_uTotalQuads = 0; }

void CCTextureAtlas::increaseTotalQuadsWith(unsigned int amount) {
  // The added quads show whatever bytes the array holds there, so callers fill them before or
  // after this call.
  if (!checkRange("increaseTotalQuadsWith", m_uTotalQuads, amount, m_uCapacity)) return;
  if (amount > 0) markDirty(m_uTotalQuads, m_uTotalQuads + amount);
  m_uTotalQuads += amount;
}

// newIndex is where the run starts after the move. Moving 2 quads from 5 to 1 shifts quads 1 to 4
// up to 3 to 6; moving 2 from 1 to 5 shifts quads 3 to 6 down to 1 to 4.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int amount, unsigned int newIndex) {
  if (oldIndex == newIndex || amount == 0) return;
  if (!checkRange("moveQuadsFromIndex", oldIndex, amount, m_uTotalQuads) ||
      !checkRange("moveQuadsFromIndex", newIndex, amount, m_uTotalQuads))
    return;
  // Copied aside because the shift below overwrites the run's old place.
  std::vector<ccV3F_C4B_T2F_Quad> run(m_pQuads + oldIndex, m_pQuads + oldIndex + amount);
  if (newIndex < oldIndex) {
    std::memmove(m_pQuads + newIndex + amount, m_pQuads + newIndex, (oldIndex - newIndex) * kQuadBytes);
  } else {
    std::memmove(m_pQuads + oldIndex, m_pQuads + oldIndex + amount, (newIndex - oldIndex) * kQuadBytes);
  }
  std::memcpy(m_pQuads + newIndex, run.data(), amount * kQuadBytes);
  setDirty(true);
}

// The total does not change, and the target is checked against the capacity because the tail may
// pass the total. With 10 quads, moving from 4 to 6 puts the last two at 10 and 11, which are not
// drawn until the total grows.
void CCTextureAtlas::moveQuadsFromIndex(unsigned int oldIndex, unsigned int newIndex) {
  if (!checkRange("moveQuadsFromIndex", oldIndex, 0, m_uTotalQuads)) return;
  const unsigned int amount = m_uTotalQuads - oldIndex;
  if (!checkRange("moveQuadsFromIndex", newIndex, amount, m_uCapacity)) return;
  if (amount > 0) std::memmove(m_pQuads + newIndex, m_pQuads + oldIndex, amount * kQuadBytes);
  if (amount > 0) markDirty(newIndex, newIndex + amount);
}

void CCTextureAtlas::fillWithEmptyQuadsFromIndex(unsigned int index, unsigned int amount) {
  if (!checkRange("fillWithEmptyQuadsFromIndex", index, amount, m_uCapacity)) return;
  // A zeroed quad has its four corners on one point, so it covers no pixels.
  if (amount > 0) std::memset(m_pQuads + index, 0, amount * kQuadBytes);
  if (amount > 0) markDirty(index, index + amount);
}

bool CCTextureAtlas::resizeCapacity(unsigned int capacity) {
  if (capacity == m_uCapacity) return true;
  const unsigned int oldCapacity = m_uCapacity;
  ccV3F_C4B_T2F_Quad* quads = nullptr;
  GLushort* indices = nullptr;
  // Zero and refused sizes never reach realloc, whose result for size 0 varies between libraries.
  if (capacity <= kMaxCapacity && capacity != 0) {
    quads = static_cast<ccV3F_C4B_T2F_Quad*>(std::realloc(m_pQuads, capacity * kQuadBytes));
    // Stored at once, because a successful realloc has freed the old block, while a failed one
    // leaves it in place. Either way the members hold blocks that can be freed below.
    if (quads != nullptr) m_pQuads = quads;
    indices = static_cast<GLushort*>(std::realloc(m_pIndices, capacity * kIndexBytesPerQuad));
    if (indices != nullptr) m_pIndices = indices;
  }
  if (capacity != 0 && (quads == nullptr || indices == nullptr)) {
    if (capacity > kMaxCapacity)
      ccSayOnceOf(this, "a capacity of %u quads is above the limit of %u", capacity, kMaxCapacity);
    else
      CCLog("CCTextureAtlas: no memory for %u quads", capacity);
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
    m_uTotalQuads = 0;
    m_uCapacity = 0;
    // Shrinks the GL stores to nothing along with the arrays.
    uploadBuffers();
    return false;
  }
  if (capacity == 0) {
    std::free(m_pQuads);
    std::free(m_pIndices);
    m_pQuads = nullptr;
    m_pIndices = nullptr;
  } else if (capacity > oldCapacity) {
    // realloc leaves the added bytes undefined; zeroed quads draw nothing.
    std::memset(m_pQuads + oldCapacity, 0, (capacity - oldCapacity) * kQuadBytes);
    std::memset(m_pIndices + 6 * static_cast<size_t>(oldCapacity), 0, (capacity - oldCapacity) * kIndexBytesPerQuad);
  }
  m_uTotalQuads = std::min(m_uTotalQuads, capacity);
  // Set before the two calls below, which take their sizes from it.
  m_uCapacity = capacity;
  setupIndices();
  uploadBuffers();
  setDirty(true);
  return true;
}

void CCTextureAtlas::drawQuads() { drawNumberOfQuads(m_uTotalQuads, 0); }

void CCTextureAtlas::drawNumberOfQuads(unsigned int count, unsigned int start) {
  const unsigned int total = getTotalQuads();
  if (start >= total) return;
  // With 10 quads, start 8 and count 5 this leaves 2. The test above keeps the subtraction from
  // wrapping.
  count = std::min(count, total - start);
  if (count == 0) return;

  ccGLCacheBindTexture2D(m_pTexture != nullptr ? m_pTexture->getName() : 0);

  if (isDirty()) {
    // Cuts the range to the drawn quads: the open end of setDirty(true) becomes the total, and a
    // range of 12 to 14 with 10 quads becomes empty, so nothing is uploaded.
    const unsigned int dirtyEnd = std::min(m_uDirtyEnd, total);
    const unsigned int dirtyFirst = std::min(m_uDirtyFirst, dirtyEnd);
    glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
    if (total <= m_uBufferQuads) {
      // A new store every frame costs the driver an allocation and fresh pages;
      // only the quads that changed are copied into the one there is.
      if (dirtyFirst < dirtyEnd) {
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(dirtyFirst * kQuadBytes),
                        static_cast<GLsizeiptr>((dirtyEnd - dirtyFirst) * kQuadBytes), m_pQuads + dirtyFirst);
      }
    } else {
      // The store is too small to rewrite, so the new one takes all quads, not just the dirty
      // ones.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * kQuadBytes), m_pQuads, GL_DYNAMIC_DRAW);
      m_uBufferQuads = total;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    setDirty(false);
  }

  const bool useVAO = m_uVAOname != 0;
  if (useVAO) {
    ccGLCacheBindVAO(m_uVAOname);
  } else {
    ccGLCacheEnableVertexAttribs(kCCVertexAttribFlag_PosColorTex);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_pBuffersVBO[1]);
  }

  bool repointed = false;
  const unsigned int end = start + count;
  for (unsigned int first = start; first < end;) {
    // Splits the run at multiples of 16384. A start of 16000 with count 1000 gives 384 quads from
    // block 0, then 616 from the block at 16384.
    const unsigned int blockStart = first - first % kMaxQuadsPerDraw;
    const unsigned int last = std::min(end, blockStart + kMaxQuadsPerDraw);
    // Block 0 under a vertex array object already has the right pointers recorded.
    if (!useVAO || blockStart != 0) {
      glBindBuffer(GL_ARRAY_BUFFER, m_pBuffersVBO[0]);
      pointAttributesAt(blockStart);
      repointed = true;
    }
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((last - first) * 6), GL_UNSIGNED_SHORT,
                   byteOffset(static_cast<size_t>(first) * kIndexBytesPerQuad));
    CC_INCREMENT_GL_DRAWS(1);
    first = last;
  }

  // The recorded pointers were moved to a later block; the next draw expects them at quad 0. This
  // has to come before the vertex buffer is unbound.
  if (useVAO && repointed) pointAttributesAt(0);
  if (repointed) glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (!useVAO) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

}  // namespace cocos2d
