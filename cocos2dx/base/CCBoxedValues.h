#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// Numbers and flags boxed as objects for containers and property lists. They
// have no copy of their own: copy() answers null.

class CCBool : public CCObject {
 public:
  explicit CCBool(bool v) : m_bValue(v) {}
  bool getValue() const { return m_bValue; }
  static CCBool* create(bool v);
  void acceptVisitor(CCDataVisitor& visitor) override;

 private:
  bool m_bValue;
};

class CCInteger : public CCObject {
 public:
  explicit CCInteger(int v) : m_nValue(v) {}
  int getValue() const { return m_nValue; }
  static CCInteger* create(int v);
  void acceptVisitor(CCDataVisitor& visitor) override;

 private:
  int m_nValue;
};

class CCFloat : public CCObject {
 public:
  explicit CCFloat(float v) : m_fValue(v) {}
  float getValue() const { return m_fValue; }
  static CCFloat* create(float v);
  void acceptVisitor(CCDataVisitor& visitor) override;

 private:
  float m_fValue;
};

class CCDouble : public CCObject {
 public:
  explicit CCDouble(double v) : m_dValue(v) {}
  double getValue() const { return m_dValue; }
  static CCDouble* create(double v);
  void acceptVisitor(CCDataVisitor& visitor) override;

 private:
  double m_dValue;
};

}  // namespace cocos2d
