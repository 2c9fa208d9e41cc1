#include "cocos2dx/base/ccTypeNameHash.h"

namespace cocos2d {

uint32_t ccHashTypeName(const char* name) {
  uint32_t hash = 0;
  if (!name) return hash;
  // ASCII upper-casing, not the C library's: the value must not depend on the locale.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    uint32_t byte = (*p >= 'a' && *p <= 'z') ? *p - ('a' - 'A') : *p;
    hash = (hash * 16777619u) ^ byte;
  }
  return hash;
}

uint32_t ccHashTypeName(const std::type_info& type) { return ccHashTypeName(type.name()); }

}  // namespace cocos2d
