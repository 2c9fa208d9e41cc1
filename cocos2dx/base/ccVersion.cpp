/*
 * Gives out the version text as a literal, valid throughout the program.
 */
#include "cocos2dx/base/ccVersion.h"

namespace cocos2d {

const char* ccEngineVersion() { return "Varnowe 2.2.6"; }

}  // namespace cocos2d
