#pragma once

#include <string>

namespace cocos2d {

class CCObject;
class CCBool;
class CCInteger;
class CCFloat;
class CCDouble;
class CCString;
class CCArray;
class CCDictionary;
class CCSet;

// Double dispatch over the engine's value objects: each kind's acceptVisitor
// calls the overload of its own kind; every other object calls visitObject.
// A visitor that leaves a kind alone sees it through visitObject.
class CCDataVisitor {
 public:
  virtual ~CCDataVisitor() = default;

  virtual void visitObject(const CCObject* p) = 0;

  virtual void visit(const CCBool* p);
  virtual void visit(const CCInteger* p);
  virtual void visit(const CCFloat* p);
  virtual void visit(const CCDouble* p);
  virtual void visit(const CCString* p);
  virtual void visit(const CCArray* p);
  virtual void visit(const CCDictionary* p);
  virtual void visit(const CCSet* p);
};

// Renders a tree of value objects as indented text, one tab per level.
// Containers nested deeper than kMaxDepth levels are printed as their address,
// so a container that holds itself still yields a finite text.
class CCPrettyPrinter : public CCDataVisitor {
 public:
  static constexpr int kMaxDepth = 64;

  explicit CCPrettyPrinter(int indentLevel = 0);

  void visitObject(const CCObject* p) override;
  void visit(const CCBool* p) override;
  void visit(const CCInteger* p) override;
  void visit(const CCFloat* p) override;
  void visit(const CCDouble* p) override;
  void visit(const CCString* p) override;
  void visit(const CCArray* p) override;
  void visit(const CCDictionary* p) override;
  void visit(const CCSet* p) override;

  virtual void reset();
  virtual std::string resultText();

 private:
  void setIndentLevel(int indentLevel);
  // Appends the text of one container element, made by a printer one level deeper.
  void appendElement(const std::string& linePrefix, CCObject* element);

  int m_nIndentLevel;
  std::string m_sIndentStr;
  std::string m_sResult;
};

}  // namespace cocos2d
