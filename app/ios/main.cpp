#include <string>
#include <vector>

#include "app/ios/AppDelegate.h"
#include "app/ios/Player.h"
#include "cocos2dx/platform/host/HostMemory.h"

// The one engine application of the process, constructed before the entry
// point runs; CCApplication::sharedApplication returns it.
static AppDelegate s_sharedApplication;

int main(int argc, char** argv) {
  cocos2d::hostPrepareHeap();
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return playerMain(arguments);
}
