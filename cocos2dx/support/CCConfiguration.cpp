/*
 * Keeps GL facts twice, as plain members for quick getters and as boxed objects in one dictionary
 * that the typed look-ups read. init fills in the engine's own settings, gatherGPUInfo queries GL
 * and passes the result to applyGPUInfo, and loadConfigFile merges a file's settings in. GL facts
 * need a current context, so they are gathered apart from the creation of the shared instance.
 */
#include "cocos2dx/support/CCConfiguration.h"

#include "cocos2dx/base/CCBoxedValues.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/base/ccVersion.h"
#include "cocos2dx/platform/CCGL.h"
#include "cocos2dx/script/ccMistakes.h"

namespace cocos2d {

namespace {

CCConfiguration* sharedInstance = nullptr;
// Held outside the instance, so it can be set before the first sharedConfiguration and outlasts a
// purge.
CCConfiguration::DefaultsReloader defaultsReloader = nullptr;

// glGetString may answer null, which must not reach the std::string constructor.
std::string glString(GLenum name) {
  const GLubyte* text = glGetString(name);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

int glInteger(GLenum name) {
  // A query that fails writes nothing, so the result is then 0 and not an indeterminate value.
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

}  // namespace

CCConfiguration* CCConfiguration::sharedConfiguration() {
  if (sharedInstance == nullptr) {
    sharedInstance = new CCConfiguration();
    sharedInstance->init();
    ccRegisterSharedPurge(purgeSharedConfiguration);
  }
  return sharedInstance;
}

// Nulling the pointer makes the next sharedConfiguration start afresh: gathered GL facts and
// loaded settings are gone by then.
void CCConfiguration::purgeSharedConfiguration() { CC_SAFE_RELEASE_NULL(sharedInstance); }

void CCConfiguration::setDefaultsReloader(DefaultsReloader reloader) { defaultsReloader = reloader; }

CCConfiguration::~CCConfiguration() { CC_SAFE_RELEASE(valueDict_); }

bool CCConfiguration::init() {
  // The dictionary has to exist first, since setObject silently ignores settings without it.
  valueDict_ = new CCDictionary();
  setObject("cocos2d.x.version", CCString::create(ccEngineVersion()));
  setObject("cocos2d.x.compiled_with_profiler", CCBool::create(false));
  setObject("cocos2d.x.compiled_with_gl_state_cache", CCBool::create(true));
  return true;
}

int CCConfiguration::gatheredMaxTextureSize() {
  // A size of 0 stands for not gathered. Without a GL context it stays 0, and the next call tries
  // again.
  if (maxTextureSize_ <= 0) gatherGPUInfo();
  return maxTextureSize_;
}

void CCConfiguration::gatherGPUInfo() {
  GPUInfo info;
  const GLubyte* vendor = glGetString(GL_VENDOR);
  // A null vendor is taken as the sign of no context. Returning before applyGPUInfo leaves earlier
  // facts as they were.
  if (vendor == nullptr) {
    CCLog("CCConfiguration: no current GL context; GPU facts not gathered");
    return;
  }
  info.vendor = reinterpret_cast<const char*>(vendor);
  info.renderer = glString(GL_RENDERER);
  info.version = glString(GL_VERSION);
  info.extensions = glString(GL_EXTENSIONS);
  info.maxTextureSize = glInteger(GL_MAX_TEXTURE_SIZE);
  info.maxTextureUnits = glInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS);
  // The sample limit is an extension's enum: asked only where it exists, so
  // that GL raises no error.
  if (info.extensions.find("GL_APPLE_framebuffer_multisample") != std::string::npos)
    info.maxSamplesAllowed = glInteger(GL_MAX_SAMPLES_APPLE);
  applyGPUInfo(info);
  CHECK_GL_ERROR_DEBUG();
}

void CCConfiguration::applyGPUInfo(const GPUInfo& info) {
  // The extension text and its flag must be set before the checks below, which answer false
  // without the flag.
  glExtensions_ = info.extensions;
  hasGLExtensions_ = true;
  maxTextureSize_ = info.maxTextureSize;
  maxTextureUnits_ = info.maxTextureUnits;
  maxSamplesAllowed_ = info.maxSamplesAllowed;
  pvrtcSupported_ = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
  // Set without asking the extension list, unlike its neighbours.
  npotSupported_ = true;
  bgra8888Supported_ = checkForGLExtension("GL_IMG_texture_format_BGRA888");
  discardFramebufferSupported_ = checkForGLExtension("GL_EXT_discard_framebuffer");
  // The name has no vendor prefix and the check is a substring search, so both
  // GL_OES_vertex_array_object and GL_ARB_vertex_array_object match.
  shareableVaoSupported_ = checkForGLExtension("vertex_array_object");

  // setObject replaces, so a second gathering updates these settings, and they also override
  // "gl.*" values that a file loaded earlier had supplied.
  setObject("gl.vendor", CCString::create(info.vendor));
  setObject("gl.renderer", CCString::create(info.renderer));
  setObject("gl.version", CCString::create(info.version));
  setObject("gl.max_texture_size", CCInteger::create(maxTextureSize_));
  setObject("gl.max_texture_units", CCInteger::create(maxTextureUnits_));
  setObject("gl.max_samples_allowed", CCInteger::create(maxSamplesAllowed_));
  setObject("gl.supports_PVRTC", CCBool::create(pvrtcSupported_));
  setObject("gl.supports_NPOT", CCBool::create(npotSupported_));
  setObject("gl.supports_BGRA8888", CCBool::create(bgra8888Supported_));
  setObject("gl.supports_discard_framebuffer", CCBool::create(discardFramebufferSupported_));
  setObject("gl.supports_vertex_array_object", CCBool::create(shareableVaoSupported_));
}

bool CCConfiguration::checkForGLExtension(const std::string& name) const {
  return hasGLExtensions_ && glExtensions_.find(name) != std::string::npos;
}

const char* CCConfiguration::getCString(const char* key, const char* defaultValue) const {
  // dynamic_cast of null gives null, so a missing key and a setting of another type both end at
  // defaultValue.
  if (auto* text = dynamic_cast<CCString*>(getObject(key))) return text->getCString();
  return defaultValue;
}

bool CCConfiguration::getBool(const char* key, bool defaultValue) const {
  CCObject* object = getObject(key);
  if (auto* flag = dynamic_cast<CCBool*>(object)) return flag->getValue();
  if (auto* text = dynamic_cast<CCString*>(object)) return text->boolValue();
  return defaultValue;
}

double CCConfiguration::getNumber(const char* key, double defaultValue) const {
  CCObject* object = getObject(key);
  // The types are tried in turn: a CCInteger of 4096 answers 4096.0, and only a CCString has its
  // text converted.
  if (auto* number = dynamic_cast<CCDouble*>(object)) return number->getValue();
  if (auto* number = dynamic_cast<CCInteger*>(object)) return number->getValue();
  if (auto* text = dynamic_cast<CCString*>(object)) return text->doubleValue();
  return defaultValue;
}

CCObject* CCConfiguration::getObject(const char* key) const {
  // The dictionary is null until init has run, and a null key must not reach std::string.
  if (key == nullptr || valueDict_ == nullptr) return nullptr;
  return valueDict_->objectForKey(std::string(key));
}

void CCConfiguration::setObject(const char* key, CCObject* value) {
  if (key == nullptr || valueDict_ == nullptr) return;
  valueDict_->setObject(value, std::string(key));
}

void CCConfiguration::loadConfigFile(const char* fileName) {
  if (fileName == nullptr) return;
  CCDictionary* dict = CCDictionary::createWithContentsOfFile(fileName);
  // The list's reader said why it gave no dictionary, once per file.
  if (dict == nullptr) {
    return;
  }
  // Each step down tolerates a missing or wrongly typed entry by giving null. All rejections
  // return before valueDict_ is touched, so a file is not half applied.
  auto* metadata = dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("metadata")));
  auto* format = metadata != nullptr ? dynamic_cast<CCString*>(metadata->objectForKey(std::string("format"))) : nullptr;
  if (format == nullptr || format->intValue() != 1) {
    ccSayOnceOfFile(fileName,
                    ccFormat("configuration file %s is not of format 1; ignored", ccQuoted(fileName).c_str()));
    return;
  }
  auto* data = dynamic_cast<CCDictionary*>(dict->objectForKey(std::string("data")));
  if (data == nullptr) {
    ccSayOnceOfFile(fileName,
                    ccFormat("configuration file %s has no data dictionary; ignored", ccQuoted(fileName).c_str()));
    return;
  }
  CCDictionaryElement* element = nullptr;
  CCDICT_FOREACH(data, element) {
    // The first value stored under a key stays: a file cannot replace "cocos2d.x.version" from
    // init, and of two files setting one key the earlier loaded wins.
    if (valueDict_->objectForKey(std::string(element->getStrKey())) == nullptr)
      valueDict_->setObject(element->getObject(), std::string(element->getStrKey()));
  }
  // Runs after the merge so that the callback sees the new settings, and also when the file added
  // none.
  if (defaultsReloader != nullptr) defaultsReloader();
}

void CCConfiguration::dumpInfo() const {}

}  // namespace cocos2d
