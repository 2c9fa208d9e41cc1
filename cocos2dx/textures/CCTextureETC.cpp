#include "cocos2dx/textures/CCTextureETC.h"

#include "cocos2dx/base/CCLog.h"

namespace cocos2d {

CCTextureETC::CCTextureETC() = default;

CCTextureETC::~CCTextureETC() = default;

bool CCTextureETC::loadFile(const char* path) {
  CCLog("ETC texture \"%s\" cannot be loaded on this platform", path != nullptr ? path : "");
  return false;
}

}  // namespace cocos2d
