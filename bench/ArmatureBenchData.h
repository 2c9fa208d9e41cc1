#pragma once

#include <string>
#include <vector>

#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"

// The armature benchmarks' view, and the number of armatures that
// createBenchArmature lays out over it.
constexpr int kBenchViewWidth = 960;
constexpr int kBenchViewHeight = 640;
constexpr int kBenchArmatures = 100;

// Armature data in JSON for the armature benchmarks: a chain of `bones`
// bones named "b0", "b1", ..., each showing the sprite frame "cell.png", and
// a looping movement "wave" of `frames` frames with three eased key frames per
// bone. The armature and its animation are both named "bench".
inline std::string benchArmatureJson(int bones, int frames) {
  const std::string middle = std::to_string(frames / 2);
  const std::string last = std::to_string(frames - 1);
  std::string boneData;
  std::string tracks;
  for (int i = 0; i < bones; ++i) {
    const std::string name = "b" + std::to_string(i);
    if (i > 0) {
      boneData += ",";
      tracks += ",";
    }
    boneData += R"({"name":")" + name + "\"";
    if (i > 0) boneData += R"(,"parent":"b)" + std::to_string(i - 1) + "\"";
    boneData += R"(,"x":4,"y":1,"display_data":[{"name":"cell.png","displayType":0,"skin_data":[{}]}]})";
    tracks += R"({"name":")" + name + R"(","frame_data":[{"fi":0,"dI":0,"twE":3},{"fi":)" + middle +
              R"(,"kX":0.2,"kY":0.2,"x":2,"dI":0,"twE":3},{"fi":)" + last + R"(,"dI":0}]})";
  }
  return R"({"armature_data":[{"name":"bench","version":1.0,"bone_data":[)" + boneData +
         R"(]}],"animation_data":[{"name":"bench","mov_data":[{"name":"wave","dr":)" + std::to_string(frames) +
         R"(,"lp":true,"mov_bone_data":[)" + tracks + "]}]}]}";
}

// Adds the armature data of benchArmatureJson and the 16 x 16 white sprite
// frame "cell.png" that its bones show.
inline void addBenchArmatureData(int bones, int frames) {
  using namespace cocos2d;
  std::vector<unsigned char> pixels(16 * 16 * 4, 255);
  auto* texture = new CCTexture2D();
  texture->initWithData(pixels.data(), kCCTexture2DPixelFormat_RGBA8888, 16, 16, CCSize(16, 16));
  texture->autorelease();
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
      CCSpriteFrame::createWithTexture(texture, CCRect(0, 0, 16, 16)), "cell.png");
  const std::string json = benchArmatureJson(bones, frames);
  cocostudio::DecodeContext context;
  context.filename = "bench.json";
  cocostudio::CCDataReaderHelper::addDataFromJsonCache(json.data(), json.size(), &context);
}

// Takes away what addBenchArmatureData added, with the caches its
// armatures filled.
inline void removeBenchArmatureData() {
  cocostudio::CCArmatureDataManager::purge();
  cocos2d::CCSpriteFrameCache::purgeSharedSpriteFrameCache();
  cocos2d::CCTextureCache::purgeSharedTextureCache();
  cocos2d::CCShaderCache::purgeSharedShaderCache();
}

// The index-th armature of a grid of 10 per row over the view, retained and
// playing "wave" from frame index % frames, so that the armatures are out of
// step.
inline cocostudio::CCArmature* createBenchArmature(int index, int frames) {
  cocostudio::CCArmature* armature = cocostudio::CCArmature::create("bench");
  armature->retain();
  armature->setPosition(float(40 + (index % 10) * 90), float(40 + (index / 10) * 60));
  armature->getAnimation()->play("wave", 0);
  armature->getAnimation()->gotoAndPlay(index % frames);
  return armature;
}
