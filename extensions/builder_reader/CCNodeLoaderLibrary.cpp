/*
 * Keeps a registry that finds the loader for a class name, with one shared instance that is filled
 * with the default loaders on first use. Registration retains a loader and lookup lends it out
 * without a retain, so the library must outlive its borrowers unless they retain. The first loader
 * registered under a name stays.
 */
#include "extensions/builder_reader/CCNodeLoaderLibrary.h"

#include "extensions/builder_reader/CCBFileLoader.h"
#include "extensions/builder_reader/CCControlLoaders.h"
#include "extensions/builder_reader/CCLabelLoaders.h"
#include "extensions/builder_reader/CCLayerLoaders.h"
#include "extensions/builder_reader/CCMenuItemLoaders.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "extensions/builder_reader/CCParticleSystemQuadLoader.h"
#include "extensions/builder_reader/CCScrollViewLoader.h"
#include "extensions/builder_reader/CCSpriteLoaders.h"

namespace cocos2d::extension {

CCNodeLoaderLibrary::~CCNodeLoaderLibrary() {
  // Balances the retain made for each entry by registerLoader.
  for (auto& entry : m_loaders) entry.second->release();
}

CCNodeLoaderLibrary* CCNodeLoaderLibrary::library() {
  // Starts without the defaults; the caller registers them and retains the library to keep it.
  auto* made = new CCNodeLoaderLibrary();
  made->autorelease();
  return made;
}

CCNodeLoaderLibrary* CCNodeLoaderLibrary::sharedLibrary() {
  // Not autoreleased, so the reference from new keeps it alive for the whole run.
  static CCNodeLoaderLibrary* shared = [] {
    auto* made = new CCNodeLoaderLibrary();
    made->registerDefaultLoaders();
    return made;
  }();
  return shared;
}

void CCNodeLoaderLibrary::registerDefaultLoaders() {
  // A custom loader registered under one of these names beforehand is kept, and a second call adds
  // nothing.
  registerLoader("CCNode", CCNodeLoader::loader());
  registerLoader("CCLayer", CCLayerLoader::loader());
  registerLoader("CCLayerColor", CCLayerColorLoader::loader());
  registerLoader("CCLayerGradient", CCLayerGradientLoader::loader());
  registerLoader("CCSprite", CCSpriteLoader::loader());
  registerLoader("CCLabelBMFont", CCLabelBMFontLoader::loader());
  registerLoader("CCLabelTTF", CCLabelTTFLoader::loader());
  registerLoader("CCScale9Sprite", CCScale9SpriteLoader::loader());
  registerLoader("CCScrollView", CCScrollViewLoader::loader());
  registerLoader("CCBFile", CCBFileLoader::loader());
  registerLoader("CCMenu", CCMenuLoader::loader());
  registerLoader("CCMenuItemImage", CCMenuItemImageLoader::loader());
  registerLoader("CCControlButton", CCControlButtonLoader::loader());
  registerLoader("CCParticleSystemQuad", CCParticleSystemQuadLoader::loader());
}

void CCNodeLoaderLibrary::registerLoader(const char* className, CCNodeLoader* loader) {
  if (className == nullptr || loader == nullptr || getLoader(className) != nullptr) return;
  // Needed because the factories return autoreleased loaders, which would otherwise die with the
  // pool.
  loader->retain();
  m_loaders.emplace_back(className, loader);
}

CCNodeLoader* CCNodeLoaderLibrary::getLoader(const char* className) const {
  if (className == nullptr) return nullptr;
  // Names are unique here, so the first match is the only one.
  for (const auto& entry : m_loaders)
    if (entry.first == className) return entry.second;
  return nullptr;
}

}  // namespace cocos2d::extension
