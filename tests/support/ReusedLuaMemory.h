#pragma once

// Makes a Lua state put the next object of some size where a given one was,
// as an allocator that hands freed memory straight back does: a function made
// after another was collected takes the collected one's address, in every
// build and every run (a sanitizer's allocator never reuses memory so soon).
// The state's own allocator is back when this goes.

#include <cstddef>

extern "C" {
#include <lua.h>
}

namespace cocos2d::testing {

class ReusedLuaMemory {
 public:
  explicit ReusedLuaMemory(lua_State* L) : L_(L) {
    original_ = lua_getallocf(L, &originalData_);
    lua_setallocf(L, &allocate, this);
  }

  ~ReusedLuaMemory() {
    lua_setallocf(L_, original_, originalData_);
    if (kept_ != nullptr) original_(originalData_, kept_, keptSize_, 0);
  }

  ReusedLuaMemory(const ReusedLuaMemory&) = delete;
  ReusedLuaMemory& operator=(const ReusedLuaMemory&) = delete;

  // The object at address, once freed, is followed there by the next object
  // made of its size.
  void reuse(const void* address) { wanted_ = address; }

 private:
  static void* allocate(void* data, void* block, size_t oldSize, size_t newSize) {
    auto* self = static_cast<ReusedLuaMemory*>(data);
    if (block != nullptr && block == self->wanted_ && newSize == 0) {
      self->wanted_ = nullptr;
      self->kept_ = block;
      self->keptSize_ = oldSize;
      return nullptr;
    }
    if (block == nullptr && self->kept_ != nullptr && newSize == self->keptSize_) {
      void* reused = self->kept_;
      self->kept_ = nullptr;
      return reused;
    }
    return self->original_(self->originalData_, block, oldSize, newSize);
  }

  lua_State* L_;
  lua_Alloc original_ = nullptr;
  void* originalData_ = nullptr;
  const void* wanted_ = nullptr;
  void* kept_ = nullptr;
  size_t keptSize_ = 0;
};

}  // namespace cocos2d::testing
