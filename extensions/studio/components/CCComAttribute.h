#pragma once

#include <rapidjson/document.h>

#include "cocos2dx/node/CCComponent.h"

namespace cocos2d {
class CCDictionary;
}

namespace cocos2d::extension {

// A key/value table: values set at run time, over the members of a JSON
// file read by parse (a key set at run time hides the file's member).
class CCComAttribute : public CCComponent {
 public:
  CCComAttribute();
  ~CCComAttribute() override;

  // Autoreleased.
  static CCComAttribute* create();

  // Creates the table.
  bool init() override;
  // data is a ComponentSerialData naming the file, with resource type 0.
  bool serialize(void* data) override;

  void setInt(const char* key, int value);
  void setFloat(const char* key, float value);
  void setBool(const char* key, bool value);
  void setCString(const char* key, const char* value);

  // A key stored at run time with a value of another kind gives the default.
  int getInt(const char* key, int defaultValue = 0) const;
  float getFloat(const char* key, float defaultValue = 0.0f) const;
  bool getBool(const char* key, bool defaultValue = false) const;
  const char* getCString(const char* key, const char* defaultValue = nullptr) const;

  // Reads the whole file as the JSON document behind the table; false when
  // it cannot be read or does not parse.
  bool parse(const std::string& path);

 private:
  CCObject* stored(const char* key) const;
  const rapidjson::Value& member(const char* key) const;

  CCDictionary* m_pValues = nullptr;
  rapidjson::Document m_document;
};

}  // namespace cocos2d::extension
