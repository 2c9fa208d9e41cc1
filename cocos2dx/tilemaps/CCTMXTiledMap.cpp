/*
 * Turns parsed TMX data into a node with layer children and answers lookups by name or GID. Both
 * init paths obtain a CCTMXMapInfo and hand it to buildWithMapInfo, which takes over sizes, groups
 * and properties and makes a CCTMXLayer child from each visible layer that can be built. Layers
 * lost to an unreadable file are collected in m_unbuiltLayers, which feeds the report at the end
 * of the build and later the answer of layerNamed. m_sMapName has to be set before that report or
 * a lookup, since log lines and the once-only keys are made from it.
 */
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"

#include <strings.h>
#include <algorithm>
#include <cstring>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/tilemaps/CCTMXLayer.h"
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"

namespace cocos2d {

// The new object holds one reference: a failed init releases it, which destroys the map, and a
// good one passes it to the autorelease pool, so a caller that keeps the map must retain it.
CCTMXTiledMap* CCTMXTiledMap::create(const char* tmxFile) {
  auto* map = new CCTMXTiledMap();
  if (!map->initWithTMXFile(tmxFile)) {
    map->release();
    return nullptr;
  }
  map->autorelease();
  return map;
}

CCTMXTiledMap* CCTMXTiledMap::createWithXML(const char* tmxString, const char* resourcePath) {
  auto* map = new CCTMXTiledMap();
  if (!map->initWithXML(tmxString, resourcePath)) {
    map->release();
    return nullptr;
  }
  map->autorelease();
  return map;
}

CCTMXTiledMap::CCTMXTiledMap() = default;

CCTMXTiledMap::~CCTMXTiledMap() = default;

bool CCTMXTiledMap::initWithTMXFile(const char* tmxFile) {
  // buildWithMapInfo can enlarge the content size but not shrink it, so it has to start from zero.
  setContentSize(CCSizeZero);
  CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithTMXFile(tmxFile);
  // The map's reader said why a named file gave no map, once per file.
  if (mapInfo == nullptr) {
    if (tmxFile == nullptr || *tmxFile == '\0') ccSayOnceHere("CCTMXTiledMap: no map file is named; no map is made");
    return false;
  }
  buildWithMapInfo(mapInfo);
  return true;
}

bool CCTMXTiledMap::initWithXML(const char* tmxString, const char* resourcePath) {
  setContentSize(CCSizeZero);
  CCTMXMapInfo* mapInfo = CCTMXMapInfo::formatWithXML(tmxString, resourcePath);
  if (mapInfo == nullptr) {
    ccSayOnceOfFile("read from TMX text", "CCTMXTiledMap: the TMX text yields no map");
    return false;
  }
  buildWithMapInfo(mapInfo);
  return true;
}

void CCTMXTiledMap::setObjectGroups(CCArray* groups) { m_pObjectGroups.hold(groups); }

void CCTMXTiledMap::setProperties(CCDictionary* properties) { m_pProperties.hold(properties); }

// Gives the layer's one tileset, or null when it has no tile data, its cells are all empty or no
// tileset starts low enough. The tilesets must stand in ascending order of first GID: with first
// GIDs 1 and 101, a largest GID of 150 picks the second and 100 picks the first.
CCTMXTilesetInfo* CCTMXTiledMap::tilesetForLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  CCArray* tilesets = mapInfo->getTilesets();
  if (tilesets == nullptr || layerInfo->m_pTiles == nullptr) return nullptr;
  const auto width = static_cast<unsigned int>(layerInfo->m_tLayerSize.width);
  const auto height = static_cast<unsigned int>(layerInfo->m_tLayerSize.height);
  // The largest GID decides: the last tileset whose first GID is not above it.
  unsigned int largest = 0;
  // endData checks the size before it stores an array, so width times height is the array's
  // length. The mask drops the flip bits, which would otherwise make a flipped low GID the
  // largest.
  for (unsigned int i = 0, cells = width * height; i < cells; ++i)
    largest = std::max(largest, layerInfo->m_pTiles[i] & kCCFlippedMask);
  if (largest == 0) return nullptr;
  for (unsigned int i = tilesets->count(); i-- > 0;) {
    auto* tileset = dynamic_cast<CCTMXTilesetInfo*>(tilesets->objectAtIndex(i));
    if (tileset == nullptr) break;
    if (largest >= tileset->m_uFirstGid) return tileset;
  }
  return nullptr;
}

CCTMXLayer* CCTMXTiledMap::parseLayer(CCTMXLayerInfo* layerInfo, CCTMXMapInfo* mapInfo) {
  CCTMXTilesetInfo* tileset = tilesetForLayer(layerInfo, mapInfo);
  // A layer without tile data is let through to create, which refuses it with a log line of its
  // own.
  if (tileset == nullptr && layerInfo->m_pTiles != nullptr) {
    mapInfo->sayOfMap("CCTMXTiledMap: layer \"" + layerInfo->m_sName + "\" has no tile of any tileset; not built");
    return nullptr;
  }
  // A tileset image that cannot be read is said once for the map, naming
  // the layers it leaves unbuilt.
  ccFilesNotReadHeld unread;
  CCTMXLayer* layer = CCTMXLayer::create(tileset, layerInfo, mapInfo);
  if (layer == nullptr) {
    for (const ccFilesNotReadHeld::File& file : unread.take())
      m_unbuiltLayers.push_back(
          {layerInfo->m_sName, ccFormat("%s %s of tileset %s cannot be read: %s", file.what.c_str(), file.shown.c_str(),
                                        ccQuoted(tileset->m_sName).c_str(), file.why.c_str())});
    return nullptr;
  }
  // The layer now uses the info's array without a copy. Leaving the flag set would let the info's
  // destructor free tiles the layer still reads; clearing it before create succeeded would leak
  // them on failure.
  layerInfo->m_bOwnTiles = false;
  layer->buildTiles();
  return layer;
}

void CCTMXTiledMap::buildWithMapInfo(CCTMXMapInfo* mapInfo) {
  m_tMapSize = mapInfo->getMapSize();
  m_tTileSize = mapInfo->getTileSize();
  m_nMapOrientation = mapInfo->getOrientation();
  m_sMapName = mapInfo->getMapName();
  setObjectGroups(mapInfo->getObjectGroups());
  setProperties(mapInfo->getProperties());
  m_pTileProperties.hold(mapInfo->getTileProperties());

  m_unbuiltLayers.clear();
  CCArray* layers = mapInfo->getLayers();
  if (layers == nullptr) return;
  int index = 0;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(layers, object) {
    auto* layerInfo = dynamic_cast<CCTMXLayerInfo*>(object);
    if (layerInfo == nullptr) break;
    if (!layerInfo->m_bVisible) continue;
    CCTMXLayer* layer = parseLayer(layerInfo, mapInfo);
    if (layer == nullptr) continue;
    // With layers A, hidden B and C, A gets z order and tag 0 and C gets 1: skipped layers leave
    // no gap.
    addChild(layer, index, index);
    const CCSize& layerSize = layer->getContentSize();
    const CCSize& current = getContentSize();
    // The map covers its largest layer on each axis: 320 x 160 and 160 x 480 give 320 x 480.
    setContentSize(CCSize(std::max(current.width, layerSize.width), std::max(current.height, layerSize.height)));
    ++index;
  }
  sayUnbuiltLayers(mapInfo);
}

// One line per file that left layers unbuilt, naming them.
void CCTMXTiledMap::sayUnbuiltLayers(CCTMXMapInfo* mapInfo) {
  constexpr size_t kNamed = 8;
  std::vector<std::string> causes;
  for (const UnbuiltLayer& unbuilt : m_unbuiltLayers)
    if (std::find(causes.begin(), causes.end(), unbuilt.why) == causes.end()) causes.push_back(unbuilt.why);
  for (const std::string& cause : causes) {
    std::vector<std::string> names;
    size_t count = 0;
    for (const UnbuiltLayer& unbuilt : m_unbuiltLayers) {
      if (unbuilt.why != cause) continue;
      if (++count <= kNamed) names.push_back(ccQuoted(unbuilt.name));
    }
    // Eleven layers lost to one cause are logged as eight names and "3 more".
    if (count > kNamed) names.push_back(std::to_string(count - kNamed) + " more");
    mapInfo->sayOfMap(ccFormat("CCTMXTiledMap: map %s: %s, so %s %s %s not built", m_sMapName.c_str(), cause.c_str(),
                               count == 1 ? "layer" : "layers", ccListed(names).c_str(), count == 1 ? "is" : "are"));
  }
}

CCTMXLayer* CCTMXTiledMap::layerNamed(const char* layerName) {
  if (layerName == nullptr) return nullptr;
  const char* near = nullptr;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pChildren, object) {
    auto* layer = dynamic_cast<CCTMXLayer*>(object);
    if (layer == nullptr) continue;
    if (std::strcmp(layer->getLayerName(), layerName) == 0) return layer;
    // The search goes on after a near miss, because a later child may match exactly. near points
    // into that child's own name and is used before this call returns.
    if (near == nullptr && strcasecmp(layer->getLayerName(), layerName) == 0) near = layer->getLayerName();
  }
  // Looked at after the children, so a built layer wins over an unbuilt one of the same name.
  for (const UnbuiltLayer& unbuilt : m_unbuiltLayers) {
    if (unbuilt.name != layerName) continue;
    sayOfLookup("unbuilt layer " + unbuilt.name, [&] {
      return ccFormat(
          "CCTMXTiledMap: map %s has a layer named %s, but it was not built, as its %s; layerNamed answers "
          "nil",
          m_sMapName.c_str(), ccQuoted(unbuilt.name).c_str(), unbuilt.why.c_str());
    });
    return nullptr;
  }
  sayNameInOtherCase("layer", layerName, near);
  return nullptr;
}

CCTMXObjectGroup* CCTMXTiledMap::objectGroupNamed(const char* groupName) {
  if (groupName == nullptr || m_pObjectGroups == nullptr) return nullptr;
  const char* near = nullptr;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pObjectGroups, object) {
    auto* group = dynamic_cast<CCTMXObjectGroup*>(object);
    if (group == nullptr) continue;
    if (std::strcmp(group->getGroupName(), groupName) == 0) return group;
    if (near == nullptr && strcasecmp(group->getGroupName(), groupName) == 0) near = group->getGroupName();
  }
  sayNameInOtherCase("object group", groupName, near);
  return nullptr;
}

void CCTMXTiledMap::sayNameInOtherCase(const char* what, const char* given, const char* near) {
  if (near == nullptr) return;
  sayOfLookup(std::string(what) + " named " + given, [&] {
    return ccFormat(
        "CCTMXTiledMap: map %s has no %s named \"%s\"; it has \"%s\", which differs from it only in "
        "letter case: %s names are matched exactly",
        m_sMapName.c_str(), what, given, near, what);
  });
}

// A map file loaded again (a level restarted) is the same map to a game: what
// a lookup said of it is not said again.
void CCTMXTiledMap::sayOfLookup(const std::string& cause, const std::function<std::string()>& words) {
  // Maps read from text share one name, which cannot tell them apart, so the memory of what was
  // said is tied to this object instead of the name.
  if (m_sMapName == kMapOfText) {
    ccSayOnce(this, cause, words);
  } else if (ccFirstMistakeOfFile(m_sMapName, "lookup " + cause)) {
    ccSayMistake(words());
  }
}

CCString* CCTMXTiledMap::propertyNamed(const char* propertyName) {
  if (propertyName == nullptr || m_pProperties == nullptr) return nullptr;
  return dynamic_cast<CCString*>(m_pProperties->objectForKey(std::string(propertyName)));
}

// Tile properties are keyed by first GID plus tile id, as startTile stores them, so the gid must
// come without flip bits.
CCDictionary* CCTMXTiledMap::propertiesForGID(int gid) {
  if (m_pTileProperties == nullptr) return nullptr;
  return dynamic_cast<CCDictionary*>(m_pTileProperties->objectForKey(static_cast<intptr_t>(gid)));
}

}  // namespace cocos2d
