#pragma once

#include <atomic>
#include <string>

namespace cocos2d::extension {

// Whether a package entry name stays inside the storage folder and fits the
// file system: not empty, under 512 bytes, not absolute, no ".." component,
// no backslash, no zero byte.
bool isSafePackageEntryName(const std::string& name);

// Extracts the zip package into storagePath (ending with "/") through the
// staging folder storagePath + "cocos2dx-update-staging/", made anew (a link
// in its place is removed, never followed): every entry is extracted there
// first (parent folders made, mode 0755 under the process's mask) and moved
// into place only when all of them were, so a failure leaves the folder as it
// was. Fails, with a log line, on a refused name, on Lua code (.lua, .luac,
// .zip, bytecode) unless allowLuaCode, past inflateLimit bytes in all, and
// when abort becomes true.
bool extractPackage(const std::string& package, const std::string& storagePath, bool allowLuaCode,
                    long long inflateLimit, const std::atomic<bool>* abort);

}  // namespace cocos2d::extension
