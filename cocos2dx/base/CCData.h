#pragma once

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

// An owned copy of a byte buffer.
class CCData : public CCObject {
 public:
  // Copies size bytes; null bytes or size 0 give an empty buffer.
  CCData(const unsigned char* bytes, unsigned long size);
  ~CCData() override;

  // Null when empty.
  unsigned char* getBytes() const { return m_pBytes; }
  unsigned long getSize() const { return m_nSize; }

 private:
  unsigned char* m_pBytes = nullptr;
  unsigned long m_nSize = 0;
};

}  // namespace cocos2d
