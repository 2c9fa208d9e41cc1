/*
 * Slots built here talk to a RecordingBridge, which writes what it is told into a BridgeLog the
 * test can read afterwards. TestFactory wires the same pieces for armatures built from data, and
 * parseSkeleton and parseAtlas supply such data from a string. EventLog sits on the other end and
 * gathers what an armature dispatches.
 */
#pragma once

// Engine-free stand-ins for the runtime's tests: a bridge that records what a
// slot asks of it, a factory that builds armatures with such bridges, and
// helpers that parse XML written in the test.

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "extensions/dragonbones/animation/Animation.h"
#include "extensions/dragonbones/animation/AnimationState.h"
#include "extensions/dragonbones/animation/TimelineState.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Bone.h"
#include "extensions/dragonbones/core/IDisplayBridge.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/data/XMLDataParser.h"
#include "extensions/dragonbones/events/Event.h"
#include "extensions/dragonbones/factories/BaseFactory.h"

namespace dragonBones::testing {

struct NamedDisplay : Object {
  explicit NamedDisplay(std::string name) : name(std::move(name)) {}
  std::string name;
};

// The counters only grow, so a test compares them before and after a step; matrix and transform
// hold the values of the last update.
struct BridgeLog {
  int setDisplayCalls = 0;
  int addDisplayCalls = 0;
  int removeDisplayCalls = 0;
  int colorCalls = 0;
  bool visible = true;
  AffineMatrix matrix;
  DBTransform transform;
};

// Keeps the display it was given even after removeDisplay(), and getVisible() answers true
// whatever setVisible() stored, so visibility is to be read from the log.
class RecordingBridge : public IDisplayBridge {
 public:
  // Without a log from outside the bridge writes to its own, so the methods need no null check.
  // Only the address of ownLog is taken here, which is fine although ownLog is constructed later.
  explicit RecordingBridge(BridgeLog* log = nullptr) : log(log != nullptr ? log : &ownLog) {}
  bool getVisible() override { return true; }
  void setVisible(bool value) override { log->visible = value; }
  Object* getDisplay() override { return display; }
  void setDisplay(Object* value) override {
    ++log->setDisplayCalls;
    display = value;
  }
  void dispose() override {}
  void updateTransform(const AffineMatrix& matrix, const DBTransform& transform) override {
    log->matrix = matrix;
    log->transform = transform;
  }
  void updateColor(float, float, float, float, float, float, float, float, bool) override { ++log->colorCalls; }
  void updateBlendMode(const std::string&) override {}
  void addDisplay(Object*, int) override { ++log->addDisplayCalls; }
  void removeDisplay() override { ++log->removeDisplayCalls; }

  BridgeLog* log;
  BridgeLog ownLog;
  Object* display = nullptr;
};

class TestFactory : public BaseFactory {
 public:
  void readSkeletonFile(const std::string&, const std::string&) override {}
  void readTextureAtlasFile(const std::string&, const std::string&) override {}
  Armature* makeArmature() override { return new Armature(new NamedDisplay("container")); }
  Slot* makeSlot() override { return new Slot(new RecordingBridge()); }
  // The atlas and the pivot are not used, so this works with a null atlas too.
  Object* makeDisplay(ITextureAtlas*, const std::string& fullName, float, float) override {
    return new NamedDisplay(fullName);
  }
};

inline std::unique_ptr<SkeletonData> parseSkeleton(const std::string& xml) {
  tinyxml2::XMLDocument document;
  document.Parse(xml.c_str());
  // The document ends with this function, so the decoded data must not keep pointers into it.
  return std::unique_ptr<SkeletonData>(XMLDataParser::decodeSkeleton(document.RootElement()));
}

inline std::unique_ptr<TextureAtlasData> parseAtlas(const std::string& xml, float scale) {
  tinyxml2::XMLDocument document;
  document.Parse(xml.c_str());
  return std::unique_ptr<TextureAtlasData>(XMLDataParser::decodeTextureAtlas(document.RootElement(), scale));
}

// The text of the std::invalid_argument the call throws, "" when it throws none.
template <typename Call>
std::string thrownText(Call call) {
  // An exception of another type passes through to the test.
  try {
    call();
  } catch (const std::invalid_argument& error) {
    return error.what();
  }
  return std::string();
}

// Counts the events an armature dispatches, by type, in order.
struct EventLog {
  std::vector<std::string> types;
  std::vector<std::string> labels;

  // The listeners hold the address of this log, so it has to stay in place while the armature can
  // still dispatch to it.
  void listen(Armature* armature, const std::vector<std::string>& eventTypes) {
    for (const std::string& type : eventTypes) {
      armature->addListener(
          type,
          [this](Event* event) {
            types.push_back(event->getType());
            // Only frame events carry a label, so labels can be shorter than types and their
            // indices do not match.
            if (auto* frame = dynamic_cast<FrameEvent*>(event)) labels.push_back(frame->frameLabel);
          },
          "test");
    }
  }
  int count(const std::string& type) const {
    int n = 0;
    for (const std::string& t : types) n += t == type ? 1 : 0;
    return n;
  }
};

// Filled on the first call rather than at program start, so it does not depend on the order in
// which static objects of other files are constructed.
inline const std::vector<std::string>& allAnimationEvents() {
  static const std::vector<std::string> types = {
      AnimationEvent::FADE_IN,           AnimationEvent::FADE_OUT,          AnimationEvent::START,
      AnimationEvent::COMPLETE,          AnimationEvent::LOOP_COMPLETE,     AnimationEvent::FADE_IN_COMPLETE,
      AnimationEvent::FADE_OUT_COMPLETE, FrameEvent::ANIMATION_FRAME_EVENT, FrameEvent::BONE_FRAME_EVENT};
  return types;
}

}  // namespace dragonBones::testing
