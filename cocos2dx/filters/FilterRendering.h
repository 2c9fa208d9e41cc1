#pragma once

// Private to the filters: turning what a render texture holds into a texture.

namespace cocos2d {

class CCRenderTexture;
class CCTexture2D;

// A new autoreleased texture of the target's pixels, top row first; null
// (logged) when they cannot be read back.
CCTexture2D* autoreleasedTextureOf(CCRenderTexture* target);

}  // namespace cocos2d
