// Zip archives read from memory: every entry listed, its information and its data.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include <minizip/unzip.h>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/ZipUtils.h"

using namespace cocos2d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  if (CCZipFile* zip = CCZipFile::createWithBuffer(data, size)) {
    std::set<std::string> seen;
    for (std::string name = zip->getFirstFilename(); !name.empty(); name = zip->getNextFilename()) {
      std::string infoName;
      unz_file_info64 info;
      zip->getCurrentFileInfo(&infoName, &info);
      // Reading by name moves to the first entry of that name; a repeat would cycle.
      if (!seen.insert(name).second) break;
      unsigned long length = 0;
      delete[] zip->getFileData(name, &length);
    }
    unsigned long length = 0;
    delete[] zip->getFileData("missing entry", &length);
  }
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return 0;
}
