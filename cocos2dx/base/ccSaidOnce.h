#pragma once

// What the engine says of a fault once per cause. The causes said live in one
// record that is never destroyed: a line may be said, and causes forgotten,
// from any thread and from code that runs while the process exits.

#include <atomic>
#include <cstdint>
#include <string>

namespace cocos2d {

// True the first time a cause is given, until it is forgotten: a line about a
// game's mistake is said once however often the game repeats it. Every cause
// is forgotten when the engine's shared instances are purged (the end of a run).
// The record holds at most kMostCausesKept causes (files, places, words), the
// oldest forgotten first, so a run that loads any number of files keeps a
// bounded record; a cause forgotten that way is said again if it comes back.
bool ccFirstTimeSaid(const std::string& cause);
// Whether the cause was given and not forgotten since, without giving it.
bool ccAlreadySaid(const std::string& cause);
// Forgets every cause that begins with the prefix, so that each is said again:
// for what ends before the run does (the audio stack, a purged cache).
void ccForgetSaid(const std::string& prefix);

constexpr unsigned int kMostCausesKept = 10000;
constexpr size_t kMostCauseBytesKept = 2 << 20;

// The same, once per cause and object (by its id, never reused; 0, no
// object, goes with the causes above). What was said of an object is
// forgotten as the object is freed; an object keeps at most
// kMostCausesPerObject causes, the oldest forgotten first.
bool ccFirstTimeSaidOfObject(uint64_t objectId, const std::string& cause);
constexpr unsigned int kMostCausesPerObject = 64;

namespace said_once_detail {
constexpr unsigned int kObjectSlots = 4096;
// How many objects whose ids fall in each slot something was said of.
extern std::atomic<unsigned int> objectsInSlot[kObjectSlots];
void forgetObject(uint64_t objectId);
}  // namespace said_once_detail

// Called as every object is freed: costs one load for an object nothing was
// said of, unless another live object in its slot had something said of it.
inline void ccForgetSaidOfObject(uint64_t objectId) {
  using namespace said_once_detail;
  if (objectsInSlot[objectId % kObjectSlots].load(std::memory_order_relaxed) != 0) forgetObject(objectId);
}

}  // namespace cocos2d
