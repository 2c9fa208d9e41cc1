/*
 * Starts a headless EngineSession and checks what exists while it runs and what is gone
 * afterwards. The tests compare the session's own accessors with process-wide state: the shared
 * EAGLView, the existing director, the installed script engine and the main run loop. That state
 * outlives a single test, so each session is ended by stop() or by leaving its scope before the
 * next one starts.
 */
#include "cocos2dx/scene/EngineSession.h"

#include <gtest/gtest.h>

#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/ios/CCEGLView.h"
#include "cocos2dx/platform/ios/EAGLView.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/scene/CCScene.h"
#include "support/RecordingScriptEngine.h"

namespace cocos2d::testing {
namespace {

// At scale 1 the view's width and the director's window width are the same number, so the tests
// can expect 32 for both. Passing false asks for a view without a director.
EngineSessionConfig headless(bool director = true) {
  EngineSessionConfig config;
  config.backend = EngineSessionConfig::Backend::Headless;
  config.width = 32;
  config.height = 24;
  config.scale = 1;
  config.director = director;
  return config;
}

TEST(EngineSession, BringsUpTheViewAndGivesItToTheDirector) {
  EngineSession session;
  ASSERT_TRUE(session.start(headless()));
  EXPECT_FALSE(session.start(headless())) << "one session at a time";
  ASSERT_NE(session.view(), nullptr);
  EXPECT_EQ(EAGLView::sharedEGLView(), session.view());
  EXPECT_EQ(session.view()->getWidth(), 32);
  ASSERT_NE(session.director(), nullptr);
  EXPECT_EQ(session.director()->getOpenGLView(), session.glView());
  EXPECT_EQ(session.director()->getWinSize().width, 32);
  EXPECT_EQ(session.director()->getWinSize().height, 24);
  session.stop();
  EXPECT_FALSE(session.isRunning());
  EXPECT_EQ(session.view(), nullptr);
}

// Scenes go while the view and the script engine are still there; the engine
// goes before the view; nothing is left behind.
TEST(EngineSession, StopTakesTheEngineDownInTheOneRightOrder) {
  EngineSession session;
  ASSERT_TRUE(session.start(headless()));
  auto* engine = new RecordingScriptEngine();
  bool engineDestroyed = false;
  // The flag lives outside the engine, so it can still be read once the engine has been deleted.
  engine->destroyed = &engineDestroyed;
  bool sceneForgotten = false, viewAliveThen = false;
  CCScene* scene = CCScene::create();
  const void* sceneAddress = scene;
  // The reply runs inside the forgetObject call and so samples the shared view at that very
  // moment. A check after stop() could not tell which of the two went first.
  engine->reply = [&](const RecordedScriptCall& call) {
    if (call.operation == "forgetObject" && call.subject == sceneAddress) {
      sceneForgotten = true;
      viewAliveThen = EAGLView::sharedEGLView() != nullptr;
    }
    return 0;
  };
  session.installScriptEngine(engine);
  scene->luaId = 7;  // as if a script held it
  session.director()->runWithScene(scene);
  // One pass of the main loop comes before the scene is expected to be the running one.
  session.director()->mainLoop();
  ASSERT_EQ(session.director()->getRunningScene(), scene);

  session.stop();
  EXPECT_TRUE(sceneForgotten) << "the scene died while the script engine was installed";
  EXPECT_TRUE(viewAliveThen) << "and while the view was there";
  EXPECT_TRUE(engineDestroyed);
  EXPECT_EQ(CCScriptEngineHolder::installedEngine(), nullptr);
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
  EXPECT_EQ(EAGLView::sharedEGLView(), nullptr);
  EXPECT_EQ(RunLoop::main().linkCount(), 0u);
}

TEST(EngineSession, ADirectorEndedMeanwhileIsNotMadeAgainAndAViewAloneMakesNone) {
  {
    EngineSession session;
    ASSERT_TRUE(session.start(headless()));
    session.director()->end();
    // The director is gone after the pass that follows end(), and from then on the session answers
    // null for it.
    session.director()->mainLoop();
    EXPECT_EQ(session.director(), nullptr);
    session.stop();
    EXPECT_EQ(CCDirector::existingDirector(), nullptr);
  }
  EngineSession session;
  ASSERT_TRUE(session.start(headless(false)));
  EXPECT_EQ(session.director(), nullptr);
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
  session.stop();
  EXPECT_EQ(CCDirector::existingDirector(), nullptr);
}

TEST(EngineSession, AnEngineInstalledByOthersStaysInstalled) {
  ScopedRecordingScriptEngine theirs;
  {
    EngineSession session;
    // The session ends by leaving this scope without stop(), and it was given no script engine of
    // its own to take down.
    ASSERT_TRUE(session.start(headless()));
  }
  EXPECT_EQ(CCScriptEngineHolder::installedEngine(), theirs.get());
}

}  // namespace
}  // namespace cocos2d::testing
