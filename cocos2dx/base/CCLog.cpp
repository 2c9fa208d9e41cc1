/*
 * Prints log lines to standard output behind a fixed prefix, holding one mutex from the prefix to
 * the flush so that lines from the two functions do not mix.
 */
#include "cocos2dx/base/CCLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace cocos2d {

namespace {

// One buffer for both functions; the mutex keeps lines from worker threads
// (the texture loader logs) whole and the buffer consistent.
char logBuffer[kMaxLogLength + 1];
std::mutex logMutex;

}  // namespace

void CCLog(const char* format, ...) {
  std::lock_guard<std::mutex> lock(logMutex);
  std::fputs("Cocos2d: ", stdout);
  // Clearing first makes a null format print an empty message instead of the previous one.
  std::memset(logBuffer, 0, sizeof(logBuffer));
  if (format != nullptr) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(logBuffer, kMaxLogLength, format, args);
    va_end(args);
  }
  // The finished message is an argument, not a format, so percent signs in it print unchanged.
  std::printf("%s", logBuffer);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void CCLuaLog(const char* text) {
  std::lock_guard<std::mutex> lock(logMutex);
  std::fputs("Cocos2d: ", stdout);
  if (text == nullptr) text = "";
  const size_t length = std::strlen(text);
  if (length > static_cast<size_t>(kMaxLuaLogLength)) {
    std::printf("Cocos2d: [WARNING] log too long, max size is %0.2fKB, actual size is %0.2fKB\n",
                kMaxLogLength / 1024.0, static_cast<float>(length) / 1024.0f);
    std::memset(logBuffer, 0, sizeof(logBuffer));
    // The buffer has one byte more than is copied; it stays zero and ends the text.
    std::memcpy(logBuffer, text, kMaxLogLength);
    text = logBuffer;
  }
  std::puts(text);
  std::fflush(stdout);
}

}  // namespace cocos2d
