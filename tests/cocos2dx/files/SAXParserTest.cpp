/*
 * Feeds small XML documents to the SAX parser, from memory and from disk, and compares what it
 * reports with a list of expected events. A delegator attached to the parser turns each callback
 * into one line of text, so a whole parse is checked with a single vector comparison. Events pile
 * up in the delegator, so each parse whose events are checked gets a fresh parser and delegator.
 * Refused input must do more than return false: the delegator must not have been called at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cocos2dx/files/CCSAXParser.h"
#include "tests/cocos2dx/files/CompressionTestSupport.h"

namespace cocos2d {
namespace {

// Writes each event as one line: "<name a=1 b=2", ">name", "'text'".
class RecordingDelegator : public CCSAXDelegator {
 public:
  // The attribute array is read as name and value pairs until a null name, so it must be a valid
  // array even for an element without attributes.
  void onStartElement(void* ctx, const char* name, const char** attributes) override {
    contexts.push_back(ctx);
    std::string line = std::string("<") + name;
    for (const char** p = attributes; *p; p += 2) line += std::string(" ") + p[0] + "=" + p[1];
    events.push_back(line);
  }
  void onEndElement(void* ctx, const char* name) override {
    contexts.push_back(ctx);
    events.push_back(std::string(">") + name);
  }
  // The text is copied by its length, so the callback need not supply a terminated string.
  void onText(void* ctx, const char* text, int length) override {
    contexts.push_back(ctx);
    events.push_back("'" + std::string(text, length) + "'");
  }

  // Both vectors grow by one entry per callback, so contexts[i] belongs to events[i].
  std::vector<std::string> events;
  std::vector<void*> contexts;
};

using Events = std::vector<std::string>;

TEST(CCXmlSaxParser, ReportsElementsAndTextInDocumentOrder) {
  struct Case {
    const char* xml;
    Events expected;
  };
  // Entities, character references and the text around them must arrive merged as one text event,
  // while CDATA content arrives undecoded. The declaration, comment, doctype and byte order mark
  // give no event, and UTF-8 bytes pass through unchanged.
  for (const Case& c : {
           // A self-closing tag still reports both a start and an end.
           Case{"<a x=\"1\" y=\"2\"/>", {"<a x=1 y=2", ">a"}},
           Case{"<a><b/></a>", {"<a", "<b", ">b", ">a"}},
           Case{"<p>fish &amp; chips &lt;&#65;&gt;</p>", {"<p", "'fish & chips <A>'", ">p"}},
           // Runs of only white space between elements are dropped by the XML
           // library; white space inside text is kept as it is.
           Case{"<a>\n  <b> t\n u </b>\n</a>", {"<a", "<b", "' t\n u '", ">b", ">a"}},
           Case{"<a><![CDATA[<raw> & ]]></a>", {"<a", "'<raw> & '", ">a"}},
           Case{"<?xml version=\"1.0\"?><!-- note --><!DOCTYPE a><a/>", {"<a", ">a"}},
           Case{"<t n=\"\xc3\xa9t\xc3\xa9\">\xe2\x82\xac</t>", {"<t n=\xc3\xa9t\xc3\xa9", "'\xe2\x82\xac'", ">t"}},
           Case{"\xef\xbb\xbf<bom/>", {"<bom", ">bom"}},
       }) {
    CCXmlSaxParser parser;
    RecordingDelegator delegator;
    // This is the one test that calls init; the others parse without it, so parse must not depend
    // on it.
    ASSERT_TRUE(parser.init("UTF-8"));
    parser.setDelegator(&delegator);
    EXPECT_TRUE(parser.parse(c.xml, static_cast<unsigned>(std::strlen(c.xml)))) << c.xml;
    EXPECT_EQ(delegator.events, c.expected) << c.xml;
  }
}

TEST(CCXmlSaxParser, PassesItselfAsTheContext) {
  CCXmlSaxParser parser;
  RecordingDelegator delegator;
  parser.setDelegator(&delegator);
  const char xml[] = "<a>t</a>";
  ASSERT_TRUE(parser.parse(xml, sizeof xml - 1));
  // The start, the text and the end make three callbacks, each carrying the parser's address.
  EXPECT_EQ(delegator.contexts, (std::vector<void*>(3, &parser)));
}

TEST(CCXmlSaxParser, ParsesExactlyTheGivenLength) {
  CCXmlSaxParser parser;
  RecordingDelegator delegator;
  parser.setDelegator(&delegator);
  // No terminator, and bytes after the length that would not parse.
  const char xml[] = {'<', 'a', '/', '>', '<', '<', '<'};
  // Four bytes cover exactly "<a/>"; taking in a fifth would add a stray '<' and make the document
  // malformed.
  EXPECT_TRUE(parser.parse(xml, 4));
  EXPECT_EQ(delegator.events, (Events{"<a", ">a"}));
}

TEST(CCXmlSaxParser, MalformedDocumentsFailWithoutEvents) {
  std::string deep;
  // The 5000 elements are never closed, so this input is malformed as well as deeply nested.
  for (int i = 0; i < 5000; ++i) deep += "<d>";
  for (const std::string& xml : {std::string("<a><b></a>"), std::string("<a>"), std::string("<a x=1/>"),
                                 std::string("text only"), std::string("<a></b>"), std::string("   "), deep}) {
    CCXmlSaxParser parser;
    RecordingDelegator delegator;
    parser.setDelegator(&delegator);
    EXPECT_FALSE(parser.parse(xml.data(), static_cast<unsigned>(xml.size()))) << xml.substr(0, 40);
    // In "<a><b></a>" two valid start tags come before the mismatch, so the whole document has to
    // be accepted before the first callback goes out.
    EXPECT_TRUE(delegator.events.empty()) << xml.substr(0, 40);
  }
  CCXmlSaxParser parser;
  // A null buffer is refused whatever its length, and a length of zero is refused even with valid
  // text behind it.
  EXPECT_FALSE(parser.parse(nullptr, 10));
  EXPECT_FALSE(parser.parse("<a/>", 0));
}

TEST(CCXmlSaxParser, WorksWithoutADelegator) {
  CCXmlSaxParser parser;
  const char xml[] = "<a x=\"1\">t</a>";
  EXPECT_TRUE(parser.parse(xml, sizeof xml - 1));
}

TEST(CCXmlSaxParser, ParsesFiles) {
  const char* fixtures = std::getenv("VARNOWE_TEST_FIXTURES");
  // This must stop the test, because building a std::string from a null pointer is undefined.
  ASSERT_NE(fixtures, nullptr) << "run through ctest, which sets VARNOWE_TEST_FIXTURES";
  std::string fixture = std::string(fixtures) + "/sax/map.xml";
  CCXmlSaxParser parser;
  RecordingDelegator delegator;
  parser.setDelegator(&delegator);
  ASSERT_TRUE(parser.parse(fixture.c_str()));
  EXPECT_EQ(delegator.events, (Events{"<map version=1.0 orientation=orthogonal width=2 height=1",
                                      "<layer name=Ground & sky width=2 height=1", "<data encoding=csv", "'1,2'",
                                      ">data", ">layer", ">map"}));
}

TEST(CCXmlSaxParser, MissingOrEmptyFilesFail) {
  testing::ScratchFolder folder;
  // This file exists but holds no bytes, so it covers the case where the path is found and there
  // is still nothing to parse.
  std::string empty = folder.write("empty.xml", {});
  for (const std::string& path : {folder.path("missing.xml"), empty}) {
    CCXmlSaxParser parser;
    RecordingDelegator delegator;
    parser.setDelegator(&delegator);
    EXPECT_FALSE(parser.parse(path.c_str())) << path;
    EXPECT_TRUE(delegator.events.empty()) << path;
  }
  CCXmlSaxParser parser;
  EXPECT_FALSE(parser.parse(static_cast<const char*>(nullptr)));
}

}  // namespace
}  // namespace cocos2d
