#pragma once

#include <string>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {

class CCDictionary;

// What the GL implementation offers, and a dictionary of named settings
// ("cocos2d.x.*", "gl.*") that the engine and scripts read.
class CCConfiguration : public CCObject {
 public:
  // What gatherGPUInfo reads from GL, apart so that it can be applied without a context.
  struct GPUInfo {
    std::string vendor;
    std::string renderer;
    std::string version;
    std::string extensions;
    int maxTextureSize = 0;
    int maxTextureUnits = 0;
    int maxSamplesAllowed = 0;
  };

  static CCConfiguration* sharedConfiguration();
  static void purgeSharedConfiguration();

  // Called at the end of every accepted loadConfigFile so that the director
  // reads its defaults again; null for none.
  typedef void (*DefaultsReloader)();
  static void setDefaultsReloader(DefaultsReloader reloader);

  ~CCConfiguration() override;
  bool init();

  // Queries the current GL context (main thread) and stores the facts.
  void gatherGPUInfo();
  // Stores the facts and their "gl.*" settings as gatherGPUInfo does.
  void applyGPUInfo(const GPUInfo& info);

  int getMaxTextureSize() const { return maxTextureSize_; }
  // The same, gathering the GL facts first when they were not gathered yet.
  int gatheredMaxTextureSize();
  // Never measured: always 0.
  int getMaxModelviewStackDepth() const { return maxModelviewStackDepth_; }
  int getMaxTextureUnits() const { return maxTextureUnits_; }
  bool supportsNPOT() const { return npotSupported_; }
  bool supportsPVRTC() const { return pvrtcSupported_; }
  bool supportsBGRA8888() const { return bgra8888Supported_; }
  bool supportsDiscardFramebuffer() const { return discardFramebufferSupported_; }
  bool supportsShareableVAO() const { return shareableVaoSupported_; }
  // False until GL facts were gathered.
  bool checkForGLExtension(const std::string& name) const;

  // The text of a CCString setting, else defaultValue.
  const char* getCString(const char* key, const char* defaultValue = nullptr) const;
  // A CCBool's value or a CCString's boolValue, else defaultValue.
  bool getBool(const char* key, bool defaultValue = false) const;
  // A CCDouble's, a CCInteger's or a CCString's doubleValue, else defaultValue.
  double getNumber(const char* key, double defaultValue = 0.0) const;
  CCObject* getObject(const char* key) const;
  // Retains value and replaces the setting; a null value is not stored.
  void setObject(const char* key, CCObject* value);

  // Adds the settings of a property-list file: "metadata" → "format" 1 and a
  // "data" dictionary. Settings already present win. A rejected file changes
  // nothing (a log line says why).
  void loadConfigFile(const char* fileName);

  void dumpInfo() const;

 private:
  CCConfiguration() = default;

  int maxTextureSize_ = 0;
  int maxModelviewStackDepth_ = 0;
  bool pvrtcSupported_ = false;
  bool npotSupported_ = false;
  bool bgra8888Supported_ = false;
  bool discardFramebufferSupported_ = false;
  bool shareableVaoSupported_ = false;
  int maxSamplesAllowed_ = 0;
  int maxTextureUnits_ = 0;
  bool hasGLExtensions_ = false;
  std::string glExtensions_;
  CCDictionary* valueDict_ = nullptr;
};

}  // namespace cocos2d
