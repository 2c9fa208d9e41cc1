// Armature data as JSON (".ExportJson", ".json").
#include <rapidjson/document.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/data/ArmatureDecoding.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/editor_files/JsonReadHelper.h"

using namespace cocos2d;
using rapidjson::Value;

namespace cocostudio {

namespace {

using namespace decoding;

// Where in the file a value is: an object of some kind, by its "name" or its
// place in its array; told innermost first when a line names the value.
struct Place {
  // Used as it stands in log lines, so kinds that are JSON keys bring their own quotes.
  const char* kind;
  // Borrowed from the parsed document, which has to outlive the place.
  const Value* object;
  int index;  // -1: the only one of its kind where it is
  // False keeps path() from looking up a "name", so the place is told by its index or its kind
  // alone.
  bool named;
};

// One JSON file's decoding: the typed reads every decoder below shares give
// the default for an absent key or a null, and for a value of another kind
// too, which they also note; numbers are clamped into the int range. A file
// gets one line per kind of fault, naming the first.
class Reading {
 public:
  // The context is borrowed and is also written to during decoding: the format version changes
  // with each armature.
  explicit Reading(DecodeContext* context) : context(context) {}

  DecodeContext* const context;
  // The bones of the armatures read so far, by armature name: the tracks of
  // the animation of that name move these.
  std::map<std::string, std::set<std::string>> bonesOf;
  // The armature of the animation being read, when the file holds it.
  const std::pair<const std::string, std::set<std::string>>* animated = nullptr;
  // These four counters gather faults over the whole file and are turned into log lines by
  // logFaults, which lists them by hand; a new counter has to be added there too.
  ccFaultCount wrongTypes{"value"};
  ccFaultCount movementsWithoutTracks{"movement"};
  ccFaultCount tracksWithoutBones{"track"};
  ccFaultCount tracksWithoutFrames{"track"};

  // Puts a place on the path for as long as it lives.
  class Within {
   public:
    // Declare one before decoding the value it stands for, in the same block. Nested scopes end in
    // reverse order, so popping the last place removes the one this object pushed.
    Within(Reading& reading, const char* kind, const Value& object, int index = -1, bool named = true)
        : reading_(reading) {
      reading_.places_.push_back(Place{kind, &object, index, named});
    }
    ~Within() { reading_.places_.pop_back(); }
    // A copy would pop a second place on destruction and leave the path wrong for the rest of the
    // file.
    Within(const Within&) = delete;
    Within& operator=(const Within&) = delete;

   private:
    Reading& reading_;
  };

  // "track "body" of movement "run" of animation "runner"", innermost
  // first, or "the top level".
  std::string path() const {
    // Top-level keys such as "content_scale" are read before any place is pushed.
    if (places_.empty()) return "the top level";
    std::string text;
    // Counts down with an unsigned index: the test sees the value before the decrement, so index 0
    // is still visited and the loop then ends.
    for (size_t i = places_.size(); i-- > 0;) {
      const Place& place = places_[i];
      // A named place whose "name" is absent or not a string falls through to its index, so the
      // third bone without a name reads "the 3rd bone" or however ccOrdinal words it, from index
      // 2.
      const Value* name = place.named ? member(*place.object, "name") : nullptr;
      if (!text.empty()) text += " of ";
      if (name != nullptr && name->IsString())
        text += std::string(place.kind) + " \"" + name->GetString() + "\"";
      else if (place.index >= 0)
        text += "the " + ccOrdinal(static_cast<unsigned int>(place.index) + 1) + " " + place.kind;
      else
        text += place.kind;
    }
    return text;
  }

  // Where a key of the innermost place is: "of track ..." or "at the top level".
  std::string where() const { return places_.empty() ? "at the top level" : "of " + path(); }

  // The value is read as a double and narrowed to float here, unlike whole(), which clamps.
  float number(const Value& object, const char* key, float defaultValue) {
    const Value* value = numeric(object, key, defaultValue);
    return value != nullptr ? static_cast<float>(value->GetDouble()) : defaultValue;
  }

  // Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2.
  int whole(const Value& object, const char* key, int defaultValue) {
    const Value* value = numeric(object, key, defaultValue);
    return value != nullptr ? clampedInt(value->GetDouble()) : defaultValue;
  }

  // An empty array comes back as a non-null pointer, so callers that take element 0 have to test
  // the size as well.
  const Value* array(const Value& object, const char* key) {
    const Value* value = member(object, key);
    if (value == nullptr || value->IsArray()) return value;
    wrongTypes.addWith([&] {
      return "\"" + std::string(key) + "\" " + where() + " is " + JsonReadHelper::describe(*value) +
             " where an array is needed, so none of it is read";
    });
    return nullptr;
  }

  // Null for an absent key or a null.
  static const Value* member(const Value& object, const char* key) {
    // Array entries may be of any kind, and rapidjson's FindMember needs an object. With this
    // guard an entry such as 5 decodes to a record of defaults instead of failing an assertion.
    if (!object.IsObject()) return nullptr;
    auto found = object.FindMember(key);
    if (found == object.MemberEnd() || found->value.IsNull()) return nullptr;
    return &found->value;
  }

  // what: the key as quoted, or "number 2 of "twEP"".
  void noteNotANumber(const std::string& what, const Value& value, double defaultValue) {
    wrongTypes.addWith([&] { return JsonReadHelper::notANumber(what + " " + where(), value, defaultValue); });
  }

  // The key's number; null for an absent key, a null or, noted, a value of another kind.
  const Value* numeric(const Value& object, const char* key, double defaultValue) {
    // Absent keys and numbers both leave at the next line, so just a value of another kind is
    // noted.
    const Value* value = member(object, key);
    if (value == nullptr || value->IsNumber()) return value;
    noteNotANumber("\"" + std::string(key) + "\"", *value, defaultValue);
    return nullptr;
  }

  // Once per line and file in a run: data read again says nothing it said.
  void logFaults() const {
    // Call once, after all decoding, so that the counts cover the whole file.
    for (const ccFaultCount* fault :
         {&wrongTypes, &movementsWithoutTracks, &tracksWithoutBones, &tracksWithoutFrames}) {
      if (fault->count == 0) continue;
      // The count in brackets appears from the second fault on; a single fault is told by its own
      // text alone.
      const std::string more = fault->count > 1 ? " (" + fault->more() + ")" : "";
      ccSayOnceOfFile(context->filename, "armature data " + ccQuoted(context->filename) + ": " + fault->first + more);
    }
  }

 private:
  std::vector<Place> places_;
};

// Reads that pass over a value of another kind unnoted: a flag is true only
// for the literal true, and a text key of another kind is as good as absent.
bool readBool(const Value& object, const char* key, bool defaultValue) {
  // With a default of true, an absent "lp" gives true, while "lp": 1 gives false because 1 is not
  // the literal true.
  const Value* value = Reading::member(object, key);
  return value != nullptr ? value->IsTrue() : defaultValue;
}

// The pointer belongs to the document, so copy the text if it must outlive the parse.
const char* readString(const Value& object, const char* key) {
  const Value* value = Reading::member(object, key);
  return value != nullptr && value->IsString() ? value->GetString() : nullptr;
}

std::string readText(const Value& object, const char* key) {
  const char* text = readString(object, key);
  return text != nullptr ? text : "";
}

// Fills the part that bones and frames share. Positions are multiplied by the file's content
// scale, so x 10 at scale 0.5 gives 5. Skews are stored as read, without the conversion from
// degrees that the XML decoder makes.
void decodeNode(CCBaseData* node, const Value& json, Reading& reading) {
  DecodeContext* context = reading.context;
  node->x = reading.number(json, "x", 0) * context->contentScale;
  node->y = reading.number(json, "y", 0) * context->contentScale;
  node->zOrder = reading.whole(json, "z", 0);
  node->skewX = reading.number(json, "kX", 0);
  node->skewY = reading.number(json, "kY", 0);
  node->scaleX = reading.number(json, "cX", 1.0f);
  node->scaleY = reading.number(json, "cY", 1.0f);

  const Value* color = nullptr;
  // The format version is the one the last decoded armature left in the context.
  if (context->dataFormatVersion >= kVersion1_1) {
    color = Reading::member(json, "color");
  } else if (json.IsArray() && json.Size() > 0) {
    color = &json[0];
  }
  // A colour of another kind is passed over without a note and leaves hasColor as it was; an
  // object sets it even when every channel comes from the default of 255.
  if (color != nullptr && color->IsObject()) {
    Reading::Within within(reading, "\"color\"", *color, -1, false);
    node->a = reading.whole(*color, "a", 255);
    node->r = reading.whole(*color, "r", 255);
    node->g = reading.whole(*color, "g", 255);
    node->b = reading.whole(*color, "b", 255);
    node->hasColor = true;
  }
}

// Returns a new display whose reference the caller must release. The type decides which class is
// created and which keys are read for it.
CCDisplayData* decodeBoneDisplay(const Value& json, Reading& reading) {
  const int displayType = reading.whole(json, "displayType", CS_DISPLAY_SPRITE);
  CCDisplayData* display = nullptr;
  switch (displayType) {
    case CS_DISPLAY_SPRITE: {
      auto* sprite = new CCSpriteDisplayData();
      sprite->displayName = readText(json, "name");
      // The first element alone is used. An absent or empty array leaves skinData as the
      // constructor set it.
      const Value* skins = reading.array(json, "skin_data");
      if (skins != nullptr && skins->Size() > 0) {
        const Value& skin = (*skins)[0];
        // Pushed after the array was read, so faults in the skin's numbers are placed inside
        // "skin_data" and a fault of the array itself is placed in the display.
        Reading::Within within(reading, "\"skin_data\"", skin, -1, false);
        const float scale = reading.context->contentScale;
        sprite->skinData.x = reading.number(skin, "x", 0) * scale;
        sprite->skinData.y = reading.number(skin, "y", 0) * scale;
        sprite->skinData.scaleX = reading.number(skin, "cX", 1.0f);
        sprite->skinData.scaleY = reading.number(skin, "cY", 1.0f);
        sprite->skinData.skewX = reading.number(skin, "kX", 0);
        sprite->skinData.skewY = reading.number(skin, "kY", 0);
      }
      display = sprite;
      break;
    }
    case CS_DISPLAY_ARMATURE:
      display = new CCArmatureDisplayData();
      display->displayName = readText(json, "name");
      break;
    case CS_DISPLAY_PARTICLE: {
      display = new CCParticleDisplayData();
      // A path outside the resource folders gives an empty display name, while a missing "plist"
      // leaves the name untouched.
      if (const char* plist = readString(json, "plist")) display->displayName = particlePath(reading.context, plist);
      break;
    }
    default:
      // An unknown type still yields an object, so the displays after it keep their positions in
      // the bone's list, but no name is read for it.
      display = new CCSpriteDisplayData();
      break;
  }
  // Set after the switch so that an unknown type is kept as the file gave it, on what is a sprite
  // record.
  display->displayType = displayType;
  return display;
}

CCBoneData* decodeBone(const Value& json, Reading& reading) {
  auto* bone = new CCBoneData();
  bone->init();
  decodeNode(bone, json, reading);
  bone->name = readText(json, "name");
  bone->parentName = readText(json, "parent");
  if (const Value* displays = reading.array(json, "display_data")) {
    for (rapidjson::SizeType i = 0; i < displays->Size(); ++i) {
      Reading::Within within(reading, "display", (*displays)[i], int(i), false);
      CCDisplayData* display = decodeBoneDisplay((*displays)[i], reading);
      bone->addDisplayData(display);
      // Gives up the reference that came from new; display is not used past this point. The other
      // decoders follow the same pattern with the records they add.
      display->release();
    }
  }
  return bone;
}

CCArmatureData* decodeArmature(const Value& json, Reading& reading) {
  DecodeContext* context = reading.context;
  auto* armature = new CCArmatureData();
  armature->init();
  armature->name = readText(json, "name");
  // A version of another kind has a line of its own.
  const Value* version = Reading::member(json, "version");
  // The version is narrowed to float before it is compared with the float constants, so a file's
  // 1.1 equals kVersion1_1 exactly. An absent or unusable version becomes 0.1, below every
  // threshold.
  armature->dataVersion = version != nullptr && version->IsNumber() ? static_cast<float>(version->GetDouble()) : 0.1f;
  // Has to be set before the bones are decoded, since decodeNode asks for it. It also stays in
  // force afterwards: animations are decoded once all armatures are done, and so go by the last
  // armature's version.
  context->dataFormatVersion = armature->dataVersion;
  // An explicit null counts as absent in member() but as present in the report, which lets the log
  // line tell the two cases apart.
  if (version == nullptr || !version->IsNumber())
    reportOlderRules(context, armature->name, json.IsObject() && json.HasMember("version"));
  // The entry is made even for an armature without bones, so an animation of that name is still
  // checked and its tracks are reported.
  std::set<std::string>& bones = reading.bonesOf[armature->name];
  // If the file repeats an armature name, the later armature's bones replace the earlier ones.
  bones.clear();
  if (const Value* records = reading.array(json, "bone_data")) {
    for (rapidjson::SizeType i = 0; i < records->Size(); ++i) {
      Reading::Within within(reading, "bone", (*records)[i], int(i));
      CCBoneData* bone = decodeBone((*records)[i], reading);
      // The name is taken before the bone is released below.
      bones.insert(bone->name);
      armature->addBoneData(bone);
      bone->release();
    }
  }
  return armature;
}

// Returns a new frame for the caller to release. Under the duration rules its frameID is not set
// here; decodeMovementBone works it out from the running total.
CCFrameData* decodeFrame(const Value& json, Reading& reading) {
  auto* frame = new CCFrameData();
  decodeNode(frame, json, reading);
  frame->tweenEasing = reading.whole(json, "twE", 0);
  frame->displayIndex = reading.whole(json, "dI", 0);
  frame->blendFunc.src = static_cast<GLenum>(reading.whole(json, "bd_src", 1));
  // 771 is 0x303, the same destination factor the XML decoder uses for its default blend.
  frame->blendFunc.dst = static_cast<GLenum>(reading.whole(json, "bd_dst", 771));
  frame->isTween = readBool(json, "tweenFrame", true);
  if (const char* event = readString(json, "evt")) frame->eventName = event;
  // Below 0.3 a frame says how long it lasts; from 0.3 on it says where it starts.
  // decodeMovementBone tests the same threshold, and the two must agree.
  if (reading.context->dataFormatVersion < kVersion0_3) {
    frame->duration = reading.whole(json, "dr", 1);
  } else {
    frame->frameID = reading.whole(json, "fi", 0);
  }
  const Value* params = reading.array(json, "twEP");
  if (params != nullptr && params->Size() > 0) {
    // The count and the array length must match, and the frame holds on to the array. An empty
    // "twEP" leaves both as the constructor set them.
    frame->easingParamCount = static_cast<int>(params->Size());
    frame->easingParams = new float[params->Size()];
    for (rapidjson::SizeType i = 0; i < params->Size(); ++i) {
      const Value& param = (*params)[i];
      // A bad entry takes the value 0 but keeps its slot, so the parameters after it do not shift.
      frame->easingParams[i] = param.IsNumber() ? static_cast<float>(param.GetDouble()) : 0.0f;
      if (!param.IsNumber()) reading.noteNotANumber("number " + std::to_string(i + 1) + " of \"twEP\"", param, 0);
    }
  }
  return frame;
}
// The first key of the object besides the one read whose value is an array:
// where key frames written under a misspelt key are.
const char* arrayKeyOtherThan(const Value& object, const char* read) {
  if (!object.IsObject()) return nullptr;
  for (auto member = object.MemberBegin(); member != object.MemberEnd(); ++member) {
    // Members are visited in document order, so the first array found wins; the returned name
    // belongs to the document.
    if (member->value.IsArray() && member->name.IsString() && std::string(member->name.GetString()) != read)
      return member->name.GetString();
  }
  return nullptr;
}

CCMovementBoneData* decodeMovementBone(const Value& json, Reading& reading) {
  DecodeContext* context = reading.context;
  auto* track = new CCMovementBoneData();
  track->init();
  track->delay = reading.number(json, "dl", 0);
  track->name = readText(json, "name");
  // No check is made when animated is null, which is the case for an animation whose armature is
  // not in this file.
  if (reading.animated != nullptr && reading.animated->second.count(track->name) == 0) {
    reading.tracksWithoutBones.addWith([&] {
      return reading.path() + " names no bone of armature \"" + reading.animated->first +
             "\", so it moves nothing; a bone without a track is hidden while the movement plays";
    });
  }
  // Read once for the track: it decides how frames are placed and whether a closing frame is
  // needed.
  const bool durations = context->dataFormatVersion < kVersion0_3;
  // A track of a bone the file's armature has: one of no bone has its own line.
  const bool ofBone = reading.animated != nullptr && reading.animated->second.count(track->name) > 0;
  // Tests for absence only. A "frame_data" of another kind is noted by array() below as a wrong
  // type, so it does not get two lines.
  if (ofBone && Reading::member(json, "frame_data") == nullptr) {
    reading.tracksWithoutFrames.addWith([&] {
      const char* found = arrayKeyOtherThan(json, "frame_data");
      const std::string other = found != nullptr ? " but has \"" + std::string(found) +
                                                       "\", which is not read: its key frames are read from "
                                                       "\"frame_data\""
                                                 : "";
      return reading.path() + " has no \"frame_data\"" + other +
             ", so it has no key frames: its bone is hidden while the movement plays, and no frame event of the track "
             "is sent";
    });
  }
  if (const Value* frames = reading.array(json, "frame_data")) {
    for (rapidjson::SizeType i = 0; i < frames->Size(); ++i) {
      Reading::Within within(reading, "key frame", (*frames)[i], int(i), false);
      CCFrameData* frame = decodeFrame((*frames)[i], reading);
      track->addFrameData(frame);
      if (durations) {
        // Placed at the total so far, before this frame's own duration is added. Durations 5 and 3
        // give frames at 0 and 5 and a track duration of 8, where appendClosingFrame puts the last
        // copy.
        frame->frameID = clampedInt(track->duration);
        track->duration += frame->duration;
      }
      frame->release();
    }
  }
  // From version 1.0 on the skews are kept exactly as the file gives them.
  if (context->dataFormatVersion < kVersion1_0) unwrapRotation(track);
  if (durations) appendClosingFrame(track);
  return track;
}

// Returns a new movement for the caller to release. One without tracks is still built and added,
// with a note in the log.
CCMovementData* decodeMovement(const Value& json, Reading& reading) {
  auto* movement = new CCMovementData();
  movement->loop = readBool(json, "lp", true);
  movement->durationTween = reading.whole(json, "drTW", 0);
  movement->durationTo = reading.whole(json, "to", 0);
  movement->duration = reading.whole(json, "dr", 0);
  // The scale counts only together with "dr": a movement with "sc": 0.5 but no "dr" keeps scale 1.
  movement->scale = Reading::member(json, "dr") != nullptr ? reading.number(json, "sc", 1.0f) : 1.0f;
  movement->tweenEasing = reading.whole(json, "twE", 0);
  movement->name = readText(json, "name");
  // Like the missing key frames, this covers absence; a value of another kind is left to array().
  if (Reading::member(json, "mov_bone_data") == nullptr) {
    reading.movementsWithoutTracks.addWith([&] {
      return reading.path() + " has no \"mov_bone_data\", so it moves no bone: every bone is hidden while it plays";
    });
  }
  if (const Value* tracks = reading.array(json, "mov_bone_data")) {
    for (rapidjson::SizeType i = 0; i < tracks->Size(); ++i) {
      Reading::Within within(reading, "track", (*tracks)[i], int(i));
      CCMovementBoneData* track = decodeMovementBone((*tracks)[i], reading);
      movement->addMovementBoneData(track);
      track->release();
    }
  }
  return movement;
}

CCAnimationData* decodeAnimation(const Value& json, Reading& reading) {
  auto* animation = new CCAnimationData();
  animation->name = readText(json, "name");
  // An animation whose armature this file does not hold is checked against no bones.
  const auto armature = reading.bonesOf.find(animation->name);
  // A pointer to the map's own entry. It stays valid because std::map does not move its nodes and
  // nothing is added while animations are decoded.
  reading.animated = armature != reading.bonesOf.end() ? &*armature : nullptr;
  if (const Value* movements = reading.array(json, "mov_data")) {
    for (rapidjson::SizeType i = 0; i < movements->Size(); ++i) {
      Reading::Within within(reading, "movement", (*movements)[i], int(i));
      CCMovementData* movement = decodeMovement((*movements)[i], reading);
      animation->addMovement(movement);
      movement->release();
    }
  }
  // Cleared so that no later read is checked against this animation's bones.
  reading.animated = nullptr;
  return animation;
}

CCContourData* decodeContour(const Value& json, Reading& reading) {
  auto* contour = new CCContourData();
  contour->init();
  if (const Value* vertices = reading.array(json, "vertex")) {
    // Vertices are added from last to first, so A, B, C is stored as C, B, A. An empty array runs
    // no step. The index handed to Within is still the place in the file.
    for (rapidjson::SizeType i = vertices->Size(); i-- > 0;) {
      const Value& vertex = (*vertices)[i];
      Reading::Within within(reading, "vertex", vertex, int(i), false);
      contour->addVertex(CCPoint(reading.number(vertex, "x", 0), reading.number(vertex, "y", 0)));
    }
  }
  return contour;
}

// Pivots are stored as the file gives them, while the XML decoder works them out as fractions of
// the size.
CCTextureData* decodeTexture(const Value& json, Reading& reading) {
  auto* texture = new CCTextureData();
  texture->init();
  texture->name = readText(json, "name");
  texture->width = reading.number(json, "width", 0);
  texture->height = reading.number(json, "height", 0);
  texture->pivotX = reading.number(json, "pX", 0);
  texture->pivotY = reading.number(json, "pY", 0);
  if (const Value* contours = reading.array(json, "contour_data")) {
    for (rapidjson::SizeType i = 0; i < contours->Size(); ++i) {
      Reading::Within within(reading, "contour", (*contours)[i], int(i), false);
      CCContourData* contour = decodeContour((*contours)[i], reading);
      texture->addContourData(contour);
      contour->release();
    }
  }
  return texture;
}

}  // namespace

// Decodes one file in a fixed order: scale, armatures, animations, textures, then sprite sheets.
// Armatures must precede animations because they fill bonesOf and set the format version. Each
// record is registered as soon as it is complete.
void CCDataReaderHelper::addDataFromJsonCache(const char* text, size_t length, DecodeContext* context) {
  rapidjson::Document document;
  if (!JsonReadHelper::parse(document, text, length, context->filename.c_str())) return;
  // IsObject has to come first, since rapidjson's MemberCount may be called on an object alone.
  if (!document.IsObject() || document.MemberCount() == 0) {
    ccSayOnceOfFile(context->filename, "armature data " + ccQuoted(context->filename) +
                                           ": the JSON document is not an object with members");
    return;
  }
  Reading reading(context);
  // Set before any node is decoded, as decodeNode and decodeBoneDisplay multiply positions by it.
  context->contentScale = reading.number(document, "content_scale", 1.0f);
  if (const Value* armatures = reading.array(document, "armature_data")) {
    for (rapidjson::SizeType i = 0; i < armatures->Size(); ++i) {
      Reading::Within within(reading, "armature", (*armatures)[i], int(i));
      // Registration takes over the new record's reference, so nothing is released here.
      registerArmature(context, decodeArmature((*armatures)[i], reading));
    }
  }
  if (const Value* animations = reading.array(document, "animation_data")) {
    for (rapidjson::SizeType i = 0; i < animations->Size(); ++i) {
      Reading::Within within(reading, "animation", (*animations)[i], int(i));
      registerAnimation(context, decodeAnimation((*animations)[i], reading));
    }
  }
  if (const Value* textures = reading.array(document, "texture_data")) {
    for (rapidjson::SizeType i = 0; i < textures->Size(); ++i) {
      Reading::Within within(reading, "texture entry", (*textures)[i], int(i));
      registerTexture(context, decodeTexture((*textures)[i], reading));
    }
  }
  // Read before asking whether sheets are wanted, so a value of the wrong kind is noted either
  // way.
  const Value* sheets = reading.array(document, "config_file_path");
  if (sheets != nullptr && wantsSpriteSheets(context)) {
    for (const Value& entry : sheets->GetArray()) {
      // The list ends at the first entry that is not text: of "a.plist", 5, "b.plist" just the
      // first is taken.
      if (!entry.IsString()) break;
      addSpriteSheet(context, entry.GetString());
    }
  }
  reading.logFaults();
}

}  // namespace cocostudio
