#pragma once

#include <string>
#include <vector>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/files/CCSAXParser.h"
#include "cocos2dx/node/CCHeldPart.h"

namespace cocos2d {

// The name of a map read from TMX text, as its lines give it after "map".
inline constexpr char kMapOfText[] = "read from TMX text";

class CCArray;
class CCDictionary;
class CCString;

// A stored cell value: the low 29 bits are the GID, the top three flip it.
enum {
  kCCTMXTileHorizontalFlag = 0x80000000u,
  kCCTMXTileVerticalFlag = 0x40000000u,
  kCCTMXTileDiagonalFlag = 0x20000000u,
  kCCFlipedAll = 0xE0000000u,
  kCCFlippedMask = 0x1FFFFFFFu,
};

enum {
  CCTMXOrientationOrtho = 0,
  CCTMXOrientationHex = 1,
  CCTMXOrientationIso = 2,
};

enum {
  TMXLayerAttribNone = 1 << 0,
  TMXLayerAttribBase64 = 1 << 1,
  TMXLayerAttribGzip = 1 << 2,
  TMXLayerAttribZlib = 1 << 3,
};

enum {
  TMXPropertyNone,
  TMXPropertyMap,
  TMXPropertyLayer,
  TMXPropertyObjectGroup,
  TMXPropertyObject,
  TMXPropertyTile,
};

// A layer holds at most this many cells: its tile array stays within 64 MB
// and every cell index is exact in a float.
constexpr unsigned int kCCTMXMaxLayerCells = 1u << 24;
// All the layers of one map hold at most this many cells together: the host
// setting "tmx.max.cells", default 64 M (256 MB of tile arrays, four layers at
// the cap). The number of layers is not bounded by the file's size, as empty
// layers compress to almost nothing.
unsigned long long ccTMXMapCellBudget();
// The object groups, objects, polygon points, tile property sets and
// properties of one map together: the host setting "tmx.max.objects", default
// 128 K. Each is a dictionary or a string (an empty object about 1.9 KB, a
// polygon point about 1 KB), so a few bytes of file would otherwise ask for
// kilobytes each.
unsigned long long ccTMXMapRecordBudget();

// One tileset: its first GID and how its tiles sit in its image. Sizes in pixels.
class CCTMXTilesetInfo : public CCObject {
 public:
  CCTMXTilesetInfo() = default;

  // The tile's rectangle in the image, from its top-left corner; the flag bits
  // are ignored. A tileset whose image holds no whole column answers the
  // first tile's rectangle.
  CCRect rectForGID(unsigned int gid);
  // Tiles per image row; 0 when the image is narrower than one tile.
  unsigned int columns() const;
  // Rows of tiles in the image; 0 when it is lower than one tile.
  unsigned int rows() const;

  std::string m_sName;
  unsigned int m_uFirstGid = 0;
  CCSize m_tTileSize;
  unsigned int m_uSpacing = 0;
  unsigned int m_uMargin = 0;
  std::string m_sSourceImage;
  // Written by the layer that loads the image, before it cuts tiles.
  CCSize m_tImageSize;
};

// One layer as read: its name, size in tiles and decoded cells. When
// m_pTiles is not null it holds m_tLayerSize.width x height values.
class CCTMXLayerInfo : public CCObject {
 public:
  CCTMXLayerInfo();
  ~CCTMXLayerInfo() override;

  virtual CCDictionary* getProperties() { return m_pProperties; }
  virtual void setProperties(CCDictionary* properties);

  std::string m_sName;
  CCSize m_tLayerSize;
  unsigned int* m_pTiles = nullptr;
  bool m_bVisible = true;
  unsigned char m_cOpacity = 255;
  // While true the record frees m_pTiles; the map clears it when a layer node takes them.
  bool m_bOwnTiles = true;
  unsigned int m_uMinGID = 100000;
  unsigned int m_uMaxGID = 0;
  CCPoint m_tOffset;

 private:
  CCDictionary* m_pProperties = nullptr;
};

// An object group: objects are dictionaries of CCStrings ("name", "type",
// "x", "y", "width", "height", "gid", their properties and, for polygons,
// "points", an array of point dictionaries).
class CCTMXObjectGroup : public CCObject {
 public:
  CCTMXObjectGroup();
  ~CCTMXObjectGroup() override;

  virtual const CCPoint& getPositionOffset() { return m_tPositionOffset; }
  virtual void setPositionOffset(const CCPoint& offset) { m_tPositionOffset = offset; }
  virtual CCDictionary* getProperties() { return m_pProperties; }
  virtual void setProperties(CCDictionary* properties);
  virtual CCArray* getObjects() { return m_pObjects; }
  virtual void setObjects(CCArray* objects);

  const char* getGroupName() const { return m_sGroupName.c_str(); }
  void setGroupName(const char* name) { m_sGroupName = name != nullptr ? name : ""; }
  // Null when absent.
  CCString* propertyNamed(const char* name);
  // The first object whose "name" is the text; null when none.
  CCDictionary* objectNamed(const char* name);

 private:
  CCPoint m_tPositionOffset;
  CCDictionary* m_pProperties = nullptr;
  CCArray* m_pObjects = nullptr;
  std::string m_sGroupName;
};

// Reads a TMX document (from a file or from text) into records as the SAX
// parser reports its elements. External tileset files are parsed into the
// same map info while the map's tileset element is handled. Paths the map
// names are resolved against the map's folder and must stay inside the
// resource roots.
class CCTMXMapInfo : public CCObject, public CCSAXDelegator, public CCPartHolder {
 public:
  // Autoreleased; null when the file cannot be read or parsed.
  static CCTMXMapInfo* formatWithTMXFile(const char* tmxFile);
  // resourcePath: the folder tileset images and files are resolved against.
  static CCTMXMapInfo* formatWithXML(const char* tmxString, const char* resourcePath);

  CCTMXMapInfo();
  ~CCTMXMapInfo() override;

  bool initWithTMXFile(const char* tmxFile);
  bool initWithXML(const char* tmxString, const char* resourcePath);
  bool parseXMLFile(const char* xmlFilename);
  // False for a null or empty text.
  bool parseXMLString(const char* xmlString);

  virtual int getOrientation() { return m_nOrientation; }
  virtual void setOrientation(int orientation) { m_nOrientation = orientation; }
  virtual const CCSize& getMapSize() { return m_tMapSize; }
  virtual void setMapSize(const CCSize& size) { m_tMapSize = size; }
  virtual const CCSize& getTileSize() { return m_tTileSize; }
  virtual void setTileSize(const CCSize& size) { m_tTileSize = size; }
  virtual CCArray* getLayers() { return m_pLayers; }
  virtual void setLayers(CCArray* layers);
  virtual CCArray* getTilesets() { return m_pTilesets; }
  virtual void setTilesets(CCArray* tilesets);
  virtual CCArray* getObjectGroups() { return m_pObjectGroups; }
  virtual void setObjectGroups(CCArray* groups);
  virtual int getParentElement() { return m_nParentElement; }
  virtual void setParentElement(int element) { m_nParentElement = element; }
  virtual unsigned int getParentGID() { return m_uParentGID; }
  virtual void setParentGID(unsigned int gid) { m_uParentGID = gid; }
  virtual int getLayerAttribs() { return m_nLayerAttribs; }
  virtual void setLayerAttribs(int attribs) { m_nLayerAttribs = attribs; }
  virtual bool getStoringCharacters() { return m_bStoringCharacters; }
  virtual void setStoringCharacters(bool storing) { m_bStoringCharacters = storing; }
  virtual CCDictionary* getProperties() { return m_pProperties; }
  virtual void setProperties(CCDictionary* properties);

  void onStartElement(void* ctx, const char* name, const char** attributes) override;
  void onEndElement(void* ctx, const char* name) override;
  void onText(void* ctx, const char* text, int length) override;

  CCDictionary* getTileProperties() { return m_pTileProperties; }
  void setTileProperties(CCDictionary* tileProperties);
  const char* getCurrentString() const { return m_sCurrentString.c_str(); }
  void setCurrentString(const char* text) { m_sCurrentString = text != nullptr ? text : ""; }
  const char* getTMXFileName() const { return m_sTMXFileName.c_str(); }
  void setTMXFileName(const char* fileName) { m_sTMXFileName = fileName != nullptr ? fileName : ""; }
  // The map as log lines name it after "map": its file as the caller named
  // it, in double quotes, or "read from TMX text".
  const std::string& getMapName() const { return m_sMapName; }
  // What its lines are said once for: the file's name, or a text's hash.
  const std::string& getMapKey() const { return m_sMapKey; }
  // A line about the map's file, once per line and map in a run: a map loaded
  // again says nothing it said already.
  void sayOfMap(const std::string& words) const;

 private:
  void prepare(const char* tmxFile, const char* resourcePath);
  // The parser fills the containers prepare makes; scripts can skip init or
  // set one to nil.
  bool readyToParse() const;
  // The folder paths named by the map start from: the map file's folder, else
  // the resource path; ends with '/' unless empty.
  std::string baseFolder() const;
  // The path of a file the map names, or "" (logged) when it would leave the
  // resource roots.
  std::string resolveNamedFile(const char* source, const char* what) const;
  // The record that a property element inside the open elements belongs to.
  int ownerOfOpenElements() const;

  void startMap(const char** attributes);
  // False when the element is to be left out with all it holds.
  bool startTileset(const char** attributes);
  void startTile(const char** attributes);
  void startLayer(const char** attributes);
  void startObjectGroup(const char** attributes);
  void startImage(const char** attributes);
  void startData(const char** attributes);
  void startObject(const char** attributes);
  void startProperty(const char** attributes);
  void startPolygon(const char** attributes);
  void endData();
  // Takes `count` records of ccTMXMapRecordBudget(); once one does not fit,
  // nothing more does (logged once per map).
  bool takeRecords(unsigned long long count);
  // Notes the attributes of an object that the reader does not know.
  void noteObjectAttributes(const char** attributes);
  void notePolyline();
  // What the objects of the map lost, one line per cause, as a parse of the
  // map (not of a tileset file inside it) ends.
  void reportObjectFaults();
  // "map "res/maps/level1.tmx"", and the tileset file being read, if any.
  std::string placeInMap() const;

  int m_nOrientation = CCTMXOrientationOrtho;
  CCSize m_tMapSize;
  CCSize m_tTileSize;
  CCHeldPart<CCArray> m_pLayers{this, "layers"};
  CCHeldPart<CCArray> m_pTilesets{this, "tilesets"};
  CCHeldPart<CCArray> m_pObjectGroups{this, "object groups"};
  int m_nParentElement = TMXPropertyNone;
  unsigned int m_uParentGID = 0;
  int m_nLayerAttribs = 0;
  bool m_bStoringCharacters = false;
  CCHeldPart<CCDictionary> m_pProperties{this, "properties"};
  std::string m_sTMXFileName;
  std::string m_sMapName;
  std::string m_sMapKey;
  std::string m_sResourcePath;
  std::string m_sCurrentString;
  CCHeldPart<CCDictionary> m_pTileProperties{this, "tile properties"};
  unsigned int m_uCurrentFirstGID = 0;

  // Names of the elements open around the current event, the external
  // tileset's included; they tell which record a property belongs to.
  std::vector<std::string> m_openElements;
  // External tileset files being parsed; they may not name further files.
  int m_nExternalDepth = 0;
  std::string m_sTilesetFile;
  // Cells of the layers decoded so far, against ccTMXMapCellBudget().
  unsigned long long m_uDecodedCells = 0;
  // Records taken so far, against ccTMXMapRecordBudget().
  unsigned long long m_uRecords = 0;
  bool m_bRecordsCapped = false;
  ccFaultCount m_unknownObjectAttributes{"attribute"};
  ccFaultCount m_polylines{"polyline"};
};

}  // namespace cocos2d
