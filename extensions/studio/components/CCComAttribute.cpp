/*
 * Keeps a component's data in two layers: a dictionary of boxed values filled by the setters, and
 * a JSON document filled by parse. Each getter asks stored first and turns to member only when the
 * dictionary has no entry for the key. serialize resolves the path in a scene entry and hands it
 * to parse, which replaces the document but leaves the dictionary alone.
 */
#include "extensions/studio/components/CCComAttribute.h"

#include <memory>
#include <string>

#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/components/ComponentFields.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::extension {

using cocostudio::JsonReadHelper;

namespace {

CCObject* createAttribute() { return CCComAttribute::create(); }

// Nothing in this file reads the variable; building it at program start is what hands the class
// name and the create function to the factory's entry type.
cocostudio::ObjectFactory::TypeEntry s_attributeEntry("CCComAttribute", &createAttribute);

const ComponentLayout kAttributeLayout{3, -1, -1};

}  // namespace

CCComAttribute::CCComAttribute() { m_strName = "CCComAttribute"; }

CCComAttribute::~CCComAttribute() { CC_SAFE_RELEASE_NULL(m_pValues); }

CCComAttribute* CCComAttribute::create() {
  auto* attribute = new CCComAttribute();
  if (!attribute->init()) {
    attribute->release();
    return nullptr;
  }
  attribute->autorelease();
  return attribute;
}

bool CCComAttribute::init() {
  // The null check lets a second init keep the values already set. The retain is needed because
  // the dictionary comes back autoreleased and would otherwise go with the pool; the destructor
  // releases it.
  if (m_pValues == nullptr) {
    m_pValues = CCDictionary::create();
    m_pValues->retain();
  }
  return true;
}

// A later set replaces the boxed object whatever its kind: setInt("hp", 5) and then setFloat("hp",
// 1.5f) leaves a CCFloat, so getInt("hp", 7) gives 7.
void CCComAttribute::setInt(const char* key, int value) {
  if (key != nullptr && m_pValues != nullptr) m_pValues->setObject(CCInteger::create(value), std::string(key));
}

void CCComAttribute::setFloat(const char* key, float value) {
  if (key != nullptr && m_pValues != nullptr) m_pValues->setObject(CCFloat::create(value), std::string(key));
}

void CCComAttribute::setBool(const char* key, bool value) {
  if (key != nullptr && m_pValues != nullptr) m_pValues->setObject(CCBool::create(value), std::string(key));
}

void CCComAttribute::setCString(const char* key, const char* value) {
  if (key == nullptr || m_pValues == nullptr) return;
  // A null value is stored as an empty string, so the key counts as set and getCString returns ""
  // instead of the caller's default.
  m_pValues->setObject(CCString::create(value != nullptr ? value : ""), std::string(key));
}

CCObject* CCComAttribute::stored(const char* key) const {
  if (key == nullptr || m_pValues == nullptr) return nullptr;
  return m_pValues->objectForKey(std::string(key));
}

// Until a parse succeeds the document is not an object, so lookups end in the shared null value,
// which fails the getters' type tests and yields their defaults.
const rapidjson::Value& CCComAttribute::member(const char* key) const {
  if (key == nullptr || !m_document.IsObject()) return JsonReadHelper::nullValue();
  return JsonReadHelper::shared()->getMember(m_document, key);
}

int CCComAttribute::getInt(const char* key, int defaultValue) const {
  if (CCObject* value = stored(key)) {
    auto* number = dynamic_cast<CCInteger*>(value);
    return number != nullptr ? number->getValue() : defaultValue;
  }
  const rapidjson::Value& value = member(key);
  return value.IsNumber() ? JsonReadHelper::shared()->getInt(m_document, key, defaultValue) : defaultValue;
}

// Run-time values need the exact box, while file values need only be numbers: after
// setInt("speed", 3) this returns the default, but a 3 in the file is read as a float.
float CCComAttribute::getFloat(const char* key, float defaultValue) const {
  if (CCObject* value = stored(key)) {
    auto* number = dynamic_cast<CCFloat*>(value);
    return number != nullptr ? number->getValue() : defaultValue;
  }
  const rapidjson::Value& value = member(key);
  return value.IsNumber() ? JsonReadHelper::shared()->getFloat(m_document, key, defaultValue) : defaultValue;
}

bool CCComAttribute::getBool(const char* key, bool defaultValue) const {
  if (CCObject* value = stored(key)) {
    auto* flag = dynamic_cast<CCBool*>(value);
    return flag != nullptr ? flag->getValue() : defaultValue;
  }
  const rapidjson::Value& value = member(key);
  return value.IsBool() ? value.GetBool() : defaultValue;
}

// The pointer belongs to the stored string or the document, so copy the text before the key is set
// again or another file is parsed.
const char* CCComAttribute::getCString(const char* key, const char* defaultValue) const {
  if (CCObject* value = stored(key)) {
    auto* text = dynamic_cast<CCString*>(value);
    return text != nullptr ? text->getCString() : defaultValue;
  }
  const rapidjson::Value& value = member(key);
  return value.IsString() ? value.GetString() : defaultValue;
}

bool CCComAttribute::parse(const std::string& path) {
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "r", &size));
  if (bytes == nullptr || size == 0 || bytes[0] == 0) {
    ccSayFileNotRead("attribute file", path);
    return false;
  }
  // Parsing into a local means a malformed file leaves the previous document in place.
  rapidjson::Document document;
  if (!JsonReadHelper::parse(document, reinterpret_cast<const char*>(bytes.get()), size, path.c_str())) return false;
  m_document.Swap(document);
  return true;
}

bool CCComAttribute::serialize(void* data) {
  ComponentFields fields;
  if (!readComponentFields(data, kAttributeLayout, &fields)) return false;
  if (!fields.hasClassName || !fields.hasFileData || !fields.hasPath || fields.resourceType != 0) return false;
  setName(fields.name.c_str());
  std::string path;
  if (!resolveSceneResource(fields.path, &path)) return false;
  return parse(path);
}

}  // namespace cocos2d::extension
