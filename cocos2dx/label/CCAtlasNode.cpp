/*
 * Sets up and draws a node whose quads are cut from one texture divided into equal items. Both
 * init paths end in initWithTexture, which checks the item grid, builds the atlas, derives
 * blending and colour handling from the texture's alpha, and looks up the shader's colour uniform.
 * The set colour is kept beside the shown one, because with premultiplied alpha the shown colour
 * is scaled by opacity and could not be recovered from the result. draw then turns the displayed
 * colour and opacity into one tint for all quads.
 */
#include "cocos2dx/label/CCAtlasNode.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "cocos2dx/textures/CCTextureCache.h"

namespace cocos2d {

CCAtlasNode* CCAtlasNode::create(const char* tileFile, unsigned int itemWidth, unsigned int itemHeight,
                                 unsigned int itemsToRender) {
  auto* node = new CCAtlasNode();
  if (!node->initWithTileFile(tileFile, itemWidth, itemHeight, itemsToRender)) {
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

CCAtlasNode::~CCAtlasNode() { CC_SAFE_RELEASE(m_pTextureAtlas); }

bool CCAtlasNode::initWithTileFile(const char* tileFile, unsigned int itemWidth, unsigned int itemHeight,
                                   unsigned int itemsToRender) {
  CCTexture2D* texture = CCTextureCache::sharedTextureCache()->addImage(tileFile);
  // The image's reader said why a named file gave no texture.
  if (texture == nullptr) {
    if (tileFile == nullptr || *tileFile == '\0') ccSayOnceHere("CCAtlasNode: no tile file is named; no node is made");
    return false;
  }
  return initWithTexture(texture, itemWidth, itemHeight, itemsToRender);
}

bool CCAtlasNode::initWithTexture(CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight,
                                  unsigned int itemsToRender) {
  if (texture == nullptr) {
    ccSayOnceHere("CCAtlasNode: no texture");
    return false;
  }
  if (itemWidth == 0 || itemHeight == 0) {
    ccSayOnceHere("CCAtlasNode: items of %u x %u cannot tile a texture", itemWidth, itemHeight);
    return false;
  }
  // Checked before the item sizes and the atlas are stored, so a refused texture leaves those
  // members as they were.
  if (!computeItemsPerRowAndColumn(texture, itemWidth, itemHeight)) return false;
  m_uItemWidth = itemWidth;
  m_uItemHeight = itemHeight;
  m_tColorUnmodified = ccWHITE;
  m_bIsOpacityModifyRGB = true;
  // This is the blending for premultiplied alpha; updateBlendFunc below replaces it when the
  // texture is not premultiplied.
  m_tBlendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};

  auto* atlas = new CCTextureAtlas();
  if (!atlas->initWithTexture(texture, itemsToRender)) {
    atlas->release();
    return false;
  }
  // The old atlas goes only once the new one is ready. The atlas must be in place before the two
  // updates below, since they reach the texture through it.
  CC_SAFE_RELEASE(m_pTextureAtlas);
  m_pTextureAtlas = atlas;

  updateBlendFunc();
  updateOpacityModifyRGB();
  m_uQuadsToDraw = itemsToRender;

  CCGLProgram* program = CCShaderCache::sharedShaderCache()->programForKey(kCCShader_PositionTexture_uColor);
  setShaderProgram(program);
  // OpenGL uses -1 for a uniform that does not exist.
  m_nUniformColor = program != nullptr ? program->getUniformLocation("u_color") : -1;
  return true;
}

namespace {

// Counts whole items, so a length of 100 with items of 32 gives 3.125 and stores 3. The item size
// must not be 0; initWithTexture refuses that earlier.
bool itemsAcross(float length, unsigned int item, unsigned int* count) {
  const float items = length / static_cast<float>(item);
  // Converting a float outside the range of unsigned int is undefined, so the range is tested
  // first. The negated form also refuses NaN, for which both comparisons are false.
  if (!(items >= 0.0f && items < 4294967296.0f)) return false;
  *count = static_cast<unsigned int>(items);
  return true;
}

}  // namespace

bool CCAtlasNode::computeItemsPerRowAndColumn(CCTexture2D* texture, unsigned int itemWidth, unsigned int itemHeight) {
  const CCSize size = m_bIgnoreContentScaleFactor ? texture->getContentSizeInPixels() : texture->getContentSize();
  unsigned int perRow = 0, perColumn = 0;
  // Both counts go to locals so that a failure leaves the members alone. A 256 x 64 texture with
  // items of 32 x 48 gives 8 per row and 1 per column.
  if (!itemsAcross(size.width, itemWidth, &perRow) || !itemsAcross(size.height, itemHeight, &perColumn)) {
    ccSayOnceHere("CCAtlasNode: a texture of %g x %g points cannot be cut into items of %u x %u", size.width,
                  size.height, itemWidth, itemHeight);
    return false;
  }
  // No whole item across would cut every item from cell 0: an item's column
  // is a remainder by the items per row. Nothing divides by the items per
  // column: an item taller than its texture is drawn, the texture's edge
  // filling the part below it.
  if (perRow == 0) {
    ccSayOnceHere(
        "CCAtlasNode: an item of %u x %u is wider than its texture of %g x %g points, which then holds no whole item "
        "across; refused",
        itemWidth, itemHeight, size.width, size.height);
    return false;
  }
  m_uItemsPerRow = perRow;
  m_uItemsPerColumn = perColumn;
  return true;
}

void CCAtlasNode::setTextureAtlas(CCTextureAtlas* textureAtlas) {
  // Retained first, so passing the atlas the node already holds does not free it.
  CC_SAFE_RETAIN(textureAtlas);
  CC_SAFE_RELEASE(m_pTextureAtlas);
  m_pTextureAtlas = textureAtlas;
}

CCTexture2D* CCAtlasNode::getTexture() { return m_pTextureAtlas != nullptr ? m_pTextureAtlas->getTexture() : nullptr; }

void CCAtlasNode::setTexture(CCTexture2D* texture) {
  if (m_pTextureAtlas == nullptr) {
    ccSayOnceOf(this, "setTexture: the node has no atlas yet");
    return;
  }
  m_pTextureAtlas->setTexture(texture);
  // The new texture may differ in premultiplication, so both settings that depend on it are
  // derived again.
  updateBlendFunc();
  updateOpacityModifyRGB();
}

// A premultiplied texture keeps the blend function as it is.
void CCAtlasNode::updateBlendFunc() {
  CCTexture2D* texture = getTexture();
  if (texture != nullptr && !texture->hasPremultipliedAlpha()) m_tBlendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

void CCAtlasNode::updateOpacityModifyRGB() {
  CCTexture2D* texture = getTexture();
  m_bIsOpacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

// Remembers the colour as set and passes on the shown one. With opacity modifying RGB, a red of
// 200 at displayed opacity 128 becomes 200 * 128 / 255 = 100 in whole numbers. Scaling always
// starts from the given colour, so repeated opacity changes do not darken it further.
void CCAtlasNode::setColor(const ccColor3B& color) {
  m_tColorUnmodified = color;
  ccColor3B shown = color;
  if (m_bIsOpacityModifyRGB) {
    const unsigned int opacity = getDisplayedOpacity();
    shown.r = static_cast<GLubyte>(color.r * opacity / 255);
    shown.g = static_cast<GLubyte>(color.g * opacity / 255);
    shown.b = static_cast<GLubyte>(color.b * opacity / 255);
  }
  CCNode::setColor(shown);
}

const ccColor3B& CCAtlasNode::getColor() const {
  return m_bIsOpacityModifyRGB ? m_tColorUnmodified : CCNode::getColor();
}

void CCAtlasNode::setOpacity(GLubyte opacity) {
  // The base class takes the opacity first because setColor reads the displayed opacity when it
  // scales.
  CCNode::setOpacity(opacity);
  if (m_bIsOpacityModifyRGB) setColor(m_tColorUnmodified);
}

void CCAtlasNode::setOpacityModifyRGB(bool value) {
  // Read before the flag changes, since the flag decides which colour getColor answers. It is
  // copied because getColor returns a reference to a member that setColor may overwrite.
  const ccColor3B color = getColor();
  m_bIsOpacityModifyRGB = value;
  setColor(color);
}

void CCAtlasNode::draw() {
  CCGLProgram* program = getShaderProgram();
  if (program == nullptr || m_pTextureAtlas == nullptr) return;
  // The program must be current before its uniforms are written.
  program->use();
  program->setBuiltinUniforms();
  ccGLCacheBlendFunc(m_tBlendFunc.src, m_tBlendFunc.dst);
  const ccColor3B& color = getDisplayedColor();
  // Maps bytes to the range 0 to 1, so 255 becomes 1 and 51 becomes 0.2.
  const GLfloat tint[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, getDisplayedOpacity() / 255.0f};
  program->setUniformVec4Array(m_nUniformColor, tint, 1);
  m_pTextureAtlas->drawNumberOfQuads(m_uQuadsToDraw, 0);
}

}  // namespace cocos2d
