#pragma once

namespace cocos2d {

// GL draw calls since the statistics display last reset it (every frame).
// Every draw call of the drawing classes adds to it.
inline unsigned int g_uNumberOfDraws = 0;

}  // namespace cocos2d

#define CC_INCREMENT_GL_DRAWS(n) (::cocos2d::g_uNumberOfDraws += static_cast<unsigned int>(n))
