/*
 * Tests whether property list texts are numbers or rectangles, and reads numbers from a dictionary
 * while noting the values that are none. The text tests are built from small scanning helpers that
 * move a pointer over what they accept and stop at the string's closing NUL. PlistNumbers takes
 * each number from the dictionary's own conversion first and passes it to check(), which records a
 * bad value without altering the result.
 */
#include "cocos2dx/files/PlistValues.h"

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"

namespace cocos2d {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void skipBlanks(const char*& p) {
  while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
}

// Moves past a decimal number; false when none begins at p.
bool skipNumber(const char*& p) {
  // Scans with a copy, so p stays where it was when no number is found. Digits may stand on either
  // side of the point: "5." and ".5" pass, "." does not.
  const char* at = p;
  if (*at == '+' || *at == '-') ++at;
  bool digits = false;
  for (; isDigit(*at); ++at) digits = true;
  if (*at == '.')
    for (++at; isDigit(*at); ++at) digits = true;
  if (!digits) return false;
  if (*at == 'e' || *at == 'E') {
    const char* exponent = at + 1;
    if (*exponent == '+' || *exponent == '-') ++exponent;
    // An exponent mark without digits fails the whole number, so "1e" is refused rather than taken
    // as 1 with a letter left over.
    if (!isDigit(*exponent)) return false;
    while (isDigit(*exponent)) ++exponent;
    at = exponent;
  }
  p = at;
  return true;
}

bool skipMark(const char*& p, char mark) {
  skipBlanks(p);
  if (*p != mark) return false;
  ++p;
  return true;
}

// Only blanks from p to the text's end: a NUL byte inside the text is no end.
bool atEnd(const char* p, const std::string& text) {
  skipBlanks(p);
  return p == text.c_str() + text.size();
}

}  // namespace

const char* ccPlistKindOf(CCObject* value) {
  if (value == nullptr) return "nothing";
  if (dynamic_cast<CCDictionary*>(value) != nullptr) return "a dictionary";
  if (dynamic_cast<CCArray*>(value) != nullptr) return "an array";
  if (dynamic_cast<CCString*>(value) != nullptr) return "a text";
  return "a value of another kind";
}

bool ccIsNumberText(const std::string& text) {
  const char* p = text.c_str();
  skipBlanks(p);
  return skipNumber(p) && atEnd(p, text);
}

bool ccIsRectText(const std::string& text) {
  const char* p = text.c_str();
  const auto number = [&p] {
    skipBlanks(p);
    return skipNumber(p);
  };
  // The && chain runs the steps in text order and stops at the first mismatch. For {{0,1},{2,3}}
  // the outer brace is taken below, then each pair takes its own braces, two numbers and comma.
  const auto pair = [&] { return skipMark(p, '{') && number() && skipMark(p, ',') && number() && skipMark(p, '}'); };
  return skipMark(p, '{') && pair() && skipMark(p, ',') && pair() && skipMark(p, '}') && atEnd(p, text);
}

PlistNumbers::PlistNumbers(CCDictionary* dictionary, const std::map<std::string, std::string>* written)
    : dictionary_(dictionary), written_(written) {}

int PlistNumbers::integer(const char* key) {
  const int value = dictionary_->valueForKey(std::string(key))->intValue();
  check(key, value);
  return value;
}

float PlistNumbers::real(const char* key) {
  const float value = dictionary_->valueForKey(std::string(key))->floatValue();
  check(key, value);
  return value;
}

std::string PlistNumbers::shown(const char* key) const {
  CCObject* value = dictionary_->objectForKey(std::string(key));
  if (value == nullptr) return "missing, which reads as 0";
  auto* text = dynamic_cast<CCString*>(value);
  return text != nullptr ? "\"" + writtenText(key, text) + "\"" : ccPlistKindOf(value);
}

// Prefers the spelling kept from the file, and falls back to the dictionary's text when there is
// no map or it lacks the key. The result refers into the map or the string, so it must not outlive
// them.
const std::string& PlistNumbers::writtenText(const char* key, const CCString* text) const {
  if (written_ != nullptr) {
    const auto found = written_->find(key);
    if (found != written_->end()) return found->second;
  }
  return text->m_sString;
}

void PlistNumbers::check(const char* key, double read) {
  // Stored before any test, so missing and repeated keys are listed too.
  keysRead_.push_back(key);
  CCObject* value = dictionary_->objectForKey(std::string(key));
  // A missing key counts as read but is not reported as a value that is no number.
  if (value == nullptr) return;
  auto* text = dynamic_cast<CCString*>(value);
  if (text != nullptr && ccIsNumberText(writtenText(key, text))) return;
  // A key read again keeps its first entry, with the number taken at that time.
  for (const NotANumber& seen : notNumbers_)
    if (seen.key == key) return;
  notNumbers_.push_back({key, shown(key), read});
}

}  // namespace cocos2d
