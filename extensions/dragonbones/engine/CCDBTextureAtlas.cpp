/*
 * Turns parsed atlas data into an engine texture atlas with one quad per sub-texture, and finds
 * regions and quads by name. create runs init, which loads the image, fills the quads and notes
 * their indices; if init fails, the object is deleted along with the data it took. After dispose
 * the lookups give empty regions and -1.
 */
#include "extensions/dragonbones/engine/CCDBTextureAtlas.h"

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "extensions/dragonbones/data/DragonBonesData.h"

namespace dragonBones {

CCDBTextureAtlas* CCDBTextureAtlas::create(TextureAtlasData* data) {
  if (data == nullptr) return nullptr;
  auto* atlas = new CCDBTextureAtlas(data);
  // The image's reader said why its file gave no texture, once per file.
  if (!atlas->init()) {
    delete atlas;
    return nullptr;
  }
  return atlas;
}

CCDBTextureAtlas::CCDBTextureAtlas(TextureAtlasData* data) : data(data) {}

CCDBTextureAtlas::~CCDBTextureAtlas() { dispose(); }

bool CCDBTextureAtlas::init() {
  const unsigned int capacity = static_cast<unsigned int>(data->rects.size());
  cocos2d::CCTextureAtlas* atlas = cocos2d::CCTextureAtlas::create(data->imagePath.c_str(), capacity);
  if (atlas == nullptr || atlas->getTexture() == nullptr) return false;
  // create returns an autoreleased atlas; this reference is given back in dispose.
  atlas->retain();
  textureAtlas = atlas;

  cocos2d::CCTexture2D* texture = atlas->getTexture();
  const float wide = static_cast<float>(texture->getPixelsWide());
  const float high = static_cast<float>(texture->getPixelsHigh());
  // A zero size would be divided by below. textureAtlas is already set, so the destructor releases
  // it.
  if (!(wide > 0.0f && high > 0.0f)) return false;

  int index = 0;
  for (const auto& entry : data->rects) {
    const Rectangle& r = entry.second;
    // Pixels become fractions of the image: x 64 and width 32 in an image 256 wide give 0.25 and
    // 0.375. The sums are made in double because two ints could overflow.
    const float left = static_cast<float>(r.x) / wide;
    const float right = static_cast<float>(static_cast<double>(r.x) + r.width) / wide;
    const float top = static_cast<float>(r.y) / high;
    const float bottom = static_cast<float>(static_cast<double>(r.y) + r.height) / high;
    const cocos2d::ccColor4B white = {255, 255, 255, 255};
    cocos2d::ccV3F_C4B_T2F_Quad quad;
    quad.tl = {{0, 0, 0}, white, {left, top}};
    quad.bl = {{0, 0, 0}, white, {left, bottom}};
    quad.tr = {{0, 0, 0}, white, {right, top}};
    quad.br = {{0, 0, 0}, white, {right, bottom}};
    quadIndexByName[entry.first] = index;
    textureAtlas->insertQuad(&quad, static_cast<unsigned int>(index));
    ++index;
  }
  return true;
}

const std::string& CCDBTextureAtlas::getName() const {
  // Never freed, so the returned reference stays valid even while the program exits.
  static const auto* none = new std::string();
  return data != nullptr ? data->name : *none;
}

// May run twice, as BaseFactory::dispose calls it before the delete; the null pointers make the
// second run do nothing.
void CCDBTextureAtlas::dispose() {
  delete data;
  data = nullptr;
  if (textureAtlas != nullptr) textureAtlas->release();
  textureAtlas = nullptr;
  quadIndexByName.clear();
}

Rectangle CCDBTextureAtlas::getRegion(const std::string& name) const {
  if (data == nullptr) return Rectangle();
  auto found = data->rects.find(name);
  return found == data->rects.end() ? Rectangle() : found->second;
}

int CCDBTextureAtlas::getQuadIndex(const std::string& name) const {
  auto found = quadIndexByName.find(name);
  return found == quadIndexByName.end() ? -1 : found->second;
}

}  // namespace dragonBones
