// The file-reading creators of the base containers live here, above the file
// utilities they read through, so the containers themselves need no files.
#include <cstring>
#include <string>

#include "cocos2dx/base/ByteBuffer.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCPropertyList.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

CCArray* CCArray::createWithContentsOfFile(const char* pFileName) {
  CCArray* array = createWithContentsOfFileThreadSafe(pFileName);
  if (array != nullptr) {
    array->autorelease();
  }
  return array;
}

CCArray* CCArray::createWithContentsOfFileThreadSafe(const char* pFileName) {
  if (pFileName == nullptr) {
    ccSayOnceHere("CCArray: createWithContentsOfFile needs a file name");
    return nullptr;
  }
  // Read as the file utilities read it, but null for a file that cannot be
  // read as an array, where their form answers an empty one.
  return CCPropertyList::createArrayFromFile(CCFileUtils::sharedFileUtils()->fullPathForFilename(pFileName));
}

CCDictionary* CCDictionary::createWithContentsOfFileThreadSafe(const char* fileName) {
  if (!fileName) {
    ccSayOnceHere("CCDictionary::createWithContentsOfFile: null file name");
    return nullptr;
  }
  return CCFileUtils::sharedFileUtils()->createCCDictionaryWithContentsOfFile(fileName);
}

CCDictionary* CCDictionary::createWithContentsOfFile(const char* fileName) {
  CCDictionary* dict = createWithContentsOfFileThreadSafe(fileName);
  if (dict) {
    dict->autorelease();
  }
  return dict;
}

bool CCDictionary::writeToFile(const char* fullPath) {
  if (!fullPath) {
    ccSayOnceOf(this, "writeToFile: null path");
    return false;
  }
  return CCFileUtils::sharedFileUtils()->writeToFile(this, fullPath);
}

CCString* CCString::createWithContentsOfFile(const char* fileName) {
  unsigned long size = 0;
  unsigned char* raw = CCFileUtils::sharedFileUtils()->getFileData(fileName, "rb", &size);
  const ByteBuffer data(raw, size);
  return createWithBytes(data.data(), data.size());
}

}  // namespace cocos2d
