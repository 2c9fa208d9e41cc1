#pragma once

#include <map>
#include <string>
#include <vector>

namespace cocos2d {

class CCDictionary;
class CCObject;
class CCString;

// Values of a property list read as the type a content reader needs. A list
// holds texts, its numbers included, so a key read as a number may hold a
// text that is none ("radius", "0,8"), a dictionary or an array, and one read
// as a rectangle a text of another form. These reads tell a reader so, that
// it can name the file and the key in its log line; what it reads stays what
// the plain reads give.

// "a dictionary", "an array", "a text", or "nothing" for null.
const char* ccPlistKindOf(CCObject* value);

// True when the text, blanks around it aside, is one decimal number: a sign,
// digits with at most one point among them, and an exponent.
bool ccIsNumberText(const std::string& text);

// True for a rectangle text {{x,y},{width,height}} of four decimal numbers,
// blanks between its parts aside.
bool ccIsRectText(const std::string& text);

// The numbers of one dictionary, read as CCString reads them, with the keys
// read whose value is no number.
class PlistNumbers {
 public:
  struct NotANumber {
    std::string key;
    std::string shown;  // the value as the file writes it, quoted, or its kind
    double read;        // the number the reader took
  };

  // written: the texts of numbers as the file writes them, by key
  // (CCPropertyList::writtenRootNumbers), or null; the dictionary's own
  // texts stand in for those it lacks.
  explicit PlistNumbers(CCDictionary* dictionary, const std::map<std::string, std::string>* written = nullptr);

  // The key is kept as given: a text that outlives the reads.
  int integer(const char* key);
  float real(const char* key);
  // The value as the file writes it, in double quotes; a container by its
  // kind; "missing, which reads as 0" when the key is not there.
  std::string shown(const char* key) const;
  // In the order they were read, each key once.
  const std::vector<NotANumber>& notNumbers() const { return notNumbers_; }
  // Every key read, in the order read, each as often as read.
  const std::vector<const char*>& keysRead() const { return keysRead_; }

 private:
  void check(const char* key, double read);
  const std::string& writtenText(const char* key, const CCString* text) const;

  CCDictionary* dictionary_;
  const std::map<std::string, std::string>* written_;
  std::vector<NotANumber> notNumbers_;
  std::vector<const char*> keysRead_;
};

}  // namespace cocos2d
