/*
 * Turns value objects into text through double dispatch. The base visitor sends each kind to
 * visitObject, while the pretty printer overrides them and collects its output in one string. For
 * a container it raises its indent level, has a separate printer render each element, and restores
 * the level before the closing tag. That level doubles as the depth count that stops endless
 * nesting.
 */
#include "cocos2dx/base/CCDataVisitor.h"

#include <cstdarg>
#include <cstdio>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCSet.h"
#include "cocos2dx/base/CCString.h"

namespace cocos2d {

namespace {

// Formats at any length: the pretty printer has no fixed buffer to outgrow.
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
void appendFormat(std::string& out, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list measureArgs;
  // vsnprintf uses up the argument list it is given, so the measuring pass works on a copy and
  // args stays fresh for the writing pass.
  va_copy(measureArgs, args);
  int needed = std::vsnprintf(nullptr, 0, format, measureArgs);
  va_end(measureArgs);
  if (needed > 0) {
    size_t start = out.size();
    // The extra byte is for the terminator vsnprintf writes, and the second resize trims it.
    // Formatting 42 with %d needs 2, so the string grows by 3 and then shrinks by 1.
    out.resize(start + static_cast<size_t>(needed) + 1);
    std::vsnprintf(&out[start], static_cast<size_t>(needed) + 1, format, args);
    out.resize(start + static_cast<size_t>(needed));
  }
  va_end(args);
}

}  // namespace

void CCDataVisitor::visit(const CCBool* p) { visitObject(p); }
void CCDataVisitor::visit(const CCInteger* p) { visitObject(p); }
void CCDataVisitor::visit(const CCFloat* p) { visitObject(p); }
void CCDataVisitor::visit(const CCDouble* p) { visitObject(p); }
void CCDataVisitor::visit(const CCString* p) { visitObject(p); }
void CCDataVisitor::visit(const CCArray* p) { visitObject(p); }
void CCDataVisitor::visit(const CCDictionary* p) { visitObject(p); }
void CCDataVisitor::visit(const CCSet* p) { visitObject(p); }

CCPrettyPrinter::CCPrettyPrinter(int indentLevel) { setIndentLevel(indentLevel); }

// Only the text is dropped; the indent level stays as it was.
void CCPrettyPrinter::reset() { m_sResult.clear(); }

std::string CCPrettyPrinter::resultText() { return m_sResult; }

void CCPrettyPrinter::setIndentLevel(int indentLevel) {
  m_nIndentLevel = indentLevel;
  m_sIndentStr.assign(indentLevel > 0 ? static_cast<size_t>(indentLevel) : 0, '\t');
}

void CCPrettyPrinter::visitObject(const CCObject* p) { appendFormat(m_sResult, "%p", static_cast<const void*>(p)); }

void CCPrettyPrinter::visit(const CCBool* p) { m_sResult += p->getValue() ? "true" : "false"; }

void CCPrettyPrinter::visit(const CCInteger* p) { appendFormat(m_sResult, "%d", p->getValue()); }

void CCPrettyPrinter::visit(const CCFloat* p) { appendFormat(m_sResult, "%f", static_cast<double>(p->getValue())); }

void CCPrettyPrinter::visit(const CCDouble* p) { appendFormat(m_sResult, "%lf", p->getValue()); }

void CCPrettyPrinter::visit(const CCString* p) { m_sResult += p->getCString(); }

void CCPrettyPrinter::appendElement(const std::string& linePrefix, CCObject* element) {
  // The new printer starts at the level the container has already raised, so a nested container
  // indents itself one step further and its depth check sees the true depth. The element must not
  // be null.
  CCPrettyPrinter elementPrinter(m_nIndentLevel);
  element->acceptVisitor(elementPrinter);
  m_sResult += linePrefix;
  m_sResult += elementPrinter.m_sResult;
}

void CCPrettyPrinter::visit(const CCArray* p) {
  // A printer started at level 0 expands containers at levels 0 to 63 and prints one at level 64
  // as an address.
  if (m_nIndentLevel >= kMaxDepth) {
    visitObject(p);
    return;
  }
  m_sResult += "\n" + m_sIndentStr + "<array>\n";
  setIndentLevel(m_nIndentLevel + 1);
  CCObject* element = nullptr;
  unsigned int index = 0;
  CCARRAY_FOREACH(p, element) {
    if (index > 0) {
      m_sResult += "\n";
    }
    std::string prefix;
    // The index is padded to two digits, giving 00, 01 and so on; 100 simply takes three. At level
    // 0 the first line starts with one tab and "00: ".
    appendFormat(prefix, "%s%02u: ", m_sIndentStr.c_str(), index);
    appendElement(prefix, element);
    ++index;
  }
  // Lowering the level first lines the closing tag up with the opening one.
  setIndentLevel(m_nIndentLevel - 1);
  m_sResult += "\n" + m_sIndentStr + "</array>";
}

void CCPrettyPrinter::visit(const CCDictionary* p) {
  if (m_nIndentLevel >= kMaxDepth) {
    visitObject(p);
    return;
  }
  m_sResult += "\n" + m_sIndentStr + "<dict>\n";
  setIndentLevel(m_nIndentLevel + 1);
  CCDictionaryElement* element = nullptr;
  bool first = true;
  CCDICT_FOREACH(p, element) {
    if (!first) {
      m_sResult += "\n";
    }
    first = false;
    appendElement(m_sIndentStr + element->getStrKey() + ": ", element->getObject());
  }
  setIndentLevel(m_nIndentLevel - 1);
  m_sResult += "\n" + m_sIndentStr + "</dict>";
}

void CCPrettyPrinter::visit(const CCSet* p) {
  if (m_nIndentLevel >= kMaxDepth) {
    visitObject(p);
    return;
  }
  m_sResult += "\n" + m_sIndentStr + "<set>\n";
  setIndentLevel(m_nIndentLevel + 1);
  // Visiting does not change the set; its iterators are only offered non-const.
  CCSet* members = const_cast<CCSet*>(p);
  bool first = true;
  for (CCSetIterator it = members->begin(); it != members->end(); ++it) {
    // Skipping before the first flag is touched means a null member leaves no blank line behind.
    if (!*it) {
      continue;
    }
    if (!first) {
      m_sResult += "\n";
    }
    first = false;
    appendElement(m_sIndentStr, *it);
  }
  setIndentLevel(m_nIndentLevel - 1);
  // Unlike the array and dictionary forms, a set ends with a newline after its closing tag.
  m_sResult += "\n" + m_sIndentStr + "</set>\n";
}

}  // namespace cocos2d
