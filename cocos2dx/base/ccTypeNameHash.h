#pragma once

#include <cstdint>
#include <typeinfo>

namespace cocos2d {

// Identity of a class by a 32-bit hash of its run-time type name. The script
// bindings key their native-class → script-type map by this value, so the
// hash must stay stable: start 0; per byte h = (h * 16777619) ^ toupper(byte).
uint32_t ccHashTypeName(const char* name);
uint32_t ccHashTypeName(const std::type_info& type);

// Type identity of engine classes that scripts see.
class TypeInfo {
 public:
  virtual uint32_t getClassTypeInfo() = 0;

 protected:
  ~TypeInfo() = default;
};

}  // namespace cocos2d
