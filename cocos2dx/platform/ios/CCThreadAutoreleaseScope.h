#pragma once

namespace cocos2d {

// Opened by a worker thread at its start and closed when it leaves its loop,
// so platform objects it makes are released on that thread. This host's
// platform objects are released where they are made, so the pool holds nothing;
// the scope keeps the calling pattern of the engine's worker threads.
class CCThreadAutoreleaseScope {
 public:
  CCThreadAutoreleaseScope() = default;
  ~CCThreadAutoreleaseScope();
  CCThreadAutoreleaseScope(const CCThreadAutoreleaseScope&) = delete;
  CCThreadAutoreleaseScope& operator=(const CCThreadAutoreleaseScope&) = delete;

  void createAutoreleasePool();
  bool hasAutoreleasePool() const { return hasPool_; }

 private:
  bool hasPool_ = false;
};

}  // namespace cocos2d
