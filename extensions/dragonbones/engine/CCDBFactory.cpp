/*
 * Reads skeleton and texture atlas XML files into the registries of BaseFactory, and makes the
 * engine objects that its builds ask for. Both readers load the document, check that the two files
 * were not swapped, decode it with XMLDataParser and log the numbers that could not be read. What
 * they decode stays in a unique_ptr until the registry has accepted it. BaseFactory::buildNested
 * then calls the make methods: an armature over a container node, a slot over a display bridge,
 * and an atlas node for each image.
 */
#include "extensions/dragonbones/engine/CCDBFactory.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccCountWords.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/textures/CCTexture2D.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "extensions/dragonbones/core/Armature.h"
#include "extensions/dragonbones/core/Slot.h"
#include "extensions/dragonbones/data/DragonBonesData.h"
#include "extensions/dragonbones/data/MissingValues.h"
#include "extensions/dragonbones/data/XMLDataParser.h"
#include "extensions/dragonbones/engine/CCDBAtlasNode.h"
#include "extensions/dragonbones/engine/CCDBDisplayBridge.h"
#include "extensions/dragonbones/engine/CCDBNode.h"
#include "extensions/dragonbones/engine/CCDBTextureAtlas.h"

namespace dragonBones {

namespace {

// False, with a log line, when the file cannot be read or is not well-formed XML.
bool loadDocument(const std::string& path, tinyxml2::XMLDocument& document) {
  unsigned long size = 0;
  // The file utilities hand over an array made with new[], which the caller frees. Parse copies
  // the text, so the buffer may go when this function returns.
  std::unique_ptr<unsigned char[]> bytes(
      cocos2d::CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), "rb", &size));
  if (bytes == nullptr) {
    cocos2d::ccSayFileNotRead("dragonBones file", path);
    return false;
  }
  // A text with only a declaration or comments can parse without error and still have no root
  // element, which the callers use without a check.
  if (document.Parse(reinterpret_cast<const char*>(bytes.get()), static_cast<size_t>(size)) != tinyxml2::XML_SUCCESS ||
      document.RootElement() == nullptr) {
    cocos2d::ccSayFileOfAnotherKind("dragonBones file", path, "well-formed XML", document.ErrorStr());
    return false;
  }
  return true;
}

// The line of the numbers a file's parse could not read, once per file; none when it read them all.
void reportUnreadNumbers(const UnreadNumbers& unread, const std::string& file) {
  // The count is tested first, so a file without bad numbers does not use up its one report. The
  // word in front of the file name keeps this key apart from the other reports about the same
  // file.
  if (unread.count == 0 || !BaseFactory::firstReport("numbers\n" + file)) return;
  char readsAs[32];
  std::snprintf(readsAs, sizeof(readsAs), "%g", unread.firstReadsAs);
  const std::string more = unread.count > 1 ? unread.more() + "; " : "";
  cocos2d::CCLog("dragonBones: %s: %s, which is not a number, so it reads as %s (%ssaid once per file)", file.c_str(),
                 unread.first.c_str(), readsAs, more.c_str());
}

// A skeleton and an atlas given in each other's place: the parsers alone
// would speak of a version, or of an image path, not of the swap.
std::string givenInPlaceOf(const tinyxml2::XMLElement* root, const std::string& path, const char* wanted,
                           const char* other) {
  // Only the other file's root element counts as a swap; an unknown root gives an empty string and
  // goes on to the parser.
  if (std::strcmp(root->Name(), other) != 0) return std::string();
  return cocos2d::ccQuoted(path) + " has the root element <" + other + ">, not the <" + wanted + "> of " +
         (std::strcmp(wanted, "dragonBones") == 0 ? "a skeleton" : "a texture atlas") +
         ": the skeleton file is given first, then the texture atlas file";
}

}  // namespace

// The base destructor disposes once more and then finds the registries empty.
CCDBFactory::~CCDBFactory() { dispose(true); }

void CCDBFactory::readSkeletonFile(const std::string& path, const std::string& name) {
  // A name that is already registered keeps its skeleton, and the file is not opened.
  if (hasSkeletonData(name)) return;
  tinyxml2::XMLDocument document;
  if (!loadDocument(path, document)) return;
  const std::string swapped = givenInPlaceOf(document.RootElement(), path, "dragonBones", "TextureAtlas");
  if (!swapped.empty()) throw std::invalid_argument(swapped);
  UnreadNumbers unread;
  std::unique_ptr<SkeletonData> data(XMLDataParser::decodeSkeleton(document.RootElement(), &unread));
  // Throws for a skeleton without a name when none is given either. The unique_ptr still owns the
  // data then and frees it, so release may only follow the call.
  addSkeletonData(data.get(), name);
  data.release();
  reportUnreadNumbers(unread, "skeleton " + cocos2d::ccQuoted(path));
  // Values that read as 0 when left out make a hand-written skeleton draw or play nothing.
  if (firstReport("skeleton\n" + path)) {
    for (const std::string& line : missingValueLines(document.RootElement(), path)) cocos2d::CCLog("%s", line.c_str());
  }
}

void CCDBFactory::readTextureAtlasFile(const std::string& path, const std::string& name) {
  if (hasTextureAtlas(name)) return;
  TextureAtlasData* data = readTextureAtlasDocument(path);
  if (data == nullptr) return;
  // create takes the data even when it fails, so nothing is left to free if it returns null.
  std::unique_ptr<CCDBTextureAtlas> atlas(CCDBTextureAtlas::create(data));
  if (!atlas) return;
  reportRegionsOutside(*atlas, path);
  // The empty name makes addTextureAtlas use the atlas's own name. Another atlas already filed
  // there is deleted and replaced.
  addTextureAtlas(atlas.get(), std::string());
  atlas.release();
}

// The caller owns the result. A swapped file is logged here and gives null, while readSkeletonFile
// throws for one.
TextureAtlasData* CCDBFactory::readTextureAtlasDocument(const std::string& path) {
  tinyxml2::XMLDocument document;
  if (!loadDocument(path, document)) return nullptr;
  tinyxml2::XMLElement* root = document.RootElement();
  const std::string swapped = givenInPlaceOf(root, path, "TextureAtlas", "dragonBones");
  if (!swapped.empty()) {
    cocos2d::ccSayOnceOfFile(path, cocos2d::ccFormat("dragonBones: %s; nothing is read from it", swapped.c_str()));
    return nullptr;
  }
  const char* imagePath = root->Attribute("imagePath");
  const std::string image = imagePath != nullptr ? imagePath : "";
  const size_t slash = path.find_last_of('/');
  // The folder keeps its slash: "hero/texture.xml" gives "hero/", and a path without a slash gives
  // an empty folder.
  const std::string folder = slash != std::string::npos ? path.substr(0, slash + 1) : std::string();
  const std::string resolved = cocos2d::ccPathInsideResources(folder, image);
  if (resolved.empty()) {
    cocos2d::ccSayOnceOfFile(path,
                             cocos2d::ccFormat("dragonBones: %s: image path %s is empty or leaves the resource folders",
                                               cocos2d::ccQuoted(path).c_str(), cocos2d::ccQuoted(image).c_str()));
    return nullptr;
  }
  // Written back before decoding, so that the data carries the path that CCDBTextureAtlas::init
  // opens as it stands.
  root->SetAttribute("imagePath", resolved.c_str());
  UnreadNumbers unread;
  TextureAtlasData* data = XMLDataParser::decodeTextureAtlas(root, 1.0f, &unread);
  reportUnreadNumbers(unread, "texture atlas " + cocos2d::ccQuoted(path));
  return data;
}

// Changes nothing in the atlas; a region that reaches outside is still used.
void CCDBFactory::reportRegionsOutside(const CCDBTextureAtlas& atlas, const std::string& path) {
  cocos2d::CCTextureAtlas* quads = atlas.getTextureAtlas();
  const TextureAtlasData* data = atlas.getData();
  if (quads == nullptr || quads->getTexture() == nullptr || data == nullptr) return;
  const double wide = quads->getTexture()->getPixelsWide();
  const double high = quads->getTexture()->getPixelsHigh();
  cocos2d::ccFaultCount outside("SubTexture");
  for (const auto& rect : data->rects) {
    const std::string& name = rect.first;
    // An edge that lies exactly on the image's border is inside. With an image 100 wide, x 90 and
    // width 20 end at 110 and are outside; x 10 and width -20 reach back to -10 and are outside
    // too.
    const auto& r = rect.second;
    // In doubles, where no sum of two ints overflows; a negative size reaches the other way.
    const double x0 = r.x, x1 = double(r.x) + r.width, y0 = r.y, y1 = double(r.y) + r.height;
    const bool inside =
        std::min(x0, x1) >= 0 && std::max(x0, x1) <= wide && std::min(y0, y1) >= 0 && std::max(y0, y1) <= high;
    if (inside) continue;
    outside.addWith([&] {
      return "SubTexture \"" + name + "\" (x " + std::to_string(r.x) + ", y " + std::to_string(r.y) + ", " +
             std::to_string(r.width) + " by " + std::to_string(r.height) + ")";
    });
  }
  // All regions are counted before the key is used up, so the one line can give the full count.
  if (outside.count == 0 || !firstReport("regions\n" + path)) return;
  const std::string more = outside.count > 1 ? outside.more() + "; " : "";
  cocos2d::CCLog(
      "dragonBones: texture atlas %s: %s reaches past its image %s, %g by %g pixels, so where it does it "
      "shows the image's edge pixels stretched (%ssaid once per file)",
      cocos2d::ccQuoted(path).c_str(), outside.first.c_str(), cocos2d::ccQuoted(data->imagePath).c_str(), wide, high,
      more.c_str());
}

std::string CCDBFactory::findSkeletonWith(const std::string& armatureName) const {
  for (const auto& entry : skeletonRegistry) {
    if (entry.second->getArmatureData(armatureName) != nullptr) return entry.first;
  }
  return std::string();
}

Armature* CCDBFactory::makeArmature() {
  // create returns an autoreleased node; the CCDBNode below takes the reference that keeps it.
  cocos2d::CCNode* container = cocos2d::CCNode::create();
  // Lets the opacity of the armature's container reach the slot displays inside it.
  container->setCascadeOpacityEnabled(true);
  return new Armature(new CCDBNode(container));
}

Slot* CCDBFactory::makeSlot() { return new Slot(new CCDBDisplayBridge()); }

Object* CCDBFactory::makeDisplay(ITextureAtlas* textureAtlas, const std::string& fullName, float pivotX, float pivotY) {
  // A null atlas fails the cast as well, so a build without a registered atlas gets null displays
  // here instead of an error.
  auto* atlas = dynamic_cast<CCDBTextureAtlas*>(textureAtlas);
  if (atlas == nullptr || atlas->getTextureAtlas() == nullptr) return nullptr;
  const Rectangle region = atlas->getRegion(fullName);
  // The size also turns the pivot into an engine anchor, a fraction measured from the bottom-left:
  // in a region of 100 by 50, the pivot (25, 10) becomes (0.25, 0.8).
  const float w = static_cast<float>(region.width);
  const float h = static_cast<float>(region.height);
  // For a name the atlas lacks, the index is -1 and the rectangle is empty.
  CCDBAtlasNode* node =
      CCDBAtlasNode::create(atlas->getTextureAtlas(), atlas->getQuadIndex(fullName), cocos2d::CCRect(0, 0, w, h));
  if (node == nullptr) return nullptr;
  node->setCascadeOpacityEnabled(true);
  // Pivots are measured from the top-left with y down; an empty region has no centre.
  if (w > 0.0f && h > 0.0f)
    node->setAnchorPoint(cocos2d::CCPoint(pivotX / w, (h - pivotY) / h));
  else
    node->setAnchorPoint(cocos2d::CCPoint(0, 0));
  // The anchor is a fraction of the content size, so this has to be the same w and h that the
  // pivot was divided by.
  node->setContentSize(cocos2d::CCSize(w, h));
  return new CCDBNode(node);
}

}  // namespace dragonBones
