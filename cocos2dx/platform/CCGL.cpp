#include "cocos2dx/platform/CCGL.h"

#include <cstdio>

namespace cocos2d {

GLenum reportPendingGLError(const char* function, int line) {
  GLenum error = glGetError();
  if (error != GL_NO_ERROR) {
    std::printf("OpenGL error 0x%04X in %s %d\n", error, function ? function : "", line);
    std::fflush(stdout);
  }
  return error;
}

}  // namespace cocos2d
