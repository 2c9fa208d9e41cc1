/*
 * Builds GL programs from shader source and feeds their uniforms. A program goes through
 * initWithShaderSources, bindAttributeLocation, link and fetchBuiltinUniforms in that order, since
 * attribute bindings count only at link time and uniform locations exist only after it. The
 * setters pass their bytes through updateUniformCache, which keeps the last value of each location
 * in a hash table owned by the program and lets only changed bytes reach GL. GL's uniform calls
 * act on the current program while that table belongs to this object, so use must come before any
 * setter.
 */
#include "cocos2dx/render/CCGLProgram.h"

#include <uthash.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/math/ccMatrixStack.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/scheduler/DirectorContext.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

// CCShaderCache stores its built-in programs under the text of these names, and its table holds
// the addresses of these variables.
const char* const kCCShader_PositionTextureColor = "ShaderPositionTextureColor";
const char* const kCCShader_PositionTextureGray = "ShaderPositionTextureGray";
const char* const kCCShader_PositionTextureColorAlphaTest = "ShaderPositionTextureColorAlphaTest";
const char* const kCCShader_PositionColor = "ShaderPositionColor";
const char* const kCCShader_PositionTexture = "ShaderPositionTexture";
const char* const kCCShader_PositionTexture_uColor = "ShaderPositionTexture_uColor";
const char* const kCCShader_PositionTextureA8Color = "ShaderPositionTextureA8Color";
const char* const kCCShader_Position_uColor = "ShaderPosition_uColor";
const char* const kCCShader_PositionLengthTextureColor = "ShaderPositionLengthTextureColor";
const char* const kCCShader_ControlSwitch = "Shader_ControlSwitch";

// Up to CC_Random01 the spelling has to match kCommonDeclarations, or the lookup gives -1 and the
// value is not uploaded. CC_Texture0 is not declared there, so a shader that samples it declares
// it itself.
const char* const kCCUniformPMatrix_s = "CC_PMatrix";
const char* const kCCUniformMVMatrix_s = "CC_MVMatrix";
const char* const kCCUniformMVPMatrix_s = "CC_MVPMatrix";
const char* const kCCUniformTime_s = "CC_Time";
const char* const kCCUniformSinTime_s = "CC_SinTime";
const char* const kCCUniformCosTime_s = "CC_CosTime";
const char* const kCCUniformRandom01_s = "CC_Random01";
const char* const kCCUniformSampler_s = "CC_Texture0";
// Not among the names fetchBuiltinUniforms looks up, so its location has to come from
// getUniformLocation.
const char* const kCCUniformAlphaTestValue = "CC_alpha_value";

const char* const kCCAttributeNameColor = "a_color";
const char* const kCCAttributeNamePosition = "a_position";
const char* const kCCAttributeNameTexCoord = "a_texCoord";

// The bytes last uploaded to one location; length is what value holds.
struct UniformCacheEntry {
  // The hash key. There is one entry per location, whichever setter wrote it last.
  GLint location;
  unsigned int length;
  void* value;
  UT_hash_handle hh;
};

namespace {

const char* const kVertexPrecision = "precision highp float;\n";
// GLSL ES has no default float precision in fragment shaders, so this must precede the
// declarations that use floats.
const char* const kFragmentPrecision = "precision mediump float;\n";
const char* const kCommonDeclarations =
    "uniform mat4 CC_PMatrix;\n"
    "uniform mat4 CC_MVMatrix;\n"
    "uniform mat4 CC_MVPMatrix;\n"
    "uniform vec4 CC_Time;\n"
    "uniform vec4 CC_SinTime;\n"
    "uniform vec4 CC_CosTime;\n"
    "uniform vec4 CC_Random01;\n"
    "//CC INCLUDES END\n\n";

// An info log of GL, cut at its terminator; empty when GL gives none.
std::string infoLog(GLuint object, bool isShader) {
  GLint length = 0;
  if (isShader)
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0) return std::string();
  // The extra zeroed byte keeps the text terminated even when GL writes nothing into the buffer.
  std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
  GLsizei written = 0;
  if (isShader)
    glGetShaderInfoLog(object, length, &written, log.data());
  else
    glGetProgramInfoLog(object, length, &written, log.data());
  return std::string(log.data());
}

// Far above what any GL ES implementation offers, and small enough that the
// byte count of an array never overflows.
constexpr unsigned int kMaxUniformArrayBytes = 1u << 20;

// The factor is 2 to the power -31, so a rand() of 1073741824 becomes 0.5.
float randomUnit() { return static_cast<float>(std::rand()) * (1.0f / 2147483648.0f); }

}  // namespace

CCGLProgram::CCGLProgram() = default;

// Deleting the GL objects makes GL calls, so the last release has to happen while the GL context
// is still current.
CCGLProgram::~CCGLProgram() {
  deleteGLObjects();
  freeUniformCache();
}

// Zeroes each handle after deleting it, so it can run again at any point: on a half-built program,
// after a failed link, or twice in a row.
void CCGLProgram::deleteGLObjects() {
  if (m_uVertShader != 0) glDeleteShader(m_uVertShader);
  if (m_uFragShader != 0) glDeleteShader(m_uFragShader);
  m_uVertShader = 0;
  m_uFragShader = 0;
  // Goes through the state cache because use binds through it too. GL may hand out a deleted
  // program's number again, which a cache still holding that number would take for already bound.
  if (m_uProgram != 0) ccGLCacheDeleteProgram(m_uProgram);
  m_uProgram = 0;
  m_bLinked = false;
}

void CCGLProgram::freeUniformCache() {
  UniformCacheEntry* entry = nullptr;
  UniformCacheEntry* next = nullptr;
  // HASH_ITER fetches the next entry before the body runs, which is what allows the current one to
  // be freed here.
  HASH_ITER(hh, m_pHashForUniforms, entry, next) {
    HASH_DEL(m_pHashForUniforms, entry);
    std::free(entry->value);
    std::free(entry);
  }
  m_pHashForUniforms = nullptr;
}

// True means only that the stages compiled and were attached. The program cannot be used until
// link succeeds, and attribute locations have to be bound between the two calls.
bool CCGLProgram::initWithShaderSources(const char* vertexSource, const char* fragmentSource) {
  // A program initialised again starts over rather than leaking its GL objects.
  deleteGLObjects();
  // Locations belong to one GL program. Values remembered for the old one would suppress the first
  // uploads to the new one.
  freeUniformCache();
  for (GLint& location : m_uUniforms) location = 0;
  m_bUsesTime = false;

  m_uProgram = glCreateProgram();
  if (m_uProgram == 0) {
    CCLog("CCGLProgram: GL gave no program object");
    return false;
  }
  if ((vertexSource != nullptr && !compileShader(&m_uVertShader, GL_VERTEX_SHADER, vertexSource)) ||
      (fragmentSource != nullptr && !compileShader(&m_uFragShader, GL_FRAGMENT_SHADER, fragmentSource))) {
    // Also removes a vertex shader that compiled when the fragment shader after it did not.
    deleteGLObjects();
    return false;
  }
  if (m_uVertShader != 0) glAttachShader(m_uProgram, m_uVertShader);
  if (m_uFragShader != 0) glAttachShader(m_uProgram, m_uFragShader);
  CHECK_GL_ERROR_DEBUG();
  return true;
}

// On a compile failure the shader object stays in *shader for the caller to delete;
// initWithShaderSources does so through deleteGLObjects.
bool CCGLProgram::compileShader(GLuint* shader, GLenum type, const char* source) {
  if (shader == nullptr || source == nullptr) return false;
  *shader = glCreateShader(type);
  if (*shader == 0) {
    CCLog("CCGLProgram: GL gave no shader object");
    return false;
  }
  // GL joins the strings in this order, so the shader source can use the CC_ uniforms without
  // declaring them. The null length array below means each string ends at its terminator.
  const GLchar* sources[] = {type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision, kCommonDeclarations,
                             source};
  glShaderSource(*shader, 3, sources, nullptr);
  glCompileShader(*shader);
  GLint status = GL_FALSE;
  glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
  if (status == GL_TRUE) return true;
  ccSayOnceOf(this, "the %s shader does not compile: %s", type == GL_VERTEX_SHADER ? "vertex" : "fragment",
              infoLog(*shader, true).c_str());
  return false;
}

void CCGLProgram::bindAttributeLocation(const char* attributeName, GLuint index) {
  if (m_uProgram == 0 || attributeName == nullptr) return;
  glBindAttribLocation(m_uProgram, index, attributeName);
}

bool CCGLProgram::link() {
  if (m_uProgram == 0) return false;
  glLinkProgram(m_uProgram);
  // GL only marks an attached shader for deletion and frees it with the program, so dropping the
  // handles here is fine whether or not the link succeeded.
  if (m_uVertShader != 0) glDeleteShader(m_uVertShader);
  if (m_uFragShader != 0) glDeleteShader(m_uFragShader);
  m_uVertShader = 0;
  m_uFragShader = 0;
  GLint status = GL_FALSE;
  glGetProgramiv(m_uProgram, GL_LINK_STATUS, &status);
  if (status != GL_TRUE) {
    // The log must be read before deleteGLObjects, which destroys the program that holds it.
    ccSayOnceOf(this, "the program does not link: %s", infoLog(m_uProgram, false).c_str());
    deleteGLObjects();
    return false;
  }
  m_bLinked = true;
  return true;
}

void CCGLProgram::fetchBuiltinUniforms() {
  if (!m_bLinked) return;
  // The order must follow the kCCUniform enum, as the index into this array is also the index into
  // m_uUniforms.
  static const char* const names[kCCUniform_MAX] = {
      kCCUniformPMatrix_s, kCCUniformMVMatrix_s, kCCUniformMVPMatrix_s, kCCUniformTime_s,
      kCCUniformSinTime_s, kCCUniformCosTime_s,  kCCUniformRandom01_s,  kCCUniformSampler_s,
  };
  for (int i = 0; i < kCCUniform_MAX; ++i) m_uUniforms[i] = glGetUniformLocation(m_uProgram, names[i]);
  // The preamble declares the time uniforms for every shader, but GL gives -1 for one that the
  // linked program does not use. One active uniform of the three is enough to have the time
  // computed.
  m_bUsesTime =
      m_uUniforms[kCCUniformTime] != -1 || m_uUniforms[kCCUniformSinTime] != -1 || m_uUniforms[kCCUniformCosTime] != -1;
  // Has to come before setUniformInt, since glUniform1i writes to whichever program is current.
  use();
  setUniformInt(m_uUniforms[kCCUniformSampler], 0);
}

void CCGLProgram::use() {
  if (m_uProgram != 0) ccGLCacheUseProgram(m_uProgram);
}

GLint CCGLProgram::getUniformLocation(const char* name) const {
  if (m_uProgram == 0 || name == nullptr) return -1;
  return glGetUniformLocation(m_uProgram, name);
}

GLint CCGLProgram::getBuiltinUniformLocation(int which) const {
  if (which < 0 || which >= kCCUniform_MAX) return -1;
  return m_uUniforms[which];
}

// Decides whether a setter has to call GL. The comparison is by bytes, so 0.0 and -0.0 count as
// different, and a NaN with the same bits counts as unchanged.
bool CCGLProgram::updateUniformCache(GLint location, const void* data, unsigned int length) {
  if (location < 0 || data == nullptr) return false;
  UniformCacheEntry* entry = nullptr;
  HASH_FIND_INT(m_pHashForUniforms, &location, entry);
  if (entry == nullptr) {
    // malloc(0) may return null, which would look like running out of memory, so at least one byte
    // is requested.
    void* copy = std::malloc(length > 0 ? length : 1);
    entry = static_cast<UniformCacheEntry*>(std::malloc(sizeof(UniformCacheEntry)));
    if (copy == nullptr || entry == nullptr) {
      std::free(copy);
      std::free(entry);
      return true;  // uncached: the upload still happens
    }
    std::memcpy(copy, data, length);
    entry->location = location;
    entry->length = length;
    entry->value = copy;
    HASH_ADD_INT(m_pHashForUniforms, location, entry);
    return true;
  }
  // The length is compared first, so memcmp never reads past the stored copy. An array of two vec4
  // (32 bytes) followed by one (16 bytes) is uploaded again even if the first vector is the same.
  if (entry->length == length && std::memcmp(entry->value, data, length) == 0) return false;
  // A new length gets storage of its own size, so a longer value never runs
  // past the old copy.
  if (entry->length != length) {
    void* resized = std::realloc(entry->value, length > 0 ? length : 1);
    if (resized == nullptr) return true;
    entry->value = resized;
    entry->length = length;
  }
  std::memcpy(entry->value, data, length);
  return true;
}

void CCGLProgram::setUniformInt(GLint location, GLint value) {
  if (updateUniformCache(location, &value, sizeof(value))) glUniform1i(location, value);
}

void CCGLProgram::setUniformFloat(GLint location, GLfloat value) {
  if (updateUniformCache(location, &value, sizeof(value))) glUniform1f(location, value);
}

void CCGLProgram::setUniformVec2(GLint location, GLfloat x, GLfloat y) {
  GLfloat values[2] = {x, y};
  if (updateUniformCache(location, values, sizeof(values))) glUniform2f(location, x, y);
}

void CCGLProgram::setUniformVec4(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  GLfloat values[4] = {x, y, z, w};
  if (updateUniformCache(location, values, sizeof(values))) glUniform4f(location, x, y, z, w);
}

void CCGLProgram::setUniformVec4Array(GLint location, const GLfloat* values, unsigned int count) {
  if (values == nullptr || count == 0) return;
  // With 4-byte floats a vec4 takes 16 bytes, so up to 65536 vectors pass. The check divides
  // instead of multiplying, so a huge count cannot wrap around and slip through.
  if (count > kMaxUniformArrayBytes / (sizeof(GLfloat) * 4)) {
    ccSayOnceOf(this, "%u vectors are more than a uniform array holds", count);
    return;
  }
  if (updateUniformCache(location, values, static_cast<unsigned int>(sizeof(GLfloat) * 4 * count)))
    glUniform4fv(location, static_cast<GLsizei>(count), values);
}

void CCGLProgram::setUniformMat4Array(GLint location, const GLfloat* matrices, unsigned int count) {
  if (matrices == nullptr || count == 0) return;
  // A matrix takes 64 bytes, which puts the limit at 16384 matrices.
  if (count > kMaxUniformArrayBytes / (sizeof(GLfloat) * 16)) {
    ccSayOnceOf(this, "%u matrices are more than a uniform array holds", count);
    return;
  }
  if (updateUniformCache(location, matrices, static_cast<unsigned int>(sizeof(GLfloat) * 16 * count)))
    glUniformMatrix4fv(location, static_cast<GLsizei>(count), GL_FALSE, matrices);
}

// Reads the matrix stacks as they stand, so it must run after the node's transform is in place and
// with this program current. Matrices that have not changed since the last call cost a comparison
// but no upload.
void CCGLProgram::setBuiltinUniforms() {
  ccMat4 projection;
  ccMat4 modelView;
  ccMat4 modelViewProjection;
  ccMatrixStackGet(CC_GL_PROJECTION, &projection);
  ccMatrixStackGet(CC_GL_MODELVIEW, &modelView);
  ccMat4Multiply(&modelViewProjection, &projection, &modelView);

  setUniformMat4Array(m_uUniforms[kCCUniformPMatrix], projection.mat, 1);
  setUniformMat4Array(m_uUniforms[kCCUniformMVMatrix], modelView.mat, 1);
  setUniformMat4Array(m_uUniforms[kCCUniformMVPMatrix], modelViewProjection.mat, 1);

  if (m_bUsesTime) {
    // Time is counted in frames, not read from a clock: 120 frames at an interval of 1/60 give 2
    // seconds, and CC_Time becomes (0.2, 2, 4, 8). The product is taken in double and narrowed
    // only at the end.
    float time = static_cast<float>(static_cast<double>(directorTotalFrames()) * directorAnimationInterval());
    setUniformVec4(m_uUniforms[kCCUniformTime], time / 10.0f, time, time * 2.0f, time * 4.0f);
    setUniformVec4(m_uUniforms[kCCUniformSinTime], time / 8.0f, time / 4.0f, time / 2.0f, std::sin(time));
    setUniformVec4(m_uUniforms[kCCUniformCosTime], time / 8.0f, time / 4.0f, time / 2.0f, std::cos(time));
  }
  if (m_uUniforms[kCCUniformRandom01] != -1) {
    // C++ leaves the evaluation order of arguments open, so separate statements fix which rand()
    // result goes to which component.
    float x = randomUnit();
    float y = randomUnit();
    float z = randomUnit();
    float w = randomUnit();
    setUniformVec4(m_uUniforms[kCCUniformRandom01], x, y, z, w);
  }
}

}  // namespace cocos2d
