#pragma once

#include <cstddef>

namespace cocos2d {

// Receives the events of a CCXmlSaxParser. The first argument of each call is
// the parser that produced the event. Names, values and text are UTF-8 with
// entities resolved and live only during the call.
class CCSAXDelegator {
 public:
  virtual ~CCSAXDelegator() = default;
  // `attributes` holds name, value, name, value ... and ends with a null pointer.
  virtual void onStartElement(void* ctx, const char* name, const char** attributes) = 0;
  virtual void onEndElement(void* ctx, const char* name) = 0;
  // `length` is in bytes; white space between elements arrives here too.
  virtual void onText(void* ctx, const char* text, int length) = 0;
};

// Parses a whole XML document, then reports its elements and text in document
// order to the delegator. A document that does not parse completely sends no
// events and reports false.
class CCXmlSaxParser {
 public:
  CCXmlSaxParser() = default;
  ~CCXmlSaxParser() = default;

  // The encoding is taken from the document; the argument is not used.
  bool init(const char* encoding);
  void setDelegator(CCSAXDelegator* delegator);
  CCSAXDelegator* getDelegator() const { return delegator_; }

  // Reads the file through the resource reader (signed files are deciphered).
  // False when it cannot be read, is empty or is not well-formed XML.
  bool parse(const char* xmlFileName);
  bool parse(const char* xmlData, unsigned int dataLength);

 private:
  // fileName names the source in the log line; null for a caller's buffer.
  bool parseDocument(const char* xmlData, size_t dataLength, const char* fileName);

  CCSAXDelegator* delegator_ = nullptr;
};

}  // namespace cocos2d
