// Armature data as binary node trees (".csb").
#include <cstring>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/script/ccMistakes.h"
#include "extensions/armature/data/ArmatureDecoding.h"
#include "extensions/armature/data/CCDataReaderHelper.h"
#include "extensions/editor_files/CsbDocument.h"

using namespace cocos2d;

namespace cocostudio {

namespace {

using namespace decoding;

// One document's nodes, read by key.
class Reader {
 public:
  // Borrows both arguments, which must outlive the reader. The context is also written to, as
  // decodeArmature stores the data version there.
  Reader(const CsbDocument& document, DecodeContext* context) : document_(document), context_(context) {}

  const char* name(const CsbNode* node) const { return node->getName(document_); }
  const char* value(const CsbNode* node) const { return node->getValue(document_); }
  bool is(const CsbNode* node, const char* key) const { return std::strcmp(name(node), key) == 0; }
  // Keys with no value keep their defaults.
  bool hasValue(const CsbNode* node) const { return value(node)[0] != '\0'; }
  float floatOf(const CsbNode* node) const { return csbTextToFloat(value(node)); }
  int intOf(const CsbNode* node) const { return csbTextToInt(value(node)); }
  int count(const CsbNode* node) const { return node->getChildCount(); }
  const CsbNode* child(const CsbNode* node, int index) const { return node->getChild(document_, index); }
  bool isObject(const CsbNode* node) const { return node->getType(document_) == CSB_OBJECT; }

  // The four channel values of a colour node, in the order a, r, g, b.
  void readColor(CCBaseData* node, const CsbNode* color) const {
    // The channels are taken by position, not by key. A node of another shape leaves the channels
    // as they were.
    if (!isObject(color) || count(color) != 4) return;
    node->a = intOf(child(color, 0));
    node->r = intOf(child(color, 1));
    node->g = intOf(child(color, 2));
    node->b = intOf(child(color, 3));
  }

  // The pose and colour keys shared by bones and frames; true when the key was one of them.
  bool decodeNodeKey(CCBaseData* node, const CsbNode* key) const {
    // Only the positions x and y are scaled: with a content scale of 0.5, an x of 100 becomes 50,
    // while scales and skews are stored as they are.
    const float scale = context_->contentScale;
    if (is(key, "color")) {
      // In older data the key is still reported as handled but not read, because decodeOldColor
      // takes the colour by position there.
      if (context_->dataFormatVersion >= kVersion1_1) {
        node->hasColor = true;
        readColor(node, key);
      }
      return true;
    }
    // The index in this list selects the case in the switch below, so the two must change
    // together; the last key, "cY", is the default case.
    static const char* const kPoseKeys[] = {"x", "y", "z", "kX", "kY", "cX", "cY"};
    int which = -1;
    for (int i = 0; i < 7; ++i) {
      if (is(key, kPoseKeys[i])) which = i;
    }
    if (which < 0) return false;
    // An empty pose key counts as handled, so the caller moves on and the field keeps its default.
    if (!hasValue(key)) return true;
    switch (which) {
      case 0:
        node->x = floatOf(key) * scale;
        break;
      case 1:
        node->y = floatOf(key) * scale;
        break;
      case 2:
        node->zOrder = intOf(key);
        break;
      case 3:
        node->skewX = floatOf(key);
        break;
      case 4:
        node->skewY = floatOf(key);
        break;
      case 5:
        node->scaleX = floatOf(key);
        break;
      default:
        node->scaleY = floatOf(key);
        break;
    }
    return true;
  }

  // Older files keep the colour in the node's first child.
  void decodeOldColor(CCBaseData* node, const CsbNode* json) const {
    if (context_->dataFormatVersion >= kVersion1_1) return;
    const CsbNode* first = child(json, 0);
    // A first child without children of its own holds no colour, so the node stays unmarked.
    if (first == nullptr || count(first) == 0) return;
    node->hasColor = true;
    readColor(node, first);
  }

  // Builds a display from children at fixed places: the name at 0, the type at 1 and, for sprites,
  // the skins at 2. Returns null when the second child is not the type, and decodeBone then adds
  // nothing. The caller owns the reference it gets.
  CCDisplayData* decodeBoneDisplay(const CsbNode* json) const {
    const CsbNode* typeNode = child(json, 1);
    if (typeNode == nullptr || !is(typeNode, "displayType")) return nullptr;
    const int displayType = intOf(typeNode);
    CCDisplayData* display = nullptr;
    switch (displayType) {
      case CS_DISPLAY_SPRITE: {
        auto* sprite = new CCSpriteDisplayData();
        if (const CsbNode* nameNode = child(json, 0)) sprite->displayName = value(nameNode);
        const CsbNode* skins = child(json, 2);
        // Only the first skin is read. A missing list or an empty one leaves the pose of the skin
        // at its defaults.
        const CsbNode* skin = skins != nullptr ? child(skins, 0) : nullptr;
        for (int i = 0; skin != nullptr && i < count(skin); ++i) {
          const CsbNode* key = child(skin, i);
          if (!hasValue(key)) continue;
          if (is(key, "x")) sprite->skinData.x = floatOf(key) * context_->contentScale;
          if (is(key, "y")) sprite->skinData.y = floatOf(key) * context_->contentScale;
          if (is(key, "cX")) sprite->skinData.scaleX = floatOf(key);
          if (is(key, "cY")) sprite->skinData.scaleY = floatOf(key);
          if (is(key, "kX")) sprite->skinData.skewX = floatOf(key);
          if (is(key, "kY")) sprite->skinData.skewY = floatOf(key);
        }
        display = sprite;
        break;
      }
      case CS_DISPLAY_ARMATURE:
        display = new CCArmatureDisplayData();
        display->displayName = value(json);
        break;
      case CS_DISPLAY_PARTICLE:
        display = new CCParticleDisplayData();
        for (int i = 0; i < count(json); ++i) {
          const CsbNode* key = child(json, i);
          if (is(key, "plist") && hasValue(key)) display->displayName = particlePath(context_, value(key));
        }
        break;
      default:
        // An unknown type becomes a plain sprite display without a name, yet keeps the type number
        // read from the data.
        display = new CCSpriteDisplayData();
        break;
    }
    display->displayType = displayType;
    return display;
  }

  CCBoneData* decodeBone(const CsbNode* json) const {
    auto* bone = new CCBoneData();
    bone->init();
    // The old colour sits at a fixed place rather than under a key, so it is read apart from the
    // key loop. The loop cannot overwrite it, since decodeNodeKey ignores the "color" key in those
    // versions.
    decodeOldColor(bone, json);
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* key = child(json, i);
      if (decodeNodeKey(bone, key)) continue;
      if (is(key, "name")) {
        bone->name = value(key);
      } else if (is(key, "parent")) {
        bone->parentName = value(key);
      } else if (is(key, "display_data")) {
        for (int d = 0; d < count(key); ++d) {
          if (CCDisplayData* display = decodeBoneDisplay(child(key, d))) {
            bone->addDisplayData(display);
            // Drops the reference from decodeBoneDisplay, leaving the display to the bone. Tracks,
            // frames, movements and contours are handed over in the same way.
            display->release();
          }
        }
      }
    }
    return bone;
  }

  // Version, name and bones are taken from children 1, 2 and 3 by position, so their order in the
  // data matters, unlike that of the keys within a bone.
  CCArmatureData* decodeArmature(const CsbNode* json) const {
    auto* armature = new CCArmatureData();
    armature->init();
    if (const CsbNode* version = child(json, 1)) {
      if (hasValue(version)) armature->dataVersion = floatOf(version);
    }
    // Set before the bones are decoded, because their colour handling depends on it. It also stays
    // in the context for the animations decoded later, which choose their frame format by it.
    context_->dataFormatVersion = armature->dataVersion;
    if (const CsbNode* nameNode = child(json, 2)) armature->name = value(nameNode);
    if (const CsbNode* bones = child(json, 3)) {
      for (int i = 0; i < count(bones); ++i) {
        CCBoneData* bone = decodeBone(child(bones, i));
        armature->addBoneData(bone);
        bone->release();
      }
    }
    return armature;
  }

  CCFrameData* decodeFrame(const CsbNode* json) const {
    auto* frame = new CCFrameData();
    decodeOldColor(frame, json);
    // Data before version 0.3 gives each frame a length under "dr"; later data gives its position
    // under "fi". Just the key that fits the version is read, and decodeMovementBone works out the
    // positions for the older kind.
    const bool durations = context_->dataFormatVersion < kVersion0_3;
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* key = child(json, i);
      if (decodeNodeKey(frame, key)) continue;
      if (is(key, "twEP")) {
        const int params = count(key);
        if (params == 0) continue;
        // A repeated key would otherwise leak the array from the earlier one.
        delete[] frame->easingParams;
        frame->easingParams = new float[params];
        frame->easingParamCount = params;
        for (int p = 0; p < params; ++p) frame->easingParams[p] = floatOf(child(key, p));
        continue;
      }
      if (is(key, "tweenFrame")) {
        // An empty value means true here, as does "1"; anything else is false. That is why this
        // key is handled before the check that skips keys without a value.
        frame->isTween = !hasValue(key) || std::strcmp(value(key), "1") == 0;
        continue;
      }
      if (is(key, "evt")) {
        frame->eventName = value(key);
        continue;
      }
      // From here on an empty value leaves the default. The easing parameters come earlier because
      // their content lies in child nodes, not in a value.
      if (!hasValue(key)) continue;
      if (is(key, "twE")) {
        frame->tweenEasing = intOf(key);
      } else if (is(key, "dI")) {
        frame->displayIndex = intOf(key);
      } else if (is(key, "bd_src")) {
        frame->blendFunc.src = static_cast<GLenum>(intOf(key));
      } else if (is(key, "bd_dst")) {
        frame->blendFunc.dst = static_cast<GLenum>(intOf(key));
      } else if (is(key, "dr") && durations) {
        frame->duration = intOf(key);
      } else if (is(key, "fi") && !durations) {
        frame->frameID = intOf(key);
      }
    }
    return frame;
  }

  // Reads one bone's track. For older data the frame positions are the running sum of the lengths:
  // 5, 3 and 4 give positions 0, 5 and 8 and a track duration of 12.
  CCMovementBoneData* decodeMovementBone(const CsbNode* json) const {
    auto* track = new CCMovementBoneData();
    track->init();
    const bool durations = context_->dataFormatVersion < kVersion0_3;
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* key = child(json, i);
      if (is(key, "name")) {
        track->name = value(key);
      } else if (is(key, "dl")) {
        if (hasValue(key)) track->delay = floatOf(key);
      } else if (is(key, "frame_data")) {
        for (int f = 0; f < count(key); ++f) {
          CCFrameData* frame = decodeFrame(child(key, f));
          track->addFrameData(frame);
          if (durations) {
            // Taken before the frame's own length is added, so that a frame starts where the one
            // before it ends.
            frame->frameID = clampedInt(track->duration);
            track->duration += frame->duration;
          }
          frame->release();
        }
      }
    }
    // Both steps work on the finished list of frames, so they wait until all keys have been read.
    if (context_->dataFormatVersion < kVersion1_0) unwrapRotation(track);
    if (durations) appendClosingFrame(track);
    return track;
  }

  CCMovementData* decodeMovement(const CsbNode* json) const {
    auto* movement = new CCMovementData();
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* key = child(json, i);
      if (is(key, "name")) {
        movement->name = value(key);
      } else if (is(key, "lp")) {
        // An empty value counts as looping, as does "1".
        movement->loop = !hasValue(key) || std::strcmp(value(key), "1") == 0;
      } else if (is(key, "mov_bone_data")) {
        for (int t = 0; t < count(key); ++t) {
          CCMovementBoneData* track = decodeMovementBone(child(key, t));
          movement->addMovementBoneData(track);
          track->release();
        }
      } else if (!hasValue(key)) {
        // Placed after the loop flag, for which an empty value has a meaning, and after the track
        // list, whose content lies in child nodes. The plain numbers that follow keep their
        // defaults when empty.
        continue;
      } else if (is(key, "drTW")) {
        movement->durationTween = intOf(key);
      } else if (is(key, "to")) {
        movement->durationTo = intOf(key);
      } else if (is(key, "dr")) {
        movement->duration = intOf(key);
      } else if (is(key, "sc")) {
        movement->scale = floatOf(key);
      } else if (is(key, "twE")) {
        movement->tweenEasing = intOf(key);
      }
    }
    return movement;
  }

  // Gathers the movements of one animation in the order of the data, each decoded with the data
  // version left in the context by the last armature.
  CCAnimationData* decodeAnimation(const CsbNode* json) const {
    auto* animation = new CCAnimationData();
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* key = child(json, i);
      if (is(key, "name")) {
        animation->name = value(key);
      } else if (is(key, "mov_data")) {
        for (int m = 0; m < count(key); ++m) {
          CCMovementData* movement = decodeMovement(child(key, m));
          animation->addMovement(movement);
          movement->release();
        }
      }
    }
    return animation;
  }

  CCContourData* decodeContour(const CsbNode* json) const {
    auto* contour = new CCContourData();
    contour->init();
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* vertices = child(json, i);
      if (!is(vertices, "vertex")) continue;
      // The vertices are added from last to first: a list of three is visited as 2, 1, 0. The
      // decrement in the test keeps an empty list from being entered at all.
      for (int v = count(vertices); v-- > 0;) {
        const CsbNode* vertex = child(vertices, v);
        const CsbNode* x = child(vertex, 0);
        const CsbNode* y = child(vertex, 1);
        // A missing coordinate counts as 0. Contour points are not multiplied by the content
        // scale, and neither are the texture sizes and pivots.
        contour->addVertex(CCPoint(x != nullptr ? floatOf(x) : 0, y != nullptr ? floatOf(y) : 0));
      }
      // One vertex list makes the contour; any further one is ignored.
      break;
    }
    return contour;
  }

  CCTextureData* decodeTexture(const CsbNode* json) const {
    auto* texture = new CCTextureData();
    texture->init();
    for (int i = 0; i < count(json); ++i) {
      const CsbNode* key = child(json, i);
      if (is(key, "name")) {
        texture->name = value(key);
      } else if (is(key, "contour_data")) {
        for (int c = 0; c < count(key); ++c) {
          CCContourData* contour = decodeContour(child(key, c));
          texture->addContourData(contour);
          contour->release();
        }
      } else if (!hasValue(key)) {
        // Comes after the contour list, whose content is in child nodes, so that only the number
        // keys below are skipped when empty.
        continue;
      } else if (is(key, "width")) {
        texture->width = floatOf(key);
      } else if (is(key, "height")) {
        texture->height = floatOf(key);
      } else if (is(key, "pX")) {
        texture->pivotX = floatOf(key);
      } else if (is(key, "pY")) {
        texture->pivotY = floatOf(key);
      }
    }
    return texture;
  }

 private:
  const CsbDocument& document_;
  DecodeContext* context_;
};

}  // namespace

// Decodes a whole document and registers its armatures, animations and textures, then adds the
// sprite sheets if they are wanted. Input that does not load, or whose root is not an object, is
// reported and registers nothing.
void CCDataReaderHelper::addDataFromBinaryCache(const unsigned char* bytes, size_t length, DecodeContext* context) {
  CsbDocument document;
  if (!document.load(bytes, length, context->filename.c_str())) {
    ccSayOnceOfFile(context->filename,
                    ccFormat("armature data %s: not a binary node tree", ccQuoted(context->filename).c_str()));
    return;
  }
  const CsbNode* root = document.getRoot();
  if (root == nullptr || root->getType(document) != CSB_OBJECT) {
    ccSayOnceOfFile(context->filename, ccFormat("armature data %s: the binary root is not an object",
                                                ccQuoted(context->filename).c_str()));
    return;
  }
  Reader reader(document, context);
  // Reset so that a document without its own content scale is read at 1, whatever the context held
  // before.
  context->contentScale = 1.0f;
  // The keys are handled in the order of the data, and each part sees only what came before it:
  // the content scale affects the bones and frames that follow it, and the animations use the
  // version of the armatures ahead of them.
  for (int i = 0; i < reader.count(root); ++i) {
    const CsbNode* key = reader.child(root, i);
    if (reader.is(key, "content_scale")) {
      if (reader.hasValue(key)) context->contentScale = reader.floatOf(key);
    } else if (reader.is(key, "armature_data")) {
      for (int a = 0; a < reader.count(key); ++a)
        registerArmature(context, reader.decodeArmature(reader.child(key, a)));
    } else if (reader.is(key, "animation_data")) {
      for (int a = 0; a < reader.count(key); ++a)
        registerAnimation(context, reader.decodeAnimation(reader.child(key, a)));
    } else if (reader.is(key, "texture_data")) {
      for (int t = 0; t < reader.count(key); ++t) registerTexture(context, reader.decodeTexture(reader.child(key, t)));
    }
  }
  if (!wantsSpriteSheets(context)) return;
  // A second walk over the root, so that the sheets are added after all armatures, animations and
  // textures, wherever their list stands in the data.
  for (int i = 0; i < reader.count(root); ++i) {
    const CsbNode* key = reader.child(root, i);
    if (!reader.is(key, "config_file_path")) continue;
    for (int s = 0; s < reader.count(key); ++s) {
      const CsbNode* entry = reader.child(key, s);
      if (!reader.hasValue(entry)) return;
      addSpriteSheet(context, reader.value(entry));
    }
  }
}

}  // namespace cocostudio
