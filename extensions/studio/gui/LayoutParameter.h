#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d::ui {

// Spacing around a widget, in points.
class Margin {
 public:
  Margin() = default;
  Margin(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
  void setMargin(float l, float t, float r, float b);
  bool equals(const Margin& other) const;

  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

extern const Margin MarginZero;

enum LayoutParameterType : int {
  LAYOUT_PARAMETER_NONE = 0,
  LAYOUT_PARAMETER_LINEAR = 1,
  LAYOUT_PARAMETER_RELATIVE = 2
};

enum LinearGravity : int {
  LINEAR_GRAVITY_NONE = 0,
  LINEAR_GRAVITY_LEFT = 1,
  LINEAR_GRAVITY_TOP = 2,
  LINEAR_GRAVITY_RIGHT = 3,
  LINEAR_GRAVITY_BOTTOM = 4,
  LINEAR_GRAVITY_CENTER_VERTICAL = 5,
  LINEAR_GRAVITY_CENTER_HORIZONTAL = 6,
};

enum RelativeAlign : int {
  RELATIVE_ALIGN_NONE = 0,
  RELATIVE_ALIGN_PARENT_TOP_LEFT = 1,
  RELATIVE_ALIGN_PARENT_TOP_CENTER_HORIZONTAL = 2,
  RELATIVE_ALIGN_PARENT_TOP_RIGHT = 3,
  RELATIVE_ALIGN_PARENT_LEFT_CENTER_VERTICAL = 4,
  RELATIVE_CENTER_IN_PARENT = 5,
  RELATIVE_ALIGN_PARENT_RIGHT_CENTER_VERTICAL = 6,
  RELATIVE_ALIGN_PARENT_LEFT_BOTTOM = 7,
  RELATIVE_ALIGN_PARENT_BOTTOM_CENTER_HORIZONTAL = 8,
  RELATIVE_ALIGN_PARENT_RIGHT_BOTTOM = 9,
  RELATIVE_LOCATION_ABOVE_LEFTALIGN = 10,
  RELATIVE_LOCATION_ABOVE_CENTER = 11,
  RELATIVE_LOCATION_ABOVE_RIGHTALIGN = 12,
  RELATIVE_LOCATION_LEFT_OF_TOPALIGN = 13,
  RELATIVE_LOCATION_LEFT_OF_CENTER = 14,
  RELATIVE_LOCATION_LEFT_OF_BOTTOMALIGN = 15,
  RELATIVE_LOCATION_RIGHT_OF_TOPALIGN = 16,
  RELATIVE_LOCATION_RIGHT_OF_CENTER = 17,
  RELATIVE_LOCATION_RIGHT_OF_BOTTOMALIGN = 18,
  RELATIVE_LOCATION_BELOW_LEFTALIGN = 19,
  RELATIVE_LOCATION_BELOW_CENTER = 20,
  RELATIVE_LOCATION_BELOW_RIGHTALIGN = 21,
};

// Tells the parent layout where to put a widget: a margin, and per kind a
// gravity or an alignment against the parent or a named sibling. Setters take
// any value; the layout decides what an unknown one means.
class LayoutParameter : public CCObject {
 public:
  // The script bindings construct parameters with new, as the creations do.
  LayoutParameter() = default;

  // Autoreleased.
  static LayoutParameter* create();

  void setMargin(const Margin& margin) { m_margin = margin; }
  const Margin& getMargin() const { return m_margin; }
  LayoutParameterType getLayoutType() const { return m_eLayoutParameterType; }

  // Autoreleased copy of the same class.
  LayoutParameter* clone();
  virtual LayoutParameter* newCloneInstance();
  virtual void copyProperties(LayoutParameter* model);

 protected:
  Margin m_margin;
  LayoutParameterType m_eLayoutParameterType = LAYOUT_PARAMETER_NONE;
};

class LinearLayoutParameter : public LayoutParameter {
 public:
  LinearLayoutParameter() { m_eLayoutParameterType = LAYOUT_PARAMETER_LINEAR; }

  static LinearLayoutParameter* create();

  void setGravity(LinearGravity gravity) { m_eLinearGravity = gravity; }
  LinearGravity getGravity() const { return m_eLinearGravity; }

  LayoutParameter* newCloneInstance() override;
  void copyProperties(LayoutParameter* model) override;

 protected:
  LinearGravity m_eLinearGravity = LINEAR_GRAVITY_NONE;
};

class RelativeLayoutParameter : public LayoutParameter {
 public:
  RelativeLayoutParameter() { m_eLayoutParameterType = LAYOUT_PARAMETER_RELATIVE; }

  static RelativeLayoutParameter* create();

  void setAlign(RelativeAlign align) { m_eRelativeAlign = align; }
  RelativeAlign getAlign() const { return m_eRelativeAlign; }
  // The relative name of the sibling this widget is placed against; null reads as "".
  void setRelativeToWidgetName(const char* name) { m_strRelativeWidgetName = name != nullptr ? name : ""; }
  const char* getRelativeToWidgetName() const { return m_strRelativeWidgetName.c_str(); }
  // This widget's own name for relative placement; null reads as "".
  void setRelativeName(const char* name) { m_strRelativeLayoutName = name != nullptr ? name : ""; }
  const char* getRelativeName() const { return m_strRelativeLayoutName.c_str(); }

  // Working flag of the relative placement pass.
  void setLaidOut(bool laidOut) { m_bPut = laidOut; }
  bool isLaidOut() const { return m_bPut; }

  LayoutParameter* newCloneInstance() override;
  void copyProperties(LayoutParameter* model) override;

 protected:
  RelativeAlign m_eRelativeAlign = RELATIVE_ALIGN_NONE;
  std::string m_strRelativeWidgetName;
  std::string m_strRelativeLayoutName;
  bool m_bPut = false;
};

}  // namespace cocos2d::ui
