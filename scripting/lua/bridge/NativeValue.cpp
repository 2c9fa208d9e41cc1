/*
 * Reads a value as a bool, int or double whatever scalar kind it holds, going by m_kind, because
 * bools and ints share m_int while doubles use m_number.
 */
#include "scripting/lua/bridge/NativeValue.h"

#include <climits>
#include <cmath>

namespace cocos2d {

bool NativeValue::boolValue() const {
  if (m_kind == kNumber) return m_number != 0.0;
  return (m_kind == kBool || m_kind == kInt) && m_int != 0;
}

int NativeValue::intValue() const {
  if (m_kind == kBool || m_kind == kInt) return m_int;
  // NaN must leave here: it fails both range checks below and would reach the undefined cast.
  if (m_kind != kNumber || std::isnan(m_number)) return 0;
  // Clamped: a cast of a number outside the int range is undefined.
  if (m_number >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (m_number <= static_cast<double>(INT_MIN)) return INT_MIN;
  // Truncates toward zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<int>(m_number);
}

double NativeValue::numberValue() const {
  if (m_kind == kNumber) return m_number;
  if (m_kind == kBool || m_kind == kInt) return m_int;
  return 0.0;
}

const NativeValue* NativeValue::find(const std::string& key) const {
  if (m_kind != kDictionary) return nullptr;
  auto found = m_dictionary.find(key);
  return found != m_dictionary.end() ? &found->second : nullptr;
}

}  // namespace cocos2d
