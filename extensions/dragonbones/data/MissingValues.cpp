/*
 * Walks a parsed skeleton tree without changing it and turns what it finds into log lines. Each
 * armature's bone names are gathered first, because the later checks of slots and timelines look
 * them up. Every fault goes to the counter for its cause, and after the walk each counter that was
 * hit gives one line, so a file with hundreds of like faults stays readable. The checks have to
 * agree with how XMLDataParser reads absent attributes; a changed default there makes these
 * messages untrue.
 */
#include "extensions/dragonbones/data/MissingValues.h"

#include <tinyxml2.h>

#include <cstdlib>
#include <cstring>
#include <set>

#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/script/ccMistakes.h"

namespace dragonBones {

namespace {

using tinyxml2::XMLElement;

// Absent and empty attributes both come back as "", which spares callers the undefined behaviour
// of building a std::string from null. Callers that must tell the two apart ask the element
// itself.
std::string textOf(const XMLElement* element, const char* attribute) {
  const char* text = element->Attribute(attribute);
  return text != nullptr ? text : "";
}

std::string nameOf(const XMLElement* element) {
  const char* name = element->Attribute("name");
  return cocos2d::ccQuoted(name != nullptr ? name : "");
}

// "" when the transform gives both scales.
std::string missingScales(const XMLElement* transform) {
  // Only presence is tested: a scale written as "0" is taken as intended and not reported.
  const bool x = transform->Attribute("scX") == nullptr;
  const bool y = transform->Attribute("scY") == nullptr;
  if (x && y) return "without scX and scY, which read as 0";
  if (x) return "without scX, which reads as 0";
  if (y) return "without scY, which reads as 0";
  return "";
}

// A frame's easing that an animation's own easing of 0 overrides: any but 0.
bool easesItsOwnWay(const XMLElement* frame) {
  // An absent easing reads as 0, so there is nothing to override. Text with no number in it leaves
  // end at text and also counts as 0, as it does in the parser. So "0.0" and "abc" give false,
  // while "0.5" and "NaN" give true.
  const char* text = frame->Attribute("tweenEasing");
  if (text == nullptr) return false;
  if (std::strcmp(text, "NaN") == 0) return true;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && value != 0.0;
}

}  // namespace

std::vector<std::string> missingValueLines(const XMLElement* root, const std::string& file) {
  cocos2d::ccFaultCount boneScales("bone"), displayScales("display"), frameScales("frame"),
      animationScales("animation"), timelineScales("timeline"), animationEasings("animation"),
      slotsWithoutBones("slot"), timelinesWithoutBones("timeline");
  // The loops below dereference root, so a null one has to leave here, with no lines.
  if (root == nullptr) return {};
  for (const XMLElement* armature = root->FirstChildElement("armature"); armature != nullptr;
       armature = armature->NextSiblingElement("armature")) {
    const std::string ofArmature = " of armature " + nameOf(armature);
    std::set<std::string> bones;
    // A pass of its own, so that lookups don't depend on the order of elements in the file. Bones
    // that share a name collapse into one entry.
    for (const XMLElement* bone = armature->FirstChildElement("bone"); bone != nullptr;
         bone = bone->NextSiblingElement("bone"))
      bones.insert(textOf(bone, "name"));
    for (const XMLElement* bone = armature->FirstChildElement("bone"); bone != nullptr;
         bone = bone->NextSiblingElement("bone")) {
      const XMLElement* transform = bone->FirstChildElement("transform");
      // A bone with no transform element isn't reported: the parser then never calls
      // readTransform, and the record keeps the scales it was constructed with. Displays and
      // frames follow the same rule.
      const std::string missing = transform != nullptr ? missingScales(transform) : "";
      if (missing.empty()) continue;
      boneScales.add("bone " + nameOf(bone) + ofArmature + " has a transform " + missing +
                     ", so its slots are drawn at scale 0 and show nothing until an animation moves the bone; write "
                     "scX=\"1\" scY=\"1\"");
    }
    for (const XMLElement* skin = armature->FirstChildElement("skin"); skin != nullptr;
         skin = skin->NextSiblingElement("skin")) {
      for (const XMLElement* slot = skin->FirstChildElement("slot"); slot != nullptr;
           slot = slot->NextSiblingElement("slot")) {
        // A slot without a parent looks up "", which is found only if some bone has no name or an
        // empty one.
        if (bones.count(textOf(slot, "parent")) == 0) {
          // Asked for again as a raw pointer, since textOf hides whether the attribute is absent
          // or just names no bone.
          const char* parent = slot->Attribute("parent");
          slotsWithoutBones.add("slot " + nameOf(slot) + " in armature " + nameOf(armature) +
                                (parent != nullptr ? std::string(" has the parent \"") + parent +
                                                         "\", which names no bone of the armature"
                                                   : std::string(" has no parent")) +
                                ", so the slot is left out and shows nothing; a slot's parent is the bone that "
                                "carries it");
        }
        // Displays are checked even when the slot was reported above, so one slot can count under
        // two causes.
        for (const XMLElement* display = slot->FirstChildElement("display"); display != nullptr;
             display = display->NextSiblingElement("display")) {
          const XMLElement* transform = display->FirstChildElement("transform");
          const std::string missing = transform != nullptr ? missingScales(transform) : "";
          if (missing.empty()) continue;
          displayScales.add("display " + nameOf(display) + " of slot " + nameOf(slot) + " in armature " +
                            nameOf(armature) + " has a transform " + missing +
                            ", so it is drawn at scale 0 and shows nothing; write scX=\"1\" scY=\"1\"");
        }
      }
    }
    for (const XMLElement* animation = armature->FirstChildElement("animation"); animation != nullptr;
         animation = animation->NextSiblingElement("animation")) {
      const std::string ofAnimation = " in animation " + nameOf(animation) + ofArmature;
      // A clip of at most one frame starts at its end whatever its scale.
      if (animation->Attribute("scale") == nullptr && animation->DoubleAttribute("duration") >= 1.5) {
        // An absent duration reads as 0 and doesn't get here; duration="1" doesn't either, while
        // duration="2" does.
        animationScales.add("animation " + nameOf(animation) + ofArmature +
                            " has no scale, which reads as 0, so it stands still on its first frame; write "
                            "scale=\"1\"");
      }
      // Only a missing attribute counts; an explicit tweenEasing="0" is taken as the author's
      // choice.
      const bool easesEvenly = animation->Attribute("tweenEasing") == nullptr;
      std::string overridden;
      for (const XMLElement* timeline = animation->FirstChildElement("timeline"); timeline != nullptr;
           timeline = timeline->NextSiblingElement("timeline")) {
        if (bones.count(textOf(timeline, "name")) == 0) {
          timelinesWithoutBones.add("timeline " + nameOf(timeline) + ofAnimation +
                                    " names no bone of the armature, so it moves nothing; a bone without a timeline is "
                                    "hidden while the animation plays");
        }
        unsigned int frames = 0;
        for (const XMLElement* frame = timeline->FirstChildElement("frame"); frame != nullptr;
             frame = frame->NextSiblingElement("frame")) {
          // Counted before use, so the messages start at the first frame, not a zeroth. The total
          // also decides, after the loop, whether the timeline's scale matters.
          ++frames;
          const XMLElement* transform = frame->FirstChildElement("transform");
          const std::string missing = transform != nullptr ? missingScales(transform) : "";
          if (!missing.empty()) {
            frameScales.add("the " + cocos2d::ccOrdinal(frames) + " frame of timeline " + nameOf(timeline) +
                            ofAnimation + " has a transform " + missing +
                            ", so the bone is drawn at scale 0 on that frame; write scX=\"1\" scY=\"1\"");
          }
          // The emptiness test keeps the first such frame of the whole animation, across its
          // timelines. easesItsOwnWay is true only when the attribute exists, so the pointer used
          // below can't be null.
          if (easesEvenly && overridden.empty() && easesItsOwnWay(frame)) {
            overridden = std::string("\"") + frame->Attribute("tweenEasing") + "\" on the " +
                         cocos2d::ccOrdinal(frames) + " frame of timeline " + nameOf(timeline);
          }
        }
        // A timeline of one frame shows that frame whatever its scale.
        if (timeline->Attribute("scale") == nullptr && frames >= 2) {
          const bool offset = timeline->DoubleAttribute("offset") != 0.0;
          timelineScales.add(
              "timeline " + nameOf(timeline) + ofAnimation + " has no scale, which reads as 0, so the bone stays on " +
              (offset ? "the frame at the timeline's offset" : "the timeline's first frame") + "; write scale=\"1\"");
        }
      }
      // Added after all timelines, so this counter counts animations and not the frames in them.
      if (!overridden.empty()) {
        animationEasings.add("animation " + nameOf(animation) + ofArmature +
                             " has no tweenEasing, which reads as 0, so its frames move evenly and the tweenEasing "
                             "they give is not used (the first: " +
                             overridden + "); tweenEasing=\"NaN\" on the animation lets each frame's count");
      }
    }
  }

  std::vector<std::string> lines;
  // This list, not the order of discovery, fixes the order of the lines.
  for (const cocos2d::ccFaultCount* cause :
       {&boneScales, &displayScales, &animationScales, &timelineScales, &frameScales, &animationEasings,
        &slotsWithoutBones, &timelinesWithoutBones}) {
    if (cause->count == 0) continue;
    // With a single fault this stays empty and the line ends in "(said once per file)"; with more,
    // the text from more() and a semicolon come before those words.
    const std::string more = cause->count > 1 ? cause->more() + "; " : "";
    lines.push_back("dragonBones: skeleton " + cocos2d::ccQuoted(file) + ": " + cause->first + " (" + more +
                    "said once per file)");
  }
  return lines;
}

}  // namespace dragonBones
