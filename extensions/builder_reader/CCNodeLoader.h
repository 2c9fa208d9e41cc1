/*
 * Declares the loader that turns one node record of a scene file into a node, plus the property
 * type ids and the structs that carry resolved callbacks. Loading splits into virtual steps: a
 * node is created, then its properties are read, and a value obtained by a parse operation is what
 * the apply operation of the same kind takes. Derived loaders change single steps and inherit the
 * rest. The CCBReader is handed through the steps as an argument, so what a loader itself keeps
 * between nodes is its custom properties dictionary.
 */
#pragma once

#include <string>

#include "cocos2dx/base/CCGeometry.h"
#include "cocos2dx/base/CCObject.h"
#include "cocos2dx/base/ccTypes.h"
#include "extensions/controls/CCInvocation.h"

namespace cocos2d {
class CCAnimation;
class CCDictionary;
class CCNode;
class CCSpriteFrame;
class CCTexture2D;
}  // namespace cocos2d

namespace cocos2d::extension {

class CCBReader;

// Property type ids of scene files.
enum {
  // The values are part of the file format, so each one is written out. Renumbering them would
  // make existing files select the wrong kind of property; for instance, a 5 stored for degrees
  // must keep meaning degrees.
  kCCBPropTypePosition = 0,
  kCCBPropTypeSize = 1,
  kCCBPropTypePoint = 2,
  kCCBPropTypePointLock = 3,
  kCCBPropTypeScaleLock = 4,
  kCCBPropTypeDegrees = 5,
  kCCBPropTypeInteger = 6,
  kCCBPropTypeFloat = 7,
  kCCBPropTypeFloatVar = 8,
  kCCBPropTypeCheck = 9,
  kCCBPropTypeSpriteFrame = 10,
  kCCBPropTypeTexture = 11,
  kCCBPropTypeByte = 12,
  kCCBPropTypeColor3 = 13,
  kCCBPropTypeColor4FVar = 14,
  kCCBPropTypeFlip = 15,
  kCCBPropTypeBlendmode = 16,
  kCCBPropTypeFntFile = 17,
  kCCBPropTypeText = 18,
  kCCBPropTypeFontTTF = 19,
  kCCBPropTypeIntegerLabeled = 20,
  kCCBPropTypeBlock = 21,
  kCCBPropTypeAnimation = 22,
  kCCBPropTypeCCBFile = 23,
  kCCBPropTypeString = 24,
  kCCBPropTypeBlockCCControl = 25,
  kCCBPropTypeFloatScale = 26,
  kCCBPropTypeFloatXY = 27,
};

// A resolved block: a member function of the target.
struct BlockData {
  // A pointer to member cannot be called without an object, so the selector is of use only
  // together with target. Both start as null, which stands for a block that was not resolved.
  SEL_MenuHandler selMenuHandler = nullptr;
  // Held as a plain pointer with no retain in this struct, so the target must outlive any use of
  // the block.
  CCObject* target = nullptr;
};

struct BlockCCControlData {
  SEL_CCControlHandler selCCControlHandler = nullptr;
  CCObject* target = nullptr;
  // A mask of control events for which the handler is to be called; 0 selects none.
  unsigned int controlEvents = 0;
};

// A new autoreleased loader of a class.
template <typename Loader>
Loader* createLoader() {
  // The object starts with a reference count of 1, and autorelease hands that one reference to the
  // pool. A caller that keeps the loader must retain it: the count goes to 2, then back to 1 when
  // the pool drains.
  auto* made = new Loader();
  made->autorelease();
  return made;
}

// Creates the node of one node record and applies its properties. One loader
// serves every node of its class; its custom properties belong to the node
// read last. Parse operations read exactly the encoding of their type; pairs
// come as two floats (or bools), colours with variance as two ccColor4F.
class CCNodeLoader : public CCObject {
 public:
  CCNodeLoader();
  ~CCNodeLoader() override;
  static CCNodeLoader* loader();

  virtual CCNode* loadNode(CCNode* parent, CCBReader* reader);
  // Public and separate from loadNode, so properties can also be read into a node that already
  // exists.
  virtual void readProperties(CCNode* node, CCNode* parent, CCBReader* reader);
  // Returns the loader's own pointer without a retain. Use or retain the dictionary before the
  // same loader reads another node, because it describes the last one only.
  virtual CCDictionary* getCustomProperties() { return m_pCustomProperties; }

 protected:
  // The hook for a derived loader to supply an instance of its own node class; the property steps
  // then work on it through the CCNode pointer.
  virtual CCNode* createNode(CCNode* parent, CCBReader* reader);

  // Values follow one another in the file, so an override must consume exactly as many bytes as
  // the encoding has. Reading too few or too many would shift every property after this one.
  virtual CCPoint parsePosition(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName);
  virtual CCPoint parsePoint(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual CCPoint parsePointLock(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual CCSize parseSize(CCNode* node, CCNode* parent, CCBReader* reader);
  // The result goes into an array owned by the caller, which must have room for two floats. The
  // pointer type does not carry that length, so the compiler cannot check it.
  virtual void parseScaleLock(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName, float* scale);
  virtual float parseFloat(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual float parseDegrees(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName);
  virtual float parseFloatScale(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual int parseInteger(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual int parseIntegerLabeled(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual void parseFloatVar(CCNode* node, CCNode* parent, CCBReader* reader, float* valueAndVariance);
  virtual bool parseCheck(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName);
  virtual CCSpriteFrame* parseSpriteFrame(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName);
  virtual CCAnimation* parseAnimation(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual CCTexture2D* parseTexture(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual unsigned char parseByte(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName);
  virtual ccColor3B parseColor3(CCNode* node, CCNode* parent, CCBReader* reader, const char* propertyName);
  // Needs room for two ccColor4F, which is eight floats in all, not one colour of four.
  virtual void parseColor4FVar(CCNode* node, CCNode* parent, CCBReader* reader, ccColor4F* colorAndVariance);
  virtual void parseFlip(CCNode* node, CCNode* parent, CCBReader* reader, bool* flip);
  virtual ccBlendFunc parseBlendFunc(CCNode* node, CCNode* parent, CCBReader* reader);
  // Returned by value, while the matching apply operation takes a const char*. The string must
  // therefore stay alive until that call has returned.
  virtual std::string parseFntFile(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual std::string parseString(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual std::string parseText(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual std::string parseFontTTF(CCNode* node, CCNode* parent, CCBReader* reader);
  // False when no selector was found.
  virtual bool parseBlock(CCNode* node, CCNode* parent, CCBReader* reader, BlockData* block);
  virtual bool parseBlockControl(CCNode* node, CCNode* parent, CCBReader* reader, BlockCCControlData* block);
  virtual CCNode* parseCCBFile(CCNode* node, CCNode* parent, CCBReader* reader);
  virtual void parseFloatXY(CCNode* node, CCNode* parent, CCBReader* reader, float* xy);

  // An override should handle the names its class knows and pass others on to its base class.
  // Otherwise properties that the base class would have set are lost.
  virtual void applyPosition(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader);
  virtual void applyPoint(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader);
  virtual void applyPointLock(CCNode* node, CCNode* parent, const char* name, CCPoint value, CCBReader* reader);
  virtual void applySize(CCNode* node, CCNode* parent, const char* name, CCSize value, CCBReader* reader);
  virtual void applyScaleLock(CCNode* node, CCNode* parent, const char* name, const float* value, CCBReader* reader);
  // Float, degrees and float scale each carry a single float but are separate operations.
  // Overriding one leaves the other two as they were, so pick the one that matches the property's
  // type in the file.
  virtual void applyFloat(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader);
  virtual void applyDegrees(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader);
  virtual void applyFloatScale(CCNode* node, CCNode* parent, const char* name, float value, CCBReader* reader);
  virtual void applyInteger(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader);
  virtual void applyIntegerLabeled(CCNode* node, CCNode* parent, const char* name, int value, CCBReader* reader);
  virtual void applyFloatVar(CCNode* node, CCNode* parent, const char* name, const float* value, CCBReader* reader);
  virtual void applyFloatXY(CCNode* node, CCNode* parent, const char* name, const float* value, CCBReader* reader);
  virtual void applyCheck(CCNode* node, CCNode* parent, const char* name, bool value, CCBReader* reader);
  virtual void applySpriteFrame(CCNode* node, CCNode* parent, const char* name, CCSpriteFrame* value,
                                CCBReader* reader);
  virtual void applyAnimation(CCNode* node, CCNode* parent, const char* name, CCAnimation* value, CCBReader* reader);
  virtual void applyTexture(CCNode* node, CCNode* parent, const char* name, CCTexture2D* value, CCBReader* reader);
  virtual void applyByte(CCNode* node, CCNode* parent, const char* name, unsigned char value, CCBReader* reader);
  virtual void applyColor3(CCNode* node, CCNode* parent, const char* name, ccColor3B value, CCBReader* reader);
  virtual void applyColor4FVar(CCNode* node, CCNode* parent, const char* name, const ccColor4F* value,
                               CCBReader* reader);
  virtual void applyFlip(CCNode* node, CCNode* parent, const char* name, const bool* value, CCBReader* reader);
  virtual void applyBlendFunc(CCNode* node, CCNode* parent, const char* name, ccBlendFunc value, CCBReader* reader);
  // The text is borrowed for the length of the call; an override that keeps it must copy it.
  virtual void applyFntFile(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader);
  virtual void applyString(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader);
  virtual void applyText(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader);
  virtual void applyFontTTF(CCNode* node, CCNode* parent, const char* name, const char* value, CCBReader* reader);
  // Null when the block was not resolved.
  virtual void applyBlock(CCNode* node, CCNode* parent, const char* name, BlockData* value, CCBReader* reader);
  virtual void applyBlockControl(CCNode* node, CCNode* parent, const char* name, BlockCCControlData* value,
                                 CCBReader* reader);
  virtual void applyCCBFile(CCNode* node, CCNode* parent, const char* name, CCNode* value, CCBReader* reader);

  // Logs "Unexpected property" for the name.
  static void unexpectedProperty(const char* name);

 private:
  // Not virtual, so derived loaders alter the handling of a property through the parse and apply
  // operations instead.
  void readProperty(CCNode* node, CCNode* parent, CCBReader* reader, int type, const char* name, bool setProp);
  // Takes an object, so plain values such as a float or a bool have to be wrapped in one before
  // they can be recorded.
  void recordBaseValue(CCObject* value, CCNode* node, CCBReader* reader, const char* propertyName);

  CCDictionary* m_pCustomProperties = nullptr;
};

}  // namespace cocos2d::extension
