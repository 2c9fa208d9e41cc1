#pragma once

#include <string>

namespace CocosDenshion {

class CDUtilities {
 public:
  // An absolute path stays as it is; a relative one becomes the bundle's path
  // of that resource when the bundle has it, else it stays as given.
  static std::string fullPathFromRelativePath(const std::string& relativePath);
};

}  // namespace CocosDenshion
