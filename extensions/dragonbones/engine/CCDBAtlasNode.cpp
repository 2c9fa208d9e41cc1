/*
 * Draws a single quad from an atlas that other nodes may also be using, so the tint and opacity
 * are passed as a shader uniform at draw time and never written into the shared vertices.
 * Initialization retains the atlas, chooses blending by whether the texture's alpha is
 * premultiplied, and writes the quad's corners. The colour setters keep the requested colour
 * beside the one handed to CCNode, which is darkened by opacity when alpha is premultiplied.
 */
#include "extensions/dragonbones/engine/CCDBAtlasNode.h"

#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"

namespace dragonBones {

CCDBAtlasNode* CCDBAtlasNode::create(cocos2d::CCTextureAtlas* textureAtlas, int quadIndex,
                                     const cocos2d::CCRect& rect) {
  auto* node = new CCDBAtlasNode();
  if (!node->initWithTextureAtlas(textureAtlas, quadIndex, rect)) {
    // Drops the only reference, which destroys the node. On success autorelease takes that
    // reference over, so a caller that keeps the node must retain it.
    node->release();
    return nullptr;
  }
  node->autorelease();
  return node;
}

CCDBAtlasNode::~CCDBAtlasNode() {
  if (textureAtlas != nullptr) textureAtlas->release();
}

bool CCDBAtlasNode::initWithTextureAtlas(cocos2d::CCTextureAtlas* atlas, int index, const cocos2d::CCRect& rect) {
  quadIndex = index;
  colorUnmodified = {255, 255, 255};
  opacityModifyRGB = true;
  blendFunc = {GL_ONE, GL_ONE_MINUS_SRC_ALPHA};
  if (atlas == nullptr) return false;
  setTextureAtlas(atlas);

  cocos2d::CCTexture2D* texture = atlas->getTexture();
  if (texture != nullptr && !texture->hasPremultipliedAlpha()) blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  opacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();

  cocos2d::CCGLProgram* program =
      cocos2d::CCShaderCache::sharedShaderCache()->programForKey(cocos2d::kCCShader_PositionTexture_uColor);
  setShaderProgram(program);
  colorUniform = program != nullptr ? program->getUniformLocation("u_color") : -1;

  // Writes corner positions into the shared atlas, so nodes on the same quad must pass the same
  // rect, or the last one initialized wins. Texture coordinates and vertex colours are left alone.
  if (drawsAQuad()) {
    cocos2d::ccV3F_C4B_T2F_Quad& quad = atlas->getQuads()[quadIndex];
    const float minX = rect.getMinX(), maxX = rect.getMaxX();
    const float minY = rect.getMinY(), maxY = rect.getMaxY();
    quad.bl.vertices = {minX, minY, 0};
    quad.br.vertices = {maxX, minY, 0};
    quad.tl.vertices = {minX, maxY, 0};
    quad.tr.vertices = {maxX, maxY, 0};
  }
  return true;
}

// Asked again on each draw, because the atlas can be replaced or its quad total change. With 4
// quads, indexes 0 to 3 pass.
bool CCDBAtlasNode::drawsAQuad() const {
  return textureAtlas != nullptr && quadIndex >= 0 &&
         static_cast<unsigned int>(quadIndex) < textureAtlas->getTotalQuads();
}

void CCDBAtlasNode::draw() {
  cocos2d::CCGLProgram* program = getShaderProgram();
  // A region the atlas lacks draws nothing rather than some other picture.
  if (program == nullptr || !drawsAQuad()) return;
  program->use();
  program->setBuiltinUniforms();
  cocos2d::ccGLCacheBlendFunc(blendFunc.src, blendFunc.dst);
  const cocos2d::ccColor3B& color = getDisplayedColor();
  const GLfloat tint[4] = {color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, getDisplayedOpacity() / 255.0f};
  program->setUniformVec4Array(colorUniform, tint, 1);
  textureAtlas->drawNumberOfQuads(1, static_cast<unsigned int>(quadIndex));
}

const cocos2d::ccColor3B& CCDBAtlasNode::getColor() const {
  return opacityModifyRGB ? colorUnmodified : CCNode::getColor();
}

void CCDBAtlasNode::setColor(const cocos2d::ccColor3B& color) {
  // The requested colour is kept unrounded by opacity. With premultiplied alpha, a red of 200 at
  // opacity 128 is handed on as 200 * 128 / 255 = 100.
  colorUnmodified = color;
  cocos2d::ccColor3B shown = color;
  if (opacityModifyRGB) {
    const unsigned int opacity = getDisplayedOpacity();
    shown.r = static_cast<GLubyte>(color.r * opacity / 255);
    shown.g = static_cast<GLubyte>(color.g * opacity / 255);
    shown.b = static_cast<GLubyte>(color.b * opacity / 255);
  }
  CCNode::setColor(shown);
}

void CCDBAtlasNode::setOpacity(GLubyte opacity) {
  // The base goes first, because setColor reads the displayed opacity. Starting again from
  // colorUnmodified lets a node fade out and back without losing colour.
  CCNode::setOpacity(opacity);
  if (opacityModifyRGB) setColor(colorUnmodified);
}

void CCDBAtlasNode::setOpacityModifyRGB(bool value) {
  // Copied before the flag changes, since getColor picks its source by that flag.
  const cocos2d::ccColor3B color = getColor();
  opacityModifyRGB = value;
  setColor(color);
}

void CCDBAtlasNode::setTextureAtlas(cocos2d::CCTextureAtlas* atlas) {
  // Retaining before releasing keeps the atlas alive when the same one is set again.
  if (atlas != nullptr) atlas->retain();
  if (textureAtlas != nullptr) textureAtlas->release();
  textureAtlas = atlas;
}

cocos2d::CCTexture2D* CCDBAtlasNode::getTexture() {
  return textureAtlas != nullptr ? textureAtlas->getTexture() : nullptr;
}

void CCDBAtlasNode::setTexture(cocos2d::CCTexture2D* texture) {
  if (textureAtlas == nullptr) return;
  // This changes the shared atlas, so other nodes using it get the new texture too.
  textureAtlas->setTexture(texture);
  if (texture != nullptr && !texture->hasPremultipliedAlpha()) blendFunc = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
  opacityModifyRGB = texture != nullptr && texture->hasPremultipliedAlpha();
}

}  // namespace dragonBones
