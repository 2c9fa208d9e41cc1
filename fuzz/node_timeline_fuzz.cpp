// Node-timeline files from a scratch folder that is the only search path: the
// node tree (nested files, the input itself among them) and its action,
// played over a few frames and jumped around.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/scene/CCDirector.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/ActionTimelineCache.h"
#include "extensions/studio/timeline/NodeReader.h"
#include "fuzz/FuzzSupport.h"

using namespace cocos2d;
using namespace cocostudio::timeline;

namespace {

// Each run overwrites one node.json, builds a node tree and an action from it by name, plays the
// action on the tree, then loads the same bytes again as content from memory. The folder and
// search path are set once per process, on the first run; the autorelease pool is pushed and
// popped around each input.
std::string scratchFolder() {
  const std::string folder = varnowe_fuzz::scratchPath("-timeline");
  std::error_code ignored;
  std::filesystem::create_directories(folder, ignored);
  CCFileUtils::sharedFileUtils()->setSearchPaths({folder + "/"});
  return folder;
}

void play(CCNode* root, ActionTimeline* action) {
  if (root == nullptr || action == nullptr) return;
  action->startWithTarget(root);
  action->gotoFrameAndPlay(0, true);
  // The steps grow as squares: 1/60, 4/60, 9/60 and on to 36/60 of a second, 91/60 in all, so
  // later steps can jump over several frames at once.
  for (int i = 1; i <= 6; ++i) action->step(static_cast<float>(i * i) / 60);
  for (int frame : {-1, 0, 3, 59, 1000000, INT_MAX, INT_MIN}) action->gotoFrame(frame);
  // Starts one frame below the largest int, so the one-second step that follows advances right at
  // the limit.
  action->gotoFrameAndPlay(INT_MAX - 1, INT_MAX, false);
  action->step(1.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = scratchFolder();
  if (!varnowe_fuzz::writeScratch(folder + "/node.json", data, size)) return 0;
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  CCDirector::sharedDirector();
  CCNode* root = NodeReader::getInstance()->createNode("node.json");
  play(root, ActionTimelineCache::getInstance()->createAction("node.json"));
  NodeReader::getInstance()->loadNodeWithContent(std::string(reinterpret_cast<const char*>(data), size));
  // Every run uses the same file name, so an action cached under it must not outlive the input it
  // came from.
  ActionTimelineCache::getInstance()->purge();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return 0;
}
