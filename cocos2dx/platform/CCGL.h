#pragma once

// The one place the engine takes its OpenGL ES 2.0 declarations from.
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace cocos2d {

// Prints "OpenGL error 0x%04X in %s %d\n" on standard output when GL has an
// error pending and returns that error (GL_NO_ERROR otherwise). Execution
// always continues: a GL error is reported, never fatal.
GLenum reportPendingGLError(const char* function, int line);

// The address of a GL extension function, or null when the driver has none.
void* glExtensionFunction(const char* name);

}  // namespace cocos2d

#ifndef NDEBUG
#define CHECK_GL_ERROR_DEBUG() ::cocos2d::reportPendingGLError(__FUNCTION__, __LINE__)
#else
#define CHECK_GL_ERROR_DEBUG() ((void)0)
#endif
