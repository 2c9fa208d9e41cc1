#include "cocos2dx/platform/CCGL.h"

#include <EGL/egl.h>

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

// Looked up through EGL for both back ends: Mesa's entry points dispatch to
// whichever context is current.
void* glExtensionFunction(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

}  // namespace cocos2d
