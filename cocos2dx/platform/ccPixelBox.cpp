/*
 * Converts the four values through ccTruncatedInt and gathers their clamp flags, so a box with
 * several clamped values still makes one log call.
 */
#include "cocos2dx/platform/ccPixelBox.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

ccPixelBoxInts ccPixelBox(const char* caller, const std::array<float, 4>& pixels) {
  ccPixelBoxInts box{};
  bool anyClamped = false;
  for (size_t i = 0; i < pixels.size(); ++i) {
    bool clamped = false;
    box[i] = ccTruncatedInt(pixels[i], &clamped);
    // Kept across the loop, so a clamp in x still counts when the last value fits.
    anyClamped = anyClamped || clamped;
  }
  if (anyClamped)
    ccSayOnceHere("%s: (%g, %g, %g, %g) in pixels lies past the pixel range; clamped", caller, double(pixels[0]),
                  double(pixels[1]), double(pixels[2]), double(pixels[3]));
  return box;
}

}  // namespace cocos2d
