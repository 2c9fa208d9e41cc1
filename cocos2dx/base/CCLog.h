#pragma once

namespace cocos2d {

// Size of the buffer the log functions share: a CCLog message holds at most
// kMaxLogLength - 1 characters.
constexpr int kMaxLogLength = 16 * 1024;

// Script texts up to this size are printed whole; longer ones are cut to
// kMaxLogLength bytes after a warning line.
constexpr int kMaxLuaLogLength = 64 * 1024;

// Writes "Cocos2d: " and the formatted message (cut to kMaxLogLength - 1
// characters) as one line on standard output. Safe to call from any thread.
void CCLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Writes a text that comes from scripts (the global `CCLuaLog` and the script
// `print`) as one line on standard output. Safe to call from any thread.
void CCLuaLog(const char* text);

}  // namespace cocos2d
