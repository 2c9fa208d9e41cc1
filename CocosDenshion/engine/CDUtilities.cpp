/*
 * Turns a relative file name into a path inside the application bundle when a regular file is
 * there, and otherwise hands the name back unchanged.
 */
#include "CocosDenshion/engine/CDUtilities.h"

#include <filesystem>

#include "cocos2dx/files/CCFileUtilsIOS.h"

namespace CocosDenshion {

std::string CDUtilities::fullPathFromRelativePath(const std::string& relativePath) {
  if (!relativePath.empty() && relativePath[0] == '/') return relativePath;
  auto* files = dynamic_cast<cocos2d::CCFileUtilsIOS*>(cocos2d::CCFileUtils::sharedFileUtils());
  if (!files || relativePath.empty()) return relativePath;
  std::filesystem::path candidate = std::filesystem::path(files->getBundlePath()) / relativePath;
  std::error_code error;
  // With the error code given, a failed lookup counts as no file instead of throwing.
  if (std::filesystem::is_regular_file(candidate, error)) return candidate.string();
  return relativePath;
}

}  // namespace CocosDenshion
