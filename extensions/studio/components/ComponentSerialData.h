#pragma once

#include <rapidjson/document.h>

namespace cocostudio {
class CsbDocument;
class CsbNode;
}  // namespace cocostudio

namespace cocos2d::extension {

// What the scene reader hands to a component's serialize: the component's
// JSON object, or its object node in a binary scene with that document.
struct ComponentSerialData {
  const rapidjson::Value* jsonValue = nullptr;
  // The component object itself, so that members taken by position are read
  // only when its child count holds them.
  const cocostudio::CsbNode* binaryNode = nullptr;
  const cocostudio::CsbDocument* binaryDocument = nullptr;
};

}  // namespace cocos2d::extension
