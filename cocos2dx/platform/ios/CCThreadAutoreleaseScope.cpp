/*
 * Records in one flag whether the scope's pool is open, nothing more.
 */
#include "cocos2dx/platform/ios/CCThreadAutoreleaseScope.h"

namespace cocos2d {

CCThreadAutoreleaseScope::~CCThreadAutoreleaseScope() { hasPool_ = false; }

void CCThreadAutoreleaseScope::createAutoreleasePool() { hasPool_ = true; }

}  // namespace cocos2d
