#include "cocos2dx/particles/ParticleEnvironment.h"

#include "cocos2dx/scene/CCDirector.h"

namespace cocos2d {

float particleContentScaleFactor() { return CCDirector::sharedDirector()->getContentScaleFactor(); }

CCSize particleWinSize() { return CCDirector::sharedDirector()->getWinSize(); }

}  // namespace cocos2d
