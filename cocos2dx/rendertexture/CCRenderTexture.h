#pragma once

#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/render/ccDrawTarget.h"
#include "cocos2dx/textures/CCTexture2D.h"

namespace cocos2d {

class CCImage;
class CCSprite;

enum tCCImageFormat {
  kCCImageFormatJPEG = 0,
  kCCImageFormatPNG = 1,
};

// An off-screen render target: a texture on its own framebuffer (with an
// optional depth or depth-stencil buffer), shown through a child sprite.
// Between begin and endToLua every draw goes into the texture. A begin inside
// another of the same render texture only counts, so its endToLua leaves the
// target bound; an endToLua with none begun does nothing. The frame's end ends
// one left begun (a log line), so the next frame draws on the screen.
class CCRenderTexture : public CCNode {
 public:
  CCRenderTexture();
  ~CCRenderTexture() override;

  // Width and height in points; null (with a log line) for sizes that are not
  // positive or exceed the GPU's texture size, compressed formats, or no memory.
  static CCRenderTexture* create(int w, int h);
  static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat format);
  static CCRenderTexture* create(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat);
  bool initWithWidthAndHeight(int w, int h, CCTexture2DPixelFormat format, GLuint depthStencilFormat = 0);

  virtual CCSprite* getSprite() { return m_pSprite; }
  // Retains the new sprite and releases the old one; the children stay as they are.
  virtual void setSprite(CCSprite* sprite);

  void begin();
  void beginWithClear(float r, float g, float b, float a);
  void beginWithClear(float r, float g, float b, float a, float depthValue);
  void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue);
  // Clears what the flags name, keeping the GL clear values as they were.
  void beginWithClear(float r, float g, float b, float a, float depthValue, int stencilValue, GLbitfield flags);
  void endToLua();
  // At the frame's end: ends every render texture still begun, last begun
  // first. Said once in the log.
  static void endLeftBegun();

  void clear(float r, float g, float b, float a);
  void clearDepth(float depthValue);
  // Clears the stencil of whatever framebuffer is bound: callers use it
  // between begin and endToLua.
  void clearStencil(int stencilValue);

  // A new image of the target (the caller releases it), RGBA 8 bits a channel;
  // with flip its first row is the top of the picture. Null when there is none.
  CCImage* newCCImage(bool flipImage = true);
  // Writes to the path exactly as given.
  bool saveToFile(const char* szFilePath);
  // Writes a bare file name into the writable folder, without alpha; names
  // with ".." or an absolute path are refused. The kind follows the name.
  bool saveToFile(const char* name, tCCImageFormat format);

  GLbitfield getClearFlags() const { return m_uClearFlags; }
  void setClearFlags(GLbitfield flags) { m_uClearFlags = flags; }
  const ccColor4F& getClearColor() const { return m_sClearColor; }
  void setClearColor(const ccColor4F& color) { m_sClearColor = color; }
  float getClearDepth() const { return m_fClearDepth; }
  void setClearDepth(float depth) { m_fClearDepth = depth; }
  int getClearStencil() const { return m_nClearStencil; }
  // Truncated; past int's range the nearest bound (NaN 0), with a log line.
  void setClearStencil(float stencil);
  bool isAutoDraw() const { return m_bAutoDraw; }
  void setAutoDraw(bool autoDraw) { m_bAutoDraw = autoDraw; }

  GLuint getFramebuffer() const { return m_uFBO; }
  GLuint getDepthRenderbuffer() const { return m_uDepthRenderBufffer; }
  CCTexture2D* getTexture() const { return m_pTexture; }

  void visit() override;
  void draw() override;

 protected:
  // Sets the clear values the flags name, clears, and puts the old values back.
  void clearKeepingState(const ccColor4F& color, float depthValue, int stencilValue, GLbitfield flags);

  GLuint m_uFBO = 0;
  GLuint m_uDepthRenderBufffer = 0;
  GLint m_nOldFBO = 0;
  // The target's stencil bits, read once its attachments are made.
  GLint m_nStencilBits = 0;
  // begin calls not yet ended, and the draw target of the outermost.
  unsigned int m_uBegun = 0;
  unsigned int m_uTargetTicket = 0;
  CCTexture2D* m_pTexture = nullptr;  // owned through the sprite
  CCTexture2D* m_pTextureCopy = nullptr;
  CCHeldPart<CCSprite> m_pSprite{this, "sprite"};
  CCTexture2DPixelFormat m_ePixelFormat = kCCTexture2DPixelFormat_RGBA8888;
  GLbitfield m_uClearFlags = 0;
  ccColor4F m_sClearColor = {0, 0, 0, 0};
  float m_fClearDepth = 0.0f;
  int m_nClearStencil = 0;
  bool m_bAutoDraw = false;
};

}  // namespace cocos2d
