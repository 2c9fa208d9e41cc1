/*
 * Holds the process's one back end in a static slot and keeps it in step with the main run loop.
 * The first call of shared() fills the empty slot through createFromSettings and setShared. A
 * later setShared swaps the loop's source, and the pacing follows the new back end. Separately, a
 * helper pins GL drivers that are already loaded.
 */
#include "cocos2dx/platform/host/HostBackend.h"

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/egl/HeadlessBackend.h"
#include "cocos2dx/platform/host/sdl/WindowBackend.h"

namespace cocos2d {

namespace {

// Never destroyed at exit: views and renderers that static destructors
// release later still talk to it.
HostBackend*& sharedSlot() {
  static HostBackend* backend = nullptr;
  return backend;
}

bool displayPresent() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable set to empty text counts as no display.
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

// RTLD_NOLOAD makes dlopen find only libraries already in memory, so this must run after the
// driver is loaded. The RTLD_NODELETE mark outlasts the dlclose that gives the reference back.
void HostBackend::keepGLDriversLoaded() {
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) {
        std::string name = info->dlpi_name ? info->dlpi_name : "";
        const std::string suffix = "_dri.so";
        if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
          static_cast<std::vector<std::string>*>(found)->push_back(name);
        // Zero keeps dl_iterate_phdr going; any other value would end the walk at this library.
        return 0;
      },
      &drivers);
  // Outside the walk: the loader's lock is held during it.
  for (const std::string& driver : drivers)
    if (void* handle = dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

HostBackend* HostBackend::shared() {
  if (!sharedSlot()) setShared(createFromSettings());
  return sharedSlot();
}

void HostBackend::setShared(std::unique_ptr<HostBackend> backend) {
  HostBackend*& slot = sharedSlot();
  if (slot) {
    // Taken off the loop before the delete, or the loop would keep a pointer to a destroyed
    // source.
    RunLoop::main().removeSource(slot);
    delete slot;
  }
  slot = backend.release();
  if (slot) {
    RunLoop::main().addSource(slot);
    RunLoop::main().setPaced(slot->isPaced());
  }
}

std::unique_ptr<HostBackend> HostBackend::createFromSettings() {
  std::string kind = HostSettings::shared().values().hostBackend;
  if (kind == "auto") kind = displayPresent() ? "window" : "headless";
  if (kind == "window") {
    if (displayPresent()) return std::make_unique<WindowBackend>();
    CCLog("host.backend is \"window\" but no display is present; running headless");
  } else if (kind != "headless") {
    CCLog("host.backend \"%s\" is unknown (headless, window or auto); running headless", kind.c_str());
  }
  return std::make_unique<HeadlessBackend>();
}

}  // namespace cocos2d
