/*
 * Redirects drawing into a texture on its own framebuffer and shows that texture through a sprite.
 * Initialisation builds the texture, framebuffer, optional depth buffer and sprite; begin then
 * saves the matrices and the bound framebuffer and switches to the target, and endToLua undoes
 * this. Clearing, automatic drawing and reading back pixels are built on that pair. Each outermost
 * begin also enters the object in a shared list, through which targets left open can be ended. The
 * calls that touch GL need a current context.
 */
#include "cocos2dx/rendertexture/CCRenderTexture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSaidOnce.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/base/ccUtils.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/node/CCGrid.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/support/CCConfiguration.h"

namespace cocos2d {

namespace {

// The render textures begun and not yet ended, in the order they began; each
// holds itself while here, so the frame's end can end it.
std::vector<CCRenderTexture*>& begunTextures() {
  // Allocated once and not freed, so the list stays usable while static objects are being
  // destroyed at exit.
  static auto* textures = new std::vector<CCRenderTexture*>();
  return *textures;
}

bool s_endAtPurgeRegistered = false;

void endLeftBegunAtPurge() {
  // Cleared so that a begin after the purge registers again.
  s_endAtPurgeRegistered = false;
  ccEndDrawTargetsLeftOpen();
}

bool hasQcomExtension() { return CCConfiguration::sharedConfiguration()->checkForGLExtension("GL_QCOM"); }

// A bare name that stays inside the folder it is joined to.
bool isBareFileName(const char* name) {
  if (name == nullptr || name[0] == '\0' || name[0] == '/' || name[0] == '\\') return false;
  const std::string text(name);
  if (text.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // The bound is inclusive so that the empty part after a trailing slash is handled like the
  // others; substr accepts a start equal to the length.
  while (start <= text.size()) {
    size_t end = text.find('/', start);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(start, end - start);
    // Parts are compared whole: "a/../b" is refused at its second part, while "a..b" passes.
    if (part == "..") return false;
    start = end + 1;
  }
  return true;
}

}  // namespace

CCRenderTexture::CCRenderTexture() = default;

CCRenderTexture::~CCRenderTexture() {
  // The texture is not released here, because initialisation gave up its own reference once the
  // sprite had the texture.
  m_pSprite.hold(nullptr);
  CC_SAFE_RELEASE(m_pTextureCopy);
  if (m_uFBO != 0) glDeleteFramebuffers(1, &m_uFBO);
  if (m_uDepthRenderBufffer != 0) glDeleteRenderbuffers(1, &m_uDepthRenderBufffer);
}

CCRenderTexture* CCRenderTexture::create(int w, int h) { return create(w, h, kCCTexture2DPixelFormat_RGBA8888, 0); }

CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat format) {
  return create(w, h, format, 0);
}

// The creation reference is released on failure and handed to the autorelease pool on success, so
// a caller that keeps the result must retain it.
CCRenderTexture* CCRenderTexture::create(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat) {
  CCRenderTexture* texture = new CCRenderTexture();
  if (!texture->initWithWidthAndHeight(w, h, format, depthStencilFormat)) {
    texture->release();
    return nullptr;
  }
  texture->autorelease();
  return texture;
}

bool CCRenderTexture::initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat) {
  // A second initialisation would overwrite the names of the first framebuffer and buffers, and
  // they could then no longer be deleted.
  if (m_pSprite != nullptr) {
    ccSayOnceOf(this, "already initialised");
    return false;
  }
  if (format == kCCTexture2DPixelFormat_PVRTC4 || format == kCCTexture2DPixelFormat_PVRTC2 ||
      static_cast<int>(format) < 0 || static_cast<int>(format) > kCCTexture2DPixelFormat_RGB5A1) {
    ccSayOnceHere("CCRenderTexture: pixel format %d cannot be rendered into", static_cast<int>(format));
    return false;
  }
  CCConfiguration* configuration = CCConfiguration::sharedConfiguration();
  const float scale = directorContentScaleFactor();
  const double pixelsWide = double(w) * scale, pixelsHigh = double(h) * scale;
  const int maxSize = configuration->getMaxTextureSize();
  // The size test is written as a negation so that a NaN scale, for which every comparison is
  // false, is refused as well.
  if (!(pixelsWide >= 1 && pixelsHigh >= 1) || (maxSize > 0 && (pixelsWide > maxSize || pixelsHigh > maxSize)) ||
      pixelsWide > 65535 || pixelsHigh > 65535) {
    ccSayOnceHere("CCRenderTexture: a target of %d x %d points cannot be made", w, h);
    return false;
  }

  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
  const unsigned int pw = static_cast<unsigned int>(pixelsWide);
  const unsigned int ph = static_cast<unsigned int>(pixelsHigh);
  unsigned int textureWide = pw, textureHigh = ph;
  // Without support for other sizes, a 480 x 320 target gets a 512 x 512 texture. The content size
  // stays 480 x 320, and begin and the read-back use that.
  if (!configuration->supportsNPOT()) {
    textureWide = static_cast<unsigned int>(ccNextPowerOfTwo(pw));
    textureHigh = static_cast<unsigned int>(ccNextPowerOfTwo(ph));
  }
  // Zeroed memory makes the target start out empty instead of showing stray data. Four bytes a
  // pixel is enough for the widest accepted format.
  void* data = std::calloc(size_t(textureWide) * textureHigh * 4, 1);
  if (data == nullptr) {
    CCLog("CCRenderTexture: not enough memory for a %u x %u target", textureWide, textureHigh);
    return false;
  }
  m_ePixelFormat = format;
  const CCSize contentInPixels(static_cast<float>(pw), static_cast<float>(ph));
  m_pTexture = new CCTexture2D();
  m_pTexture->initWithData(data, format, textureWide, textureHigh, contentInPixels);

  GLint oldRenderbuffer = 0;
  glGetIntegerv(GL_RENDERBUFFER_BINDING, &oldRenderbuffer);
  if (hasQcomExtension()) {
    m_pTextureCopy = new CCTexture2D();
    m_pTextureCopy->initWithData(data, format, textureWide, textureHigh, contentInPixels);
  }

  glGenFramebuffers(1, &m_uFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
  if (depthStencilFormat != 0) {
    glGenRenderbuffers(1, &m_uDepthRenderBufffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_uDepthRenderBufffer);
    // The buffer takes the texture's size, not the content size, because GLES 2 requires all
    // attachments of a framebuffer to have equal dimensions.
    glRenderbufferStorage(GL_RENDERBUFFER, depthStencilFormat, static_cast<GLsizei>(textureWide),
                          static_cast<GLsizei>(textureHigh));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBufffer);
    // This packed format keeps depth and stencil in one buffer, so the same buffer is attached at
    // both points.
    if (depthStencilFormat == GL_DEPTH24_STENCIL8_OES)
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_uDepthRenderBufffer);
  }
  // An incomplete target is not reported: drawing into it then has no effect.
  (void)glCheckFramebufferStatus(GL_FRAMEBUFFER);
  // Must be read while the new framebuffer is bound, since GL answers for the current one. begin
  // hands the number on with its draw target.
  glGetIntegerv(GL_STENCIL_BITS, &m_nStencilBits);
  m_pTexture->setAliasTexParameters();

  // The sprite has to take the texture before the next line releases the creation reference, or
  // the texture would be destroyed.
  setSprite(CCSprite::createWithTexture(m_pTexture));
  m_pTexture->release();
  // The target's rows run bottom-up, so the sprite shows it flipped.
  m_pSprite->setScaleY(-1);
  // Colours in the target have normally been multiplied by alpha when they were blended in. White
  // drawn at alpha 0.5 onto the empty target is stored as 0.5; a source factor of GL_SRC_ALPHA
  // would multiply it again and darken it.
  m_pSprite->setBlendFunc(ccBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA});

  glBindRenderbuffer(GL_RENDERBUFFER, static_cast<GLuint>(oldRenderbuffer));
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
  m_bAutoDraw = false;
  addChild(m_pSprite);
  std::free(data);
  return true;
}

void CCRenderTexture::setSprite(CCSprite* sprite) { m_pSprite.hold(sprite); }

void CCRenderTexture::begin() {
  if (m_pTexture == nullptr) return;
  // Only the outermost begin goes on. An inner one would save this target's own framebuffer as the
  // old one, and endToLua could then not find the way back.
  if (m_uBegun++ > 0) return;
  // Balanced by the release at the end of endToLua; it keeps the object alive while the list holds
  // its bare pointer.
  retain();
  begunTextures().push_back(this);
  if (!s_endAtPurgeRegistered) {
    // The director's end ends one left begun too, while GL still runs.
    s_endAtPurgeRegistered = true;
    ccRegisterSharedPurge(endLeftBegunAtPurge);
    ccSetLeftBegunEnder(&CCRenderTexture::endLeftBegun);
  }
  // Both stacks are pushed before the projection is set, so that the pops in endToLua undo the
  // changes made to their tops. The model-view stack stays selected for the drawing that follows.
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackPush();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackPush();

  directorSetProjection(directorProjection());

  const CCSize texSize = m_pTexture->getContentSizeInPixels();
  const CCSize winSize = directorWinSizeInPixels();
  glViewport(0, 0, static_cast<GLsizei>(texSize.width), static_cast<GLsizei>(texSize.height));
  // Without a window the director's matrices are the identity: a point is
  // then mapped as if the window were the target.
  const float widthRatio = winSize.width > 0 ? winSize.width / texSize.width : 1.0f;
  const float heightRatio = winSize.height > 0 ? winSize.height / texSize.height : 1.0f;
  ccMat4 ortho;
  // A window 960 pixels wide and a target 480 wide give a ratio of 2 and bounds of -0.5 and 0.5.
  // That matrix scales x by 2, so the target's 480 pixels span the range the director's matrices
  // expect of the whole window.
  ccMat4Ortho(&ortho, -1.0f / widthRatio, 1.0f / widthRatio, -1.0f / heightRatio, 1.0f / heightRatio, -1, 1);
  ccMatrixStackMultiply(&ortho);

  // Read anew at each outermost begin, because the framebuffer bound now can differ from the one
  // at initialisation, for example inside another render texture.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_nOldFBO);
  glBindFramebuffer(GL_FRAMEBUFFER, m_uFBO);
  const CCSize points = m_pTexture->getContentSize();
  ccDrawTarget target;
  target.kind = ccDrawTargetKind::RenderTexture;
  target.stencilBits = int(m_nStencilBits);
  target.width = int(points.width);
  target.height = int(points.height);
  m_uTargetTicket = ccBeginDrawTarget(target, m_nOldFBO);

  if (m_pTextureCopy != nullptr) {
    // Some GPUs keep stale data across a framebuffer switch; clearing through
    // the copy avoids it without touching the target's contents.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTextureCopy->getName(), 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_pTexture->getName(), 0);
  }
}

void CCRenderTexture::endToLua() {
  if (m_pTexture == nullptr) return;
  if (m_uBegun == 0) {
    if (ccFirstMistakeAt("", "render texture endToLua without begin"))
      CCLog(
          "CCRenderTexture:endToLua(): no begin() of this render texture is open, so there is nothing to end (said "
          "once)");
    return;
  }
  if (--m_uBegun > 0) return;
  // A grid whose drawing this began in, and which ended first, gave its
  // framebuffer back already.
  if (ccEndDrawTarget(m_uTargetTicket)) glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_nOldFBO));
  // Replaces the viewport that begin fitted to the target.
  directorSetViewport();
  ccMatrixStackSelect(CC_GL_PROJECTION);
  ccMatrixStackPop();
  ccMatrixStackSelect(CC_GL_MODELVIEW);
  ccMatrixStackPop();
  std::vector<CCRenderTexture*>& begun = begunTextures();
  const auto at = std::find(begun.begin(), begun.end(), this);
  // Taken off the list before the release, so the list cannot keep a pointer to a destroyed
  // object.
  if (at != begun.end()) begun.erase(at);
  // This may drop the last reference and destroy the object, so no member may be touched after it.
  release();
}

void CCRenderTexture::endLeftBegun() {
  std::vector<CCRenderTexture*>& begun = begunTextures();
  if (begun.empty()) return;
  if (ccFirstMistakeAt("", "render texture left open")) {
    const CCSize points = begun.front()->m_pTexture->getContentSize();
    CCLog(
        "CCRenderTexture of %d x %d points: begin() had no endToLua() by the end of the frame, so what the frame drew "
        "after begin() went into the render texture, not onto the screen; the frame's end ended it, and the next "
        "frame draws on the screen; call endToLua() when its drawing is done (said once)",
        int(points.width), int(points.height));
  }
  // Last begun goes first so that the saved framebuffers unwind: with B begun inside A, ending B
  // binds A's framebuffer and ending A binds the one before it. Setting the count to 1 makes a
  // single endToLua enough even after nested begins, and that call removes the entry, which ends
  // the loop.
  while (!begun.empty()) {
    CCRenderTexture* texture = begun.back();
    texture->m_uBegun = 1;
    texture->endToLua();
  }
}

// Acts on whatever framebuffer is bound. A clear value whose flag is not set is neither queried
// nor changed, so the matching argument is ignored.
void CCRenderTexture::clearKeepingState(const ccColor4F& color, float depthValue, int stencilValue, GLbitfield flags) {
  GLfloat oldColor[4] = {0, 0, 0, 0};
  GLfloat oldDepth = 0;
  GLint oldStencil = 0;
  if (flags & GL_COLOR_BUFFER_BIT) {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, oldColor);
    glClearColor(color.r, color.g, color.b, color.a);
  }
  if (flags & GL_DEPTH_BUFFER_BIT) {
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &oldDepth);
    glClearDepthf(depthValue);
  }
  if (flags & GL_STENCIL_BUFFER_BIT) {
    glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &oldStencil);
    glClearStencil(stencilValue);
  }
  glClear(flags);
  if (flags & GL_COLOR_BUFFER_BIT) glClearColor(oldColor[0], oldColor[1], oldColor[2], oldColor[3]);
  if (flags & GL_DEPTH_BUFFER_BIT) glClearDepthf(oldDepth);
  if (flags & GL_STENCIL_BUFFER_BIT) glClearStencil(oldStencil);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a) {
  // The zeros for depth and stencil are only placeholders, as the flags name the colour alone.
  beginWithClear(r, g, b, a, 0, 0, GL_COLOR_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue) {
  beginWithClear(r, g, b, a, depthValue, 0, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue) {
  beginWithClear(r, g, b, a, depthValue, stencilValue,
                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue,
                                     GLbitfield flags) {
  // The target is left open for drawing, so the caller owes an endToLua.
  begin();
  clearKeepingState(ccc4f(r, g, b, a), depthValue, stencilValue, flags);
}

// Also works inside an open begin of the same object: the count rises to 2 and falls back to 1,
// and the target stays bound.
void CCRenderTexture::clear(float r, float g, float b, float a) {
  beginWithClear(r, g, b, a);
  endToLua();
}

void CCRenderTexture::clearDepth(float depthValue) {
  begin();
  clearKeepingState(ccColor4F{}, depthValue, 0, GL_DEPTH_BUFFER_BIT);
  endToLua();
}

void CCRenderTexture::setClearStencil(float stencil) {
  bool clamped = false;
  m_nClearStencil = ccTruncatedInt(stencil, &clamped);
  if (clamped)
    ccSayOnceOf(this, "setClearStencil: %g lies past int's range; %d kept", double(stencil), m_nClearStencil);
}

void CCRenderTexture::clearStencil(int stencilValue) {
  clearKeepingState(ccColor4F{}, 0, stencilValue, GL_STENCIL_BUFFER_BIT);
}

void CCRenderTexture::visit() {
  stampDrawOrder();
  if (!m_bVisible) return;

  ccMatrixStackPush();
  const bool gridActive = hasActiveGrid();
  if (gridActive) {
    gridBeforeDraw();
    transformAncestors();
  }
  transform();
  // The sprite is drawn before draw refills the texture, so with automatic drawing on it shows
  // what the texture held before this visit. The other children are not visited here; draw sends
  // them into the texture.
  if (m_pSprite != nullptr) m_pSprite->visit();
  draw();
  m_uOrderOfArrival = 0;
  // Asked again because the visits and drawing in between run other nodes' code, which could have
  // changed the grid.
  if (gridActive && hasActiveGrid()) gridAfterDraw();
  ccMatrixStackPop();
}

void CCRenderTexture::draw() {
  if (!m_bAutoDraw || m_pTexture == nullptr) return;
  begin();
  // With no flags set the old contents stay, and successive frames pile up in the texture.
  if (m_uClearFlags != 0) clearKeepingState(m_sClearColor, m_fClearDepth, m_nClearStencil, m_uClearFlags);
  sortAllChildren();
  // The count is read again at every step: a child's visit may change the children.
  for (unsigned int i = 0; m_pChildren != nullptr && i < m_pChildren->count(); ++i) {
    CCNode* child = static_cast<CCNode*>(m_pChildren->objectAtIndex(i));
    // The sprite samples the very texture being drawn into, and GL leaves the result of that
    // undefined.
    if (child != m_pSprite) child->visit();
  }
  endToLua();
}

CCImage* CCRenderTexture::newCCImage(bool flipImage) {
  if (m_pTexture == nullptr) return nullptr;
  const CCSize size = m_pTexture->getContentSizeInPixels();
  const int width = static_cast<int>(size.width);
  const int height = static_cast<int>(size.height);
  const size_t rowBytes = size_t(width) * 4;
  // Both buffers are obtained before begin, so running out of memory returns without leaving the
  // target open. The nothrow form yields null instead of an exception.
  std::unique_ptr<GLubyte[]> read(new (std::nothrow) GLubyte[rowBytes * size_t(height)]);
  std::unique_ptr<GLubyte[]> flipped(flipImage ? new (std::nothrow) GLubyte[rowBytes * size_t(height)] : nullptr);
  if (read == nullptr || (flipImage && flipped == nullptr)) {
    CCLog("CCRenderTexture: not enough memory to read back %d x %d pixels", width, height);
    return nullptr;
  }

  begin();
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  // Rows must be packed without gaps to match rowBytes. An alignment of 8 would pad a 3 pixel row
  // from 12 to 16 bytes and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // GLES 2 accepts this format and type pair for reading, whatever the texture's own pixel format
  // is.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, read.get());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  endToLua();

  GLubyte* pixels = read.get();
  if (flipImage) {
    // GL delivers the bottom row first. With a height of 3, output row 0 comes from read row 2,
    // row 1 from row 1 and row 2 from row 0.
    for (int row = 0; row < height; ++row)
      std::memcpy(&flipped[size_t(row) * rowBytes], &read[size_t(height - 1 - row) * rowBytes], rowBytes);
    pixels = flipped.get();
  }
  CCImage* image = new CCImage();
  if (!image->initWithImageData(pixels, static_cast<int>(rowBytes * size_t(height)), CCImage::kFmtRawData, width,
                                height, 8)) {
    ccSayOnceOf(this, "the %d x %d read-back does not make an image", width, height);
    image->release();
    return nullptr;
  }
  return image;
}

bool CCRenderTexture::saveToFile(const char* szFilePath) {
  if (szFilePath == nullptr) return false;
  CCImage* image = newCCImage(true);
  if (image == nullptr) return false;
  const bool saved = image->saveToFile(szFilePath, false);
  // newCCImage hands over a reference, which is given back whether or not the file was written.
  image->release();
  return saved;
}

bool CCRenderTexture::saveToFile(const char* name, tCCImageFormat format) {
  (void)format;  // the file's kind follows its name
  // Checked before the read-back, so a refused name costs no GL work.
  if (!isBareFileName(name)) {
    ccSayOnceOf(this, "%s is not a file name inside the writable folder; nothing is saved",
                ccQuoted(name != nullptr ? name : "").c_str());
    return false;
  }
  CCImage* image = newCCImage(true);
  if (image == nullptr) return false;
  const std::string path = CCFileUtils::sharedFileUtils()->getWritablePath() + name;
  const bool saved = image->saveToFile(path.c_str(), true);
  image->release();
  return saved;
}

}  // namespace cocos2d
