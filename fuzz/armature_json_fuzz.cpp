// Armature data JSON, decoded into the data manager and unloaded again.
#include <cstddef>
#include <cstdint>

#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"

using namespace cocostudio;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DecodeContext context;
  context.filename = "fuzz/armature.json";
  context.baseFilePath = "fuzz/";
  CCDataReaderHelper::addDataFromJsonCache(reinterpret_cast<const char*>(data), size, &context);
  CCArmatureDataManager::purge();
  return 0;
}
