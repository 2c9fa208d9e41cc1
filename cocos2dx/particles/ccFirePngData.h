#pragma once

namespace cocos2d {

// A 32 x 32 RGBA PNG: white, with alpha falling from 255 at the centre to 0
// about 15 pixels out. The texture of the preset effects.
extern const unsigned char kFirePngData[];
extern const unsigned int kFirePngDataLength;

}  // namespace cocos2d
