#pragma once

namespace cocos2d {

// The engine's version string; the configuration stores it under "cocos2d.x.version".
const char* ccEngineVersion();

}  // namespace cocos2d
