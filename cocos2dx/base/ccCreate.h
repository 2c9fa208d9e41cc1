#pragma once

namespace cocos2d {

// The creator of the duration-initialised kinds (actions, effects,
// transitions): a new T initialised with initWithDuration(args...) and
// autoreleased; null, the half-made object released, when the initialiser fails.
template <typename T, typename... Args>
T* createWithDuration(Args... args) {
  T* object = new T();
  if (!object->initWithDuration(args...)) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

}  // namespace cocos2d
