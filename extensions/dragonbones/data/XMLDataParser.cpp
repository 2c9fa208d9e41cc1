/*
 * Builds skeleton and atlas records from parsed XML trees. A skeleton is read top down: version
 * and frame rate are checked first, then each armature takes its bones and skins, is localized and
 * sorted, and only then reads its animations, which are localized against it. Numeric attributes
 * go through readNumber, which reports unreadable text to a collector that the public calls
 * install for their own duration. Atlas reading is a flat loop over sub-textures that shares the
 * same number helpers.
 */
#include "extensions/dragonbones/data/XMLDataParser.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#include "extensions/dragonbones/data/DataUtils.h"
#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

namespace {

using tinyxml2::XMLElement;

// Compared as text, so "2.30" is refused as well.
const char* const kSupportedVersion = "2.3";

std::string readText(const XMLElement* element, const char* name) {
  const char* text = element->Attribute(name);
  return text != nullptr ? std::string(text) : std::string();
}

// Where the parse on this thread notes the numbers it cannot read, if anywhere.
thread_local UnreadNumbers* t_unread = nullptr;

// Notes in t_unread for as long as it lives.
class NotingUnread {
 public:
  // Keeps the collector that was active before, and the destructor puts it back, also when an
  // exception unwinds the parse. A null unread is installed too, which turns noting off for the
  // call instead of leaking its faults into an outer collector.
  explicit NotingUnread(UnreadNumbers* unread) : outer_(t_unread) { t_unread = unread; }
  ~NotingUnread() { t_unread = outer_; }
  NotingUnread(const NotingUnread&) = delete;
  NotingUnread& operator=(const NotingUnread&) = delete;

 private:
  UnreadNumbers* outer_;
};

void noteUnread(const XMLElement* element, const char* name, const char* text, double fallback) {
  if (t_unread == nullptr) return;
  t_unread->addWith([&] {
    t_unread->firstReadsAs = fallback;
    const char* elementName = element->Attribute("name");
    return std::string("the ") + element->Name() +
           (elementName != nullptr ? std::string(" \"") + elementName + "\"" : std::string()) + " on line " +
           std::to_string(element->GetLineNum()) + " has " + name + "=\"" + text + "\"";
  });
}

// Absent numbers give fallback, and so do unreadable ones, which are noted;
// "NaN" and "inf" read as such.
double readNumber(const XMLElement* element, const char* name, double fallback = 0.0) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // strtod leaves end at text when it consumed nothing, which covers empty text too. Trailing
  // characters are accepted: "12px" reads as 12 and is not noted.
  if (end == text) {
    noteUnread(element, name, text, fallback);
    return fallback;
  }
  return value;
}

float readFloat(const XMLElement* element, const char* name, float fallback = 0.0f) {
  const double value = readNumber(element, name, fallback);
  // Converting a finite double beyond float's range is undefined behaviour, so such values become
  // an infinity of the same sign: "1e39" gives positive infinity. NaN and infinities skip this
  // branch and convert as they are.
  if (std::isfinite(value) && std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()))
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Goes through double and clampToInt, because casting an out-of-range double or a NaN straight to
// int is undefined.
int readInt(const XMLElement* element, const char* name, int fallback = 0) {
  return clampToInt(readNumber(element, name, fallback));
}

// "NaN" means the frame does not tween; anything else is a number (absent 0).
float readEasing(const XMLElement* element) {
  const char* text = element->Attribute("tweenEasing");
  if (text != nullptr && std::strcmp(text, "NaN") == 0) return std::numeric_limits<float>::quiet_NaN();
  return readFloat(element, "tweenEasing");
}

// Absent, "", "0", "false" and "no" are false and any other text is true. The comparison is
// case-sensitive, so "False" is true.
bool readFlag(const XMLElement* element, const char* name) {
  const char* text = element->Attribute(name);
  if (text == nullptr) return false;
  return !(std::strcmp(text, "") == 0 || std::strcmp(text, "0") == 0 || std::strcmp(text, "false") == 0 ||
           std::strcmp(text, "no") == 0);
}

// The skew attributes are degrees in the file; scales absent read 0, not 1.
void readTransform(const XMLElement* element, DBTransform& transform, Point* pivot) {
  // Every field is overwritten, with 0 for absent attributes. Callers therefore call this only
  // when a transform element exists, so that records without one keep their constructed values.
  transform.x = readFloat(element, "x");
  transform.y = readFloat(element, "y");
  transform.skewX = readFloat(element, "skX") * kAngleToRadian;
  transform.skewY = readFloat(element, "skY") * kAngleToRadian;
  transform.scaleX = readFloat(element, "scX");
  transform.scaleY = readFloat(element, "scY");
  if (pivot != nullptr) {
    pivot->x = readFloat(element, "pX");
    pivot->y = readFloat(element, "pY");
  }
}

BoneData* parseBone(const XMLElement* element) {
  auto* bone = new BoneData();
  bone->name = readText(element, "name");
  bone->parent = readText(element, "parent");
  bone->length = readFloat(element, "length");
  // Read only when present, so that an absent attribute leaves the record's own default and not 0.
  if (element->Attribute("scaleMode") != nullptr) bone->scaleMode = readInt(element, "scaleMode");
  bone->fixedRotation = readFlag(element, "fixedRotation");
  if (const XMLElement* transform = element->FirstChildElement("transform")) {
    readTransform(transform, bone->global, nullptr);
  }
  // Both transforms start out equal. localizeArmatureData runs once all bones are in, because a
  // bone's parent may stand later in the file.
  bone->transform = bone->global;
  return bone;
}

SkinData* parseSkin(const XMLElement* element, SkeletonData* skeleton) {
  auto* skin = new SkinData();
  skin->name = readText(element, "name");
  for (const XMLElement* slotElement = element->FirstChildElement("slot"); slotElement != nullptr;
       slotElement = slotElement->NextSiblingElement("slot")) {
    auto* slot = new SlotData();
    skin->addSlotData(slot);
    slot->name = readText(slotElement, "name");
    slot->parent = readText(slotElement, "parent");
    slot->zOrder = readFloat(slotElement, "z");
    if (slotElement->Attribute("blendMode") != nullptr) slot->blendMode = readText(slotElement, "blendMode");
    for (const XMLElement* displayElement = slotElement->FirstChildElement("display"); displayElement != nullptr;
         displayElement = displayElement->NextSiblingElement("display")) {
      auto* display = new DisplayData();
      slot->addDisplayData(display);
      display->name = readText(displayElement, "name");
      display->type = readText(displayElement, "type");
      // The display's name is the key here, so it must be read first. The pivot obtained this way
      // stays for a display without a transform; with one, readTransform replaces it by pX and pY.
      display->pivot = skeleton->addSubTexturePivot(0.0f, 0.0f, display->name);
      if (const XMLElement* transform = displayElement->FirstChildElement("transform")) {
        readTransform(transform, display->transform, &display->pivot);
      }
    }
  }
  return skin;
}

void readFrameCommon(const XMLElement* element, Frame* frame, unsigned int frameRate) {
  // File durations count frames and records hold seconds: 12 frames at a rate of 24 become 0.5.
  // decodeSkeleton has already refused rates of 0 or less, so the division is sound.
  frame->duration = readFloat(element, "duration") / static_cast<float>(frameRate);
  if (element->Attribute("action") != nullptr) frame->action = readText(element, "action");
  if (element->Attribute("event") != nullptr) frame->event = readText(element, "event");
  if (element->Attribute("sound") != nullptr) frame->sound = readText(element, "sound");
}

TransformFrame* parseTransformFrame(const XMLElement* element, unsigned int frameRate) {
  auto* frame = new TransformFrame();
  readFrameCommon(element, frame, frameRate);
  // Only the value 1 hides the bone; an absent attribute reads as 0 and leaves it visible.
  frame->visible = readInt(element, "hide") != 1;
  frame->tweenEasing = readEasing(element);
  frame->tweenRotate = readInt(element, "tweenRotate");
  frame->displayIndex = readInt(element, "displayIndex");
  frame->zOrder = readFloat(element, "z");
  if (const XMLElement* transform = element->FirstChildElement("transform")) {
    readTransform(transform, frame->global, &frame->pivot);
  }
  frame->transform = frame->global;
  if (const XMLElement* color = element->FirstChildElement("colorTransform")) {
    // Allocated only for frames that have a colorTransform element. Multipliers are percentages,
    // so aM="50" becomes 0.5, and one left out reads as 0, not 100. Offsets are kept unscaled.
    frame->color = new ColorTransform();
    frame->color->alphaOffset = readFloat(color, "aO");
    frame->color->redOffset = readFloat(color, "rO");
    frame->color->greenOffset = readFloat(color, "gO");
    frame->color->blueOffset = readFloat(color, "bO");
    frame->color->alphaMultiplier = readFloat(color, "aM") * 0.01f;
    frame->color->redMultiplier = readFloat(color, "rM") * 0.01f;
    frame->color->greenMultiplier = readFloat(color, "gM") * 0.01f;
    frame->color->blueMultiplier = readFloat(color, "bM") * 0.01f;
  }
  return frame;
}

// Positions run from 0; the last frame is stretched or cut to end with the timeline.
template <typename MakeFrame>
void parseFrames(const XMLElement* element, Timeline* timeline, MakeFrame makeFrame) {
  // The timeline's duration must be set before this call. With a duration of 1 second and three
  // frames of 0.25, the positions are 0, 0.25 and 0.5, and the last frame's duration becomes 0.5.
  // An empty timeline is left alone, since back() on an empty list is undefined.
  float position = 0.0f;
  for (const XMLElement* frameElement = element->FirstChildElement("frame"); frameElement != nullptr;
       frameElement = frameElement->NextSiblingElement("frame")) {
    Frame* frame = makeFrame(frameElement);
    frame->position = position;
    timeline->frameList.push_back(frame);
    position += frame->duration;
  }
  if (!timeline->frameList.empty()) {
    Frame* last = timeline->frameList.back();
    last->duration = timeline->duration - last->position;
  }
}

AnimationData* parseAnimation(const XMLElement* element, ArmatureData* armature, unsigned int frameRate) {
  // Held by a unique_ptr until the end, so an exception on the way frees the half-built animation.
  auto animation = std::make_unique<AnimationData>();
  animation->frameRate = frameRate;
  animation->name = readText(element, "name");
  animation->loop = readInt(element, "loop");
  // Taken as written, unlike the duration below, which is divided by the frame rate.
  animation->setFadeInTime(readFloat(element, "fadeInTime"));
  animation->duration = readFloat(element, "duration") / static_cast<float>(frameRate);
  animation->scale = readFloat(element, "scale");
  animation->tweenEasing = readEasing(element);

  // The animation is itself a timeline: its direct frame children become plain frames without
  // transforms.
  parseFrames(element, animation.get(), [frameRate](const XMLElement* frameElement) {
    auto* frame = new Frame();
    readFrameCommon(frameElement, frame, frameRate);
    return frame;
  });

  for (const XMLElement* timelineElement = element->FirstChildElement("timeline"); timelineElement != nullptr;
       timelineElement = timelineElement->NextSiblingElement("timeline")) {
    auto* timeline = new TransformTimeline();
    // Timelines take the animation's duration; it has to be in place before parseFrames fits the
    // last frame to it.
    timeline->duration = animation->duration;
    timeline->scale = readFloat(timelineElement, "scale");
    timeline->offset = readFloat(timelineElement, "offset");
    animation->addTimeline(timeline, readText(timelineElement, "name"));
    parseFrames(timelineElement, timeline,
                [frameRate](const XMLElement* frameElement) { return parseTransformFrame(frameElement, frameRate); });
  }

  // Both calls take the armature, so its bones must already be complete, and all timelines must
  // have been added by now.
  attachHideTimeline(animation.get(), armature);
  localizeAnimationData(animation.get(), armature);
  return animation.release();
}

ArmatureData* parseArmature(const XMLElement* element, SkeletonData* skeleton, unsigned int frameRate) {
  auto armature = std::make_unique<ArmatureData>();
  armature->name = readText(element, "name");
  for (const XMLElement* bone = element->FirstChildElement("bone"); bone != nullptr;
       bone = bone->NextSiblingElement("bone")) {
    armature->addBoneData(parseBone(bone));
  }
  for (const XMLElement* skin = element->FirstChildElement("skin"); skin != nullptr;
       skin = skin->NextSiblingElement("skin")) {
    armature->addSkinData(parseSkin(skin, skeleton));
  }
  // This has to follow the last bone and skin and precede the first animation, since
  // parseAnimation works against the finished armature.
  localizeArmatureData(armature.get());
  armature->sortBonesByDepth();
  for (const XMLElement* animation = element->FirstChildElement("animation"); animation != nullptr;
       animation = animation->NextSiblingElement("animation")) {
    armature->addAnimationData(parseAnimation(animation, armature.get(), frameRate));
  }
  return armature.release();
}

}  // namespace

SkeletonData* XMLDataParser::decodeSkeleton(const XMLElement* root, UnreadNumbers* unread) {
  // Installed before the first number is read, so an unreadable frameRate is noted even though it
  // then reads as 0 and makes this call throw.
  const NotingUnread noting(unread);
  const char* version = root != nullptr ? root->Attribute("version") : nullptr;
  if (version == nullptr || std::strcmp(version, kSupportedVersion) != 0) {
    throw std::invalid_argument("Nonsupport version!");
  }
  const int frameRate = readInt(root, "frameRate");
  if (frameRate <= 0) throw std::invalid_argument("Invalid frameRate!");

  auto skeleton = std::make_unique<SkeletonData>();
  skeleton->name = readText(root, "name");
  for (const XMLElement* armature = root->FirstChildElement("armature"); armature != nullptr;
       armature = armature->NextSiblingElement("armature")) {
    skeleton->addArmatureData(parseArmature(armature, skeleton.get(), static_cast<unsigned int>(frameRate)));
  }
  return skeleton.release();
}

TextureAtlasData* XMLDataParser::decodeTextureAtlas(const XMLElement* root, float scale, UnreadNumbers* unread) {
  if (root == nullptr) return nullptr;
  const NotingUnread noting(unread);
  // The negated comparison also catches NaN, which a plain scale <= 0 would let through. Infinity
  // is excluded because it would shrink every rectangle to 0.
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  auto* data = new TextureAtlasData();
  data->name = readText(root, "name");
  data->imagePath = readText(root, "imagePath");
  for (const XMLElement* sub = root->FirstChildElement("SubTexture"); sub != nullptr;
       sub = sub->NextSiblingElement("SubTexture")) {
    Rectangle rect;
    // The attribute is read as an int, divided as a double and clamped again, since a scale below
    // 1 enlarges values: 64 at scale 2 gives 32, and at 0.5 gives 128.
    rect.x = clampToInt(static_cast<double>(readInt(sub, "x")) / scale);
    rect.y = clampToInt(static_cast<double>(readInt(sub, "y")) / scale);
    rect.width = clampToInt(static_cast<double>(readInt(sub, "width")) / scale);
    rect.height = clampToInt(static_cast<double>(readInt(sub, "height")) / scale);
    // A repeated name replaces the earlier rectangle.
    data->rects[readText(sub, "name")] = rect;
  }
  return data;
}

}  // namespace dragonBones
