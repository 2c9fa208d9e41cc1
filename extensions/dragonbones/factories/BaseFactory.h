#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extensions/dragonbones/core/DBGeometry.h"

namespace dragonBones {

class Armature;
class SkeletonData;
class Slot;
class SlotData;
struct TextureAtlasData;

// What the factory needs of a texture atlas; the engine supplies it.
class ITextureAtlas : public Object {
 public:
  virtual const std::string& getName() const = 0;
  virtual void dispose() = 0;
  // All zeros for a name the atlas lacks.
  virtual Rectangle getRegion(const std::string& name) const = 0;
  virtual TextureAtlasData* getData() const = 0;
};

// Keeps skeleton data and texture atlases by name and builds armatures from
// them; an engine derives from it for the files and the display objects.
class BaseFactory {
 public:
  BaseFactory() = default;
  virtual ~BaseFactory();
  BaseFactory(const BaseFactory&) = delete;
  BaseFactory& operator=(const BaseFactory&) = delete;

  virtual void readSkeletonFile(const std::string& path, const std::string& name) = 0;
  virtual void readTextureAtlasFile(const std::string& path, const std::string& name) = 0;
  // true also frees the registered data; false only forgets it.
  virtual void dispose(bool disposeData = true);
  virtual ITextureAtlas* makeTextureAtlas() { return nullptr; }
  virtual Armature* makeArmature();
  virtual Slot* makeSlot();
  virtual Object* makeDisplay(ITextureAtlas* textureAtlas, const std::string& fullName, float pivotX, float pivotY);

  bool hasSkeletonData(const std::string& name) const { return skeletonRegistry.count(name) != 0; }
  SkeletonData* getSkeletonData(const std::string& name) const;
  // Takes ownership. Throws std::invalid_argument "data is null" and
  // "Unnamed data!"; a data already filed under the key is let go.
  void addSkeletonData(SkeletonData* data, const std::string& name = std::string());
  void removeSkeletonData(const std::string& name);

  bool hasTextureAtlas(const std::string& name) const { return textureAtlases.count(name) != 0; }
  ITextureAtlas* getTextureAtlas(const std::string& name) const;
  // Takes ownership. Throws "textureAtlas is null" and "Unnamed data!".
  void addTextureAtlas(ITextureAtlas* textureAtlas, const std::string& name = std::string());
  void removeTextureAtlas(const std::string& name);

  // A new armature the caller owns, or null. Empty texture atlas and skin
  // names take the skeleton's name and the first skin.
  Armature* buildArmature(const std::string& armatureName, const std::string& animationName = std::string(),
                          const std::string& skeletonName = std::string(),
                          const std::string& textureAtlasName = std::string(),
                          const std::string& skinName = std::string());
  // NaN pivots come from the skeleton registered under the atlas's name.
  Object* getTextureDisplay(const std::string& textureName, const std::string& textureAtlasName, float pivotX,
                            float pivotY);

  // Lines about faulty data are said once per key (a file, an armature and
  // its atlas) for the whole process, until this forgets them.
  static bool firstReport(const std::string& key);
  static void forgetReports();

 protected:
  // Shared with the armatures built from the data, which keep reading it:
  // removing or replacing a skeleton frees it once the last such armature goes.
  std::map<std::string, std::shared_ptr<SkeletonData>> skeletonRegistry;
  std::map<std::string, ITextureAtlas*> textureAtlases;
  std::string currentSkeletonName;
  std::string currentTextureAtlasName;

 private:
  struct BuildPass;
  void noteUnmatchedImages(const SlotData& slot, BuildPass& pass) const;
  Armature* buildNested(const std::string& armatureName, const std::string& animationName, const std::string& skinName,
                        BuildPass& pass);
};

}  // namespace dragonBones
