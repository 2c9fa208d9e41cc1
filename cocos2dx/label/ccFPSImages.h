#pragma once

namespace cocos2d {

// The character map of the director's statistics labels: a 256 x 32 RGBA PNG
// whose 12-pixel cells hold '.', '/' and the digits 0 to 9, white on clear.
extern const unsigned char cc_fps_images_png[];
extern const unsigned int cc_fps_images_len;

}  // namespace cocos2d
