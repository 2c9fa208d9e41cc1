/*
 * Keeps one shared table of GL programs by key and compiles the built-in ones on demand.
 * programForKey looks in the dictionary first; on a miss it finds the key's row in
 * kBuiltinPrograms, and buildBuiltin has loadDefaultShader compile, bind and link a program before
 * storing it. m_uBuiltinsTried remembers which kinds were attempted, so a shader that fails is not
 * compiled again at each request. Building needs a current GL context and leaves the new program
 * current.
 */
#include "cocos2dx/render/CCShaderCache.h"

#include <cstring>
#include <string>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/render/CCGLProgram.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/render/ccShaders.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Holds the one reference from new, given up in purgeSharedShaderCache.
CCShaderCache* sharedCache = nullptr;

// A row of kBuiltinPrograms, which is indexed by kCCShaderType value: the rows and that enum must
// keep the same order.
struct BuiltinProgram {
  const char* const* key;
  const char* const* vertexSource;
  const char* const* fragmentSource;
  // Says which attribute names loadDefaultShader binds to their fixed locations.
  unsigned int attributes;
};

// Addresses of the names and sources (defined in other files), so that the
// table is constant-initialised whatever the order of static initialisation.
const BuiltinProgram kBuiltinPrograms[kCCShaderType_MAX] = {
    {&kCCShader_PositionTextureColor, &ccPositionTextureColor_vert, &ccPositionTextureColor_frag,
     kCCVertexAttribFlag_PosColorTex},
    {&kCCShader_PositionTextureGray, &ccPositionTextureColor_vert, &ccPositionTextureGray_frag,
     kCCVertexAttribFlag_PosColorTex},
    {&kCCShader_PositionTextureColorAlphaTest, &ccPositionTextureColor_vert, &ccPositionTextureColorAlphaTest_frag,
     kCCVertexAttribFlag_PosColorTex},
    {&kCCShader_PositionColor, &ccPositionColor_vert, &ccPositionColor_frag,
     kCCVertexAttribFlag_Position | kCCVertexAttribFlag_Color},
    {&kCCShader_PositionTexture, &ccPositionTexture_vert, &ccPositionTexture_frag,
     kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords},
    {&kCCShader_PositionTexture_uColor, &ccPositionTexture_uColor_vert, &ccPositionTexture_uColor_frag,
     kCCVertexAttribFlag_Position | kCCVertexAttribFlag_TexCoords},
    {&kCCShader_PositionTextureA8Color, &ccPositionTextureA8Color_vert, &ccPositionTextureA8Color_frag,
     kCCVertexAttribFlag_PosColorTex},
    {&kCCShader_Position_uColor, &ccPosition_uColor_vert, &ccPosition_uColor_frag, kCCVertexAttribFlag_Position},
    {&kCCShader_PositionLengthTextureColor, &ccPositionColorLengthTexture_vert, &ccPositionColorLengthTexture_frag,
     kCCVertexAttribFlag_PosColorTex},
    {&kCCShader_ControlSwitch, &ccPositionTextureColor_vert, &ccControlSwitch_frag, kCCVertexAttribFlag_PosColorTex},
};

}  // namespace

CCShaderCache* CCShaderCache::sharedShaderCache() {
  if (sharedCache == nullptr) {
    sharedCache = new CCShaderCache();
    // Creates the dictionary; until then lookups answer null and addProgram stores nothing.
    sharedCache->init();
    ccRegisterSharedPurge(purgeSharedShaderCache);
  }
  return sharedCache;
}

void CCShaderCache::purgeSharedShaderCache() { CC_SAFE_RELEASE_NULL(sharedCache); }

CCShaderCache::~CCShaderCache() { CC_SAFE_RELEASE(m_pPrograms); }

bool CCShaderCache::init() {
  m_pPrograms = new CCDictionary();
  return true;
}

// Builds every kind, even those already tried. A program built again replaces the one stored under
// its key.
void CCShaderCache::loadDefaultShaders() {
  for (int kind = 0; kind < kCCShaderType_MAX; ++kind) buildBuiltin(kind);
}

void CCShaderCache::buildBuiltin(int kind) {
  // Set before the attempt so that a failure counts too. Kind 3 sets bit value 8, and the ten
  // kinds fit easily in the mask.
  m_uBuiltinsTried |= 1u << kind;
  CCGLProgram* program = new CCGLProgram();
  // A program that does not build is not handed out: its key answers null.
  if (loadDefaultShader(program, kind))
    addProgram(program, *kBuiltinPrograms[kind].key);
  else
    CCLog("CCShaderCache: built-in program %s not available", ccQuoted(*kBuiltinPrograms[kind].key).c_str());
  // Gives up the reference from new. A stored program lives on through the dictionary's reference,
  // while one that failed to build is destroyed here.
  program->release();
}

// Fills a program supplied by the caller and does not store it. For kCCShaderType_PositionColor it
// binds a_position to 0 and a_color to 1, and leaves a_texCoord alone.
bool CCShaderCache::loadDefaultShader(CCGLProgram* program, int kind) {
  if (program == nullptr || kind < 0 || kind >= kCCShaderType_MAX) return false;
  const BuiltinProgram& builtin = kBuiltinPrograms[kind];
  if (!program->initWithShaderSources(*builtin.vertexSource, *builtin.fragmentSource)) return false;
  if (builtin.attributes & kCCVertexAttribFlag_Position)
    program->bindAttributeLocation(kCCAttributeNamePosition, kCCVertexAttrib_Position);
  if (builtin.attributes & kCCVertexAttribFlag_Color)
    program->bindAttributeLocation(kCCAttributeNameColor, kCCVertexAttrib_Color);
  if (builtin.attributes & kCCVertexAttribFlag_TexCoords)
    program->bindAttributeLocation(kCCAttributeNameTexCoord, kCCVertexAttrib_TexCoords);
  // Attribute locations are fixed at link time, so the bindings above have to come first.
  if (!program->link()) return false;
  program->fetchBuiltinUniforms();
  CHECK_GL_ERROR_DEBUG();
  return true;
}

// The first request for a built-in key compiles shaders and changes the current GL program, so a
// caller in the middle of drawing has to call use on its own program afterwards.
CCGLProgram* CCShaderCache::programForKey(const char* key) {
  if (key == nullptr || m_pPrograms == nullptr) return nullptr;
  const std::string name(key);
  // The cast relies on addProgram being the only place that puts objects into this dictionary.
  if (auto* program = static_cast<CCGLProgram*>(m_pPrograms->objectForKey(name))) return program;
  // Compiling every built-in program up front is a good part of start-up;
  // each is built the first time its key is asked for (and tried once).
  for (int kind = 0; kind < kCCShaderType_MAX; ++kind) {
    if (std::strcmp(key, *kBuiltinPrograms[kind].key) != 0) continue;
    // Tried before yet not in the dictionary: the build failed, so the answer stays null without
    // another compile.
    if (m_uBuiltinsTried & (1u << kind)) return nullptr;
    buildBuiltin(kind);
    // Looked up again because buildBuiltin returns nothing; this is null when the build failed.
    return static_cast<CCGLProgram*>(m_pPrograms->objectForKey(name));
  }
  return nullptr;
}

// Storing under a built-in key before its first request makes programForKey return this program,
// and the built-in one is then not compiled on demand.
void CCShaderCache::addProgram(CCGLProgram* program, const char* key) {
  if (program == nullptr || key == nullptr || m_pPrograms == nullptr) return;
  m_pPrograms->setObject(program, std::string(key));
}

}  // namespace cocos2d
