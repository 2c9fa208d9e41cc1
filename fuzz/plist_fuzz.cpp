// XML and binary property lists, read as a dictionary and as an array, and
// the texts of the root's numbers as the file writes them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/files/CCPropertyList.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  if (CCDictionary* dict = CCPropertyList::createDictionaryFromData(data, size, "fuzz input")) {
    // What was read must also write back.
    std::string xml;
    CCPropertyList::xmlFromDictionary(dict, &xml);
    dict->release();
  }
  if (CCArray* array = CCPropertyList::createArrayFromData(data, size, "fuzz input")) array->release();
  CCPropertyList::writtenRootNumbers(data, size);
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return 0;
}
