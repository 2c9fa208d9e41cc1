#pragma once

#include <cstdint>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d::extension {

// An owned copy of a byte buffer: the bytes of one scene file while it is read.
class CCData : public CCObject {
 public:
  // Copies size bytes; null bytes give an empty buffer.
  CCData(const unsigned char* bytes, std::uint64_t size);
  ~CCData() override;

  unsigned char* getBytes() const { return m_pBytes; }
  std::uint64_t getSize() const { return m_nSize; }

 private:
  unsigned char* m_pBytes = nullptr;
  std::uint64_t m_nSize = 0;
};

}  // namespace cocos2d::extension
