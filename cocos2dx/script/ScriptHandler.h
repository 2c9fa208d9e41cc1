#pragma once

namespace cocos2d {

// A script function that native code keeps, by its handler id, together with
// its release: the one owner of the id, which gives the function back to the
// installed script engine (CCScriptEngineProtocol::releaseHandler) when it is
// replaced, reset or destroyed. Move-only, so no copy can release it twice and
// no holder can forget an id without letting its function go. An id of 0 or
// below names no function and is never released.
class ScriptHandler {
 public:
  ScriptHandler() = default;
  // Takes over the id, whose function it releases from then on.
  explicit ScriptHandler(int id) : id_(id > 0 ? id : 0) {}
  ScriptHandler(ScriptHandler&& other) noexcept : id_(other.handOver()) {}
  ScriptHandler& operator=(ScriptHandler&& other) noexcept;
  ScriptHandler(const ScriptHandler&) = delete;
  ScriptHandler& operator=(const ScriptHandler&) = delete;
  ~ScriptHandler() { reset(); }

  // 0 when it holds none.
  int id() const { return id_; }
  explicit operator bool() const { return id_ != 0; }

  // Releases the function held and takes over the id given (none by
  // default); given the id it holds, it keeps it.
  void reset(int id = 0);

  // Gives the id to a holder that releases it itself, holding none from then
  // on; answers it.
  int handOver() {
    const int id = id_;
    id_ = 0;
    return id;
  }

 private:
  int id_ = 0;
};

}  // namespace cocos2d
