#pragma once

#include "extensions/studio/gui/Widget.h"

namespace cocos2d::ui {

// Loads an image file or a sprite-frame name into a plain sprite or a
// nine-slice sprite. A frame the cache lacks, an unknown type or any other
// renderer leave the renderer as it was; true only when the image loaded.
bool loadRendererImage(CCNode* renderer, const char* name, TextureResType type);

// Scales the renderer so that its content fills the size; scale 1 when the
// content is empty. True, with the factors, when it scaled.
bool stretchRendererTo(CCNode* renderer, const CCSize& size, float* scaleX = nullptr, float* scaleY = nullptr);

}  // namespace cocos2d::ui
