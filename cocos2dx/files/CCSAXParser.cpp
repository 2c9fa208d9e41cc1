/*
 * Reads a whole XML document with tinyxml2 and replays it to a delegator as start, text and end
 * events. Both parse overloads end in parseDocument, which builds the document and then walks it
 * with XmlSaxHander. The delegator has to be set before parse is called, since events that find
 * none are dropped.
 */
#include "cocos2dx/files/CCSAXParser.h"

#include <tinyxml2.h>

#include <cstring>
#include <memory>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Forwards the nodes of a parsed document to the parser's delegator. The walk
// is recursive; tinyxml2 refuses documents nested deeper than
// TINYXML2_MAX_ELEMENT_DEPTH, which bounds it.
class XmlSaxHander : public tinyxml2::XMLVisitor {
 public:
  explicit XmlSaxHander(CCXmlSaxParser* parser) : parser_(parser) {}

  bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* attribute) override {
    // The list alternates names and values and ends with a null: x="1" y="2" becomes "x", "1",
    // "y", "2", null. An element without attributes yields just the null, so a delegator can loop
    // without a null check on the list itself.
    attributes_.clear();
    for (; attribute; attribute = attribute->Next()) {
      attributes_.push_back(attribute->Name());
      attributes_.push_back(attribute->Value());
    }
    attributes_.push_back(nullptr);
    // The delegator is asked for anew at each event, so replacing it during a callback takes
    // effect from the next event.
    if (CCSAXDelegator* delegator = parser_->getDelegator())
      delegator->onStartElement(parser_, element.Name(), attributes_.data());
    return true;
  }

  bool VisitExit(const tinyxml2::XMLElement& element) override {
    if (CCSAXDelegator* delegator = parser_->getDelegator()) delegator->onEndElement(parser_, element.Name());
    return true;
  }

  bool Visit(const tinyxml2::XMLText& text) override {
    if (CCSAXDelegator* delegator = parser_->getDelegator()) {
      const char* value = text.Value();
      delegator->onText(parser_, value, static_cast<int>(std::strlen(value)));
    }
    return true;
  }

 private:
  CCXmlSaxParser* parser_;
  // Reused between elements; the delegator sees it only during its call.
  std::vector<const char*> attributes_;
};

}  // namespace

bool CCXmlSaxParser::init(const char*) { return true; }

void CCXmlSaxParser::setDelegator(CCSAXDelegator* delegator) { delegator_ = delegator; }

bool CCXmlSaxParser::parse(const char* xmlFileName) {
  if (!xmlFileName) return false;
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> data(CCFileUtils::readResourceData(xmlFileName, "rb", &size));
  if (!data || size == 0) {
    ccSayFileNotRead("XML file", xmlFileName);
    return false;
  }
  return parseDocument(reinterpret_cast<const char*>(data.get()), size, xmlFileName);
}

bool CCXmlSaxParser::parse(const char* xmlData, unsigned int dataLength) {
  if (!xmlData || dataLength == 0) return false;
  return parseDocument(xmlData, dataLength, nullptr);
}

// Parsing finishes before the first event, so a malformed document reaches the delegator not at
// all. The names and texts passed on belong to the local document and are gone when this returns.
// A null fileName marks data from memory.
bool CCXmlSaxParser::parseDocument(const char* xmlData, size_t dataLength, const char* fileName) {
  // The first argument turns entities into characters, so "&amp;" arrives as "&"; the second keeps
  // blanks and line breaks within texts uncollapsed.
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  if (document.Parse(xmlData, dataLength) != tinyxml2::XML_SUCCESS) {
    if (fileName)
      ccSayOnceOfFile(fileName, ccFormat("XML file %s not parsed: %s", ccQuoted(ccFileAsNamed(fileName)).c_str(),
                                         document.ErrorStr()));
    else
      ccSayOnceHere("XML data not parsed: %s", document.ErrorStr());
    return false;
  }
  XmlSaxHander handler(this);
  return document.Accept(&handler);
}

}  // namespace cocos2d
