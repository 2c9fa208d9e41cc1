#include "app/ios/AppDelegate.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "app/ios/ScriptCipher.h"
#include "app/ios/ServiceLayer.h"
#include "cocos2dx/base/CCLog.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/files/ResourcePaths.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "scripting/lua/engine/CCLuaArchiveLoader.h"
#include "scripting/lua/engine/CCLuaEngine.h"

using namespace cocos2d;
using CocosDenshion::SimpleAudioEngine;

namespace {

// The framework archive loads second, so its modules win over the game's.
const char* const kScriptArchives[] = {"res/game.zip", "res/framework_precompiled.zip"};

// Where neither the root nor the current folder holds main.lua but the root's
// scripts folder does, as the guide lays a game out: the way to run it.
std::string scriptsFolderHint(CCFileUtils* files) {
  if (!ccPlainMainScript().empty()) return "";
  const std::string main = files->fullPathForFilename("scripts/main.lua");
  if (!files->isAbsolutePath(main) || !files->isFileExist(main)) return "";
  const std::string shown = ccNormalizedPath(main);
  return ", and neither holds one, but \"" + shown + "\" is there: run the player from \"" +
         shown.substr(0, shown.size() - std::string("/main.lua").size()) + "\" with --root ..";
}

void setScriptCipher(CCLuaStack* stack) {
  ScriptCipher cipher = ScriptCipher::fromSettings(HostSettings::shared());
  stack->setCipherKeyAndSign(cipher.key.data(), static_cast<int>(cipher.key.size()), cipher.signature.data(),
                             static_cast<int>(cipher.signature.size()));
}

}  // namespace

void AppDelegate::prepareScripts(CCLuaStack* stack) {
  setScriptCipher(stack);
  for (const char* archive : kScriptArchives) stack->prepareChunksFromArchive(archive);
}

AppDelegate::~AppDelegate() {
  SimpleAudioEngine::sharedEngine();
  SimpleAudioEngine::end();
}

bool AppDelegate::applicationDidFinishLaunching() {
  CCDirector* director = CCDirector::sharedDirector();
  director->setOpenGLView(CCEGLView::sharedOpenGLView());
  director->setProjection(kCCDirectorProjection2D);
  director->setAnimationInterval(1.0 / 60);

  // The player's session installed this same engine: installing it again
  // changes nothing.
  CCLuaEngine* engine = CCLuaEngine::defaultEngine();
  CCScriptEngineHolder::sharedManager()->setScriptEngine(engine);

  CCLuaStack* stack = engine->getLuaStack();
  setScriptCipher(stack);
  CCFileUtils* files = CCFileUtils::sharedFileUtils();
  // An archive's modules come before plain scripts of the same name, so an
  // archive left in the root is told, with what it really stored.
  std::vector<std::string> archives;
  for (const char* archive : kScriptArchives)
    archives.push_back(stack->loadChunksFromArchive(archive) ? files->fullPathForFilename(archive) : "");
  const std::string launchLine = ccArchivesLaunchLine(*stack, archives);
  if (!launchLine.empty()) CCLog("%s", launchLine.c_str());
  // Without the game's archive, "main" comes from plain scripts: a quick way to
  // run a folder of scripts, and the way a wrong root shows itself.
  const std::string gameArchive = files->fullPathForFilename(kScriptArchives[0]);
  if (!files->isAbsolutePath(gameArchive) && access(gameArchive.c_str(), F_OK) != 0)
    CCLog("launch: no script archive \"%s\"%s; \"main\" is looked for as main.lua in the same folders%s",
          kScriptArchives[0], files->describeLookup(gameArchive).c_str(), scriptsFolderHint(files).c_str());
  ServiceLayer::shared().record("script", "require 'main'");
  {
    // The game's start-up runs as one frame, as a scheduled function does:
    // a runaway it starts ends once, whatever calls it makes after.
    const ScriptListenerRun::Frame frame;
    stack->executeString("require 'main'");
  }
  mainFailed_ = stack->lastCallFailed();
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  CCDirector* director = CCDirector::sharedDirector();
  director->stopAnimation();
  director->pause();
  SimpleAudioEngine::sharedEngine()->pauseBackgroundMusic();
  SimpleAudioEngine::sharedEngine()->pauseAllEffects();
  CCNotificationCenter::sharedNotificationCenter()->postNotification("APP_ENTER_BACKGROUND_EVENT");
}

void AppDelegate::applicationWillEnterForeground() {
  CCDirector* director = CCDirector::sharedDirector();
  director->startAnimation();
  director->resume();
  SimpleAudioEngine::sharedEngine()->resumeBackgroundMusic();
  SimpleAudioEngine::sharedEngine()->resumeAllEffects();
  CCNotificationCenter::sharedNotificationCenter()->postNotification("APP_ENTER_FOREGROUND_EVENT");
}
