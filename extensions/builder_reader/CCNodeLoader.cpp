/*
 * Reads the properties of one node from a scene-file stream and applies them. loadNode creates the
 * node and empties the custom properties; readProperties then walks the property records, and
 * readProperty pairs a parse method with an apply method by type. Parse methods consume the bytes
 * even when the value will not be applied, which keeps the stream aligned, and some also record a
 * base value for animation. Apply methods match the name and are what derived loaders override.
 * Unknown float, integer, flag and string names are kept as custom properties; unknown names of
 * other types are logged.
 */
#include "extensions/builder_reader/CCNodeLoader.h"

#include <set>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccTruncatedInt.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCAnimation.h"
#include "cocos2dx/sprite/CCAnimationCache.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCBReader.h"
#include "extensions/builder_reader/CCBRelativePositioning.h"
#include "extensions/builder_reader/CCBValue.h"

namespace cocos2d::extension {

namespace {

// Gives the text after the last slash: "anim/walk.plist" becomes "walk.plist", a path without a
// slash comes back whole, and one that ends in a slash gives an empty string.
std::string lastPathComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Turns a percentage into a length, so 25 percent of 320 is 80. The result goes through
// ccTruncatedInt and therefore has no fraction.
float percentOf(float whole, float percent) { return static_cast<float>(ccTruncatedInt(whole * percent / 100.0f)); }

bool namesContain(CCArray* names, const char* name) {
  CCObject* object = nullptr;
  CCARRAY_FOREACH(names, object) {
    // Entries that are not strings are passed over rather than treated as a mismatch of the whole
    // list.
    auto* text = dynamic_cast<CCString*>(object);
    if (text != nullptr && text->compare(name) == 0) return true;
  }
  return false;
}

}  // namespace

// The reference that comes with new belongs to this loader, and the destructor's release gives it
// back.
CCNodeLoader::CCNodeLoader() { m_pCustomProperties = new CCDictionary(); }

CCNodeLoader::~CCNodeLoader() { m_pCustomProperties->release(); }

CCNodeLoader* CCNodeLoader::loader() {
  auto* made = new CCNodeLoader();
  made->autorelease();
  return made;
}

// Last stop for a name that no loader in the chain knows. It only logs: the property's bytes have
// been read by then, so loading goes on with the next record.
void CCNodeLoader::unexpectedProperty(const char* name) {
  ccSayOnceOfSource("", ccFormat("Unexpected property: '%s'!\n", name));
}

CCNode* CCNodeLoader::loadNode(CCNode* parent, CCBReader* reader) {
  CCNode* node = createNode(parent, reader);
  // A loader can make several nodes, so what applyFloat, applyInteger, applyCheck and applyString
  // stored for the previous one is dropped here. For the same reason loadNode has to come before
  // readProperties, as calling it afterwards would empty the values just read.
  m_pCustomProperties->removeAllObjects();
  return node;
}

CCNode* CCNodeLoader::createNode(CCNode* parent, CCBReader* reader) {
  (void)parent;
  (void)reader;
  return CCNode::create();
}

// Hands the animation manager the value a property has in the file, but only for properties that
// the reader lists as animated for the moment. The set may be null, which counts as nothing being
// animated. The name must be the one in the file, since it is both the lookup key and the key of
// the stored value.
void CCNodeLoader::recordBaseValue(CCObject* value, CCNode* node, CCBReader* reader, const char* propertyName) {
  std::set<std::string>* animated = reader->getAnimatedProperties();
  if (animated != nullptr && animated->count(propertyName) != 0)
    reader->getAnimationManager()->setBaseValue(value, node, propertyName);
}

void CCNodeLoader::readProperties(CCNode* node, CCNode* parent, CCBReader* reader) {
  // Both counts stand in front of the records, and the regular records come before the extra ones.
  const unsigned int regularCount = reader->readCount();
  const unsigned int extraCount = reader->readCount();
  // The sum is taken in 64 bits because two large 32-bit counts could wrap: 4294967295 + 1 would
  // become 0 and the loop would read nothing. With a huge count in a short file, the hasFailed
  // test ends the loop.
  const unsigned long long total = static_cast<unsigned long long>(regularCount) + extraCount;
  for (unsigned long long i = 0; i < total && !reader->hasFailed(); ++i) {
    const int type = reader->readInt(false);
    const std::string name = reader->readCachedString();
    const unsigned char platform = reader->readByte();
    // One test after the three header fields is enough, as none of them is used before it. Going
    // on would dispatch on a type that was not really read.
    if (reader->hasFailed()) return;
    // Other platform values switch off the apply step only. readProperty is still called for the
    // record, because its value has to be consumed before the next header can be read.
    bool setProp = platform == 0 || platform == 1;
    // With 5 regular and 2 extra properties, the records at index 5 and 6 are extra.
    const bool extra = i >= regularCount;
    CCNode* target = node;
    auto* file = dynamic_cast<CCBFile*>(node);
    if (file != nullptr && file->getFileNode() != nullptr && extra) {
      // A nested document takes only the custom properties its root declares.
      target = file->getFileNode();
      // The extra property goes to the root of the nested document instead of the node that holds
      // it, and only if its name is in the list found in that root's user object. For a name
      // outside the list the value is still read but not applied.
      setProp = setProp && namesContain(dynamic_cast<CCArray*>(target->getUserObject()), name.c_str());
    } else if (file == nullptr && extra && node == reader->getAnimationManager()->getRootNode()) {
      // Extra properties of the document's own root are noted by name in its user object. That
      // list is what the branch above consults when this document is nested in another one, so it
      // has to stay a CCArray of CCString. It is created with the first extra name, and a name is
      // noted even if its platform keeps the value from being applied.
      CCObject* userObject = node->getUserObject();
      if (userObject == nullptr) {
        userObject = CCArray::create();
        node->setUserObject(userObject);
      }
      if (auto* names = dynamic_cast<CCArray*>(userObject)) {
        names->addObject(CCString::create(name));
      } else {
        // A user object of another class is left as it is; the property itself is still read and
        // applied below.
        ccSayOnceOfSource(
            "",
            ccFormat("CCBReader: the root node's user object is not a list of names; '%s' is not noted", name.c_str()));
      }
    }
    readProperty(target, parent, reader, type, name.c_str(), setProp);
  }
}

// Dispatches one record by type. Each case must read every byte of its value whatever setProp
// says, since the next record starts right behind it. A new type therefore needs a parse method
// that consumes its whole encoding, called outside the setProp test, and an apply method called
// inside it.
void CCNodeLoader::readProperty(CCNode* node, CCNode* parent, CCBReader* reader, int type, const char* name,
                                bool setProp) {
  switch (type) {
    case kCCBPropTypePosition: {
      const CCPoint value = parsePosition(node, parent, reader, name);
      if (setProp) applyPosition(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypePoint: {
      const CCPoint value = parsePoint(node, parent, reader);
      if (setProp) applyPoint(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypePointLock: {
      const CCPoint value = parsePointLock(node, parent, reader);
      if (setProp) applyPointLock(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeSize: {
      const CCSize value = parseSize(node, parent, reader);
      if (setProp) applySize(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeScaleLock: {
      // Paired values travel in two-element arrays that live only for this case, so an apply
      // method has to copy what it wants to keep.
      float value[2] = {0, 0};
      parseScaleLock(node, parent, reader, name, value);
      if (setProp) applyScaleLock(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeFloat: {
      const float value = parseFloat(node, parent, reader);
      if (setProp) applyFloat(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeFloatXY: {
      float value[2] = {0, 0};
      parseFloatXY(node, parent, reader, value);
      if (setProp) applyFloatXY(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeDegrees: {
      const float value = parseDegrees(node, parent, reader, name);
      if (setProp) applyDegrees(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeFloatScale: {
      const float value = parseFloatScale(node, parent, reader);
      if (setProp) applyFloatScale(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeInteger: {
      const int value = parseInteger(node, parent, reader);
      if (setProp) applyInteger(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeIntegerLabeled: {
      const int value = parseIntegerLabeled(node, parent, reader);
      if (setProp) applyIntegerLabeled(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeFloatVar: {
      float value[2] = {0, 0};
      parseFloatVar(node, parent, reader, value);
      if (setProp) applyFloatVar(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeCheck: {
      const bool value = parseCheck(node, parent, reader, name);
      if (setProp) applyCheck(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeSpriteFrame: {
      // May be null when the names could not be read or no frame was found. The apply call is made
      // all the same, so overrides have to test for it.
      CCSpriteFrame* value = parseSpriteFrame(node, parent, reader, name);
      if (setProp) applySpriteFrame(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeAnimation: {
      CCAnimation* value = parseAnimation(node, parent, reader);
      if (setProp) applyAnimation(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeTexture: {
      CCTexture2D* value = parseTexture(node, parent, reader);
      if (setProp) applyTexture(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeByte: {
      const unsigned char value = parseByte(node, parent, reader, name);
      if (setProp) applyByte(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeColor3: {
      const ccColor3B value = parseColor3(node, parent, reader, name);
      if (setProp) applyColor3(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeColor4FVar: {
      ccColor4F value[2] = {};
      parseColor4FVar(node, parent, reader, value);
      if (setProp) applyColor4FVar(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeFlip: {
      bool value[2] = {false, false};
      parseFlip(node, parent, reader, value);
      if (setProp) applyFlip(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeBlendmode: {
      const ccBlendFunc value = parseBlendFunc(node, parent, reader);
      if (setProp) applyBlendFunc(node, parent, name, value, reader);
      break;
    }
    case kCCBPropTypeFntFile: {
      const std::string value = parseFntFile(node, parent, reader);
      std::string path;
      // The name is always read, but resolved only if it will be applied. If resolveFileName
      // fails, the apply method is not called and the node keeps its present font.
      if (setProp && reader->resolveFileName(value, "font", &path))
        applyFntFile(node, parent, name, path.c_str(), reader);
      break;
    }
    case kCCBPropTypeFontTTF: {
      const std::string value = parseFontTTF(node, parent, reader);
      if (setProp) applyFontTTF(node, parent, name, value.c_str(), reader);
      break;
    }
    case kCCBPropTypeString: {
      // The local string owns the characters, so the pointer given to the apply method is valid
      // only during that call.
      const std::string value = parseString(node, parent, reader);
      if (setProp) applyString(node, parent, name, value.c_str(), reader);
      break;
    }
    case kCCBPropTypeText: {
      const std::string value = parseText(node, parent, reader);
      if (setProp) applyText(node, parent, name, value.c_str(), reader);
      break;
    }
    case kCCBPropTypeBlock: {
      BlockData block;
      const bool found = parseBlock(node, parent, reader, &block);
      // A menu block is passed on even when no selector was found, then as null, so that the name
      // is still checked. The block lives on the stack, and an apply method must take its target
      // and selector out of it rather than keep the pointer.
      if (setProp) applyBlock(node, parent, name, found ? &block : nullptr, reader);
      break;
    }
    case kCCBPropTypeBlockCCControl: {
      BlockCCControlData block;
      const bool found = parseBlockControl(node, parent, reader, &block);
      // Here the call is dropped when nothing was found, unlike the menu block above, so
      // applyBlockControl can rely on a filled block.
      if (setProp && found) applyBlockControl(node, parent, name, &block, reader);
      break;
    }
    case kCCBPropTypeCCBFile: {
      CCNode* value = parseCCBFile(node, parent, reader);
      if (setProp) applyCCBFile(node, parent, name, value, reader);
      break;
    }
    default:
      ccSayOnceOfSource("", ccFormat("Unexpected property type: '%d'!\n", type));
      break;
  }
}

CCPoint CCNodeLoader::parsePosition(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName) {
  const float x = reader->readFloat();
  const float y = reader->readFloat();
  const int type = reader->readInt(false);
  // The type may make the position relative to the space the parent offers, so the container size
  // is fetched before resolvePosition is called.
  const CCSize container = reader->getAnimationManager()->getContainerSize(parent);
  const CCPoint position = resolvePosition(CCPoint(x, y), type, container);
  node->setPosition(position);
  // The base value holds x, y and the type as they stand in the file, not the resolved point. The
  // closing nullptr ends the variable argument list of CCArray::create and must stay last.
  recordBaseValue(CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr), node,
                  reader, propertyName);
  return position;
}

CCPoint CCNodeLoader::parsePoint(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  // The two reads are separate statements because C++ does not fix the order in which arguments
  // are evaluated; inside the CCPoint call x and y could be swapped.
  const float x = reader->readFloat();
  const float y = reader->readFloat();
  return CCPoint(x, y);
}

CCPoint CCNodeLoader::parsePointLock(CCNode* node, CCNode* parent, CCBReader* reader) {
  return parsePoint(node, parent, reader);
}

CCSize CCNodeLoader::parseSize(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  float width = reader->readFloat();
  float height = reader->readFloat();
  const int type = reader->readInt(false);
  const CCSize container = reader->getAnimationManager()->getContainerSize(parent);
  // The type says how the two numbers relate to the container. In a container of 480 by 320, type
  // 1 turns 50 and 25 into 240 by 80, and type 2 turns 20 and 10 into 460 by 310. Types 3 and 4
  // treat only the width or only the height as a percentage and keep the other number as read.
  switch (type) {
    case 0:
      break;
    case 1:
      width = percentOf(container.width, width);
      height = percentOf(container.height, height);
      break;
    case 2:
      width = container.width - width;
      height = container.height - height;
      break;
    case 3:
      width = percentOf(container.width, width);
      break;
    case 4:
      height = percentOf(container.height, height);
      break;
    case 5:
      width *= CCBReader::getResolutionScale();
      height *= CCBReader::getResolutionScale();
      break;
    // An unknown type is logged and the two numbers are used unchanged, as for type 0.
    default:
      ccSayOnceOfSource("", ccFormat("Unknown CCB type."));
      break;
  }
  return CCSize(width, height);
}

void CCNodeLoader::parseScaleLock(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName,
                                  float* scale) {
  (void)parent;
  float x = reader->readFloat();
  float y = reader->readFloat();
  const int type = reader->readInt(false);
  // Both this call and the base value get the numbers as read together with their type. They must
  // come before the multiplication below, or the scale would already be in the numbers while the
  // type still asked for it.
  applyRelativeScale(node, x, y, type);
  recordBaseValue(CCArray::create(CCBValue::create(x), CCBValue::create(y), CCBValue::create(type), nullptr), node,
                  reader, propertyName);
  // Brings the result for applyScaleLock into line with the type: with a resolution scale of 2, a
  // stored 0.5 is returned as 1.0. Other types return the numbers as read.
  if (type == 1) {
    x *= CCBReader::getResolutionScale();
    y *= CCBReader::getResolutionScale();
  }
  scale[0] = x;
  scale[1] = y;
}

float CCNodeLoader::parseFloat(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  return reader->readFloat();
}

float CCNodeLoader::parseDegrees(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName) {
  (void)parent;
  const float degrees = reader->readFloat();
  // The angle is recorded as a float box, so its base value keeps the fraction.
  recordBaseValue(CCBValue::create(degrees), node, reader, propertyName);
  return degrees;
}

float CCNodeLoader::parseFloatScale(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  float value = reader->readFloat();
  // The type is read inside the condition, so this line also moves the stream past it. With a
  // resolution scale of 2, a value of 12 and type 1 gives 24; for other types it stays 12.
  if (reader->readInt(false) == 1) value *= CCBReader::getResolutionScale();
  return value;
}

int CCNodeLoader::parseInteger(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  // The only readInt call in these parse methods that passes true; types, event masks and blend
  // factors are read with false. The flag has to match the way the number was written.
  return reader->readInt(true);
}

int CCNodeLoader::parseIntegerLabeled(CCNode* node, CCNode* parent, CCBReader* reader) {
  return parseInteger(node, parent, reader);
}

void CCNodeLoader::parseFloatVar(CCNode* node, CCNode* parent, CCBReader* reader, float* valueAndVariance) {
  (void)node;
  (void)parent;
  // The value comes first and its variance second, and the apply methods receive them in that
  // order.
  valueAndVariance[0] = reader->readFloat();
  valueAndVariance[1] = reader->readFloat();
}

bool CCNodeLoader::parseCheck(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName) {
  (void)parent;
  const bool value = reader->readBool();
  recordBaseValue(CCBValue::create(value), node, reader, propertyName);
  return value;
}

CCSpriteFrame* CCNodeLoader::parseSpriteFrame(CCNode* node, CCNode* parent, CCBReader* reader,
                                              const char* propertyName) {
  (void)parent;
  const std::string sheet = reader->readCachedString();
  const std::string file = reader->readCachedString();
  // Both names are consumed before this test, and a failed reader is not asked for a frame.
  if (reader->hasFailed()) return nullptr;
  CCSpriteFrame* frame = reader->spriteFrameFor(sheet, file);
  // A frame that was not found is not recorded, so the animation manager gets no null base value
  // from here.
  if (frame != nullptr) recordBaseValue(frame, node, reader, propertyName);
  return frame;
}

CCAnimation* CCNodeLoader::parseAnimation(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  // Only the last path component of the file and of the animation name is used, so directories in
  // either are dropped. The file is read before the name, matching the order in the stream.
  const std::string file = lastPathComponent(reader->getCCBRootPath() + reader->readCachedString());
  const std::string name = lastPathComponent(reader->readCachedString());
  // An empty name means there is no animation to look up, so the file is not loaded into the cache
  // either.
  if (reader->hasFailed() || name.empty()) return nullptr;
  CCAnimationCache* cache = CCAnimationCache::sharedAnimationCache();
  // The file has to be added before the lookup, since the name is searched for in the shared
  // cache.
  cache->addAnimationsWithFile(file.c_str());
  return cache->animationByName(name.c_str());
}

CCTexture2D* CCNodeLoader::parseTexture(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  const std::string file = reader->readCachedString();
  std::string path;
  // The tests run from left to right, so an unread or empty name is never resolved. In each of
  // these cases the result is null, which is then passed to applyTexture.
  if (reader->hasFailed() || file.empty() || !reader->resolveFileName(file, "texture", &path)) return nullptr;
  return CCTextureCache::sharedTextureCache()->addImage(path.c_str());
}

unsigned char CCNodeLoader::parseByte(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName) {
  (void)parent;
  const unsigned char value = reader->readByte();
  recordBaseValue(CCBValue::create(value), node, reader, propertyName);
  return value;
}

ccColor3B CCNodeLoader::parseColor3(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName) {
  (void)parent;
  ccColor3B color;
  // One byte for each channel, in the order red, green, blue. The reads are separate statements so
  // that this order is kept.
  color.r = reader->readByte();
  color.g = reader->readByte();
  color.b = reader->readByte();
  // The colour is boxed in its own wrapper class, as CCBValue has no kind for it.
  recordBaseValue(ccColor3BWapper::create(color), node, reader, propertyName);
  return color;
}

void CCNodeLoader::parseColor4FVar(CCNode* node, CCNode* parent, CCBReader* reader, ccColor4F* colorAndVariance) {
  (void)node;
  (void)parent;
  // Eight floats in all: the colour goes into entry 0 and its variance into entry 1.
  for (int i = 0; i < 2; ++i) {
    colorAndVariance[i].r = reader->readFloat();
    colorAndVariance[i].g = reader->readFloat();
    colorAndVariance[i].b = reader->readFloat();
    colorAndVariance[i].a = reader->readFloat();
  }
}

void CCNodeLoader::parseFlip(CCNode* node, CCNode* parent, CCBReader* reader, bool* flip) {
  (void)node;
  (void)parent;
  // The horizontal or vertical meaning is left to the apply method; the order of the two flags
  // here is the order in the file.
  flip[0] = reader->readBool();
  flip[1] = reader->readBool();
}

ccBlendFunc CCNodeLoader::parseBlendFunc(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  ccBlendFunc blend;
  // The source factor is stored before the destination factor, and both are taken over as numbers
  // without a check against the known constants.
  blend.src = static_cast<GLenum>(reader->readInt(false));
  blend.dst = static_cast<GLenum>(reader->readInt(false));
  return blend;
}

std::string CCNodeLoader::parseFntFile(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  (void)parent;
  // Returns the name as it stands in the file. Turning it into a path is left to readProperty,
  // which is why the string, text and font name readers can share this method.
  return reader->readCachedString();
}

std::string CCNodeLoader::parseString(CCNode* node, CCNode* parent, CCBReader* reader) {
  return parseFntFile(node, parent, reader);
}

std::string CCNodeLoader::parseText(CCNode* node, CCNode* parent, CCBReader* reader) {
  return parseFntFile(node, parent, reader);
}

std::string CCNodeLoader::parseFontTTF(CCNode* node, CCNode* parent, CCBReader* reader) {
  return parseFntFile(node, parent, reader);
}

namespace {

// Where a block of a script-controlled document goes, or the target a native one resolves against.
CCObject* blockTarget(CCNode* node, CCBReader* reader, const std::string& selectorName, int targetType,
                      unsigned int controlEvents, bool* handled) {
  *handled = false;
  // Type 0 means that no callback is wanted. Reporting it as handled makes the callers stop before
  // they look for a selector.
  if (targetType == 0) {
    *handled = true;
    return nullptr;
  }
  if (reader->isScriptControlled()) {
    // A script-controlled document resolves nothing here; the callback is only noted, with the
    // document for type 1 and with the owner for any other non-zero type. Node, name and events go
    // into three parallel lists, so they must be added together to stay at the same index.
    if (targetType == 1) {
      reader->getAnimationManager()->addDocumentCallbackNode(node);
      reader->getAnimationManager()->addDocumentCallbackName(selectorName);
      reader->getAnimationManager()->addDocumentCallbackControlEvents(controlEvents);
    } else {
      reader->addOwnerCallbackNode(node);
      reader->addOwnerCallbackName(selectorName);
      reader->addOwnerCallbackControlEvents(controlEvents);
    }
    *handled = true;
    return nullptr;
  }
  // In a native document type 1 is the root node and type 2 the owner. Any other type gives null,
  // which the callers take as no callback.
  if (targetType == 1) return reader->getAnimationManager()->getRootNode();
  if (targetType == 2) return reader->getOwner();
  return nullptr;
}

}  // namespace

bool CCNodeLoader::parseBlock(CCNode* node, CCNode* parent, CCBReader* reader, BlockData* block) {
  (void)parent;
  const std::string selectorName = reader->readCachedString();
  const int targetType = reader->readInt(false);
  // Both fields are read before the first return, so the stream is past the block whatever the
  // outcome.
  if (reader->hasFailed()) return false;
  bool handled = false;
  // A menu callback has no event mask in the file, so a fixed 1 is passed to give the script lists
  // an entry for this node as well.
  CCObject* target = blockTarget(node, reader, selectorName, targetType, 1, &handled);
  if (handled || target == nullptr || selectorName.empty()) return false;
  SEL_MenuHandler selector = nullptr;
  // The target itself is asked first if it implements the resolver interface; the reader's
  // resolver is a fallback for targets that do not, or that return null for this name.
  if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
    selector = resolver->resolveMenuItemSelector(target, selectorName.c_str());
  if (selector == nullptr && reader->getCCBSelectorResolver() != nullptr)
    selector = reader->getCCBSelectorResolver()->resolveMenuItemSelector(target, selectorName.c_str());
  // The block is filled only after this point, so a false result leaves it untouched.
  if (selector == nullptr) return false;
  block->selMenuHandler = selector;
  block->target = target;
  return true;
}

bool CCNodeLoader::parseBlockControl(CCNode* node, CCNode* parent, CCBReader* reader, BlockCCControlData* block) {
  (void)parent;
  const std::string selectorName = reader->readCachedString();
  const int targetType = reader->readInt(false);
  // The event mask follows the target type and is read even if the callback turns out to be
  // unusable. Without this read the next record would start in the wrong place.
  const auto controlEvents = static_cast<unsigned int>(reader->readInt(false));
  if (reader->hasFailed()) return false;
  bool handled = false;
  // Here the real mask is passed, so a script callback is noted with the events it was meant for.
  CCObject* target = blockTarget(node, reader, selectorName, targetType, controlEvents, &handled);
  if (handled || target == nullptr || selectorName.empty()) return false;
  SEL_CCControlHandler selector = nullptr;
  // The same search order as for menu items: the target first, then the reader's resolver. A
  // selector that neither knows makes the method return false, and the control gets no action.
  if (auto* resolver = dynamic_cast<CCBSelectorResolver*>(target))
    selector = resolver->resolveControlSelector(target, selectorName.c_str());
  if (selector == nullptr && reader->getCCBSelectorResolver() != nullptr)
    selector = reader->getCCBSelectorResolver()->resolveControlSelector(target, selectorName.c_str());
  if (selector == nullptr) return false;
  block->selCCControlHandler = selector;
  block->target = target;
  block->controlEvents = controlEvents;
  return true;
}

CCNode* CCNodeLoader::parseCCBFile(CCNode* node, CCNode* parent, CCBReader* reader) {
  (void)node;
  const std::string fileName = reader->readCachedString();
  if (reader->hasFailed()) return nullptr;
  // Control passes back to the reader for the whole nested document, which gets this node's parent
  // and not the node itself.
  return reader->loadNestedFile(fileName, parent);
}

void CCNodeLoader::parseFloatXY(CCNode* node, CCNode* parent, CCBReader* reader, float* xy) {
  (void)node;
  (void)parent;
  xy[0] = reader->readFloat();
  xy[1] = reader->readFloat();
}

void CCNodeLoader::applyPosition(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  if (std::string(name) == "position") {
    node->setPosition(value);
  } else {
    unexpectedProperty(name);
  }
}

void CCNodeLoader::applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  // Only the anchor is a plain point on a basic node; other points need an override in a derived
  // loader.
  if (std::string(name) == "anchorPoint") {
    node->setAnchorPoint(value);
  } else {
    unexpectedProperty(name);
  }
}

void CCNodeLoader::applyPointLock(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  if (std::string(name) == "contentSize") {
    node->setContentSize(value);
  } else {
    unexpectedProperty(name);
  }
}

void CCNodeLoader::applyScaleLock(CCNode* node, CCNode* parent, const char* name, const float* value,
                                  CCBReader* reader) {
  (void)parent;
  (void)reader;
  if (std::string(name) == "scale") {
    // Entry 0 is the horizontal and entry 1 the vertical factor, with the resolution scale already
    // included by parseScaleLock.
    node->setScaleX(value[0]);
    node->setScaleY(value[1]);
  } else {
    unexpectedProperty(name);
  }
}

void CCNodeLoader::applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)reader;
  // A basic node has no float property of its own, so any name is accepted and stored. Nothing is
  // logged for it, and a second value under the same name replaces the first.
  m_pCustomProperties->setObject(CCBValue::create(value), name);
}

void CCNodeLoader::applyDegrees(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  // The combined angle and the two single axes are separate properties, and each one present is
  // applied in the order of the file.
  const std::string property = name;
  if (property == "rotation") {
    node->setRotation(value);
  } else if (property == "rotationX") {
    node->setRotationX(value);
  } else if (property == "rotationY") {
    node->setRotationY(value);
  } else {
    unexpectedProperty(name);
  }
}

void CCNodeLoader::applyFloatScale(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyInteger(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  // Only the tag goes to the node itself. Any other integer is boxed as a custom property, so a
  // misspelled name is stored without a log entry.
  if (std::string(name) == "tag") {
    node->setTag(value);
  } else {
    m_pCustomProperties->setObject(CCBValue::create(value), name);
  }
}

void CCNodeLoader::applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyFloatVar(CCNode* node, CCNode* parent, const char* name, const float* value,
                                 CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyFloatXY(CCNode* node, CCNode* parent, const char* name, const float* value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  if (std::string(name) == "skew") {
    // The two entries are the x and y skew in the order parseFloatXY read them.
    node->setSkewX(value[0]);
    node->setSkewY(value[1]);
  } else {
    unexpectedProperty(name);
  }
}

void CCNodeLoader::applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader) {
  (void)parent;
  (void)reader;
  const std::string property = name;
  if (property == "visible") {
    node->setVisible(value);
  } else if (property == "ignoreAnchorPointForPosition") {
    node->ignoreAnchorPointForPosition(value);
  } else {
    // Derived loaders send flags here that they do not know, so a flag must be caught earlier if
    // it should not show up among the custom properties.
    m_pCustomProperties->setObject(CCBValue::create(value), name);
  }
}

void CCNodeLoader::applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                                    CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  // A basic node draws no frame, so the name is reported whether or not a frame was found.
  unexpectedProperty(name);
}

void CCNodeLoader::applyAnimation(CCNode* node, CCNode* parent, const char* name, CCAnimation* value,
                                  CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyTexture(CCNode* node, CCNode* parent, const char* name, CCTexture2D* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  // Loaders for nodes with a colour catch their own names first; what gets here is a colour the
  // node's class has no use for.
  unexpectedProperty(name);
}

void CCNodeLoader::applyColor4FVar(CCNode* node, CCNode* parent, const char* name, const ccColor4F* value,
                                   CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyFlip(CCNode* node, CCNode* parent, const char* name, const bool* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value,
                                  CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyFntFile(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyString(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)reader;
  // Stored under its name like the other custom values. The box keeps its own copy of the
  // characters, which matters because the pointer is valid only during this call.
  m_pCustomProperties->setObject(CCBValue::create(value), name);
}

void CCNodeLoader::applyText(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  // Text is not kept as a custom property, unlike a plain string; a name that no derived loader
  // takes is only logged.
  unexpectedProperty(name);
}

void CCNodeLoader::applyFontTTF(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyBlock(CCNode* node, CCNode* parent, const char* name, BlockData* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  // The name is reported even if the value is null, since parseBlock's failure does not stop
  // readProperty from calling this method.
  unexpectedProperty(name);
}

void CCNodeLoader::applyBlockControl(CCNode* node, CCNode* parent, const char* name, BlockCCControlData* value,
                                     CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  unexpectedProperty(name);
}

void CCNodeLoader::applyCCBFile(CCNode* node, CCNode* parent, const char* name, CCNode* value, CCBReader* reader) {
  (void)node;
  (void)parent;
  (void)value;
  (void)reader;
  // The nested node in value is not attached to anything here; a loader that wants to show it has
  // to override this method.
  unexpectedProperty(name);
}

}  // namespace cocos2d::extension
