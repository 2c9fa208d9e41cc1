#pragma once

namespace cocos2d {

// The cipher-aware file reader: resource files may be signed and enciphered
// exactly as scripts are, under the cipher of the Lua engine's stack.
class CZHelperFunc {
 public:
  // The file's bytes, deciphered when signed, in a new[] buffer the caller
  // frees with delete[]; *size is set when a buffer is returned (size may be
  // null). Null for a missing or empty file and for a signed file that does
  // not decipher. Safe on the texture loader thread: it never creates the engine.
  static unsigned char* loadFileData(const char* path, const char* mode, unsigned long* size);

  // Main thread. On success the Lua stack holds exactly the file's bytes as
  // one string; on failure it is left alone.
  static bool getFileData(const char* path);
};

}  // namespace cocos2d
