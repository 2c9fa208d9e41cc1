/*
 * Builds a display node from a scene entry and shows it for as long as the component's owner is
 * entered. serialize reads the fields, renderNodeFor picks a builder by resource type, class name
 * and file name, and setNode holds the result. onEnter then adds the node to the owner and onExit
 * takes it out again. The component's own reference keeps the node alive between the two, so it
 * can be shown again. A builder that cannot make its node returns null, which serialize reports as
 * false.
 */
#include "extensions/studio/components/CCComRender.h"

#include <cstring>
#include <memory>
#include <string>

#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/base/ccMacros.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/tilemaps/CCTMXTiledMap.h"
#include "extensions/armature/CCArmature.h"
#include "extensions/armature/animation/CCArmatureAnimation.h"
#include "extensions/armature/data/CCArmatureDataManager.h"
#include "extensions/editor_files/CsbDocument.h"
#include "extensions/editor_files/JsonReadHelper.h"
#include "extensions/studio/components/ComponentFields.h"
#include "extensions/studio/gui/TouchGroup.h"
#include "extensions/studio/gui/Widget.h"
#include "extensions/studio/reader/GUIReader.h"
#include "extensions/studio/reader/ObjectFactory.h"

namespace cocos2d::extension {

namespace {

CCObject* createRender() { return CCComRender::create(); }

cocostudio::ObjectFactory::TypeEntry s_renderEntry("CCComRender", &createRender);

const ComponentLayout kRenderLayout{4, 6, -1};

// Matches anywhere in the text and minds case: ".png" is found in "a.png.bak" but not in "A.PNG".
bool contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// The texture is taken to lie beside the sheet: "ui/hero.plist" gives "ui/hero.png". The caller
// has checked that ".plist" occurs; without it substr would keep the whole name. The frames must
// be in the cache before the sprite is created, because the frame is looked up there by name.
CCNode* spriteFromSheet(const std::string& plist, const std::string& frameName) {
  const std::string texture = plist.substr(0, plist.find(".plist")) + ".png";
  CCSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(plist.c_str(), texture.c_str());
  return CCSprite::createWithSpriteFrameName(frameName.c_str());
}

// The render node is the touch group, not the widget, so code that starts from getNode has to go
// through the group to reach the layout.
CCNode* interfaceLayout(const std::string& path, bool binary) {
  cocostudio::GUIReader* reader = cocostudio::GUIReader::shareReader();
  ui::Widget* widget = binary ? reader->widgetFromBinaryFile(path.c_str()) : reader->widgetFromJsonFile(path.c_str());
  if (widget == nullptr) return nullptr;
  ui::TouchGroup* group = ui::TouchGroup::create();
  if (group != nullptr) group->addWidget(widget);
  return group;
}

// The name of the first armature of an armature data file; false with the
// reader's log line when the file cannot be read or names none.
bool armatureName(const std::string& path, bool binary, std::string* name) {
  unsigned long size = 0;
  std::unique_ptr<unsigned char[]> bytes(
      CCFileUtils::sharedFileUtils()->getFileData(path.c_str(), binary ? "rb" : "r", &size));
  // These live outside the branches because found points into the parsed data; it has to stay
  // valid until the name is copied out at the end.
  const char* found = nullptr;
  rapidjson::Document json;
  cocostudio::CsbDocument document;
  if (bytes != nullptr && size > 0 && !binary) {
    if (cocostudio::JsonReadHelper::parse(json, reinterpret_cast<const char*>(bytes.get()), size, path.c_str())) {
      cocostudio::JsonReadHelper* read = cocostudio::JsonReadHelper::shared();
      // The null default sends a missing name to the shared error exit below.
      found = read->getString(read->getArrayElement(json, "armature_data", 0), "name", nullptr);
    }
  } else if (bytes != nullptr && size > 0 && document.load(bytes.get(), size, path.c_str())) {
    const cocostudio::CsbNode* root = document.getRoot();
    // Walks the binary tree by hand: find the root's "armature_data" child, take its first child
    // as the first armature, then search that one's members for "name". The outer loop stops as
    // soon as a name is found.
    for (int i = 0; i < root->getChildCount() && found == nullptr; ++i) {
      const cocostudio::CsbNode* list = root->getChild(document, i);
      if (std::strcmp(list->getName(document), "armature_data") != 0) continue;
      const cocostudio::CsbNode* first = list->getChild(document, 0);
      for (int j = 0; first != nullptr && j < first->getChildCount(); ++j) {
        const cocostudio::CsbNode* member = first->getChild(document, j);
        if (std::strcmp(member->getName(document), "name") == 0) {
          found = member->getValue(document);
          break;
        }
      }
    }
  }
  // An empty name is treated like a missing one, since no armature could be looked up by it.
  if (found == nullptr || found[0] == '\0') {
    ccSayOnceOfFile(path, ccFormat("read json file[%s] error!\n", ccShownName(path).c_str()));
    return false;
  }
  *name = found;
  return true;
}

// The file is read for its name first, then registered with the data manager, and only then can
// the armature be created by that name. An animation is started only if the entry selects one.
CCNode* armature(const std::string& path, const ComponentFields& fields, bool binary) {
  std::string name;
  if (!armatureName(path, binary, &name)) return nullptr;
  cocostudio::CCArmatureDataManager::sharedArmatureDataManager()->addArmatureFileInfo(path);
  cocostudio::CCArmature* armature = cocostudio::CCArmature::create(name.c_str());
  if (armature != nullptr && fields.hasSelectedActionName) {
    armature->getAnimation()->play(fields.selectedActionName.c_str(), -1, -1, -1, 10000);
  }
  return armature;
}

// The node the entry describes, or null; the first row that matches decides.
CCNode* renderNodeFor(const ComponentFields& fields) {
  // Both paths are resolved before the resource type is looked at, so a failure in either ends the
  // entry whatever its type. An empty path is not resolved; it stays empty and matches none of the
  // file tests below.
  std::string path;
  if (fields.hasPath && !fields.path.empty() && !resolveSceneResource(fields.path, &path)) return nullptr;
  std::string plist;
  if (fields.hasPlistFile && !resolveSceneResource(fields.plistFile, &plist)) return nullptr;
  const std::string& kind = fields.className;
  if (fields.resourceType == 1) {
    // The path names a frame of the sheet, not a file.
    if (kind == "CCSprite" && contains(plist, ".plist")) return spriteFromSheet(plist, fields.path);
    return nullptr;
  }
  if (fields.resourceType != 0) return nullptr;
  // Armature and interface files are matched by this upper-case extension, so "hero.ExportJson"
  // and "hero.exportjson" both pass as ".EXPORTJSON". The sprite, tile map and particle tests
  // search the path as written.
  const std::string extension = upperExtension(path);
  if (kind == "CCSprite" && (contains(path, ".png") || contains(path, ".pvr.ccz"))) {
    return CCSprite::create(path.c_str());
  }
  if (kind == "CCTMXTiledMap" && contains(path, ".tmx")) return CCTMXTiledMap::create(path.c_str());
  if (kind == "CCParticleSystemQuad" && contains(path, ".plist")) {
    CCParticleSystemQuad* particles = CCParticleSystemQuad::create(path.c_str());
    // A particle file can carry its own source position; resetting it puts the system at the
    // owner's origin.
    if (particles != nullptr) particles->setPosition(CCPoint(0, 0));
    return particles;
  }
  if (kind == "CCArmature" && (extension == ".JSON" || extension == ".EXPORTJSON"))
    return armature(path, fields, false);
  if (kind == "CCArmature" && extension == ".CSB") return armature(path, fields, true);
  if (kind == "GUIComponent" && (extension == ".JSON" || extension == ".EXPORTJSON")) {
    return interfaceLayout(path, false);
  }
  if (kind == "GUIComponent" && extension == ".CSB") return interfaceLayout(path, true);
  return nullptr;
}

}  // namespace

CCComRender::CCComRender() { m_strName = "CCComRender"; }

CCComRender::CCComRender(CCNode* node, const char* name) {
  m_pRender.hold(node);
  setName(name);
}

CCComRender::~CCComRender() = default;

CCComRender* CCComRender::create(CCNode* node, const char* name) {
  auto* render = new CCComRender(node, name);
  if (!render->init()) {
    render->release();
    return nullptr;
  }
  render->autorelease();
  return render;
}

CCComRender* CCComRender::create() {
  auto* render = new CCComRender();
  if (!render->init()) {
    render->release();
    return nullptr;
  }
  render->autorelease();
  return render;
}

void CCComRender::onEnter() {
  // A node that already sits elsewhere is not taken from its parent.
  if (m_pOwner != nullptr && m_pRender != nullptr && m_pRender->getParent() == nullptr) m_pOwner->addChild(m_pRender);
}

// The parent test leaves alone a node that has been moved elsewhere since. Removal with cleanup
// stops the node's actions and scheduled callbacks, so after a later onEnter it is shown again
// without them.
void CCComRender::onExit() {
  if (m_pOwner != nullptr && m_pRender != nullptr && m_pRender->getParent() == m_pOwner) {
    m_pOwner->removeChild(m_pRender, true);
  }
}

CCNode* CCComRender::getNode() { return m_pRender; }

// Changes only what is held. The scene tree is touched in onEnter and onExit alone, so a node set
// after the owner has entered is not added until the next onEnter.
void CCComRender::setNode(CCNode* node) { m_pRender.hold(node); }

// Either a path or a sheet is enough to go on. The name is set before the node is built, so a
// failed entry still renames the component, while a node held earlier stays in place.
bool CCComRender::serialize(void* data) {
  ComponentFields fields;
  if (!readComponentFields(data, kRenderLayout, &fields)) return false;
  if (!fields.hasClassName || !fields.hasFileData) return false;
  if (!fields.hasPath && !fields.hasPlistFile) return false;
  setName(fields.name.c_str());
  CCNode* node = renderNodeFor(fields);
  if (node == nullptr) return false;
  setNode(node);
  return true;
}

}  // namespace cocos2d::extension
