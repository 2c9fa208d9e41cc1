#pragma once

#include "cocos2dx/platform/CCGL.h"

namespace cocos2d {

// The OES vertex-array-object entry points. The GLES 2 library exports no
// extension functions, so they are looked up in the current context's driver on
// first use; without the extension the calls do nothing and Gen yields 0 names.
bool ccGLSupportsVertexArrayObjects();
void ccGLGenVertexArraysOES(GLsizei count, GLuint* arrays);
void ccGLDeleteVertexArraysOES(GLsizei count, const GLuint* arrays);
void ccGLBindVertexArrayOES(GLuint array);

}  // namespace cocos2d
