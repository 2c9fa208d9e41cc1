/*
 * Answers an ETC load with false and opens no file; the path, a null one taken as empty, goes into
 * the logged message.
 */
#include "cocos2dx/textures/CCTextureETC.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCTextureETC::CCTextureETC() = default;

CCTextureETC::~CCTextureETC() = default;

bool CCTextureETC::loadFile(const char* path) {
  ccSayOnceOfFile(path != nullptr ? path : "",
                  "ETC texture " + ccQuoted(path != nullptr ? path : "") + " cannot be loaded on this platform");
  return false;
}

}  // namespace cocos2d
