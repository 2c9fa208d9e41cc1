#pragma once

#include <cstdarg>
#include <string>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// A reference-counted byte string (UTF-8 by convention, never checked).
// Lengths are in bytes.
class CCString : public CCObject {
 public:
  // A formatted text holds at most kMaxFormattedLength - 1 characters.
  static constexpr int kMaxFormattedLength = 100 * 1024;

  CCString();
  CCString(const char* str);
  CCString(const std::string& str);
  ~CCString() override;

  // Replaces the text with the formatted one, cut to kMaxFormattedLength - 1
  // characters. False, text unchanged, when the format cannot be applied.
  bool initWithFormatArgs(const char* format, va_list args)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 0)))
#endif
      ;

  const char* getCString() const { return m_sString.c_str(); }
  unsigned int length() const { return static_cast<unsigned int>(m_sString.size()); }

  // Conversions answer 0 / false for empty or unparsable text.
  int intValue() const;
  unsigned int uintValue() const;
  float floatValue() const;
  double doubleValue() const;
  // False for "", "0" and "false" (case-sensitive); true for any other text.
  bool boolValue() const;

  // strcmp of the text with str; a null str compares as the empty text.
  int compare(const char* str) const;

  CCObject* copyWithZone(CCCopyZone* pZone) override;
  // True only for a CCString with exactly the same bytes.
  bool isEqual(const CCObject* pObject) override;
  void acceptVisitor(CCDataVisitor& visitor) override;

  static CCString* create(const std::string& str);
  static CCString* createWithFormat(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 1, 2)))
#endif
      ;
  // The text is the bytes up to the first zero byte (or all of them); null
  // for null data.
  static CCString* createWithBytes(const unsigned char* data, unsigned long length);
  // The file's bytes as stored (never deciphered), up to the first zero
  // byte; null when the file cannot be read.
  static CCString* createWithContentsOfFile(const char* fileName);

  std::string m_sString;
};

}  // namespace cocos2d
