/*
 * Reads TMX XML through SAX callbacks into tilesets, layers, object groups and properties. prepare
 * resets the parse state, then the parser calls onStartElement, onText and onEndElement, which
 * keep a stack of open elements and pass accepted ones to a start method. Records are appended as
 * their element opens, so nested elements find their target as the last object of an array, or
 * through m_nParentElement for properties. A tileset file is parsed by a nested parser into the
 * same map info, sharing stack and budgets. Most faults are logged and cost just the element
 * concerned, not the map.
 */
#include "cocos2dx/tilemaps/CCTMXXMLParser.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/base64.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/CCFileUtilsIOS.h"
#include "cocos2dx/files/PlistValues.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/files/ZipUtils.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

// Stands on the element stack in place of the name of a misplaced element. Its own data is not
// read, and properties directly inside it find no owner instead of landing on the record around
// it.
constexpr const char* kIgnoredElement = "#ignored";
// Left out past the map's record budget, with everything inside it.
constexpr const char* kDroppedElement = "#dropped";

// The first value of the attribute, or null when it is absent.
const char* findAttribute(const char** attributes, const char* name) {
  if (attributes == nullptr) return nullptr;
  // The attributes are a flat list of name, value, name, value, ended by a null name, hence the
  // step of two.
  for (const char** pair = attributes; pair[0] != nullptr; pair += 2) {
    if (std::strcmp(pair[0], name) == 0) return pair[1] != nullptr ? pair[1] : "";
  }
  return nullptr;
}

// The first value of the attribute, or "" when it is absent.
const char* attributeValue(const char** attributes, const char* name) {
  const char* value = findAttribute(attributes, name);
  return value != nullptr ? value : "";
}

// atoi without its undefined behaviour: out-of-range numbers are clamped.
long long readInteger(const char* text) { return std::strtoll(text, nullptr, 10); }

// Text without leading digits reads as 0 and a fraction is cut off: "12.7" gives 12. 3000000000 is
// clamped to 2147483647 rather than wrapping to a negative number.
int readInt(const char* text) {
  const long long value = readInteger(text);
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

float readFloat(const char* text) { return static_cast<float>(std::strtod(text, nullptr)); }

// Reads the number attributes an element needs, as readFloat reads them, and
// notes each one missing or not a number.
class NeededNumbers {
 public:
  explicit NeededNumbers(const char** attributes) : attributes_(attributes) {}

  // Returns the value even when it notes a fault, so the caller can go on with it. A missing
  // "width" is returned as 0 and noted as: "width" is missing, read as 0. Several faults are
  // joined with semicolons into one log line.
  float read(const char* name) {
    const char* text = findAttribute(attributes_, name);
    const float value = readFloat(text != nullptr ? text : "");
    if (text == nullptr || !ccIsNumberText(text)) {
      char read[32];
      std::snprintf(read, sizeof read, "%g", static_cast<double>(value));
      faults_ += std::string(faults_.empty() ? "" : "; ") + "\"" + name + "\" is " +
                 (text == nullptr ? std::string("missing") : "\"" + std::string(text) + "\", not a number") +
                 ", read as " + read;
    }
    return value;
  }

  // "" when every number was there.
  const std::string& faults() const { return faults_; }

 private:
  // Borrowed from the parser's callback, so an instance must not outlive the start-element call it
  // was made in.
  const char** attributes_;
  std::string faults_;
};

// A float truncated toward zero, clamped into int (NaN reads as 0).
long long truncated(double value) {
  // NaN is the one value unequal to itself. It has to be caught before the range checks, which it
  // would pass through to a cast with no defined result.
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return std::numeric_limits<int>::max();
  if (value <= -2147483648.0) return std::numeric_limits<int>::min();
  // Within range the fraction is dropped toward zero: 12.9 gives 12 and -12.9 gives -12.
  return static_cast<long long>(value);
}

CCString* decimal(long long value) { return CCString::createWithFormat("%lld", value); }

// A tileset owns no properties of its own: those placed directly in it go to
// the record around it, the map's.
bool isOwnerElement(const std::string& name) {
  // These names decide when m_nParentElement is worked out again. The two marker names count as
  // owners on purpose: without them a property inside a refused object would be given to the
  // object group around it.
  return name == "map" || name == "layer" || name == "objectgroup" || name == "object" || name == "tile" ||
         name == kIgnoredElement || name == kDroppedElement;
}

}  // namespace

// A setting of zero or less means a budget of 0, not an unlimited one: endData then refuses the
// tile data of every layer.
unsigned long long ccTMXMapCellBudget() {
  const std::int64_t value = HostSettings::shared().values().tmxMaxCells;
  return value > 0 ? static_cast<unsigned long long>(value) : 0;
}

// As with cells, zero or less allows no records at all. The setting is read again on each call, so
// it may change while a map is being parsed.
unsigned long long ccTMXMapRecordBudget() {
  const std::int64_t value = HostSettings::shared().values().tmxMaxObjects;
  return value > 0 ? static_cast<unsigned long long>(value) : 0;
}

// ---- CCTMXTilesetInfo

namespace {

// Whole tiles along one side of a tileset image, capped at the cells of a layer.
unsigned int tilesAlong(double image, double tile, unsigned int margin, unsigned int spacing) {
  const double step = tile + double(spacing);
  // Written as a negation so that NaN is refused together with zero and negative steps; the same
  // form guards the count below.
  if (!(step > 0)) return 0;
  // The last tile has no spacing after it, so one spacing is added before dividing. An image of
  // 265 pixels with tiles of 32, margin 1 and spacing 1 gives (265 - 2 + 1) / 33 = 8 tiles.
  const double count = (image - 2.0 * double(margin) + double(spacing)) / step;
  if (!(count >= 1)) return 0;
  // The cap is applied before the cast, since a double too large for unsigned int has no defined
  // conversion.
  return count >= double(kCCTMXMaxLayerCells) ? kCCTMXMaxLayerCells : static_cast<unsigned int>(count);
}

}  // namespace

// Works from m_tImageSize, which startImage does not fill in: it has to be set before columns,
// rows or rectForGID give a useful answer.
unsigned int CCTMXTilesetInfo::columns() const {
  return tilesAlong(m_tImageSize.width, m_tTileSize.width, m_uMargin, m_uSpacing);
}

unsigned int CCTMXTilesetInfo::rows() const {
  return tilesAlong(m_tImageSize.height, m_tTileSize.height, m_uMargin, m_uSpacing);
}

// Cuts tiles row by row from the top left, ignoring flip bits. With first GID 1, 8 columns, tiles
// of 32, margin 1 and spacing 1, GID 11 is id 10, column 2, row 1, at x = 1 + 2 x 33 = 67 and y =
// 34. The GID must not be below m_uFirstGid, where the unsigned subtraction wraps round.
CCRect CCTMXTilesetInfo::rectForGID(unsigned int gid) {
  const unsigned int id = (gid & kCCFlippedMask) - m_uFirstGid;
  const unsigned int count = columns();
  // An image too small for one tile, or without a size, has no columns; the checks avoid a
  // division by zero and give the top-left tile's rectangle.
  const unsigned int column = count != 0 ? id % count : 0;
  const unsigned int row = count != 0 ? id / count : 0;
  return CCRect(float(m_uMargin) + float(column) * (m_tTileSize.width + float(m_uSpacing)),
                float(m_uMargin) + float(row) * (m_tTileSize.height + float(m_uSpacing)), m_tTileSize.width,
                m_tTileSize.height);
}

// ---- CCTMXLayerInfo

CCTMXLayerInfo::CCTMXLayerInfo() : m_pProperties(new CCDictionary()) {}

CCTMXLayerInfo::~CCTMXLayerInfo() {
  CC_SAFE_RELEASE(m_pProperties);
  // The flag is cleared once a CCTMXLayer has taken the array over; from then on freeing it here
  // would leave that layer with a dangling pointer.
  if (m_bOwnTiles) delete[] m_pTiles;
}

void CCTMXLayerInfo::setProperties(CCDictionary* properties) {
  // Retained before the old one is released, so that setting the dictionary already held cannot
  // destroy it in between.
  CC_SAFE_RETAIN(properties);
  CC_SAFE_RELEASE(m_pProperties);
  m_pProperties = properties;
}

// ---- CCTMXObjectGroup

CCTMXObjectGroup::CCTMXObjectGroup() : m_pProperties(new CCDictionary()), m_pObjects(new CCArray()) {
  m_pObjects->init();
}

CCTMXObjectGroup::~CCTMXObjectGroup() {
  CC_SAFE_RELEASE(m_pProperties);
  CC_SAFE_RELEASE(m_pObjects);
}

void CCTMXObjectGroup::setProperties(CCDictionary* properties) {
  CC_SAFE_RETAIN(properties);
  CC_SAFE_RELEASE(m_pProperties);
  m_pProperties = properties;
}

void CCTMXObjectGroup::setObjects(CCArray* objects) {
  // The same order as in setProperties: the new array may be the one already held.
  CC_SAFE_RETAIN(objects);
  CC_SAFE_RELEASE(m_pObjects);
  m_pObjects = objects;
}

CCString* CCTMXObjectGroup::propertyNamed(const char* name) {
  if (m_pProperties == nullptr || name == nullptr) return nullptr;
  return dynamic_cast<CCString*>(m_pProperties->objectForKey(std::string(name)));
}

// Searches in document order, so the first of several objects sharing a name is the one returned.
// Entries that are not dictionaries, or have no string under "name", are passed over.
CCDictionary* CCTMXObjectGroup::objectNamed(const char* name) {
  if (m_pObjects == nullptr || name == nullptr) return nullptr;
  CCObject* object = nullptr;
  CCARRAY_FOREACH(m_pObjects, object) {
    auto* dict = dynamic_cast<CCDictionary*>(object);
    if (dict == nullptr) continue;
    auto* objectName = dynamic_cast<CCString*>(dict->objectForKey(std::string("name")));
    if (objectName != nullptr && objectName->compare(name) == 0) return dict;
  }
  return nullptr;
}

// ---- CCTMXMapInfo

CCTMXMapInfo* CCTMXMapInfo::formatWithTMXFile(const char* tmxFile) {
  auto* info = new CCTMXMapInfo();
  // On failure the release drops the sole reference and destroys the half-filled info with
  // whatever it had read.
  if (!info->initWithTMXFile(tmxFile)) {
    info->release();
    return nullptr;
  }
  info->autorelease();
  return info;
}

CCTMXMapInfo* CCTMXMapInfo::formatWithXML(const char* tmxString, const char* resourcePath) {
  auto* info = new CCTMXMapInfo();
  if (!info->initWithXML(tmxString, resourcePath)) {
    info->release();
    return nullptr;
  }
  info->autorelease();
  return info;
}

CCTMXMapInfo::CCTMXMapInfo() = default;

CCTMXMapInfo::~CCTMXMapInfo() = default;

// Gives the info empty containers and clears what an earlier parse left behind. It runs once per
// map, before parsing; a nested tileset file goes straight to parseXMLFile, because a reset there
// would throw away the map read so far.
void CCTMXMapInfo::prepare(const char* tmxFile, const char* resourcePath) {
  // Tiles and images read the last tileset back as a tileset, also after a
  // tileset file that failed added none.
  CCArray* tilesets = CCArray::create();
  tilesets->setReadOnlyForScripts("a map info's tilesets, which change only as it parses a map");
  setTilesets(tilesets);
  setLayers(CCArray::create());
  // The full path is kept because baseFolder takes the folder of the map from it.
  if (tmxFile != nullptr) m_sTMXFileName = CCFileUtils::sharedFileUtils()->fullPathForFilename(tmxFile);
  m_sMapName = tmxFile != nullptr ? ccQuoted(tmxFile) : kMapOfText;
  m_sMapKey = m_sMapName;
  if (resourcePath != nullptr) m_sResourcePath = resourcePath;
  setObjectGroups(CCArray::createWithCapacity(4));
  setProperties(CCDictionary::create());
  setTileProperties(CCDictionary::create());

  m_sCurrentString.clear();
  m_bStoringCharacters = false;
  m_nLayerAttribs = TMXLayerAttribNone;
  m_nParentElement = TMXPropertyNone;
  // Zero means that no first GID is waiting for a tileset from an external file.
  m_uCurrentFirstGID = 0;
  m_openElements.clear();
  m_nExternalDepth = 0;
  m_sTilesetFile.clear();
  m_uDecodedCells = 0;
  m_uRecords = 0;
  m_bRecordsCapped = false;
  m_unknownObjectAttributes = ccFaultCount("attribute");
  m_polylines = ccFaultCount("polyline");
}

bool CCTMXMapInfo::initWithTMXFile(const char* tmxFile) {
  if (tmxFile == nullptr || tmxFile[0] == '\0') {
    ccSayOnce(this, "no map file", [] { return std::string("CCTMXMapInfo: no map file named"); });
    return false;
  }
  prepare(tmxFile, nullptr);
  return parseXMLFile(m_sTMXFileName.c_str());
}

bool CCTMXMapInfo::initWithXML(const char* tmxString, const char* resourcePath) {
  prepare(nullptr, resourcePath);
  return parseXMLString(tmxString);
}

// The element handlers use several of these containers without a null check, so both parse methods
// ask here before the first callback can run.
bool CCTMXMapInfo::readyToParse() const {
  if (m_pTilesets != nullptr && m_pLayers != nullptr && m_pObjectGroups != nullptr && m_pProperties != nullptr &&
      m_pTileProperties != nullptr)
    return true;
  ccSayOnce(this, "not ready", [] {
    return std::string(
        "CCTMXMapInfo: a map info without its tilesets, layers, object groups and property dictionaries (not "
        "initialised, or one set to nil) parses nothing");
  });
  return false;
}

// Also called from within a parse, by startTileset. Each call has its own parser but the same
// delegate, so a tileset file's elements are added to the map being read.
bool CCTMXMapInfo::parseXMLFile(const char* xmlFilename) {
  if (xmlFilename == nullptr || !readyToParse()) return false;
  CCXmlSaxParser parser;
  if (!parser.init("UTF-8")) return false;
  parser.setDelegator(this);
  const bool parsed = parser.parse(CCFileUtils::sharedFileUtils()->fullPathForFilename(xmlFilename).c_str());
  // A nested tileset file leaves the counts standing, so that the outermost parse reports them
  // once for the whole map.
  if (m_nExternalDepth == 0) reportObjectFaults();
  return parsed;
}

bool CCTMXMapInfo::parseXMLString(const char* xmlString) {
  if (xmlString == nullptr || xmlString[0] == '\0' || !readyToParse()) return false;
  const size_t length = std::strlen(xmlString);
  // The parser takes the length as an unsigned int; a longer text would be cut short by the cast
  // below.
  if (length > std::numeric_limits<unsigned int>::max()) {
    sayOfMap(ccFormat("CCTMXMapInfo: a TMX text of %zu bytes is too long", length));
    return false;
  }
  // Each text is a map of its own: its lines are said once per text.
  m_sMapKey = "TMX text " + std::to_string(std::hash<std::string_view>()(std::string_view(xmlString, length)));
  CCXmlSaxParser parser;
  if (!parser.init("UTF-8")) return false;
  parser.setDelegator(this);
  const bool parsed = parser.parse(xmlString, static_cast<unsigned int>(length));
  reportObjectFaults();
  return parsed;
}

void CCTMXMapInfo::setLayers(CCArray* layers) { m_pLayers.hold(layers); }

void CCTMXMapInfo::setTilesets(CCArray* tilesets) { m_pTilesets.hold(tilesets); }

void CCTMXMapInfo::setObjectGroups(CCArray* groups) { m_pObjectGroups.hold(groups); }

void CCTMXMapInfo::setProperties(CCDictionary* properties) { m_pProperties.hold(properties); }

void CCTMXMapInfo::setTileProperties(CCDictionary* tileProperties) { m_pTileProperties.hold(tileProperties); }

// The map file's folder comes first: "maps/level1.tmx" gives "maps/". The resource path serves
// maps without such a folder and gets a trailing slash if it lacks one. Names inside a tileset
// file are resolved against this same folder, as m_sTMXFileName stays the map's.
std::string CCTMXMapInfo::baseFolder() const {
  const size_t slash = m_sTMXFileName.find_last_of('/');
  if (slash != std::string::npos) return m_sTMXFileName.substr(0, slash + 1);
  if (m_sResourcePath.empty()) return "";
  return m_sResourcePath.back() == '/' ? m_sResourcePath : m_sResourcePath + "/";
}

// An empty result means the name was refused and already logged; startTileset then reads no file
// and startImage stores an empty path.
std::string CCTMXMapInfo::resolveNamedFile(const char* source, const char* what) const {
  if (source == nullptr || source[0] == '\0') {
    sayOfMap(ccFormat("CCTMXMapInfo: a %s without a source", what));
    return "";
  }
  const std::string path = ccPathInsideResources(baseFolder(), source);
  if (path.empty()) {
    sayOfMap(ccFormat("CCTMXMapInfo: %s %s is outside the resource folders; ignored", what, ccQuoted(source).c_str()));
    return "";
  }
  return path;
}

// Searches from the innermost element outward and passes over names that own nothing, such as
// "properties" or "tileset". With map, layer, properties open the answer is the layer; with map,
// tileset, properties it is the map. A marker name ends the search with no owner.
int CCTMXMapInfo::ownerOfOpenElements() const {
  for (auto it = m_openElements.rbegin(); it != m_openElements.rend(); ++it) {
    if (!isOwnerElement(*it)) continue;
    if (*it == "map") return TMXPropertyMap;
    if (*it == "layer") return TMXPropertyLayer;
    if (*it == "objectgroup") return TMXPropertyObjectGroup;
    if (*it == "object") return TMXPropertyObject;
    if (*it == "tile") return TMXPropertyTile;
    return TMXPropertyNone;
  }
  return TMXPropertyNone;
}

void CCTMXMapInfo::onStartElement(void*, const char* name, const char** attributes) {
  if (name == nullptr) return;
  const std::string element = name;
  // Pushed before anything is decided, so that the matching end element has an entry to pop even
  // when this one is refused.
  m_openElements.push_back(element);
  const std::string parent = m_openElements.size() >= 2 ? m_openElements[m_openElements.size() - 2] : "";
  // Dropping spreads to the whole subtree: the children take the marker too and reach no start
  // method. An ignored element differs, as its children are still looked at, with the marker as
  // their parent name.
  if (parent == kDroppedElement) {
    m_openElements.back() = kDroppedElement;
    m_nParentElement = TMXPropertyNone;
    return;
  }
  bool accepted = true;
  bool dropped = false;

  if (element == "map") {
    startMap(attributes);
  } else if (element == "tileset") {
    dropped = !startTileset(attributes);
  } else if (element == "tile") {
    // Inside a layer's data a tile element is a cell, not a tileset's tile.
    accepted = parent == "tileset" && m_pTilesets != nullptr && m_pTilesets->count() > 0;
    // The budget is charged after the place has been checked, so misplaced elements use up no
    // records.
    dropped = accepted && !takeRecords(1);
    if (accepted && !dropped) startTile(attributes);
  } else if (element == "layer") {
    startLayer(attributes);
  } else if (element == "objectgroup") {
    dropped = !takeRecords(1);
    if (!dropped) startObjectGroup(attributes);
  } else if (element == "image") {
    accepted = m_pTilesets != nullptr && m_pTilesets->count() > 0;
    if (accepted) {
      startImage(attributes);
    } else {
      sayOfMap("CCTMXMapInfo: an image element outside a tileset; ignored");
    }
  } else if (element == "data") {
    // endData writes into the last layer read, so data is accepted solely as a direct child of a
    // layer.
    accepted = parent == "layer" && m_pLayers != nullptr && m_pLayers->count() > 0;
    if (accepted) {
      startData(attributes);
    } else {
      sayOfMap("CCTMXMapInfo: a data element outside a layer; ignored");
    }
  } else if (element == "object") {
    accepted = parent == "objectgroup" && m_pObjectGroups != nullptr && m_pObjectGroups->count() > 0;
    if (accepted) {
      dropped = !takeRecords(1);
      if (!dropped) startObject(attributes);
    } else {
      sayOfMap("CCTMXMapInfo: an object element outside an object group; ignored");
    }
  } else if (element == "property") {
    startProperty(attributes);
  } else if (element == "polygon") {
    accepted = parent == "object";
    if (accepted) {
      startPolygon(attributes);
    } else {
      sayOfMap("CCTMXMapInfo: a polygon element outside an object; ignored");
    }
  } else if (element == "polyline" && parent == "object") {
    // A polyline adds nothing to the object; it is counted so that the missing "points" key can be
    // explained in the log.
    notePolyline();
  }

  // The marker replaces the pushed name, which is how children and onEndElement learn that this
  // element was refused.
  if (dropped) {
    m_openElements.back() = kDroppedElement;
  } else if (!accepted) {
    m_openElements.back() = kIgnoredElement;
  }
  // Elements that own nothing leave the parent alone, so a property inside "properties" still goes
  // to the layer or object around it.
  if (isOwnerElement(m_openElements.back())) m_nParentElement = ownerOfOpenElements();
}

void CCTMXMapInfo::onEndElement(void*, const char* name) {
  if (name == nullptr) return;
  const std::string element = name;
  std::string open = element;
  if (!m_openElements.empty()) {
    // The popped entry may be a marker instead of the element's name. That keeps endData from
    // running for a data element that was refused at its start.
    open = m_openElements.back();
    m_openElements.pop_back();
  }
  if (element == "data" && open == "data") endData();
  // The entry is already popped, so this finds the enclosing owner: closing an object makes its
  // object group the target again.
  if (isOwnerElement(open)) m_nParentElement = ownerOfOpenElements();
}

void CCTMXMapInfo::onText(void*, const char* text, int length) {
  // The parser may deliver one text in several pieces, so they are appended. Text outside accepted
  // base64 data, such as the whitespace between elements, is skipped.
  if (!m_bStoringCharacters || text == nullptr || length <= 0) return;
  m_sCurrentString.append(text, static_cast<size_t>(length));
}

void CCTMXMapInfo::startMap(const char** attributes) {
  const std::string orientation = attributeValue(attributes, "orientation");
  if (orientation == "orthogonal") {
    m_nOrientation = CCTMXOrientationOrtho;
  } else if (orientation == "isometric") {
    m_nOrientation = CCTMXOrientationIso;
  } else if (orientation == "hexagonal") {
    m_nOrientation = CCTMXOrientationHex;
  } else {
    sayOfMap(ccFormat("CCTMXMapInfo: orientation \"%s\" is not supported; the map is read as orthogonal",
                      orientation.c_str()));
  }
  // Faulty numbers are used as read, so parsing goes on with a size of 0. Both sizes must be set
  // before groups and objects are met, whose pixel positions are computed from them.
  NeededNumbers numbers(attributes);
  const float width = numbers.read("width"), height = numbers.read("height");
  const float tileWidth = numbers.read("tilewidth"), tileHeight = numbers.read("tileheight");
  m_tMapSize = CCSize(width, height);
  m_tTileSize = CCSize(tileWidth, tileHeight);
  if (!numbers.faults().empty())
    sayOfMap(
        ccFormat("CCTMXMapInfo: map %s: %s (the map's size in cells and its cells' size in pixels place every tile and "
                 "object)",
                 m_sMapName.c_str(), numbers.faults().c_str()));
}

// Either reads the file that "source" names or adds an inline tileset. False is returned in one
// case, a tileset file naming a further file, and makes the caller drop the element with its
// contents.
bool CCTMXMapInfo::startTileset(const char** attributes) {
  const char* source = attributeValue(attributes, "source");
  if (source[0] != '\0') {
    // Its image and tiles would otherwise go to the tileset read before it.
    if (m_nExternalDepth > 0) {
      sayOfMap(
          ccFormat("CCTMXMapInfo: tileset file %s: its tileset names another file (%s), which a tileset file may not "
                   "do; the tileset is left out, with its image and tiles",
                   ccQuoted(m_sTilesetFile).c_str(), ccQuoted(source).c_str()));
      return false;
    }
    const std::string path = resolveNamedFile(source, "tileset file");
    // resolveNamedFile has logged the reason. The map goes on without this tileset.
    if (path.empty()) return true;
    // The map, not the tileset file, assigns the first GID, so it is parked here until the inline
    // tileset inside the file picks it up.
    m_uCurrentFirstGID = static_cast<unsigned int>(readInteger(attributeValue(attributes, "firstgid")));
    // Depth and file name have to be set before the nested parse, which runs to its end inside
    // this callback: the depth refuses a further nesting and holds back the fault report, and the
    // name goes into log lines.
    ++m_nExternalDepth;
    m_sTilesetFile = path;
    if (!parseXMLFile(CCFileUtils::sharedFileUtils()->fullPathForFilename(path.c_str()).c_str()))
      sayOfMap(ccFormat("CCTMXMapInfo: tileset file %s cannot be read; the map has no tileset for it",
                        ccQuoted(path).c_str()));
    m_sTilesetFile.clear();
    --m_nExternalDepth;
    // A file that failed leaves its first GID unused: it must not pass to the next tileset.
    m_uCurrentFirstGID = 0;
    return true;
  }

  auto* tileset = new CCTMXTilesetInfo();
  tileset->m_sName = attributeValue(attributes, "name");
  // A parked first GID wins over the file's own attribute and is used up at once. If the map says
  // 101, the file's first tileset starts at 101 and a second one there reads its own "firstgid".
  if (m_uCurrentFirstGID != 0) {
    tileset->m_uFirstGid = m_uCurrentFirstGID;
    m_uCurrentFirstGID = 0;
  } else {
    tileset->m_uFirstGid = static_cast<unsigned int>(readInteger(attributeValue(attributes, "firstgid")));
  }
  tileset->m_uSpacing = static_cast<unsigned int>(readInteger(attributeValue(attributes, "spacing")));
  tileset->m_uMargin = static_cast<unsigned int>(readInteger(attributeValue(attributes, "margin")));
  NeededNumbers numbers(attributes);
  const float tileWidth = numbers.read("tilewidth"), tileHeight = numbers.read("tileheight");
  tileset->m_tTileSize = CCSize(tileWidth, tileHeight);
  if (!numbers.faults().empty())
    sayOfMap(ccFormat("CCTMXMapInfo: %s, tileset %s: %s (its tiles' size cuts them from its image)",
                      placeInMap().c_str(), ccQuoted(tileset->m_sName).c_str(), numbers.faults().c_str()));
  m_pTilesets->addObject(tileset);
  // The array keeps the tileset alive from here, so the reference from new is given back. As the
  // array's last object it now receives the image and tile elements that follow.
  tileset->release();
  return true;
}

void CCTMXMapInfo::startTile(const char** attributes) {
  auto* tileset = static_cast<CCTMXTilesetInfo*>(m_pTilesets->lastObject());
  // Ids count from 0 within a tileset: first GID 101 and id 4 give GID 105. The result is
  // remembered so that startProperty can find this tile's dictionary.
  m_uParentGID = tileset->m_uFirstGid + static_cast<unsigned int>(readInteger(attributeValue(attributes, "id")));
  m_pTileProperties->setObject(CCDictionary::create(), static_cast<intptr_t>(m_uParentGID));
}

void CCTMXMapInfo::startLayer(const char** attributes) {
  auto* layer = new CCTMXLayerInfo();
  layer->m_sName = attributeValue(attributes, "name");
  layer->m_tLayerSize =
      CCSize(readFloat(attributeValue(attributes, "width")), readFloat(attributeValue(attributes, "height")));
  // A missing attribute counts as visible; just the exact text "0" hides the layer.
  layer->m_bVisible = std::strcmp(attributeValue(attributes, "visible"), "0") != 0;
  const char* opacity = attributeValue(attributes, "opacity");
  // An opacity of 0.5 gives 127.5, truncated to 127; a layer without the attribute is fully
  // opaque.
  layer->m_cOpacity =
      opacity[0] == '\0' ? 255 : static_cast<unsigned char>(truncated(255.0 * double(readFloat(opacity))) & 0xFF);
  // Stored as written, without the scaling by tile size that startObjectGroup applies to its
  // offset.
  layer->m_tOffset = CCPoint(readFloat(attributeValue(attributes, "x")), readFloat(attributeValue(attributes, "y")));
  m_pLayers->addObject(layer);
  layer->release();
}

void CCTMXMapInfo::startObjectGroup(const char** attributes) {
  auto* group = new CCTMXObjectGroup();
  group->setGroupName(attributeValue(attributes, "name"));
  // The offset is written in tiles and kept in pixels: x = 2 with tiles 32 wide gives 64. The
  // map's tile size must therefore be known already.
  group->setPositionOffset(CCPoint(readFloat(attributeValue(attributes, "x")) * m_tTileSize.width,
                                   readFloat(attributeValue(attributes, "y")) * m_tTileSize.height));
  m_pObjectGroups->addObject(group);
  group->release();
}

void CCTMXMapInfo::startImage(const char** attributes) {
  auto* tileset = static_cast<CCTMXTilesetInfo*>(m_pTilesets->lastObject());
  tileset->m_sSourceImage = resolveNamedFile(attributeValue(attributes, "source"), "tileset image");
}

void CCTMXMapInfo::startData(const char** attributes) {
  // Each data element stands alone: nothing of the previous layer's encoding carries over.
  m_nLayerAttribs = TMXLayerAttribNone;
  m_sCurrentString.clear();
  m_bStoringCharacters = false;

  const std::string encoding = attributeValue(attributes, "encoding");
  if (encoding != "base64") {
    auto* layer = static_cast<CCTMXLayerInfo*>(m_pLayers->lastObject());
    sayOfMap(ccFormat("CCTMXMapInfo: layer %s: data encoding \"%s\" is not read (only base64); the layer has no tiles",
                      ccQuoted(layer->m_sName).c_str(), encoding.c_str()));
    // With no base64 flag set, endData returns early and the layer is left without a tile array
    // from this element.
    return;
  }
  m_nLayerAttribs |= TMXLayerAttribBase64;
  m_bStoringCharacters = true;
  const std::string compression = attributeValue(attributes, "compression");
  if (compression == "gzip") {
    m_nLayerAttribs |= TMXLayerAttribGzip;
  } else if (compression == "zlib") {
    m_nLayerAttribs |= TMXLayerAttribZlib;
  } else if (!compression.empty()) {
    // The gzip and zlib flags stay clear, so the decoded bytes are taken as tile data directly,
    // provided there are enough of them.
    sayOfMap(ccFormat("CCTMXMapInfo: compression \"%s\" is not known; the data is read as uncompressed",
                      compression.c_str()));
  }
}

// Turns the collected text into the last layer's tile array: check the size, check the budget,
// decode, inflate if flagged, then assemble the GIDs. A failure at any step returns before the
// layer is touched, so a layer without earlier data stays without tiles.
void CCTMXMapInfo::endData() {
  m_bStoringCharacters = false;
  const std::string text = std::move(m_sCurrentString);
  // A string that was moved from holds an unspecified value, so it is cleared for the next data
  // element.
  m_sCurrentString.clear();
  if ((m_nLayerAttribs & TMXLayerAttribBase64) == 0) return;
  if (m_pLayers == nullptr || m_pLayers->count() == 0) return;
  auto* layer = static_cast<CCTMXLayerInfo*>(m_pLayers->lastObject());
  const char* layerName = layer->m_sName.c_str();

  const double width = layer->m_tLayerSize.width, height = layer->m_tLayerSize.height;
  // The first test is negated so that NaN fails it too. Sizes must be whole numbers, as 10.5
  // columns would not match the data, and the product is taken in double, where large sizes cannot
  // wrap round.
  if (!(width >= 1 && height >= 1) || width != std::floor(width) || height != std::floor(height) ||
      width * height > double(kCCTMXMaxLayerCells)) {
    sayOfMap(ccFormat("CCTMXMapInfo: layer %s: a size of %g x %g tiles is refused (at most %u cells)",
                      ccQuoted(layerName).c_str(), width, height, kCCTMXMaxLayerCells));
    return;
  }
  const unsigned int cells = static_cast<unsigned int>(width * height);
  // A cell takes four bytes, so a layer of 20 x 15 tiles has 300 cells and needs 1200.
  const unsigned int needed = cells * 4;
  const unsigned long long budget = ccTMXMapCellBudget();
  // Checked before decoding, so a refused layer costs no memory for its cells. With a budget of
  // 1000 and 800 cells used, a layer of 300 is refused while a later one of 200 still fits.
  if (m_uDecodedCells + cells > budget) {
    sayOfMap(ccFormat(
        "CCTMXMapInfo: layer %s: the map's layers would hold more than %llu cells together; the layer has no tiles",
        ccQuoted(layerName).c_str(), budget));
    return;
  }

  unsigned char* decoded = nullptr;
  const unsigned int decodedLength = base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                                  static_cast<unsigned int>(text.size()), &decoded);
  // Takes the buffer before the null check, so that each return below frees it.
  std::unique_ptr<unsigned char[]> decodedOwner(decoded);
  if (decoded == nullptr) {
    sayOfMap(ccFormat("CCTMXMapInfo: layer %s: the base64 data does not decode", ccQuoted(layerName).c_str()));
    return;
  }

  std::unique_ptr<unsigned char[]> inflatedOwner;
  const unsigned char* bytes = decoded;
  unsigned int length = decodedLength;
  if (m_nLayerAttribs & (TMXLayerAttribGzip | TMXLayerAttribZlib)) {
    unsigned char* inflated = nullptr;
    // The expected size goes along as a hint; what was really produced comes back as the length
    // and is checked below.
    length = ccDecompressBufferWithHint(decoded, decodedLength, &inflated, needed);
    inflatedOwner.reset(inflated);
    if (inflated == nullptr) {
      sayOfMap(ccFormat("CCTMXMapInfo: layer %s: the compressed data does not inflate", ccQuoted(layerName).c_str()));
      return;
    }
    bytes = inflated;
  }
  // Short data is refused, since the loop below would read past its end. Surplus bytes are
  // ignored: for 300 cells 1196 bytes fail and 1204 pass.
  if (length < needed) {
    sayOfMap(ccFormat("CCTMXMapInfo: layer %s: %u bytes of tile data for %u cells (%u needed); the layer has no tiles",
                      ccQuoted(layerName).c_str(), length, cells, needed));
    return;
  }

  // Reports a failed allocation as null instead of throwing, so that it costs this layer its tiles
  // and not the whole parse.
  auto* tiles = new (std::nothrow) unsigned int[cells];
  if (tiles == nullptr) {
    sayOfMap(ccFormat("CCTMXMapInfo: layer %s: no memory for %u cells", ccQuoted(layerName).c_str(), cells));
    return;
  }
  for (unsigned int i = 0; i < cells; ++i) {
    const unsigned char* p = bytes + size_t(i) * 4;
    // Put together byte by byte, lowest first, so the result depends neither on the host's byte
    // order nor on alignment. The bytes 05 00 00 80 give 0x80000005, GID 5 with its top flag bit
    // set.
    tiles[i] = unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16 | unsigned(p[3]) << 24;
  }
  // A second data element in the same layer replaces the first array, which is freed if the info
  // still owns it.
  if (layer->m_bOwnTiles) delete[] layer->m_pTiles;
  layer->m_pTiles = tiles;
  layer->m_bOwnTiles = true;
  // Charged at the end, so that data which failed to decode uses up none of the budget.
  m_uDecodedCells += cells;
}

void CCTMXMapInfo::startObject(const char** attributes) {
  auto* group = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->lastObject());
  auto* object = new CCDictionary();
  // These stay text as written, with an empty string for a missing attribute; x and y are computed
  // below instead of being copied.
  for (const char* key : {"name", "type", "width", "height", "gid"})
    object->setObject(CCString::create(attributeValue(attributes, key)), std::string(key));

  const CCPoint& offset = group->getPositionOffset();
  // The sum is made in long long, as a clamped coordinate plus the group's offset could overflow
  // an int.
  const long long x = readInt(attributeValue(attributes, "x")) + truncated(offset.x);
  object->setObject(decimal(x), std::string("x"));
  const long long mapHeight = truncated(double(m_tMapSize.height * m_tTileSize.height));
  // TMX measures y down from the top, while the result is measured up from the bottom to the
  // object's lower edge. A map 320 pixels high with an object at y = 64 and height 32, without an
  // offset, gives 320 - 64 - 32 = 224.
  const long long y = mapHeight - (truncated(offset.y) + readInt(attributeValue(attributes, "y"))) -
                      readInt(attributeValue(attributes, "height"));
  object->setObject(decimal(y), std::string("y"));

  group->getObjects()->addObject(object);
  object->release();
  // Runs after the object was added, because its log text takes the object's ordinal from the
  // group's count.
  noteObjectAttributes(attributes);
}

namespace {

// What an object element may carry: the keys it becomes, and what an editor
// writes that the reader leaves out on purpose.
bool isObjectAttribute(const char* name) {
  for (const char* known :
       {"name", "type", "x", "y", "width", "height", "gid", "id", "rotation", "visible", "template"})
    if (std::strcmp(name, known) == 0) return true;
  return false;
}

// The known attribute a name differs from only in letter case, or "".
std::string attributeInOtherCase(const char* name) {
  for (const char* known : {"name", "type", "x", "y", "width", "height", "gid"})
    if (strcasecmp(name, known) == 0) return known;
  return "";
}

}  // namespace

// The key limits the memory of what was said to one map, so the same words may still be logged for
// another.
void CCTMXMapInfo::sayOfMap(const std::string& words) const { ccSayOnceOfFile(m_sMapKey, words); }

std::string CCTMXMapInfo::placeInMap() const {
  return "map " + m_sMapName + (m_nExternalDepth > 0 ? ", tileset file " + ccQuoted(m_sTilesetFile) : "");
}

void CCTMXMapInfo::noteObjectAttributes(const char** attributes) {
  if (attributes == nullptr) return;
  auto* group = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->lastObject());
  // Several unread attributes on one object count separately. The words are built from the group's
  // last object, so this must run before the next object is added.
  for (const char** pair = attributes; pair[0] != nullptr; pair += 2) {
    if (isObjectAttribute(pair[0])) continue;
    m_unknownObjectAttributes.addWith([&] {
      const std::string near = attributeInOtherCase(pair[0]);
      return "the " + ccOrdinal(group->getObjects()->count()) + " object of group \"" + group->getGroupName() +
             "\" has the attribute \"" + pair[0] + "\", which is not read: an object reads name, type, x, y, width, " +
             "height and gid" + (near.empty() ? "" : ", and \"" + near + "\" differs from it only in letter case");
    });
  }
}

void CCTMXMapInfo::notePolyline() {
  auto* group = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->lastObject());
  m_polylines.addWith([&] {
    // onStartElement calls this just for a polyline directly inside an accepted object, which is
    // then the last one added to the last group.
    auto* object = dynamic_cast<CCDictionary*>(group->getObjects()->lastObject());
    auto* name = object != nullptr ? dynamic_cast<CCString*>(object->objectForKey(std::string("name"))) : nullptr;
    const std::string named =
        name != nullptr && name->length() > 0 ? " (\"" + std::string(name->getCString()) + "\")" : "";
    return "the " + ccOrdinal(group->getObjects()->count()) + " object of group \"" + group->getGroupName() + "\"" +
           named + " is drawn as a <polyline>, whose points are not read, so it has no \"points\" key (a <polygon> " +
           "gives one)";
  });
}

// Gives one line per kind of fault: the first case in words and the others as a count. The
// counters are then reset, so a further parse with this info starts afresh.
void CCTMXMapInfo::reportObjectFaults() {
  for (ccFaultCount* fault : {&m_unknownObjectAttributes, &m_polylines}) {
    if (fault->count == 0) continue;
    const std::string more = fault->count > 1 ? " (" + fault->more() + ")" : "";
    sayOfMap(ccFormat("CCTMXMapInfo: map %s: %s%s", m_sMapName.c_str(), fault->first.c_str(), more.c_str()));
    *fault = ccFaultCount(fault->unit);
  }
}

// Finds the dictionary of the innermost owner and stores the value as text. It relies on records
// being added when their element opens, which makes the owner the last one in its array; a tile's
// dictionary is found by m_uParentGID instead.
void CCTMXMapInfo::startProperty(const char** attributes) {
  CCDictionary* target = nullptr;
  switch (m_nParentElement) {
    case TMXPropertyMap:
      target = m_pProperties;
      break;
    case TMXPropertyLayer:
      if (m_pLayers != nullptr && m_pLayers->count() > 0)
        target = static_cast<CCTMXLayerInfo*>(m_pLayers->lastObject())->getProperties();
      break;
    case TMXPropertyObjectGroup:
      if (m_pObjectGroups != nullptr && m_pObjectGroups->count() > 0)
        target = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->lastObject())->getProperties();
      break;
    case TMXPropertyObject:
      if (m_pObjectGroups != nullptr && m_pObjectGroups->count() > 0) {
        CCArray* objects = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->lastObject())->getObjects();
        if (objects != nullptr && objects->count() > 0) target = dynamic_cast<CCDictionary*>(objects->lastObject());
      }
      break;
    case TMXPropertyTile:
      if (m_pTileProperties != nullptr)
        target = dynamic_cast<CCDictionary*>(m_pTileProperties->objectForKey(static_cast<intptr_t>(m_uParentGID)));
      break;
    default:
      break;
  }
  // A property without an owner is skipped before the budget is asked, so it uses up no record.
  if (target == nullptr || !takeRecords(1)) return;
  target->setObject(CCString::create(attributeValue(attributes, "value")),
                    std::string(attributeValue(attributes, "name")));
}

// Charges count records, or refuses them as a whole. The first refusal is final: with a budget of
// 100 and 95 used, a polygon of 10 points is refused, and so is a single object after it, although
// it would fit.
bool CCTMXMapInfo::takeRecords(unsigned long long count) {
  const unsigned long long budget = ccTMXMapRecordBudget();
  // Subtracting from the budget avoids the overflow that adding count to the used records could
  // cause. The middle test comes first because the budget may have been lowered since, and the
  // subtraction would then wrap round.
  if (!m_bRecordsCapped && m_uRecords <= budget && count <= budget - m_uRecords) {
    m_uRecords += count;
    return true;
  }
  if (!m_bRecordsCapped)
    sayOfMap(ccFormat(
        "CCTMXMapInfo: the map holds more than %llu object groups, objects, polygon points and properties together "
        "(tmx.max.objects); later ones are left out",
        budget));
  m_bRecordsCapped = true;
  return false;
}

void CCTMXMapInfo::startPolygon(const char** attributes) {
  auto* group = static_cast<CCTMXObjectGroup*>(m_pObjectGroups->lastObject());
  CCArray* objects = group->getObjects();
  auto* object = objects != nullptr ? dynamic_cast<CCDictionary*>(objects->lastObject()) : nullptr;
  if (object == nullptr) return;

  const std::string text = attributeValue(attributes, "points");
  // One point per space-separated token, empty ones included.
  const auto tokens = static_cast<unsigned long long>(std::count(text.begin(), text.end(), ' ')) + 1;
  // Charged for the whole polygon before a point is made, so it is kept complete or not at all.
  // The text "0,0 32,0 32,-16" has two spaces and costs three records.
  if (!takeRecords(tokens)) return;

  const CCPoint& offset = group->getPositionOffset();
  CCArray* points = CCArray::create();
  size_t start = 0;
  // The comparison includes the end of the text, so empty text or a trailing space still yields a
  // last, empty token. This keeps the number of points equal to the number charged.
  while (start <= text.size()) {
    size_t space = text.find(' ', start);
    if (space == std::string::npos) space = text.size();
    const std::string token = text.substr(start, space - start);
    start = space + 1;

    CCDictionary* point = CCDictionary::create();
    const size_t comma = token.find(',');
    // An empty token, as between two spaces in a row, becomes a point with neither x nor y.
    if (!token.empty()) {
      // Without a comma the whole token is taken as x and the point gets no y. Fractions are cut
      // off, so "12.5" gives 12.
      const std::string first = token.substr(0, comma);
      point->setObject(decimal(readInt(first.c_str()) + truncated(offset.x)), std::string("x"));
    }
    if (comma != std::string::npos) {
      // Anything after a second comma is left out: "3,4,5" is read as x = 3, y = 4.
      const size_t next = token.find(',', comma + 1);
      const std::string second =
          token.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
      // The group's offset is added but y is not turned over as startObject does for the object
      // itself, so point coordinates still grow downward as in the map file.
      point->setObject(decimal(readInt(second.c_str()) + truncated(offset.y)), std::string("y"));
    }
    points->addObject(point);
  }
  object->setObject(points, std::string("points"));
}

}  // namespace cocos2d
