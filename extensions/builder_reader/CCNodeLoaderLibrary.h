#pragma once

#include <string>
#include <utility>
#include <vector>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d::extension {

class CCNodeLoader;

// Class names of scene files, in registration order, with their retained loaders.
class CCNodeLoaderLibrary : public CCObject {
 public:
  CCNodeLoaderLibrary() = default;
  ~CCNodeLoaderLibrary() override;
  static CCNodeLoaderLibrary* library();
  // Created on first use with the default loaders; never destroyed.
  static CCNodeLoaderLibrary* sharedLibrary();

  void registerDefaultLoaders();
  // A name already present keeps its first loader.
  void registerLoader(const char* className, CCNodeLoader* loader);
  // Exact, case-sensitive match; null when none.
  CCNodeLoader* getLoader(const char* className) const;

 private:
  std::vector<std::pair<std::string, CCNodeLoader*>> m_loaders;
};

}  // namespace cocos2d::extension
