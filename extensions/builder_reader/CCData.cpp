/*
 * Copies a byte buffer into an allocation of at least one byte, so getBytes is non-null even when
 * empty.
 */
#include "extensions/builder_reader/CCData.h"

#include <cstring>

namespace cocos2d::extension {

CCData::CCData(const unsigned char* bytes, std::uint64_t size) {
  if (bytes == nullptr) size = 0;
  m_nSize = size;
  m_pBytes = new unsigned char[size != 0 ? size : 1];
  if (size != 0) std::memcpy(m_pBytes, bytes, size);
}

CCData::~CCData() { delete[] m_pBytes; }

}  // namespace cocos2d::extension
