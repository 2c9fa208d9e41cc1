/*
 * Copies a caller's bytes into a buffer the object owns, so the source may be freed afterwards.
 */
#include "cocos2dx/base/CCData.h"

#include <cstring>

namespace cocos2d {

CCData::CCData(const unsigned char* bytes, unsigned long size) {
  if (bytes == nullptr || size == 0) return;
  m_pBytes = new unsigned char[size];
  std::memcpy(m_pBytes, bytes, size);
  m_nSize = size;
}

CCData::~CCData() { delete[] m_pBytes; }

}  // namespace cocos2d
