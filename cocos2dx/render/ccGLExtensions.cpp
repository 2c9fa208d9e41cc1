/*
 * Forwards vertex array object calls to the driver's own functions, looked up by name at run time.
 * Every public function goes through one static table, which is filled on the first call that
 * finds a current context and is then kept for the life of the process. A null pointer in the
 * table means the set is not usable, and the driver is then left alone.
 */
#include "cocos2dx/render/ccGLExtensions.h"

#include <cstring>

namespace cocos2d {

namespace {

struct VertexArrayFunctions {
  PFNGLGENVERTEXARRAYSOESPROC gen = nullptr;
  PFNGLDELETEVERTEXARRAYSOESPROC del = nullptr;
  PFNGLBINDVERTEXARRAYOESPROC bind = nullptr;
  bool resolved = false;
};

VertexArrayFunctions& vertexArrayFunctions() {
  static VertexArrayFunctions functions;
  if (!functions.resolved) {
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    // Without a current context the answer is unknown: ask again next time.
    if (extensions == nullptr) return functions;
    // Set before the extension test, so a driver without it is asked only once.
    functions.resolved = true;
    if (std::strstr(reinterpret_cast<const char*>(extensions), "GL_OES_vertex_array_object") == nullptr)
      return functions;
    functions.gen = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(glExtensionFunction("glGenVertexArraysOES"));
    functions.del = reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(glExtensionFunction("glDeleteVertexArraysOES"));
    functions.bind = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(glExtensionFunction("glBindVertexArrayOES"));
    // All three or none: a test of any single pointer then answers for the whole set.
    if (functions.gen == nullptr || functions.del == nullptr || functions.bind == nullptr)
      functions.gen = nullptr, functions.del = nullptr, functions.bind = nullptr;
  }
  return functions;
}

}  // namespace

bool ccGLSupportsVertexArrayObjects() { return vertexArrayFunctions().bind != nullptr; }

void ccGLGenVertexArraysOES(GLsizei count, GLuint* arrays) {
  if (arrays == nullptr || count <= 0) return;
  if (auto gen = vertexArrayFunctions().gen)
    gen(count, arrays);
  else
    std::memset(arrays, 0, sizeof(GLuint) * static_cast<size_t>(count));
}

void ccGLDeleteVertexArraysOES(GLsizei count, const GLuint* arrays) {
  if (arrays == nullptr || count <= 0) return;
  if (auto del = vertexArrayFunctions().del) del(count, arrays);
}

void ccGLBindVertexArrayOES(GLuint array) {
  if (auto bind = vertexArrayFunctions().bind) bind(array);
}

}  // namespace cocos2d
