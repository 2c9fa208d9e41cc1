#pragma once

#include <limits>
#include <map>
#include <string>

#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ScriptHandler.h"
#include "extensions/dragonbones/animation/Animation.h"

namespace cocos2d {
class CCArray;
}

namespace dragonBones {

class AnimationState;
class Armature;
class Event;

// A scene node that owns one armature, ticks it every frame while running,
// shows its container as its only child and hands its events to script
// handlers. Entry points for scripts and the scheduler: runtime errors are
// logged and answered with null or false.
class CCDragonBones : public cocos2d::CCNode {
 public:
  // Takes armature; autoreleased, or null (armature freed) when init fails.
  static CCDragonBones* create(Armature* armature);
  // Null for an empty or unloaded skeleton name or an armature it lacks.
  static CCDragonBones* createByName(const std::string& armatureName, const std::string& animationName = std::string(),
                                     const std::string& skeletonName = std::string(),
                                     const std::string& textureAtlasName = std::string(),
                                     const std::string& skinName = std::string());
  static CCDragonBones* createByDir(const std::string& path, const std::string& armatureName,
                                    const std::string& animationName = std::string(),
                                    const std::string& skeletonName = std::string(),
                                    const std::string& textureAtlasName = std::string(),
                                    const std::string& skinName = std::string());
  static CCDragonBones* createByFiles(const std::string& skeletonFile, const std::string& textureFile,
                                      const std::string& armatureName, const std::string& animationName = std::string(),
                                      const std::string& skeletonName = std::string(),
                                      const std::string& textureAtlasName = std::string(),
                                      const std::string& skinName = std::string());
  ~CCDragonBones() override;

  cocos2d::CCNode* getDisplayNode() const;
  Armature* getArmature() const { return armature; }
  Animation* getAnimation() const;

  AnimationState* gotoAndPlay(const std::string& animationName, float fadeInTime = -1.0f, float duration = -1.0f,
                              float loop = std::numeric_limits<float>::quiet_NaN(), unsigned int layer = 0,
                              const std::string& group = std::string(),
                              const std::string& fadeOutMode = Animation::SAME_LAYER_AND_GROUP,
                              bool displayControl = true, bool pauseFadeOut = true, bool pauseFadeIn = true);
  // Nothing when the armature has no such bone. With no atlas of that name
  // (or none named) or no such texture in it, the bone gets the null
  // display, which takes its shown node away.
  void setBoneTexture(const std::string& boneName, const std::string& textureName, const std::string& textureAtlasName);
  // A new autoreleased array of CCString clip names, in data order.
  cocos2d::CCArray* getAnimationList() const;

  void update(float dt) override;
  // Ticking stops off stage and starts again on stage.
  void onEnter() override;
  void onExit() override;

  void setColor(const cocos2d::ccColor3B& color) override;
  const cocos2d::ccColor3B& getColor() const override;
  void setOpacity(GLubyte opacity) override;
  void setOpacityModifyRGB(bool value) override;
  bool isOpacityModifyRGB() const override;

  // One handler per event type; a second registration replaces the first.
  // The node owns every handler it is given: a replaced or unregistered one,
  // one given while it has no armature, and each it holds as it ends, is
  // released.
  void registerScriptHandler(int handler, const std::string& eventType);
  void unregisterScriptHandler(const std::string& eventType);
  void unregisterAllScriptHandler();
  bool hasScriptHandler(const std::string& eventType) const;
  int getScriptHandler(const std::string& eventType) const;

 private:
  CCDragonBones() = default;
  bool initWithArmature(Armature* value);
  void runScriptHandler(Event* event);

  Armature* armature = nullptr;
  std::map<std::string, cocos2d::ScriptHandler> scriptHandlers;
};

}  // namespace dragonBones
