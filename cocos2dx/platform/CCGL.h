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

// What the check answers where it is compiled out: it leaves any error pending.
inline GLenum skipGLErrorCheck() { return GL_NO_ERROR; }

}  // namespace cocos2d

// Has the same type in every build, so code may use its value either way.
#ifndef NDEBUG
#define CHECK_GL_ERROR_DEBUG() ::cocos2d::reportPendingGLError(__FUNCTION__, __LINE__)
#else
#define CHECK_GL_ERROR_DEBUG() ::cocos2d::skipGLErrorCheck()
#endif
