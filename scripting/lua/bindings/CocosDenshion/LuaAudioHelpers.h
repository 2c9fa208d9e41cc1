#pragma once

#include "CocosDenshion/facade/SimpleAudioEngine.h"

namespace CocosDenshion {

// Scripts may pass whether to release the music's data; the facade keeps the
// music loaded either way, so the flag is accepted and has no effect.
inline void stopBackgroundMusic(SimpleAudioEngine* self, bool /*releaseData*/) { self->stopBackgroundMusic(); }

}  // namespace CocosDenshion
