/*
 * Builds playable timelines from the "action" object of node-timeline JSON and keeps one built
 * action per file name as a template. A request by name goes from file to content to parsed
 * document, with the store checked at each entry, and createAction hands out clones, so the
 * template itself is not played. Each timeline names its kind in "frameType", which picks a
 * creator from a table that init fills; init must therefore run before any load. Input that cannot
 * be used is skipped or replaced by a default and, when a file report is current, noted there.
 */
#include "extensions/studio/timeline/ActionTimelineCache.h"

#include <algorithm>
#include <vector>

#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/reader/InterfaceFileReport.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/Frame.h"
#include "extensions/studio/timeline/Timeline.h"
#include "extensions/studio/timeline/TimelineFiles.h"

namespace cocostudio::timeline {

using namespace cocos2d;

namespace {

// Holds the one reference from new in getInstance. It is null before the first getInstance and
// after destroyInstance, and a later getInstance then makes a fresh cache.
ActionTimelineCache* s_sharedCache = nullptr;

// Wraps rather than clamps: 255 stays 255, 256 gives 0, 300 gives 44 and -1 gives 255. Going
// through unsigned int first gives negative values a defined bit pattern to mask.
GLubyte lowByte(int value) { return static_cast<GLubyte>(static_cast<unsigned int>(value) & 0xFFu); }

// "the 2nd timeline of "action" ("PositionFrame", "actionTag" 2)"; the kind
// (unless it is what the line is about) and the tag as far as the file gives
// them.
std::string timelinePlace(const rapidjson::Value& json, int index, bool withKind) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  std::string place = "the " + ccOrdinal(static_cast<unsigned int>(index) + 1) + " timeline of \"action\"";
  const char* frameType = withKind ? reader->getString(json, "frameType", nullptr) : nullptr;
  const rapidjson::Value& tag = reader->getMember(json, "actionTag");
  // The kind is null here either because the caller left it out or because the file has none; with
  // no numeric tag either, there is nothing to put in parentheses.
  if (frameType == nullptr && !tag.IsNumber()) return place;
  place += " (";
  if (frameType != nullptr) place += "\"" + std::string(frameType) + "\"";
  if (tag.IsNumber()) {
    // The comma is needed only when the kind was written before the tag.
    place += std::string(frameType != nullptr ? ", " : "") + "\"actionTag\" " +
             std::to_string(reader->getInt(json, "actionTag", 0));
  }
  return place + ")";
}

}  // namespace

FrameCreateCallFunc::~FrameCreateCallFunc() { CC_SAFE_RELEASE(m_target); }

// Retaining the target keeps the member function pointer callable for as long as the creator
// lives. When the target also owns the creator, as the cache does through m_funcs, the two hold
// each other until the creator is removed.
FrameCreateCallFunc* FrameCreateCallFunc::create(CCObject* target, SEL_FrameCreateFunc func) {
  if (target == nullptr) return nullptr;
  auto* call = new FrameCreateCallFunc();
  call->m_target = target;
  target->retain();
  call->m_func = func;
  call->autorelease();
  return call;
}

// create turns a null target away, so only the function needs a test. A null result makes
// loadTimeline skip that frame.
Frame* FrameCreateCallFunc::execute(const rapidjson::Value& json) {
  return m_func != nullptr ? (m_target->*m_func)(json) : nullptr;
}

// init follows construction at once because the constructor leaves both dictionaries null, and the
// load methods use m_animationActions without a test.
ActionTimelineCache* ActionTimelineCache::getInstance() {
  if (s_sharedCache == nullptr) {
    s_sharedCache = new ActionTimelineCache();
    s_sharedCache->init();
  }
  return s_sharedCache;
}

// The null test matters before the shared cache exists: without it a null argument would equal the
// null s_sharedCache and count as shared.
bool ActionTimelineCache::isShared(const ActionTimelineCache* cache) {
  return cache != nullptr && cache == s_sharedCache;
}

void ActionTimelineCache::destroyInstance() {
  if (s_sharedCache == nullptr) return;
  ActionTimelineCache* cache = s_sharedCache;
  // Cleared before the teardown, so that from here on isShared answers false and getInstance would
  // not return the cache being let go.
  s_sharedCache = nullptr;
  // The creators hold the cache itself: let them go first.
  if (cache->m_funcs != nullptr) cache->m_funcs->removeAllObjects();
  // Gives up the reference from new. Had the twelve creators stayed in m_funcs, their retains
  // would keep the count above zero and the destructor would not run.
  cache->release();
}

ActionTimelineCache::~ActionTimelineCache() {
  CC_SAFE_RELEASE(m_funcs);
  CC_SAFE_RELEASE(m_animationActions);
}

// Starts from empty dictionaries, also when called again: the old ones are released first, and
// with them the actions built so far. The new ones come autoreleased, so each is retained to
// outlive the current pool.
bool ActionTimelineCache::init() {
  CC_SAFE_RELEASE(m_funcs);
  CC_SAFE_RELEASE(m_animationActions);
  m_funcs = CCDictionary::create();
  m_funcs->retain();
  m_animationActions = CCDictionary::create();
  m_animationActions->retain();

  // Pairs the "frameType" string of the file with the loader for it. The string need not match the
  // class name: "AnchorFrame" leads to AnchorPointFrame. A new kind needs an entry here and its
  // name in the list that loadTimeline prints for unknown types.
  struct Entry {
    const char* frameType;
    SEL_FrameCreateFunc creator;
  };
  // The casts turn pointers to members of this class into pointers to members of CCObject. Calling
  // through them is valid only on an ActionTimelineCache, which holds because the target bound
  // below is this object.
  const Entry entries[] = {
      {"VisibleFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadVisibleFrame)},
      {"PositionFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadPositionFrame)},
      {"ScaleFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadScaleFrame)},
      {"RotationFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadRotationFrame)},
      {"SkewFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadSkewFrame)},
      {"RotationSkewFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadRotationSkewFrame)},
      {"AnchorFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadAnchorPointFrame)},
      {"InnerActionFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadInnerActionFrame)},
      {"ColorFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadColorFrame)},
      {"TextureFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadTextureFrame)},
      {"EventFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadEventFrame)},
      {"ZOrderFrame", static_cast<SEL_FrameCreateFunc>(&ActionTimelineCache::loadZOrderFrame)},
  };
  for (const Entry& entry : entries)
    m_funcs->setObject(FrameCreateCallFunc::create(this, entry.creator), entry.frameType);
  return true;
}

// Drops the built actions but keeps the creators, so loading still works afterwards; the next
// createAction for a name builds its action again.
void ActionTimelineCache::purge() {
  if (m_animationActions != nullptr) m_animationActions->removeAllObjects();
}

// Forgets one file's action, including an empty one kept after a failed read, so that the next
// request reads the file anew.
void ActionTimelineCache::removeAction(const std::string& fileName) {
  if (m_animationActions != nullptr) m_animationActions->removeObjectForKey(fileName);
}

// The stored action serves as a template: a clone has its own timelines and play state, so two
// nodes can run the same file at different frames. Needs init to have run.
ActionTimeline* ActionTimelineCache::createAction(const std::string& fileName) {
  auto* action = static_cast<ActionTimeline*>(m_animationActions->objectForKey(fileName));
  if (action == nullptr) action = loadAnimationActionWithFile(fileName);
  return action != nullptr ? action->clone() : nullptr;
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithFile(const std::string& fileName) {
  // Checked here as well as in the content version, because otherwise the file would be read from
  // storage before the hit was found.
  if (auto* cached = static_cast<ActionTimeline*>(m_animationActions->objectForKey(fileName))) return cached;
  return loadAnimationActionWithContent(fileName, readTimelineFile(fileName, nullptr));
}

ActionTimeline* ActionTimelineCache::loadAnimationActionWithContent(const std::string& fileName,
                                                                    const std::string& content) {
  if (auto* cached = static_cast<ActionTimeline*>(m_animationActions->objectForKey(fileName))) return cached;
  // Stays in scope until the return, so it spans both the parsing and the building of the action.
  InterfaceFileReport report(nodeFileLogPrefix(fileName));
  rapidjson::Document document;
  // Empty content, as from a file that could not be read, is not given to the parser. Both that
  // and a failed parse pass null on, and the resulting empty action is cached: later calls do not
  // try the file again until removeAction or purge.
  const bool parsed =
      !content.empty() && JsonReadHelper::parse(document, content.data(), content.size(), fileName.c_str());
  return loadAnimationActionWithDocument(fileName, parsed ? &document : nullptr);
}

// The step where all loads meet: it reads duration and speed, adds the timelines in file order and
// stores the result under the name. The pointer returned is the stored action, not a clone, so
// changes to it show in later clones.
ActionTimeline* ActionTimelineCache::loadAnimationActionWithDocument(const std::string& fileName,
                                                                     const rapidjson::Value* document) {
  if (auto* cached = static_cast<ActionTimeline*>(m_animationActions->objectForKey(fileName))) return cached;
  JsonReadHelper* json = JsonReadHelper::shared();
  // A null document is replaced by the null JSON value, so the code below builds the empty action
  // along the same path instead of needing a branch of its own.
  const rapidjson::Value& action = document != nullptr ? json->getMember(*document, "action") : json->nullValue();
  // Only a document that was parsed gets this message; a null one stands for an unreadable file.
  // Building goes on in both cases.
  if (document != nullptr && !action.IsObject()) {
    // Recognizes the likely mix-up of passing an interface file, and adds to the message which
    // calls read that kind.
    const bool interface = json->getMember(*document, "widgetTree").IsObject();
    ccSayOnceOfFile(fileName, ccFormat("%s has no \"action\" object, the animation of a node file, so "
                                       "createAction gives an empty timeline%s",
                                       nodeFileLogPrefix(fileName).c_str(),
                                       interface ? ": it is an interface file (it has \"widgetTree\"), whose widgets "
                                                   "GUIReader:widgetFromJsonFile reads and whose \"animation\" "
                                                   "ActionManager plays"
                                                 : ""));
  }

  // May be null, for instance when a caller hands in its own document with no report current, so
  // each use is guarded.
  InterfaceFileReport* report = InterfaceFileReport::current();
  if (report != nullptr) report->setPlace("of \"action\"");
  ActionTimeline* timelineAction = ActionTimeline::create();
  timelineAction->setDuration(json->getInt(action, "duration", 0));
  timelineAction->setTimeSpeed(json->getFloat(action, "speed", 1.0f));
  // A "duration" that is no number has its own line; frames past what it
  // read as are not said again.
  const rapidjson::Value& duration = json->getMember(action, "duration");
  // The value -1 turns off the past-the-end check in loadTimeline. With "duration" 60, a frame at
  // 75 is noted; with the string "60" the result is -1 and that frame passes without a note.
  const int checkedDuration = duration.IsNull() || duration.IsNumber() ? timelineAction->getDuration() : -1;
  const rapidjson::Value& timelines = json->getMember(action, "timelines");
  const int count = json->getArraySize(action, "timelines", 0);
  for (int i = 0; i < count; ++i) {
    // The index is the position in the file, counting timelines that are left out, so messages
    // point to the right entry. A null result drops that timeline alone and the loop goes on.
    Timeline* timeline = loadTimeline(json->getElement(timelines, i), i, checkedDuration);
    if (timeline != nullptr) timelineAction->addTimeline(timeline);
  }
  // The dictionary retains the action, which keeps the returned pointer valid after the
  // autorelease pool drains, until the entry is removed or replaced.
  m_animationActions->setObject(timelineAction, fileName);
  return timelineAction;
}

// With no action around it, the timeline is described as the first, and -1 leaves frame indices
// unchecked against a duration.
Timeline* ActionTimelineCache::loadTimeline(const rapidjson::Value& json) { return loadTimeline(json, 0, -1); }

// Looks up one creator for the whole timeline, so all its frames are of one kind. It makes the
// frames, sorts them and only then adds them. Returns null when "frameType" is missing or has no
// creator.
Timeline* ActionTimelineCache::loadTimeline(const rapidjson::Value& json, int index, int duration) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  InterfaceFileReport* report = InterfaceFileReport::current();
  // The place texts serve messages only, so they are not built when there is no report.
  const std::string place = report != nullptr ? timelinePlace(json, index, true) : "";
  const char* frameType = reader->getString(json, "frameType", nullptr);
  auto* creator = frameType != nullptr ? static_cast<FrameCreateCallFunc*>(m_funcs->objectForKey(frameType)) : nullptr;
  if (creator == nullptr) {
    if (report != nullptr) {
      report->note(InterfaceFileReport::Cause::FrameType, [&] {
        // The kind is left out of the place because the message goes on to quote "frameType"
        // itself.
        return timelinePlace(json, index, false) +
               (frameType != nullptr ? " has \"frameType\" \"" + std::string(frameType) + "\", which is no frame type"
                                     : " has no \"frameType\"") +
               " (VisibleFrame, PositionFrame, ScaleFrame, RotationFrame, SkewFrame, RotationSkewFrame, AnchorFrame, "
               "InnerActionFrame, ColorFrame, TextureFrame, EventFrame, ZOrderFrame), so it is left out";
      });
    }
    return nullptr;
  }

  // The place is moved on before the reads it describes: first to the timeline, then to each frame
  // in the loop.
  if (report != nullptr) report->setPlace("of " + place);
  Timeline* timeline = Timeline::create();
  timeline->setActionTag(reader->getInt(json, "actionTag", 0));
  const rapidjson::Value& frames = reader->getMember(json, "frames");
  const int count = reader->getArraySize(json, "frames", 0);
  // Holds plain pointers without retaining. The frames are autoreleased and stay alive through
  // this function; addFrame at the end hands them to the timeline.
  std::vector<Frame*> made;
  made.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const rapidjson::Value& frameJson = reader->getElement(frames, i);
    const std::string framePlace =
        report != nullptr ? "of the " + ccOrdinal(static_cast<unsigned int>(i) + 1) + " frame of " + place : "";
    if (report != nullptr) report->setPlace(framePlace);
    Frame* frame = creator->execute(frameJson);
    if (frame == nullptr) continue;
    const int frameIndex = reader->getInt(frameJson, "frameIndex", 0);
    // Frame indices are unsigned: a negative one stands at the start.
    frame->setFrameIndex(static_cast<unsigned int>(std::max(0, frameIndex)));
    frame->setTween(reader->getBool(frameJson, "tween", false));
    made.push_back(frame);
    if (report == nullptr) continue;
    if (frameIndex < 0) {
      // Here frameIndex is still the number from the file, not the clamped one, so the message can
      // quote it.
      report->note(InterfaceFileReport::Cause::FrameIndexBelowZero, [&] {
        return "\"frameIndex\" " + framePlace + " is " + std::to_string(frameIndex) + ", below 0, so it reads as 0";
      });
    } else if (duration >= 0 && frameIndex > duration) {
      // A frame exactly at the duration is in range: with duration 60, index 60 passes and 61 is
      // noted. The frame is kept either way.
      report->note(InterfaceFileReport::Cause::FrameIndexPastDuration, [&] {
        return "\"frameIndex\" " + framePlace + " is " + std::to_string(frameIndex) + ", past \"duration\" " +
               std::to_string(duration) +
               (duration == 0 ? " of \"action\": an action of duration 0 does not play"
                              : " of \"action\", the frame where gotoFrameAndPlay(0) turns back or stops");
      });
    }
  }
  // The key-frame searches need ascending indices; a file out of order is
  // put in order rather than trusted.
  std::stable_sort(made.begin(), made.end(),
                   [](const Frame* a, const Frame* b) { return a->getFrameIndex() < b->getFrameIndex(); });
  // The stable sort leaves frames with equal indices in file order: 30, 0, 30 becomes 0, then the
  // two 30s as they were written.
  for (Frame* frame : made) timeline->addFrame(frame);
  return timeline;
}

// A missing "value" reads as false, so such a frame hides the node.
Frame* ActionTimelineCache::loadVisibleFrame(const rapidjson::Value& json) {
  VisibleFrame* frame = VisibleFrame::create();
  frame->setVisible(JsonReadHelper::shared()->getBool(json, "value", false));
  return frame;
}

Frame* ActionTimelineCache::loadPositionFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  PositionFrame* frame = PositionFrame::create();
  frame->setPosition(CCPoint(reader->getFloat(json, "x", 0), reader->getFloat(json, "y", 0)));
  return frame;
}

// A missing axis reads as 0, not 1, so a frame that gives only "x" flattens the node vertically.
Frame* ActionTimelineCache::loadScaleFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  ScaleFrame* frame = ScaleFrame::create();
  frame->setScaleX(reader->getFloat(json, "x", 0));
  frame->setScaleY(reader->getFloat(json, "y", 0));
  return frame;
}

Frame* ActionTimelineCache::loadRotationFrame(const rapidjson::Value& json) {
  RotationFrame* frame = RotationFrame::create();
  frame->setRotation(JsonReadHelper::shared()->getFloat(json, "rotation", 0));
  return frame;
}

Frame* ActionTimelineCache::loadSkewFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  SkewFrame* frame = SkewFrame::create();
  frame->setSkewX(reader->getFloat(json, "x", 0));
  frame->setSkewY(reader->getFloat(json, "y", 0));
  return frame;
}

// Uses the same "x" and "y" keys as a skew frame; the difference lies in the frame class, which
// applies them as the node's X and Y rotation.
Frame* ActionTimelineCache::loadRotationSkewFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  RotationSkewFrame* frame = RotationSkewFrame::create();
  frame->setSkewX(reader->getFloat(json, "x", 0));
  frame->setSkewY(reader->getFloat(json, "y", 0));
  return frame;
}

Frame* ActionTimelineCache::loadAnchorPointFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  AnchorPointFrame* frame = AnchorPointFrame::create();
  frame->setAnchorPoint(CCPoint(reader->getFloat(json, "x", 0), reader->getFloat(json, "y", 0)));
  return frame;
}

Frame* ActionTimelineCache::loadInnerActionFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  InnerActionFrame* frame = InnerActionFrame::create();
  frame->setInnerActionType(reader->getInt(json, "innerActionType", 0));
  frame->setStartFrame(reader->getInt(json, "startFrame", 0));
  return frame;
}

// Missing channels read as 0, so a frame without "alpha" makes the node fully transparent. Values
// outside 0 to 255 wrap through lowByte.
Frame* ActionTimelineCache::loadColorFrame(const rapidjson::Value& json) {
  JsonReadHelper* reader = JsonReadHelper::shared();
  ColorFrame* frame = ColorFrame::create();
  frame->setAlpha(lowByte(reader->getInt(json, "alpha", 0)));
  frame->setColor(ccc3(lowByte(reader->getInt(json, "red", 0)), lowByte(reader->getInt(json, "green", 0)),
                       lowByte(reader->getInt(json, "blue", 0))));
  return frame;
}

Frame* ActionTimelineCache::loadTextureFrame(const rapidjson::Value& json) {
  TextureFrame* frame = TextureFrame::create();
  const char* name = JsonReadHelper::shared()->getString(json, "value", nullptr);
  // The name is a sprite frame's or an image file's; as a file it must stay
  // among the resources.
  if (name != nullptr && !pathInsideResources("", name, "texture").empty()) frame->setTextureName(name);
  return frame;
}

// A frame without "value" stays in the timeline and still raises its event on entry; only its
// event name is left as created.
Frame* ActionTimelineCache::loadEventFrame(const rapidjson::Value& json) {
  EventFrame* frame = EventFrame::create();
  const char* event = JsonReadHelper::shared()->getString(json, "value", nullptr);
  if (event != nullptr) frame->setEvent(event);
  return frame;
}

Frame* ActionTimelineCache::loadZOrderFrame(const rapidjson::Value& json) {
  ZOrderFrame* frame = ZOrderFrame::create();
  frame->setZOrder(JsonReadHelper::shared()->getInt(json, "value", 0));
  return frame;
}

}  // namespace cocostudio::timeline
