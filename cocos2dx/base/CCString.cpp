/*
 * Wraps a std::string as a reference-counted object with printf-style construction, number parsing
 * and comparison. The static creators return autoreleased objects, while copyWithZone returns one
 * that is not. Formatting runs in two passes, one to measure and one to write into a temporary
 * buffer, and only then replaces the text.
 */
#include "cocos2dx/base/CCString.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "cocos2dx/base/CCDataVisitor.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCString::CCString() = default;

CCString::CCString(const char* str) : m_sString(str ? str : "") {}

CCString::CCString(const std::string& str) : m_sString(str) {}

CCString::~CCString() = default;

bool CCString::initWithFormatArgs(const char* format, va_list args) {
  if (!format) {
    ccSayOnceHere("CCString: null format");
    return false;
  }
  // Measuring uses up a va_list, so it works on a copy and leaves args for the real pass. That
  // pass consumes args, so the caller may only call va_end on it afterwards.
  va_list measureArgs;
  va_copy(measureArgs, args);
  int needed = std::vsnprintf(nullptr, 0, format, measureArgs);
  va_end(measureArgs);
  if (needed < 0) {
    ccSayOnceHere("CCString: cannot apply format \"%s\"", format);
    return false;
  }
  if (needed >= kMaxFormattedLength) {
    ccSayOnceHere("CCString: formatted text of %d characters cut to %d", needed, kMaxFormattedLength - 1);
    needed = kMaxFormattedLength - 1;
  }
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[needed + 1]);
  if (!buffer) {
    return false;
  }
  std::vsnprintf(buffer.get(), static_cast<size_t>(needed) + 1, format, args);
  // The text changes only here, after all arguments have been read, so an argument may point into
  // the current text.
  m_sString.assign(buffer.get(), static_cast<size_t>(needed));
  return true;
}

int CCString::intValue() const {
  if (m_sString.empty()) {
    return 0;
  }
  // Like atoi on a 64-bit platform, without its undefined overflow: the
  // decimal value saturates at 64 bits and keeps its low 32 bits, so that
  // uintValue of "4294967295" is 4294967295.
  long long wide = std::strtoll(m_sString.c_str(), nullptr, 10);
  // Text beyond the 64-bit range, such as "9223372036854775808", saturates to the largest long
  // long, whose low 32 bits give -1.
  return static_cast<int>(static_cast<std::uint32_t>(wide));
}

unsigned int CCString::uintValue() const { return static_cast<unsigned int>(intValue()); }

float CCString::floatValue() const {
  if (m_sString.empty()) {
    return 0.0f;
  }
  return static_cast<float>(std::atof(m_sString.c_str()));
}

double CCString::doubleValue() const {
  if (m_sString.empty()) {
    return 0.0;
  }
  return std::atof(m_sString.c_str());
}

bool CCString::boolValue() const { return !(m_sString.empty() || m_sString == "0" || m_sString == "false"); }

// Stops at the first zero byte, unlike isEqual, so texts that differ only after an embedded zero
// compare as 0 but are not equal.
int CCString::compare(const char* str) const { return std::strcmp(m_sString.c_str(), str ? str : ""); }

CCObject* CCString::copyWithZone(CCCopyZone* pZone) {
  (void)pZone;
  // Read as a zero-terminated string: a copy ends at the first zero byte.
  return new CCString(m_sString.c_str());
}

bool CCString::isEqual(const CCObject* pObject) {
  const CCString* other = dynamic_cast<const CCString*>(pObject);
  return other != nullptr && other->m_sString == m_sString;
}

void CCString::acceptVisitor(CCDataVisitor& visitor) { visitor.visit(this); }

CCString* CCString::create(const std::string& str) {
  CCString* p = new CCString(str);
  p->autorelease();
  return p;
}

CCString* CCString::createWithFormat(const char* format, ...) {
  CCString* p = new CCString();
  va_list args;
  va_start(args, format);
  // The result is not checked: a format that fails leaves the new string empty, and the caller
  // still gets an object, not null.
  p->initWithFormatArgs(format, args);
  va_end(args);
  p->autorelease();
  return p;
}

CCString* CCString::createWithBytes(const unsigned char* data, unsigned long length) {
  if (!data) {
    return nullptr;
  }
  const char* text = reinterpret_cast<const char*>(data);
  // strnlen never reads past length, so data needs no terminator.
  return create(std::string(text, strnlen(text, length)));
}

}  // namespace cocos2d
