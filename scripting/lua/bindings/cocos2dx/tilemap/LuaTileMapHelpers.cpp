#include "scripting/lua/bindings/cocos2dx/tilemap/LuaTileMapHelpers.h"

#include <algorithm>
#include <limits>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/tilemaps/CCTGAlib.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "scripting/lua/bindings/LuaRequiredArgument.h"

namespace cocos2d::lua_tilemap {
namespace {

// The engine checks the cell and logs; this only tells whether it will serve.
bool layerServes(CCTMXLayer* self, const CCPoint& cell) {
  const CCSize size = self->getLayerSize();
  return self->getTiles() != nullptr && cell.x >= 0 && cell.y >= 0 && cell.x < size.width && cell.y < size.height;
}

void requireLayerRecords(lua_State* L, const char* function, CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                         CCTMXMapInfo* mapInfo) {
  luaRequired(L, tilesetInfo, function, 2);
  luaRequired(L, layerInfo, function, 3);
  luaRequired(L, mapInfo, function, 4);
}

// A layer adopts the tile array of its layer record and frees it. A map hands
// each record to one layer and takes the record's ownership away; a script
// may build any number of layers from one record, so each gets its own copy
// and the record keeps its array.
bool initWithOwnTiles(CCTMXLayer* layer, CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                      CCTMXMapInfo* mapInfo) {
  unsigned int* const recordTiles = layerInfo->m_pTiles;
  const CCSize size = layerInfo->m_tLayerSize;
  const bool countable = size.width >= 1 && size.height >= 1 && size.width * size.height <= kCCTMXMaxLayerCells;
  if (recordTiles == nullptr || !countable) return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo);
  const auto cells = static_cast<size_t>(size.width) * static_cast<size_t>(size.height);
  auto* copy = new unsigned int[cells];
  std::copy(recordTiles, recordTiles + cells, copy);
  layerInfo->m_pTiles = copy;
  const bool built = layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo);
  layerInfo->m_pTiles = recordTiles;
  if (!built) delete[] copy;
  return built;
}

}  // namespace

void addChild(CCParallaxNode* self, CCNode* child, unsigned int z, CCPoint ratio, CCPoint offset, lua_State* L) {
  self->addChild(luaRequired(L, child, "addChild", 2),
                 static_cast<int>(std::min<unsigned int>(z, std::numeric_limits<int>::max())), ratio, offset);
}

lua_Object tileAt(CCTileMapAtlas* self, CCPoint position, lua_State* L) {
  const ccTGAImage* map = self->getTGAImage();
  const bool inside = map != nullptr && map->imageData != nullptr && position.x >= 0 && position.y >= 0 &&
                      position.x < map->width && position.y < map->height;
  const ccColor3B value = self->tileAt(position);  // logs when the cell is not inside
  if (inside)
    luaPushValue(L, value, "ccColor3B");
  else
    lua_pushnil(L);
  return lua_gettop(L);
}

CCTMXLayer* create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo, lua_State* L) {
  requireLayerRecords(L, "create", tilesetInfo, layerInfo, mapInfo);
  auto* layer = new CCTMXLayer();
  if (!initWithOwnTiles(layer, tilesetInfo, layerInfo, mapInfo)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool initWithTilesetInfo(CCTMXLayer* self, CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                         CCTMXMapInfo* mapInfo, lua_State* L) {
  requireLayerRecords(L, "initWithTilesetInfo", tilesetInfo, layerInfo, mapInfo);
  return initWithOwnTiles(self, tilesetInfo, layerInfo, mapInfo);
}

lua_Object tileGIDAt(CCTMXLayer* self, CCPoint tileCoordinate, lua_State* L) {
  const bool inside = layerServes(self, tileCoordinate);
  const unsigned int gid = self->tileGIDAt(tileCoordinate);
  if (inside)
    lua_pushnumber(L, static_cast<lua_Number>(gid));
  else
    lua_pushnil(L);
  return lua_gettop(L);
}

}  // namespace cocos2d::lua_tilemap
