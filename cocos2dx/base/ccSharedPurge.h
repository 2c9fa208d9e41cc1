#pragma once

namespace cocos2d {

// Shared instances (caches, utilities, services) register how to drop
// themselves when they are created, so that the director can shut the engine
// down without naming each of them. A function registered again keeps its
// first place. Any thread may register, while another registers or runs them.
typedef void (*ccPurgeFunction)();

// Run at shutdown, the latest registered first; each runs once and is then
// forgotten (an instance made again registers again).
void ccRegisterSharedPurge(ccPurgeFunction purge);
void ccRunSharedPurges();

// Run when the engine is asked to free cached data; they stay registered.
// Caches that hold objects of other caches trim in an earlier stage, so that
// what they let go is unused by the time the caches under them trim.
enum ccCacheTrimStage {
  kCCTrimHolders = 0,    // sprite frames, animations
  kCCTrimGLObjects = 1,  // textures, shaders
  kCCTrimFiles = 2,      // file look-ups
};
// Trims of stages before kCCTrimFiles touch GL objects and run only while
// there is a view.
void ccRegisterCacheTrim(ccPurgeFunction trim, ccCacheTrimStage stage);
void ccRunCacheTrims(bool haveGL);

}  // namespace cocos2d
