// The SAX parser over XML from memory, with a delegator that reads every callback's arguments.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cocos2dx/files/CCSAXParser.h"

using namespace cocos2d;

namespace {

// Adds up the bytes of what the parser hands over, so that each pointer and length is really read
// through. Names and attributes are read up to their terminator, text strictly by its length. The
// entry point sets the delegator before parsing.
class Reader : public CCSAXDelegator {
 public:
  void onStartElement(void*, const char* name, const char** attributes) override {
    total_ += std::strlen(name);
    for (int i = 0; attributes != nullptr && attributes[i] != nullptr; ++i) total_ += std::strlen(attributes[i]);
  }
  void onEndElement(void*, const char* name) override { total_ += std::strlen(name); }
  void onText(void*, const char* text, int length) override {
    for (int i = 0; i < length; ++i) total_ += static_cast<unsigned char>(text[i]);
  }

 private:
  size_t total_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The parser takes an unsigned int length; without this check a 64-bit size of 0x100000001 would
  // be cut to 1.
  if (size > 0xFFFFFFFFu) return 0;
  Reader reader;
  CCXmlSaxParser parser;
  parser.init("UTF-8");
  parser.setDelegator(&reader);
  parser.parse(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
  return 0;
}
