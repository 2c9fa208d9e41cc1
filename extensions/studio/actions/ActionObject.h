#pragma once

#include <string>

#include <rapidjson/document.h>

#include "cocos2dx/base/CCObject.h"

namespace cocos2d {
class CCArray;
class CCScheduler;
}  // namespace cocos2d

namespace cocostudio {

class ActionNode;
class CsbDocument;
class CsbNode;

// One named interface animation: an action node per animated widget, a unit
// time (seconds per frame index) and a loop flag. While playing, a step on the
// director's scheduler watches the nodes: a looping object restarts when all
// are done, any other stops there.
class ActionObject : public cocos2d::CCObject {
 public:
  ActionObject();
  ~ActionObject() override;

  void setName(const char* name) { m_name = name != nullptr ? name : ""; }
  const char* getName() const { return m_name.c_str(); }
  void setLoop(bool loop) { m_loop = loop; }
  bool getLoop() const { return m_loop; }
  // Rebuilds every node's combined action.
  void setUnitTime(float unitTime);
  float getUnitTime() const { return m_unitTime; }
  void setCurrentTime(float time) { m_currentTime = time; }
  float getCurrentTime() const { return m_currentTime; }
  // From play until stop or the end of a run that does not loop.
  bool isPlaying() const { return m_playing; }
  bool isPaused() const { return m_paused; }
  cocos2d::CCArray* getActionNodes() const { return m_nodes; }

  void initWithDictionary(const rapidjson::Value& dictionary, cocos2d::CCObject* root);
  void initWithBinary(const CsbDocument& document, const CsbNode* node, cocos2d::CCObject* root);
  void addActionNode(ActionNode* node);
  void removeActionNode(ActionNode* node);

  // Starts over from time 0.
  void play();
  void stop();
  // Holds the nodes' actions and the step until play or stop.
  void pause();
  void simulationActionUpdate(float dt);
  void updateToFrameByTime(float time);

 private:
  cocos2d::CCArray* m_nodes = nullptr;
  std::string m_name;
  bool m_loop = false;
  bool m_paused = false;
  bool m_playing = false;
  float m_unitTime = 0.1f;
  float m_currentTime = 0.0f;
  cocos2d::CCScheduler* m_scheduler = nullptr;
};

}  // namespace cocostudio
