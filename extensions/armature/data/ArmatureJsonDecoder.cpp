// Armature data as JSON (".ExportJson", ".json").
#include <rapidjson/document.h>

#include <string>

#include "cocos2dx/base/CCLog.h"
#include "extensions/armature/data/ArmatureDecoding.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/editor_files/JsonReadHelper.h"

using namespace cocos2d;
using rapidjson::Value;

namespace cocostudio {

namespace {

using namespace decoding;

// Reads that give the default for an absent key, a null or a value of
// another kind; numbers are clamped into the int range.
const Value* member(const Value& object, const char* key) {
  if (!object.IsObject()) return nullptr;
  auto found = object.FindMember(key);
  if (found == object.MemberEnd() || found->value.IsNull()) return nullptr;
  return &found->value;
}

float readFloat(const Value& object, const char* key, float defaultValue) {
  const Value* value = member(object, key);
  return value != nullptr && value->IsNumber() ? static_cast<float>(value->GetDouble()) : defaultValue;
}

int readInt(const Value& object, const char* key, int defaultValue) {
  const Value* value = member(object, key);
  return value != nullptr && value->IsNumber() ? clampedInt(value->GetDouble()) : defaultValue;
}

bool readBool(const Value& object, const char* key, bool defaultValue) {
  const Value* value = member(object, key);
  return value != nullptr ? value->IsTrue() : defaultValue;
}

const char* readString(const Value& object, const char* key) {
  const Value* value = member(object, key);
  return value != nullptr && value->IsString() ? value->GetString() : nullptr;
}

std::string readText(const Value& object, const char* key) {
  const char* text = readString(object, key);
  return text != nullptr ? text : "";
}

const Value* readArray(const Value& object, const char* key) {
  const Value* value = member(object, key);
  return value != nullptr && value->IsArray() ? value : nullptr;
}

void decodeNode(CCBaseData* node, const Value& json, DecodeContext* context) {
  node->x = readFloat(json, "x", 0) * context->contentScale;
  node->y = readFloat(json, "y", 0) * context->contentScale;
  node->zOrder = readInt(json, "z", 0);
  node->skewX = readFloat(json, "kX", 0);
  node->skewY = readFloat(json, "kY", 0);
  node->scaleX = readFloat(json, "cX", 1.0f);
  node->scaleY = readFloat(json, "cY", 1.0f);

  const Value* color = nullptr;
  if (context->dataFormatVersion >= kVersion1_1) {
    color = member(json, "color");
  } else if (json.IsArray() && json.Size() > 0) {
    color = &json[0];
  }
  if (color != nullptr && color->IsObject()) {
    node->a = readInt(*color, "a", 255);
    node->r = readInt(*color, "r", 255);
    node->g = readInt(*color, "g", 255);
    node->b = readInt(*color, "b", 255);
    node->hasColor = true;
  }
}

CCDisplayData* decodeBoneDisplay(const Value& json, DecodeContext* context) {
  const int displayType = readInt(json, "displayType", CS_DISPLAY_SPRITE);
  CCDisplayData* display = nullptr;
  switch (displayType) {
    case CS_DISPLAY_SPRITE: {
      auto* sprite = new CCSpriteDisplayData();
      sprite->displayName = readText(json, "name");
      const Value* skins = readArray(json, "skin_data");
      if (skins != nullptr && skins->Size() > 0) {
        const Value& skin = (*skins)[0];
        sprite->skinData.x = readFloat(skin, "x", 0) * context->contentScale;
        sprite->skinData.y = readFloat(skin, "y", 0) * context->contentScale;
        sprite->skinData.scaleX = readFloat(skin, "cX", 1.0f);
        sprite->skinData.scaleY = readFloat(skin, "cY", 1.0f);
        sprite->skinData.skewX = readFloat(skin, "kX", 0);
        sprite->skinData.skewY = readFloat(skin, "kY", 0);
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
      if (const char* plist = readString(json, "plist")) display->displayName = particlePath(context, plist);
      break;
    }
    default:
      display = new CCSpriteDisplayData();
      break;
  }
  display->displayType = displayType;
  return display;
}

CCBoneData* decodeBone(const Value& json, DecodeContext* context) {
  auto* bone = new CCBoneData();
  bone->init();
  decodeNode(bone, json, context);
  bone->name = readText(json, "name");
  bone->parentName = readText(json, "parent");
  if (const Value* displays = readArray(json, "display_data")) {
    for (const Value& element : displays->GetArray()) {
      CCDisplayData* display = decodeBoneDisplay(element, context);
      bone->addDisplayData(display);
      display->release();
    }
  }
  return bone;
}

CCArmatureData* decodeArmature(const Value& json, DecodeContext* context) {
  auto* armature = new CCArmatureData();
  armature->init();
  armature->name = readText(json, "name");
  armature->dataVersion = readFloat(json, "version", 0.1f);
  context->dataFormatVersion = armature->dataVersion;
  const Value* version = member(json, "version");
  if (version == nullptr || !version->IsNumber())
    reportOlderRules(context, armature->name, json.IsObject() && json.HasMember("version"));
  if (const Value* bones = readArray(json, "bone_data")) {
    for (const Value& element : bones->GetArray()) {
      CCBoneData* bone = decodeBone(element, context);
      armature->addBoneData(bone);
      bone->release();
    }
  }
  return armature;
}

CCFrameData* decodeFrame(const Value& json, DecodeContext* context) {
  auto* frame = new CCFrameData();
  decodeNode(frame, json, context);
  frame->tweenEasing = readInt(json, "twE", 0);
  frame->displayIndex = readInt(json, "dI", 0);
  frame->blendFunc.src = static_cast<GLenum>(readInt(json, "bd_src", 1));
  frame->blendFunc.dst = static_cast<GLenum>(readInt(json, "bd_dst", 771));
  frame->isTween = readBool(json, "tweenFrame", true);
  if (const char* event = readString(json, "evt")) frame->eventName = event;
  if (context->dataFormatVersion < kVersion0_3) {
    frame->duration = readInt(json, "dr", 1);
  } else {
    frame->frameID = readInt(json, "fi", 0);
  }
  const Value* params = readArray(json, "twEP");
  if (params != nullptr && params->Size() > 0) {
    frame->easingParamCount = static_cast<int>(params->Size());
    frame->easingParams = new float[params->Size()];
    for (rapidjson::SizeType i = 0; i < params->Size(); ++i) {
      const Value& param = (*params)[i];
      frame->easingParams[i] = param.IsNumber() ? static_cast<float>(param.GetDouble()) : 0.0f;
    }
  }
  return frame;
}

CCMovementBoneData* decodeMovementBone(const Value& json, DecodeContext* context) {
  auto* track = new CCMovementBoneData();
  track->init();
  track->delay = readFloat(json, "dl", 0);
  track->name = readText(json, "name");
  const bool durations = context->dataFormatVersion < kVersion0_3;
  if (const Value* frames = readArray(json, "frame_data")) {
    for (const Value& element : frames->GetArray()) {
      CCFrameData* frame = decodeFrame(element, context);
      track->addFrameData(frame);
      if (durations) {
        frame->frameID = clampedInt(track->duration);
        track->duration += frame->duration;
      }
      frame->release();
    }
  }
  if (context->dataFormatVersion < kVersion1_0) unwrapRotation(track);
  if (durations) appendClosingFrame(track);
  return track;
}

CCMovementData* decodeMovement(const Value& json, DecodeContext* context) {
  auto* movement = new CCMovementData();
  movement->loop = readBool(json, "lp", true);
  movement->durationTween = readInt(json, "drTW", 0);
  movement->durationTo = readInt(json, "to", 0);
  movement->duration = readInt(json, "dr", 0);
  movement->scale = member(json, "dr") != nullptr ? readFloat(json, "sc", 1.0f) : 1.0f;
  movement->tweenEasing = readInt(json, "twE", 0);
  movement->name = readText(json, "name");
  if (const Value* tracks = readArray(json, "mov_bone_data")) {
    for (const Value& element : tracks->GetArray()) {
      CCMovementBoneData* track = decodeMovementBone(element, context);
      movement->addMovementBoneData(track);
      track->release();
    }
  }
  return movement;
}

CCAnimationData* decodeAnimation(const Value& json, DecodeContext* context) {
  auto* animation = new CCAnimationData();
  animation->name = readText(json, "name");
  if (const Value* movements = readArray(json, "mov_data")) {
    for (const Value& element : movements->GetArray()) {
      CCMovementData* movement = decodeMovement(element, context);
      animation->addMovement(movement);
      movement->release();
    }
  }
  return animation;
}

CCContourData* decodeContour(const Value& json) {
  auto* contour = new CCContourData();
  contour->init();
  if (const Value* vertices = readArray(json, "vertex")) {
    for (rapidjson::SizeType i = vertices->Size(); i-- > 0;) {
      const Value& vertex = (*vertices)[i];
      contour->addVertex(CCPoint(readFloat(vertex, "x", 0), readFloat(vertex, "y", 0)));
    }
  }
  return contour;
}

CCTextureData* decodeTexture(const Value& json) {
  auto* texture = new CCTextureData();
  texture->init();
  texture->name = readText(json, "name");
  texture->width = readFloat(json, "width", 0);
  texture->height = readFloat(json, "height", 0);
  texture->pivotX = readFloat(json, "pX", 0);
  texture->pivotY = readFloat(json, "pY", 0);
  if (const Value* contours = readArray(json, "contour_data")) {
    for (const Value& element : contours->GetArray()) {
      CCContourData* contour = decodeContour(element);
      texture->addContourData(contour);
      contour->release();
    }
  }
  return texture;
}

}  // namespace

void CCDataReaderHelper::addDataFromJsonCache(const char* text, size_t length, DecodeContext* context) {
  rapidjson::Document document;
  if (!JsonReadHelper::parse(document, text, length, context->filename.c_str())) return;
  if (!document.IsObject() || document.MemberCount() == 0) {
    CCLog("armature data \"%s\": the JSON document is not an object with members", context->filename.c_str());
    return;
  }
  context->contentScale = readFloat(document, "content_scale", 1.0f);
  if (const Value* armatures = readArray(document, "armature_data")) {
    for (const Value& element : armatures->GetArray()) registerArmature(context, decodeArmature(element, context));
  }
  if (const Value* animations = readArray(document, "animation_data")) {
    for (const Value& element : animations->GetArray()) registerAnimation(context, decodeAnimation(element, context));
  }
  if (const Value* textures = readArray(document, "texture_data")) {
    for (const Value& element : textures->GetArray()) registerTexture(context, decodeTexture(element));
  }
  const Value* sheets = readArray(document, "config_file_path");
  if (sheets != nullptr && wantsSpriteSheets(context)) {
    for (const Value& entry : sheets->GetArray()) {
      if (!entry.IsString()) break;
      addSpriteSheet(context, entry.GetString());
    }
  }
}

}  // namespace cocostudio
