// The TMX map reader over map text from memory, reading back every record it builds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"

using namespace cocos2d;

// Parses the input into a map, then walks its layers, tilesets, object groups and properties,
// adding what it reads to one total. The total feeds the return value, which gives the reads a
// visible use. The text is copied first because the parser takes a C string without a length, so a
// zero byte in the input ends the map there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  // A relative resource folder: named files resolve inside the working folder only.
  CCTMXMapInfo* info = CCTMXMapInfo::formatWithXML(text.c_str(), "fuzz-resources");
  uint64_t total = 0;
  if (info != nullptr) {
    CCObject* object = nullptr;
    CCARRAY_FOREACH(info->getLayers(), object) {
      auto* layer = static_cast<CCTMXLayerInfo*>(object);
      if (layer->m_pTiles == nullptr) continue;
      // A 10 by 5 layer gives 50 cells; the tile array must hold at least width times height
      // entries.
      const auto cells = static_cast<size_t>(layer->m_tLayerSize.width * layer->m_tLayerSize.height);
      for (size_t i = 0; i < cells; ++i) total += layer->m_pTiles[i];
    }
    CCARRAY_FOREACH(info->getTilesets(), object) {
      auto* tileset = static_cast<CCTMXTilesetInfo*>(object);
      // Overwrites the parsed image size, so the rectangles below are computed against 64 by 64
      // whatever the map declared.
      tileset->m_tImageSize = CCSize(64, 64);
      // 0 is the empty cell in TMX, and the last value has every bit set, flip flags included.
      for (unsigned int gid : {0u, 1u, 7u, 0xFFFFFFFFu})
        total += static_cast<uint64_t>(tileset->rectForGID(gid).origin.x);
    }
    CCARRAY_FOREACH(info->getObjectGroups(), object) {
      auto* group = static_cast<CCTMXObjectGroup*>(object);
      total += group->getObjects()->count() + group->getProperties()->count();
      group->objectNamed("a");
    }
    total += info->getTileProperties()->count() + info->getProperties()->count();
  }
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  return total == 1 ? 1 : 0;
}
