#pragma once

#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/math/ccMat4.h"
#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

// Fixed vertex attribute locations shared by every program and drawing node.
enum {
  kCCVertexAttrib_Position = 0,
  kCCVertexAttrib_Color = 1,
  kCCVertexAttrib_TexCoords = 2,
  kCCVertexAttrib_MAX = 3,
};

// The built-in uniforms, in the order of CCGLProgram's location table.
enum {
  kCCUniformPMatrix,
  kCCUniformMVMatrix,
  kCCUniformMVPMatrix,
  kCCUniformTime,
  kCCUniformSinTime,
  kCCUniformCosTime,
  kCCUniformRandom01,
  kCCUniformSampler,
  kCCUniform_MAX,
};

extern const char* const kCCShader_PositionTextureColor;
extern const char* const kCCShader_PositionTextureGray;
extern const char* const kCCShader_PositionTextureColorAlphaTest;
extern const char* const kCCShader_PositionColor;
extern const char* const kCCShader_PositionTexture;
extern const char* const kCCShader_PositionTexture_uColor;
extern const char* const kCCShader_PositionTextureA8Color;
extern const char* const kCCShader_Position_uColor;
extern const char* const kCCShader_PositionLengthTextureColor;
extern const char* const kCCShader_ControlSwitch;

extern const char* const kCCUniformPMatrix_s;
extern const char* const kCCUniformMVMatrix_s;
extern const char* const kCCUniformMVPMatrix_s;
extern const char* const kCCUniformTime_s;
extern const char* const kCCUniformSinTime_s;
extern const char* const kCCUniformCosTime_s;
extern const char* const kCCUniformRandom01_s;
extern const char* const kCCUniformSampler_s;
extern const char* const kCCUniformAlphaTestValue;

extern const char* const kCCAttributeNameColor;
extern const char* const kCCAttributeNamePosition;
extern const char* const kCCAttributeNameTexCoord;

struct UniformCacheEntry;

// One GL program: a vertex and a fragment shader compiled behind the engine's
// preamble, attributes bound to the fixed locations, the built-in uniforms
// looked up, and every uniform uploaded only when its bytes differ from the
// last upload to that location.
class CCGLProgram : public CCObject {
 public:
  CCGLProgram();
  ~CCGLProgram() override;

  // Either source may be null (that stage is then absent). False, with a log
  // line holding the compiler's message, when a stage does not compile; the
  // GL objects made so far are deleted again.
  bool initWithShaderSources(const char* vertexSource, const char* fragmentSource);
  // False for a null source or a compile failure (logged).
  bool compileShader(GLuint* shader, GLenum type, const char* source);
  // Takes effect at the next link.
  void bindAttributeLocation(const char* attributeName, GLuint index);
  // Deletes both shaders. False, with the linker's message logged, when the
  // program does not link; the program is then deleted and never used.
  bool link();
  // Looks up the built-in locations, makes the program current and points
  // "CC_Texture0" at texture unit 0.
  void fetchBuiltinUniforms();
  // Makes the program current; a program that failed to build does nothing.
  void use();

  GLint getUniformLocation(const char* name) const;

  // A location below 0 makes no GL call and caches nothing.
  void setUniformInt(GLint location, GLint value);
  void setUniformFloat(GLint location, GLfloat value);
  void setUniformVec2(GLint location, GLfloat x, GLfloat y);
  void setUniformVec4(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w);
  void setUniformVec4Array(GLint location, const GLfloat* values, unsigned int count);
  void setUniformMat4Array(GLint location, const GLfloat* matrices, unsigned int count);

  // True when the bytes differ from the last upload to the location (or it is
  // the first); stores them. False for a negative location.
  bool updateUniformCache(GLint location, const void* data, unsigned int length);

  // Projection, model-view and their product from the matrix stacks; the time
  // uniforms when the program uses them; "CC_Random01" when it has it.
  void setBuiltinUniforms();

  GLuint getProgram() const { return m_uProgram; }
  GLuint getVertexShader() const { return m_uVertShader; }
  GLuint getFragmentShader() const { return m_uFragShader; }
  GLint getBuiltinUniformLocation(int which) const;
  bool usesTime() const { return m_bUsesTime; }
  // False until link succeeded.
  bool isLinked() const { return m_bLinked; }

 private:
  void deleteGLObjects();
  void freeUniformCache();

  GLuint m_uProgram = 0;
  GLuint m_uVertShader = 0;
  GLuint m_uFragShader = 0;
  GLint m_uUniforms[kCCUniform_MAX] = {};
  bool m_bUsesTime = false;
  bool m_bLinked = false;
  UniformCacheEntry* m_pHashForUniforms = nullptr;
};

}  // namespace cocos2d
