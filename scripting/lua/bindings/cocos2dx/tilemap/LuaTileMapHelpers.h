#pragma once

// Tile-map operations as scripts reach them. Files, tile data and children
// the engine needs are required: nil raises the argument error. Reads of a
// cell outside the map, or after releaseMap, give nil (the engine logs the
// line); writes there change nothing.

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

CCTMXMapInfo* formatWithTMXFile(const char* tmxFile, lua_State* L);
CCTMXMapInfo* formatWithXML(const char* tmxString, const char* resourcePath, lua_State* L);
bool initWithTMXFile(CCTMXMapInfo* self, const char* tmxFile, lua_State* L);
bool initWithXML(CCTMXMapInfo* self, const char* tmxString, const char* resourcePath, lua_State* L);
bool parseXMLFile(CCTMXMapInfo* self, const char* xmlFilename, lua_State* L);
bool parseXMLString(CCTMXMapInfo* self, const char* xmlString, lua_State* L);

CCTileMapAtlas* create(const char* tile, const char* mapFile, int tileWidth, int tileHeight, lua_State* L);
bool initWithTileFile(CCTileMapAtlas* self, const char* tile, const char* mapFile, int tileWidth, int tileHeight,
                      lua_State* L);
// The map's ccColor3B at the cell, nil outside the map or after releaseMap.
lua_Object tileAt(CCTileMapAtlas* self, CCPoint position, lua_State* L);

CCTMXLayer* create(CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo, lua_State* L);
bool initWithTilesetInfo(CCTMXLayer* self, CCTMXTilesetInfo* tilesetInfo, CCTMXLayerInfo* layerInfo,
                         CCTMXMapInfo* mapInfo, lua_State* L);
// The GID without its flip flags (0 for an empty cell), nil outside the layer.
lua_Object tileGIDAt(CCTMXLayer* self, CCPoint tileCoordinate, lua_State* L);
// A copied CCPoint, nil outside the layer.
lua_Object positionAt(CCTMXLayer* self, CCPoint tileCoordinate, lua_State* L);

CCTMXTiledMap* create(const char* tmxFile, lua_State* L);
CCTMXTiledMap* createWithXML(const char* tmxString, const char* resourcePath, lua_State* L);

}  // namespace cocos2d::lua_tilemap
