#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/node/CCNode.h"

namespace cocos2d {

class CCArray;
class CCDictionary;
class CCString;
class CCTMXLayer;
class CCTMXLayerInfo;
class CCTMXMapInfo;
class CCTMXObjectGroup;
class CCTMXTilesetInfo;

// A TMX map as a node: one CCTMXLayer child per visible layer (z order and
// tag count the built layers from 0), plus the map's object groups,
// properties and per-tile properties, shared with the map info it was read
// from. A visible layer that cannot be built (no tile data, no tileset, an
// image that does not load) is left out with a log line and uses no number.
class CCTMXTiledMap : public CCNode {
 public:
  // Autoreleased; null when the file cannot be read as a map.
  static CCTMXTiledMap* create(const char* tmxFile);
  // resourcePath: the folder tileset images and files are resolved against.
  static CCTMXTiledMap* createWithXML(const char* tmxString, const char* resourcePath);

  CCTMXTiledMap();
  ~CCTMXTiledMap() override;

  bool initWithTMXFile(const char* tmxFile);
  bool initWithXML(const char* tmxString, const char* resourcePath);

  // The first layer child of that name; null when none, said once for a layer
  // the map has but a file that cannot be read left unbuilt.
  CCTMXLayer* layerNamed(const char* layerName);
  CCTMXObjectGroup* objectGroupNamed(const char* groupName);
  CCString* propertyNamed(const char* propertyName);
  // The properties tile elements gave the GID; null when none.
  CCDictionary* propertiesForGID(int gid);

  virtual const CCSize& getMapSize() { return m_tMapSize; }
  virtual void setMapSize(const CCSize& size) { m_tMapSize = size; }
  virtual const CCSize& getTileSize() { return m_tTileSize; }
  virtual void setTileSize(const CCSize& size) { m_tTileSize = size; }
  virtual int getMapOrientation() { return m_nMapOrientation; }
  virtual void setMapOrientation(int orientation) { m_nMapOrientation = orientation; }
  virtual CCArray* getObjectGroups() { return m_pObjectGroups; }
  virtual void setObjectGroups(CCArray* groups);
  virtual CCDictionary* getProperties() { return m_pProperties; }
  virtual void setProperties(CCDictionary* properties);

 private:
  void buildWithMapInfo(CCTMXMapInfo* mapInfo);
  CCTMXLayer* parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
  CCTMXTilesetInfo* tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo);
  void sayUnbuiltLayers(CCTMXMapInfo* mapInfo);
  // What a name looked up exactly finds nothing of, but a name in another
  // letter case would: said once per map file (or map of text) and name.
  void sayNameInOtherCase(const char* what, const char* given, const char* near);
  void sayOfLookup(const std::string& cause, const std::function<std::string()>& words);

  // As its lines name it: "\"level1.tmx\"" or "read from TMX text".
  std::string m_sMapName;

  CCSize m_tMapSize;
  CCSize m_tTileSize;
  int m_nMapOrientation = 0;
  CCHeldPart<CCArray> m_pObjectGroups{this, "object groups"};
  CCHeldPart<CCDictionary> m_pProperties{this, "properties"};
  CCHeldPart<CCDictionary> m_pTileProperties{this, "tile properties"};
  // The layers a file that cannot be read left unbuilt, and why.
  struct UnbuiltLayer {
    std::string name;
    std::string why;  // "image \"tiles.png\" of tileset \"ground\" cannot be read: it is missing"
  };
  std::vector<UnbuiltLayer> m_unbuiltLayers;
};

}  // namespace cocos2d
