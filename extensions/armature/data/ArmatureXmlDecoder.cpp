// Armature data as XML (".xml").
#include <tinyxml2.h>

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/data/ArmatureDecoding.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/armature/utils/CCTransformHelp.h"

using namespace cocos2d;
using tinyxml2::XMLElement;

namespace cocostudio {

namespace {

using namespace decoding;

// One degree in radians, π / 180. The JSON decoder has no such step.
constexpr float kDegreesToRadians = 0.017453292f;

// Absent and empty attributes both give "", so callers cannot tell them apart.
std::string textOf(const XMLElement* element, const char* name) {
  const char* value = element->Attribute(name);
  return value != nullptr ? value : "";
}

// "NaN" gives 0 and 2 gives 3; other integers stand; absent keeps the value.
void readTweenEasing(const XMLElement* element, int* tweenEasing) {
  const char* text = element->Attribute("twE");
  if (text == nullptr) return;
  // Checked as text first because "NaN" does not parse as an integer and would otherwise leave the
  // earlier value in place.
  if (std::strcmp(text, "NaN") == 0) {
    *tweenEasing = 0;
    return;
  }
  // A text that is no integer fails the query and keeps the caller's value, as an absent attribute
  // does.
  int value = 0;
  if (element->QueryIntAttribute("twE", &value) != tinyxml2::XML_SUCCESS) return;
  *tweenEasing = value == 2 ? 3 : value;
}

// A missing or unreadable "isArmature" leaves 0, which makes a sprite display.
CCDisplayData* decodeBoneDisplay(const XMLElement* element) {
  int isArmature = 0;
  element->QueryIntAttribute("isArmature", &isArmature);
  CCDisplayData* display = isArmature != 0 ? static_cast<CCDisplayData*>(new CCArmatureDisplayData())
                                           : static_cast<CCDisplayData*>(new CCSpriteDisplayData());
  display->displayName = textOf(element, "name");
  return display;
}

CCBoneData* decodeBone(const XMLElement* element) {
  auto* bone = new CCBoneData();
  bone->init();
  bone->name = textOf(element, "name");
  bone->parentName = textOf(element, "parent");
  // A tinyxml2 query that fails does not write to its target, so the default from the constructor
  // or init() stands. Many reads below rely on this.
  element->QueryIntAttribute("z", &bone->zOrder);
  for (const XMLElement* child = element->FirstChildElement("d"); child != nullptr;
       child = child->NextSiblingElement("d")) {
    CCDisplayData* display = decodeBoneDisplay(child);
    bone->addDisplayData(display);
    display->release();
  }
  return bone;
}

// Returns a new armature for the caller to hand on. No version is read here; the XML version
// belongs to the whole document.
CCArmatureData* decodeArmature(const XMLElement* element) {
  auto* armature = new CCArmatureData();
  armature->init();
  armature->name = textOf(element, "name");
  for (const XMLElement* child = element->FirstChildElement("b"); child != nullptr;
       child = child->NextSiblingElement("b")) {
    CCBoneData* bone = decodeBone(child);
    armature->addBoneData(bone);
    bone->release();
  }
  return armature;
}

// From version 2.0 on the positions stand under other attribute names. A frame and its parent
// frame are both read through these helpers, so they agree.
const char* xName(const DecodeContext* context) { return context->xmlVersion >= kVersion2_0 ? "cocos2d_x" : "x"; }
const char* yName(const DecodeContext* context) { return context->xmlVersion >= kVersion2_0 ? "cocos2d_y" : "y"; }

// Combines a percentage of 255 with an offset: 50 percent and an offset of 10 give about 137.5,
// cut to 137. Without a percentage the offset stands alone.
int colorChannel(const XMLElement* element, const char* offsetName, const char* percentName, int offsetDefault) {
  int offset = offsetDefault;
  int percent = 0;
  element->QueryIntAttribute(offsetName, &offset);
  element->QueryIntAttribute(percentName, &percent);
  return clampedInt(2.55 * percent + offset);
}

// Builds a frame in its own terms first and then, given a parent frame, makes it relative to that.
// The caller releases the result.
CCFrameData* decodeFrame(const XMLElement* element, const XMLElement* parentFrame, DecodeContext* context) {
  auto* frame = new CCFrameData();
  frame->childMovement = textOf(element, "mov");
  frame->eventName = textOf(element, "evt");
  frame->soundName = textOf(element, "sd");
  frame->soundEffectName = textOf(element, "sdE");
  element->QueryBoolAttribute("tweenFrame", &frame->isTween);
  element->QueryFloatAttribute(xName(context), &frame->x);
  element->QueryFloatAttribute(yName(context), &frame->y);
  // The sign is turned here and for the parent below, so both are in the same space when
  // makeRelativeToParent compares them.
  frame->y = -frame->y;
  element->QueryFloatAttribute("cX", &frame->scaleX);
  element->QueryFloatAttribute("cY", &frame->scaleY);
  // Shared by four reads, so each checks for success before using it; otherwise a missing angle
  // would take the value of the one before.
  float degrees = 0;
  // An angle of 90 gives a skewX of about 1.5708, and the same "kY" gives a skewY of about
  // -1.5708.
  if (element->QueryFloatAttribute("kX", &degrees) == tinyxml2::XML_SUCCESS) frame->skewX = degrees * kDegreesToRadians;
  if (element->QueryFloatAttribute("kY", &degrees) == tinyxml2::XML_SUCCESS)
    frame->skewY = degrees * -kDegreesToRadians;
  element->QueryIntAttribute("dr", &frame->duration);
  element->QueryIntAttribute("dI", &frame->displayIndex);
  element->QueryIntAttribute("z", &frame->zOrder);
  element->QueryFloatAttribute("twR", &frame->tweenRotate);

  int blendType = 0;
  // Without a readable "bd" the frame keeps the blend function it was constructed with; an
  // unlisted number gets the default case instead.
  if (element->QueryIntAttribute("bd", &blendType) == tinyxml2::XML_SUCCESS) {
    switch (blendType) {
      case 3:
        frame->blendFunc = {0x306, 0x303};
        break;
      case 5:
        frame->blendFunc = {1, 0x301};
        break;
      case 8:
        frame->blendFunc = {0x302, 1};
        break;
      default:
        frame->blendFunc = {1, 0x303};
        break;
    }
  }

  if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
    frame->a = colorChannel(color, "a", "aM", 0);
    frame->r = colorChannel(color, "r", "rM", 0);
    frame->g = colorChannel(color, "g", "gM", 0);
    frame->b = colorChannel(color, "b", "bM", 100);
    // Set whenever the element is present, even if it carries no attributes.
    frame->hasColor = true;
  }
  readTweenEasing(element, &frame->tweenEasing);

  if (parentFrame != nullptr) {
    // Holds just the parent's position and skew; the other members keep their constructed values.
    CCBaseData parent;
    parentFrame->QueryFloatAttribute(xName(context), &parent.x);
    parentFrame->QueryFloatAttribute(yName(context), &parent.y);
    parent.y = -parent.y;
    if (parentFrame->QueryFloatAttribute("kX", &degrees) == tinyxml2::XML_SUCCESS)
      parent.skewX = degrees * kDegreesToRadians;
    if (parentFrame->QueryFloatAttribute("kY", &degrees) == tinyxml2::XML_SUCCESS)
      parent.skewY = degrees * -kDegreesToRadians;
    // Has to come last, when the frame's own position and skew are complete and both sides are in
    // radians.
    makeRelativeToParent(frame, &parent);
  }
  return frame;
}

// Needs the whole movement as well as the track, since the parent bone's track is a sibling in it.
// boneData must not be null; decodeMovement checks that.
CCMovementBoneData* decodeMovementBone(const XMLElement* movementElement, const XMLElement* element,
                                       CCBoneData* boneData, DecodeContext* context) {
  auto* track = new CCMovementBoneData();
  track->init();
  track->name = textOf(element, "name");
  element->QueryFloatAttribute("sc", &track->scale);
  float delay = 0;
  // A positive delay is lowered by one, so 1 becomes 0; zero and negative delays stand.
  if (element->QueryFloatAttribute("dl", &delay) == tinyxml2::XML_SUCCESS) track->delay = delay > 0 ? delay - 1 : delay;

  std::vector<const XMLElement*> parentFrames;
  // A bone without a parent leaves the list empty, so parentFrame stays null and its frames keep
  // the coordinates they were read with.
  if (!boneData->parentName.empty()) {
    for (const XMLElement* candidate = movementElement->FirstChildElement("b"); candidate != nullptr;
         candidate = candidate->NextSiblingElement("b")) {
      if (boneData->parentName == textOf(candidate, "name")) {
        for (const XMLElement* frame = candidate->FirstChildElement("f"); frame != nullptr;
             frame = frame->NextSiblingElement("f"))
          parentFrames.push_back(frame);
        // The first track with the parent's name is the one used.
        break;
      }
    }
  }

  // Totals in 64 bits: durations come from the file and may be huge.
  long long total = 0;
  // Together with parentDuration this is the span of the current parent frame, start included and
  // end excluded.
  long long parentStart = 0;
  int parentDuration = 0;
  size_t parentIndex = 0;
  const XMLElement* parentFrame = nullptr;
  for (const XMLElement* frameElement = element->FirstChildElement("f"); frameElement != nullptr;
       frameElement = frameElement->NextSiblingElement("f")) {
    // Moves on to the parent frame that is showing when this frame starts. With parent durations 4
    // and 6, a child frame at 0 takes the first parent frame, spanning 0 to 4, and one at 5 takes
    // the second, spanning 4 to 10. Once the list runs out, the last parent frame goes on serving.
    while (parentIndex < parentFrames.size() &&
           (parentFrame == nullptr || total < parentStart || total >= parentStart + parentDuration)) {
      parentFrame = parentFrames[parentIndex++];
      // Adds the length of the frame being left, which is 0 on the first pass, before the next
      // line reads the new one.
      parentStart += parentDuration;
      parentFrame->QueryIntAttribute("dr", &parentDuration);
    }
    CCFrameData* frame = decodeFrame(frameElement, parentFrame, context);
    // The start is the total before this frame's duration is added, as in the JSON decoder's older
    // rules.
    frame->frameID = clampedInt(double(total));
    total += frame->duration;
    // Kept up to date with every frame because appendClosingFrame places its copy at this value.
    track->duration = static_cast<float>(total);
    track->addFrameData(frame);
    frame->release();
  }
  // Applies to XML of every version, unlike the JSON decoder, which stops doing it at 1.0.
  unwrapRotation(track);
  appendClosingFrame(track);
  return track;
}

CCMovementData* decodeMovement(const XMLElement* element, CCArmatureData* armature, DecodeContext* context) {
  auto* movement = new CCMovementData();
  movement->name = textOf(element, "name");
  element->QueryIntAttribute("dr", &movement->duration);
  element->QueryIntAttribute("to", &movement->durationTo);
  element->QueryIntAttribute("drTW", &movement->durationTween);
  int loop = 0;
  // Any number but 0 means looping; an absent "lp" keeps the movement's default.
  if (element->QueryIntAttribute("lp", &loop) == tinyxml2::XML_SUCCESS) movement->loop = loop != 0;
  readTweenEasing(element, &movement->tweenEasing);

  const XMLElement* trackElement = element->FirstChildElement("b");
  while (trackElement != nullptr) {
    const std::string name = textOf(trackElement, "name");
    // When a bone has several tracks in one movement, the first one read stands.
    if (movement->getMovementBoneData(name) != nullptr) {
      trackElement = trackElement->NextSiblingElement();
      continue;
    }
    CCBoneData* boneData = armature->getBoneData(name);
    // The bone record is needed for its parent's name, so a track without one cannot be decoded
    // and is left out.
    if (boneData == nullptr) {
      ccSayOnceOfFile(context->filename,
                      ccFormat("armature data %s: movement %s names bone %s, which armature %s lacks; skipped",
                               ccQuoted(context->filename).c_str(), ccQuoted(movement->name).c_str(),
                               ccQuoted(name).c_str(), ccQuoted(armature->name).c_str()));
    } else {
      CCMovementBoneData* track = decodeMovementBone(element, trackElement, boneData, context);
      movement->addMovementBoneData(track);
      track->release();
    }
    trackElement = trackElement->NextSiblingElement("b");
  }
  return movement;
}

// Null (logged) when the armature it animates is not registered.
CCAnimationData* decodeAnimation(const XMLElement* element, DecodeContext* context) {
  const std::string name = textOf(element, "name");
  CCArmatureDataManager* manager = CCArmatureDataManager::sharedArmatureDataManager();
  // Looked up in the manager rather than in this file, so an armature registered earlier from
  // elsewhere serves too.
  CCArmatureData* armature = manager != nullptr ? manager->getArmatureData(name) : nullptr;
  if (armature == nullptr) {
    ccSayOnceOfFile(context->filename, ccFormat("armature data %s: animation %s has no armature of that name; skipped",
                                                ccQuoted(context->filename).c_str(), ccQuoted(name).c_str()));
    return nullptr;
  }
  // Created after the checks, so the early return has nothing to release.
  auto* animation = new CCAnimationData();
  animation->name = name;
  for (const XMLElement* child = element->FirstChildElement("mov"); child != nullptr;
       child = child->NextSiblingElement("mov")) {
    CCMovementData* movement = decodeMovement(child, armature, context);
    animation->addMovement(movement);
    movement->release();
  }
  return animation;
}

CCContourData* decodeContour(const XMLElement* element) {
  auto* contour = new CCContourData();
  contour->init();
  for (const XMLElement* vertex = element->FirstChildElement("con_vt"); vertex != nullptr;
       vertex = vertex->NextSiblingElement("con_vt")) {
    CCPoint point;
    vertex->QueryFloatAttribute("x", &point.x);
    vertex->QueryFloatAttribute("y", &point.y);
    // Turned over like the frame positions. The vertices stay in document order here, while the
    // JSON decoder reverses them.
    point.y = -point.y;
    contour->addVertex(point);
  }
  return contour;
}

CCTextureData* decodeTexture(const XMLElement* element, const DecodeContext* context) {
  auto* texture = new CCTextureData();
  texture->init();
  texture->name = textOf(element, "name");
  const bool newNames = context->xmlVersion >= kVersion2_0;
  float pivotX = 0;
  float pivotY = 0;
  float width = 0;
  float height = 0;
  // The names follow the document version, in the way xName and yName do for positions.
  element->QueryFloatAttribute(newNames ? "cocos2d_pX" : "pX", &pivotX);
  element->QueryFloatAttribute(newNames ? "cocos2d_pY" : "pY", &pivotY);
  element->QueryFloatAttribute("width", &width);
  element->QueryFloatAttribute("height", &height);
  // A region without extent has no fraction to give.
  texture->pivotX = width != 0 ? pivotX / width : 0;
  // Pivots become fractions of the size, with the vertical one counted from the opposite edge:
  // pivots 5 and 10 in a region 20 wide and 40 high give 0.25 and 0.75.
  texture->pivotY = height != 0 ? (height - pivotY) / height : 0;
  for (const XMLElement* child = element->FirstChildElement("con"); child != nullptr;
       child = child->NextSiblingElement("con")) {
    CCContourData* contour = decodeContour(child);
    texture->addContourData(contour);
    contour->release();
  }
  return texture;
}

}  // namespace

// Decodes one document and registers each record as it is finished. Armatures come before
// animations because decodeAnimation fetches its armature from the manager by name.
void CCDataReaderHelper::addDataFromCache(const char* text, size_t length, DecodeContext* context) {
  tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
  // Empty input is turned away before the parser sees it, and is reported in the same words as
  // malformed text.
  if (text == nullptr || length == 0 || document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
    ccSayOnceOfFile(context->filename,
                    ccFormat("armature data %s: not a well-formed XML document", ccQuoted(context->filename).c_str()));
    return;
  }
  const XMLElement* root = document.FirstChildElement();
  if (root == nullptr) return;
  // Must precede all decoding, as the attribute names depend on it. A root without "version" keeps
  // the value already in the context.
  root->QueryFloatAttribute("version", &context->xmlVersion);

  if (const XMLElement* armatures = root->FirstChildElement("armatures")) {
    for (const XMLElement* element = armatures->FirstChildElement("armature"); element != nullptr;
         element = element->NextSiblingElement("armature"))
      registerArmature(context, decodeArmature(element));
  }
  if (const XMLElement* animations = root->FirstChildElement("animations")) {
    for (const XMLElement* element = animations->FirstChildElement("animation"); element != nullptr;
         element = element->NextSiblingElement("animation")) {
      // Held through the decode: the armature read stays registered meanwhile.
      std::lock_guard<std::recursive_mutex> lock(CCArmatureDataManager::addDataLock());
      // registerAnimation takes the same lock again, which works because the mutex is recursive. A
      // null result was logged in decodeAnimation and is passed over.
      if (CCAnimationData* animation = decodeAnimation(element, context)) registerAnimation(context, animation);
    }
  }
  // Texture entries need nothing from the sections above except the document version.
  if (const XMLElement* atlas = root->FirstChildElement("TextureAtlas")) {
    for (const XMLElement* element = atlas->FirstChildElement("SubTexture"); element != nullptr;
         element = element->NextSiblingElement("SubTexture"))
      registerTexture(context, decodeTexture(element, context));
  }
}

}  // namespace cocostudio
