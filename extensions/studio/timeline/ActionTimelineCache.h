#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCDictionary;
}

namespace cocostudio::timeline {

class ActionTimeline;
class Frame;
class Timeline;

typedef Frame* (cocos2d::CCObject::*SEL_FrameCreateFunc)(const rapidjson::Value& json);

// A frame creator bound to its (retained) target.
class FrameCreateCallFunc : public cocos2d::CCObject {
 public:
  ~FrameCreateCallFunc() override;
  // Autoreleased; null for a null target.
  static FrameCreateCallFunc* create(cocos2d::CCObject* target, SEL_FrameCreateFunc func);
  Frame* execute(const rapidjson::Value& json);

 private:
  cocos2d::CCObject* m_target = nullptr;
  SEL_FrameCreateFunc m_func = nullptr;
};

// Builds the "action" part of node-timeline files and keeps one action per
// file name; callers play clones of it.
class ActionTimelineCache : public cocos2d::CCObject {
 public:
  static ActionTimelineCache* getInstance();
  static void destroyInstance();
  // Whether the cache is the shared one (never makes one).
  static bool isShared(const ActionTimelineCache* cache);

  ActionTimelineCache() = default;
  ~ActionTimelineCache() override;

  virtual bool init();
  void purge();
  void removeAction(const std::string& fileName);

  // A new autoreleased clone of the file's action, loading the file first
  // when needed; null only when no action can be made.
  ActionTimeline* createAction(const std::string& fileName);

  ActionTimeline* loadAnimationActionWithFile(const std::string& fileName);
  // The cached action for the name if there is one (the content is then not
  // looked at); otherwise the action built from the content, now cached.
  ActionTimeline* loadAnimationActionWithContent(const std::string& fileName, const std::string& content);
  // As above, from a document already parsed; null stands for an unreadable
  // file and caches an empty action.
  ActionTimeline* loadAnimationActionWithDocument(const std::string& fileName, const rapidjson::Value* document);

 protected:
  Timeline* loadTimeline(const rapidjson::Value& json);
  // As above, the index-th timeline of an action of that duration: what it
  // holds that playing cannot use goes in the file's report.
  Timeline* loadTimeline(const rapidjson::Value& json, int index, int duration);

  Frame* loadVisibleFrame(const rapidjson::Value& json);
  Frame* loadPositionFrame(const rapidjson::Value& json);
  Frame* loadScaleFrame(const rapidjson::Value& json);
  Frame* loadRotationFrame(const rapidjson::Value& json);
  Frame* loadSkewFrame(const rapidjson::Value& json);
  Frame* loadRotationSkewFrame(const rapidjson::Value& json);
  Frame* loadAnchorPointFrame(const rapidjson::Value& json);
  Frame* loadInnerActionFrame(const rapidjson::Value& json);
  Frame* loadColorFrame(const rapidjson::Value& json);
  Frame* loadTextureFrame(const rapidjson::Value& json);
  Frame* loadEventFrame(const rapidjson::Value& json);
  Frame* loadZOrderFrame(const rapidjson::Value& json);

  cocos2d::CCDictionary* m_funcs = nullptr;
  cocos2d::CCDictionary* m_animationActions = nullptr;
};

}  // namespace cocostudio::timeline
