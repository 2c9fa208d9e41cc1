/*
 * Answers the particle classes' two engine queries by asking the director context on each call.
 */
#include "cocos2dx/particles/ParticleEnvironment.h"

#include "cocos2dx/scheduler/DirectorContext.h"

namespace cocos2d {

float particleContentScaleFactor() { return directorContentScaleFactor(); }

CCSize particleWinSize() { return directorWinSize(); }

}  // namespace cocos2d
