#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCDictionary;
class CCGLProgram;

// The built-in program kinds, in the order loadDefaultShaders builds them.
enum {
  kCCShaderType_PositionTextureColor,
  kCCShaderType_PositionTextureGray,
  kCCShaderType_PositionTextureColorAlphaTest,
  kCCShaderType_PositionColor,
  kCCShaderType_PositionTexture,
  kCCShaderType_PositionTexture_uColor,
  kCCShaderType_PositionTextureA8Color,
  kCCShaderType_Position_uColor,
  kCCShaderType_PositionLengthTextureColor,
  kCCShaderType_ControlSwitch,
  kCCShaderType_MAX,
};

// The process-wide table of programs by key; it holds the ten built-in ones,
// each compiled when its key is first asked for (or all at once by
// loadDefaultShaders). Nodes fetch their program here when they are initialised.
class CCShaderCache : public CCObject {
 public:
  static CCShaderCache* sharedShaderCache();
  // The next sharedShaderCache builds a new cache with new programs.
  static void purgeSharedShaderCache();

  ~CCShaderCache() override;
  bool init();

  void loadDefaultShaders();
  // A kind outside 0 to 9 does nothing. False when the program does not build.
  bool loadDefaultShader(CCGLProgram* program, int kind);

  // Null for a key that is not stored and for a built-in one that does not build.
  CCGLProgram* programForKey(const char* key);
  // Retains the program; a program stored under the key before is released.
  void addProgram(CCGLProgram* program, const char* key);

 private:
  CCShaderCache() = default;
  void buildBuiltin(int kind);

  CCDictionary* m_pPrograms = nullptr;
  unsigned int m_uBuiltinsTried = 0;
};

}  // namespace cocos2d
