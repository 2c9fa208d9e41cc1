/*
 * Gives the filters their common base. Setting a parameter stores it and calls ensureProgram,
 * which takes the class's program from the shader cache or builds, links and caches one; onDraw
 * later hands the held program to applyUniforms. The hooks here do nothing, so a filter that
 * overrides none of them has no program and uploads nothing.
 */
#include "cocos2dx/filters/CCFilter.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCFilter::~CCFilter() { CC_SAFE_RELEASE(m_pProgram); }

void CCFilter::initSprite(CCFilteredSprite* sprite) { (void)sprite; }

void CCFilter::onDraw() {
  if (m_pProgram != nullptr) applyUniforms(m_pProgram);
}

CCGLProgram* CCFilter::createProgram() { return nullptr; }

void CCFilter::bindAttributes(CCGLProgram* program) { (void)program; }

void CCFilter::applyUniforms(CCGLProgram* program) { (void)program; }

void CCFilter::ensureProgram() {
  if (shaderName == nullptr) return;
  CCShaderCache* cache = CCShaderCache::sharedShaderCache();
  CCGLProgram* program = cache->programForKey(shaderName);
  if (program == nullptr) {
    CCGLProgram* created = createProgram();
    if (created == nullptr) return;
    // Attribute locations take effect only at link time, so they are bound first.
    bindAttributes(created);
    // A program that does not build is not cached, so the next ensure tries again.
    if (!created->link()) {
      ccSayOnceHere("CCFilter: the program %s does not build", ccQuoted(shaderName).c_str());
      created->release();
      return;
    }
    created->fetchBuiltinUniforms();
    cache->addProgram(created, shaderName);
    // This drops the reference from creation; the program is still used below and relies on the
    // one the cache holds.
    created->release();
    program = created;
  }
  // Repeated calls neither retain twice nor swap the program.
  if (m_pProgram == nullptr) {
    program->retain();
    m_pProgram = program;
  }
}

CCGLProgram* CCFilter::programFromSources(const char* vertexSource, const char* fragmentSource) {
  CCGLProgram* program = new CCGLProgram();
  program->initWithShaderSources(vertexSource, fragmentSource);
  return program;
}

void CCFilter::bindPositionAndTexCoord(CCGLProgram* program) {
  program->bindAttributeLocation(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  program->bindAttributeLocation(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
}

void CCFilter::bindPositionColorAndTexCoord(CCGLProgram* program) {
  program->bindAttributeLocation(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  program->bindAttributeLocation(kCCAttributeNameColor, kCCVertexAttrib_Color);
  program->bindAttributeLocation(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
}

// Ensuring the program here lets a filter configured before it is attached offer its program as
// soon as the sprite asks.
void CCSingleFloatParamFilter::setParameter(float param) {
  m_param = param;
  ensureProgram();
}

void CCBlurBaseFilter::setParameter(float blurSize) {
  m_blurSize = blurSize;
  ensureProgram();
}

}  // namespace cocos2d
