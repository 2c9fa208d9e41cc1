#pragma once

// File reads that return the bytes as a Lua string (zero bytes kept), and
// file-utility operations whose nil arguments the engine would follow. Each
// helper is named after its Lua method, which the self error names.

#include <unistd.h>

#include <string>

#include <tolua++.h>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"
#include "scripting/lua/bindings/LuaSaidOnce.h"

namespace cocos2d::lua_files {

namespace detail {
inline lua_Object pushBytes(lua_State* L, unsigned char* data, unsigned long size) {
  if (data != nullptr && size != 0)
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  else
    lua_pushnil(L);
  delete[] data;
  return lua_gettop(L);
}

// A read that gives no bytes says why as every reader does, once per file.
inline void sayNotRead(const char* fileName) { ccSayFileNotRead("CCFileUtils:getFileData: file", fileName); }
}  // namespace detail

// The file's bytes as stored (a signed file is not deciphered); nil for a
// missing, unreadable or empty file.
inline lua_Object getFileData(CCFileUtils* self, const char* fileName, lua_State* L) {
  unsigned long size = 0;
  unsigned char* data = self->getFileData(fileName, "rb", &size);
  if (data == nullptr) detail::sayNotRead(fileName);
  return detail::pushBytes(L, data, size);
}

inline lua_Object getFileDataFromZip(CCFileUtils* self, const char* archive, const char* entry, lua_State* L) {
  unsigned long size = 0;
  unsigned char* data = self->getFileDataFromZip(archive, entry, &size);
  return detail::pushBytes(L, data, size);
}

inline bool isFileExist(CCFileUtils* self, const char* path) {
  return path != nullptr && self->isFileExist(std::string(path));
}

inline bool isAbsolutePath(CCFileUtils* self, const char* path) {
  return path != nullptr && self->isAbsolutePath(std::string(path));
}

inline std::string fullPathForFilename(CCFileUtils* self, const char* fileName) {
  return fileName != nullptr ? self->fullPathForFilename(fileName) : std::string();
}

}  // namespace cocos2d::lua_files
