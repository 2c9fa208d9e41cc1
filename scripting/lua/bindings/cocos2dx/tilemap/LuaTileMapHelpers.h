#pragma once

// Tile-map operations as scripts reach them. Layer records and children the
// engine needs are required: nil raises the argument error (a file or a text
// given nil is answered by the rule for nil texts). Reads of a cell outside
// the map, or after releaseMap, give nil (the engine logs the line); writes
// there change nothing.

#include <tolua++.h>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/ccTypes.h"
#include "cocos2dx/parallax/CCParallaxNode.h"
#include "cocos2dx/tilemaps/CCTMXLayer.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"
#include "cocos2dx/tilemaps/CCTileMapAtlas.h"

namespace cocos2d::lua_tilemap {

// Parallax children are placed by z, ratio and offset; the z arrives unsigned.
void addChild(CCParallaxNode* self, CCNode* child, unsigned int z, CCPoint ratio, CCPoint offset, lua_State* L);

// The map's ccColor3B at the cell, nil outside the map or after releaseMap.
lua_Object tileAt(CCTileMapAtlas* self, CCPoint position, lua_State* L);

CCTMXLayer* create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo, lua_State* L);
bool initWithTilesetInfo(CCTMXLayer* self, CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                         CCTMXMapInfo* mapInfo, lua_State* L);
// The GID without its flip flags (0 for an empty cell), nil outside the layer.
lua_Object tileGIDAt(CCTMXLayer* self, CCPoint tileCoordinate, lua_State* L);

}  // namespace cocos2d::lua_tilemap
