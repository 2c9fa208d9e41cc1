/*
 * Drives the headless player from option parsing through launch, frames and shutdown, and checks
 * it from outside: Lua globals, director state, captured output, saved images and exit codes. A
 * typical test packs scripts into the scratch root, creates a RecordingDelegate, starts a Player
 * on headless options and runs a set number of frames. The delegate has to exist before start(),
 * which fails without an application. The director, run loop, settings and file utilities are
 * shared by the process, so tests compare counters by difference, and those that call playerMain
 * in a loop reset that state after each case.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "cocos2dx/support/CCNotificationCenter.h"
#include "scripting/lua/engine/CCLuaEngine.h"
#include "scripting/lua/tolua/tolua_fix.h"
#include "support/CapturedStdout.h"

extern "C" {
#include <lauxlib.h>
}

// Counts the flushes the engine asks of GL, then hands each to the driver.
namespace {
// Grows for the life of the process and is not reset between tests, so a test reads it before and
// after a run and compares the difference.
int glFlushCalls = 0;
}  // namespace

// Defining glFlush in the test program puts it ahead of the GL library's own symbol when the
// dynamic linker resolves the name, so calls bound that way arrive here first. The signature and C
// linkage have to match the real function.
extern "C" void glFlush(void) {
  ++glFlushCalls;
  using Flush = void (*)(void);
  // RTLD_NEXT searches the libraries after this one. An ordinary lookup could find this very
  // function and recurse without end. The static keeps the lookup to the first call.
  static Flush driver = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, "glFlush"));
  // dlsym gives null when no later library defines glFlush; the call is then still counted but
  // goes no further.
  if (driver != nullptr) driver();
}

namespace cocos2d::testing {
namespace {

// GoogleTest builds a new fixture object for each test, so each one gets its own resource root and
// no archive carries over from the test before.
class PlayerTest : public PlayerGameTest {
 protected:
  PlayerOptions headless(const ResourceRoot& root, float width = 32, float height = 32) {
    return headlessOptions(root, width, height);
  }

  // A global of the running Lua state, through tostring; "<none>" without one.
  static std::string luaGlobal(const char* name) {
    // The engine is looked up at each call rather than kept, so the helper reads whatever state is
    // current, also after a player has started.
    CCLuaEngine* engine = CCLuaEngine::existingEngine();
    if (engine == nullptr) return "<none>";
    lua_State* L = engine->getLuaStack()->getLuaState();
    // The function goes on the stack before its argument, as lua_call expects. Going through
    // tostring means that an unset global reads as "nil" and a boolean as "true", so tests compare
    // strings throughout.
    lua_getglobal(L, "tostring");
    lua_getglobal(L, name);
    lua_call(L, 1, 1);
    // The text is copied into a std::string before the pop, since Lua may collect its own string
    // once it leaves the stack.
    std::string value = lua_tostring(L, -1);
    lua_pop(L, 1);
    return value;
  }

  // As a fixture member it outlives the players made in a test body, so the folder is still there
  // while they shut down.
  ResourceRoot root;
};

TEST(PlayerOptions, ParsesEveryOptionAndRefusesBadOnes) {
  PlayerOptions options;
  std::string error;
  // Mixes both spellings of a value, "--frames=90" in one argument and "--root" followed by its
  // value in the next.
  ASSERT_TRUE(
      PlayerOptions::parse({"--root", "/games/demo", "--window", "--frames=90", "--screenshot", "shot.png", "--size",
                            "480x320", "--scale", "1.5", "--input", "taps.txt", "--settings", "player.conf"},
                           &options, &error))
      << error;
  EXPECT_EQ(options.resourceRoot, "/games/demo");
  EXPECT_EQ(options.backend, "window");
  EXPECT_EQ(options.frames, 90);
  EXPECT_EQ(options.screenshot, "shot.png");
  EXPECT_FLOAT_EQ(options.width, 480);
  EXPECT_FLOAT_EQ(options.height, 320);
  EXPECT_FLOAT_EQ(options.scale, 1.5f);
  EXPECT_EQ(options.inputScript, "taps.txt");
  EXPECT_EQ(options.settingsFile, "player.conf");

  // Covers missing values, negative and non-numeric counts, trailing junk, malformed sizes, scales
  // out of range, an empty root, an unknown option and a value given to a flag that takes none.
  const std::vector<std::vector<std::string>> refused = {
      {"--frames"},        {"--frames", "-1"},      {"--frames", "ten"},   {"--size", "480"}, {"--size", "0x320"},
      {"--size", "1e9x2"}, {"--scale", "nan"},      {"--scale", "100"},    {"--root", ""},    {"--fullscreen"},
      {"--headless=yes"},  {"--size", "480x320x2"}, {"--frames", "3junk"}, {"--screenshot"}};
  for (const auto& arguments : refused) {
    // Cleared before each case, so a message left by the previous refusal cannot pass for this
    // one.
    error.clear();
    EXPECT_FALSE(PlayerOptions::parse(arguments, &options, &error)) << arguments[0];
    EXPECT_FALSE(error.empty());
  }
  // The same options object went through all the refused lines, so the 90 parsed at the top shows
  // that none of them wrote its frame count.
  EXPECT_EQ(options.frames, 90) << "a refused line leaves the options as they were";
}

TEST_F(PlayerTest, WithBothArchivesMissingLaunchAnswersTrueAndFramesRun) {
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  EXPECT_EQ(application.launches, 1);
  EXPECT_TRUE(application.launched);
  // The director belongs to the process and its count need not be zero here, so the test compares
  // the growth over ten frames.
  unsigned before = CCDirector::sharedDirector()->getTotalFrames();
  EXPECT_EQ(player.runFrames(10), 10u);
  EXPECT_EQ(CCDirector::sharedDirector()->getTotalFrames() - before, 10u);
  EXPECT_DOUBLE_EQ(CCDirector::sharedDirector()->getAnimationInterval(), 1.0 / 60);
}

// The framework archive is optional: only the game's missing archive is told,
// with the folders it was looked for in.
TEST_F(PlayerTest, AMissingGameArchiveIsNamedWithTheFoldersItWasLookedFor) {
  {
    // The inner scope ends the first capture, delegate and player before the second set is made,
    // so the two launches do not overlap.
    CapturedStdout log;
    RecordingDelegate application;
    Player player(headless(root));
    ASSERT_TRUE(player.start());
    player.shutdown();
    const std::string text = log.text();
    EXPECT_NE(text.find("launch: no script archive \"res/game.zip\" (looked for in \"" + root.path() +
                        "/\" and the "
                        "current folder \""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"main\" is looked for as main.lua in the same folders"), std::string::npos) << text;
  }
  // Only the game's archive is added. The framework archive is still absent, so the missing
  // message below shows that its absence is not reported.
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", "started = true"}}));
  CapturedStdout log;
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  EXPECT_EQ(luaGlobal("started"), "true");
  EXPECT_EQ(log.text().find("no script archive"), std::string::npos);
}

TEST_F(PlayerTest, ModuleInBothArchivesResolvesToTheFrameworkChunk) {
  // The dot in 'shared.values' stands for a folder, so it matches shared/values.lua in both
  // archives. Each copy sets the same global, and whoFirst records which one require ran.
  ASSERT_TRUE(root.pack(
      "game.zip", {{"main.lua", "require 'shared.values' whoFirst = who"}, {"shared/values.lua", "who = 'game'"}}));
  ASSERT_TRUE(root.pack("framework_precompiled.zip", {{"shared/values.lua", "who = 'framework'"}}));
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  EXPECT_EQ(luaGlobal("whoFirst"), "framework");
}

TEST_F(PlayerTest, FailingMainReachesTheTracebackHandlerAndTheLoopKeepsRunning) {
  // The global set before the error proves that main was found and ran up to its second line,
  // rather than failing to load.
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", "reached = true\nerror('main gave up')"}}));
  // The handler must exist before "require 'main'" runs: made in the engine's
  // state ahead of launch, which installs this same engine.
  lua_State* L = CCLuaEngine::defaultEngine()->getLuaStack()->getLuaState();
  ASSERT_EQ(luaL_dostring(L, "function __G__TRACKBACK__(message) trace = tostring(message) end"), 0);

  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  // A failing main does not make the launch fail: start() is true and the delegate reports
  // success, so the error shows only through the handler.
  EXPECT_TRUE(application.launched);
  EXPECT_EQ(luaGlobal("reached"), "true");
  // Lua puts the chunk name and line in front of the message, so the test searches for the text
  // instead of comparing the whole string.
  EXPECT_NE(luaGlobal("trace").find("main gave up"), std::string::npos) << luaGlobal("trace");
  EXPECT_EQ(player.runFrames(5), 5u);
  EXPECT_EQ(RunLoop::main().linkCount(), 1u) << "the display link stays";
}

TEST_F(PlayerTest, MainBuildsAColourLayerAndASpriteThatReadBackAfterFrames) {
  // A 16x16 opaque red image for the sprite, beside the archives.
  std::vector<unsigned char> red(16 * 16 * 4);
  // Each step covers one four-byte RGBA pixel and sets its red and alpha bytes; green and blue
  // stay at the zero the vector starts with.
  for (size_t i = 0; i < red.size(); i += 4) red[i] = 255, red[i + 3] = 255;
  CCImage* source = new CCImage();
  ASSERT_TRUE(source->initWithRawData(red.data(), int(red.size()), 16, 16, 8, true));
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    local scene = CCScene:create()
    local layer = CCLayerColor:create(ccc4(0, 0, 255, 255))
    scene:addChild(layer)
    local sprite = CCSprite:create("res/red.png")
    sprite:setPosition(8, 8)
    layer:addChild(sprite)
    CCDirector:sharedDirector():runWithScene(scene)
  )"}}));
  // Saved after the pack, because the archive is written to the same res folder and the folder
  // therefore exists by now.
  ASSERT_TRUE(source->saveToFile((root.path() + "/res/red.png").c_str(), false));
  source->release();

  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  player.runFrames(3);
  std::string shot = root.file("frame.png");
  ASSERT_TRUE(player.saveScreenshot(shot));
  CCImage* frame = new CCImage();
  ASSERT_TRUE(frame->initWithImageFile(shot.c_str()));
  // The offset arithmetic below assumes rows of 32 pixels, so a wrong width has to stop the test
  // before any pixel is read.
  ASSERT_EQ(frame->getWidth(), 32);
  // Image rows run top-down: GL (x, y) is image row 31 - y.
  auto pixelAt = [&](int x, int y) {
    // Four bytes a pixel: GL (2, 2) is row 29, so its offset is (29 * 32 + 2) * 4 = 3720.
    const unsigned char* p = frame->getData() + (size_t(31 - y) * 32 + size_t(x)) * 4;
    return std::vector<int>{p[0], p[1], p[2]};
  };
  struct Case {
    int x, y;
    std::vector<int> rgb;
  };
  // The 16x16 sprite is centred on (8, 8) and covers 0 to 15 on both axes. The first two points
  // lie inside it, the next two just past its right and top edges, and the last in the far corner.
  // An upside-down image would turn (2, 2) blue.
  for (const Case& c : {Case{2, 2, {255, 0, 0}},
                        {13, 13, {255, 0, 0}},
                        {18, 4, {0, 0, 255}},
                        {4, 18, {0, 0, 255}},
                        {30, 30, {0, 0, 255}}})
    EXPECT_EQ(pixelAt(c.x, c.y), c.rgb) << c.x << "," << c.y;
  frame->release();
}

// The only test of this program that schedules script functions: the
// process-wide entry counter is still at its start.
TEST_F(PlayerTest, ScriptEntriesFromMainNumberFromOneAndRunEveryFrameAfterTheFirst) {
  // The arguments after the function are the interval and the paused flag. Interval 0 asks for a
  // call every frame; the second entry starts paused and is there only for its number.
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    local scheduler = CCDirector:sharedDirector():getScheduler()
    ticks = 0
    firstEntry = scheduler:scheduleScriptFunc(function() ticks = ticks + 1 end, 0, false)
    secondEntry = scheduler:scheduleScriptFunc(function() end, 1, true)
    CCDirector:sharedDirector():runWithScene(CCScene:create())
  )"}}));
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  // These numbers hold only if nothing earlier in the process has scheduled a script function.
  EXPECT_EQ(luaGlobal("firstEntry"), "1");
  EXPECT_EQ(luaGlobal("secondEntry"), "2");
  player.runFrames(10);
  EXPECT_EQ(luaGlobal("ticks"), "9") << "the first frame starts the entry's clock";
}

TEST_F(PlayerTest, BackgroundAndForegroundStopAndRestartFramesAndTellTheScripts) {
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  lua_State* L = CCLuaEngine::existingEngine()->getLuaStack()->getLuaState();
  // The chunk returns the observer function, leaving it on top of the stack for the next call.
  // Each event appends its name and a space, so the final string shows order and repeats as well
  // as arrival.
  ASSERT_EQ(luaL_dostring(L, "heard = '' return function(name) heard = heard .. tostring(name) .. ' ' end"), 0);
  int handler = toluafix_store_function(L, -1, 0);
  // The function was stored under the handler number, so clearing the stack does not lose it.
  lua_settop(L, 0);
  CCNotificationCenter* center = CCNotificationCenter::sharedNotificationCenter();
  CCDirector* director = CCDirector::sharedDirector();
  center->registerScriptObserver(director, handler, "APP_ENTER_BACKGROUND_EVENT");
  center->registerScriptObserver(director, handler, "APP_ENTER_FOREGROUND_EVENT");

  application.applicationDidEnterBackground();
  EXPECT_TRUE(director->isPaused());
  // A paused cocos2d-x director slows its interval to a quarter of a second; resuming has to bring
  // back the 1/60 checked further down.
  EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 0.25);
  unsigned frames = director->getTotalFrames();
  // The return value is not used: what matters is that the call comes back and the director's own
  // count has not moved.
  player.runFrames(30);
  EXPECT_EQ(director->getTotalFrames(), frames) << "no frames in the background";

  application.applicationWillEnterForeground();
  EXPECT_FALSE(director->isPaused());
  EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
  player.runFrames(3);
  EXPECT_EQ(director->getTotalFrames(), frames + 3);
  EXPECT_EQ(luaGlobal("heard"), "APP_ENTER_BACKGROUND_EVENT APP_ENTER_FOREGROUND_EVENT ");
  // The director and the notification center outlive this test, so the observers are removed
  // before the Lua state that their handler belongs to goes away.
  center->removeAllObservers(director);
}

// A pack that fails must leave nothing behind, since a later start would pick up a partial
// archive. The cases are a script that does not compile, an archive without any Lua script, and an
// empty key.
TEST_F(PlayerTest, PackingRefusesBrokenScriptsAndLeavesNoArchive) {
  EXPECT_FALSE(root.pack("game.zip", {{"main.lua", "x = = 1"}})) << "a syntax error stops the pack";
  EXPECT_FALSE(std::filesystem::exists(root.path() + "/res/game.zip"));
  EXPECT_FALSE(root.pack("framework_precompiled.zip", {{"notes.txt", "no scripts here"}}));
  EXPECT_FALSE(root.pack("game.zip", {{"main.lua", "ok = true"}}, "--key ''")) << "an empty key is refused";
  EXPECT_FALSE(std::filesystem::exists(root.path() + "/res/game.zip"));
}

TEST_F(PlayerTest, ScriptCipherComesFromTheSettingsFile) {
  // The key and signature given to the packer have to match the two script.cipher settings below;
  // main sets its global only if the archive could be read with them.
  ASSERT_TRUE(
      root.pack("game.zip", {{"main.lua", "loadedWithOwnKey = true"}}, "--key 0123456789abcdef --signature VRNW"));
  PlayerOptions options = headless(root);
  options.settingsFile =
      root.writeFile("player.conf", "script.cipher.key = 0123456789abcdef\nscript.cipher.signature = VRNW\n");
  RecordingDelegate application;
  Player player(options);
  ASSERT_TRUE(player.start());
  EXPECT_EQ(luaGlobal("loadedWithOwnKey"), "true");
}

TEST_F(PlayerTest, ArchiveUnderAnotherKeyLoadsNothingAndLaunchGoesOn) {
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", "loaded = true"}}, "--key not-the-default"));
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  EXPECT_TRUE(application.launched);
  // The text "nil" comes from tostring on a global that was never set, so main did not run,
  // although the launch itself succeeded.
  EXPECT_EQ(luaGlobal("loaded"), "nil");
  EXPECT_EQ(player.runFrames(2), 2u);
}

TEST_F(PlayerTest, DefaultCipherReadsArchivesPackedWithTheDefaults) {
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", "loaded = 'signed'"}}));
  // One archive is packed with the default cipher and the other without any, and the same player
  // has to read both.
  ASSERT_TRUE(root.pack("framework_precompiled.zip", {{"plain.lua", "plainLoaded = true"}}, "--plain"));
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  EXPECT_EQ(luaGlobal("loaded"), "signed");
  lua_State* L = CCLuaEngine::existingEngine()->getLuaStack()->getLuaState();
  // The require runs after start(), so it also shows that the framework archive stays available to
  // scripts once main has finished.
  ASSERT_EQ(luaL_dostring(L, "require 'plain'"), 0) << "unsigned archives load too";
  EXPECT_EQ(luaGlobal("plainLoaded"), "true");
}

TEST_F(PlayerTest, GameThatEndsTheDirectorStopsTheRun) {
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  EXPECT_EQ(player.runFrames(3), 3u);
  CCDirector::sharedDirector()->end();
  // runFrames returns the number of frames it really ran. The test only asks for fewer than 100
  // and leaves open how many the player takes to notice the end.
  EXPECT_LT(player.runFrames(100), 100u);
}

TEST_F(PlayerTest, ScreenshotIsAPngOfTheDrawable) {
  RecordingDelegate application;
  PlayerOptions options = headless(root, 24, 16);
  // The image is measured in pixels, not points: 24x16 at scale 2 gives the 48x32 checked below.
  options.scale = 2;
  Player player(options);
  ASSERT_TRUE(player.start());
  player.runFrames(2);
  std::string shot = root.file("shot.png");
  ASSERT_TRUE(player.saveScreenshot(shot));
  CCImage* image = new CCImage();
  ASSERT_TRUE(image->initWithImageFile(shot.c_str()));
  EXPECT_EQ(image->getWidth(), 48);
  EXPECT_EQ(image->getHeight(), 32);
  image->release();
  EXPECT_FALSE(player.saveScreenshot(root.file("no-such-folder/shot.png")));
}

// A script through the player: sprites from a sheet, composed actions, and
// their positions read at chosen frames (60 a second; an action's first frame
// only starts its clock).
TEST_F(PlayerTest, ScriptComposesActionsOnSpritesFromASheet) {
  // A plain white 16x8 sheet holding two 8x8 frames side by side: a.png at x 0 and b.png at x 8.
  std::vector<unsigned char> white(16 * 8 * 4, 255);
  CCImage* sheet = new CCImage();
  ASSERT_TRUE(sheet->initWithRawData(white.data(), int(white.size()), 16, 8, 8, true));
  ASSERT_TRUE(root.pack("game.zip", {{"main.lua", R"(
    local frames = CCSpriteFrameCache:sharedSpriteFrameCache()
    frames:addSpriteFramesWithFile("res/sheet.plist")
    local scene = CCScene:create()
    a = CCSprite:createWithSpriteFrameName("a.png")
    b = CCSprite:createWithSpriteFrameName("b.png")
    a:setPosition(0, 0)
    b:setPosition(10, 10)
    scene:addChild(a)
    scene:addChild(b)
    local steps = CCArray:create()
    steps:addObject(CCMoveBy:create(0.5, ccp(30, 0)))
    steps:addObject(CCCallFuncN:create(function(node) arrivedAt = node:getPositionX() end))
    steps:addObject(CCEaseIn:create(CCMoveTo:create(0.5, ccp(30, 40)), 2))
    a:runAction(CCSequence:create(steps))
    b:runAction(CCSpawn:createWithTwoActions(CCMoveBy:create(1, ccp(20, 0)), CCRotateBy:create(0.5, 90)))
    CCDirector:sharedDirector():runWithScene(scene)
  )"}}));
  ASSERT_TRUE(sheet->saveToFile((root.path() + "/res/sheet.png").c_str(), false));
  sheet->release();
  // writeFile starts from the folder above root.path(), hence the leading "root/", which puts the
  // plist beside the sheet.png it names.
  root.writeFile("root/res/sheet.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>frames</key><dict>
<key>a.png</key><dict><key>frame</key><string>{{0,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
<key>b.png</key><dict><key>frame</key><string>{{8,0},{8,8}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/><key>sourceSize</key><string>{8,8}</string></dict>
</dict><key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>sheet.png</string></dict></dict></plist>)");

  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  // Sprite a's width and b's left edge are both 8, which shows that the sprites use their own
  // frame rectangles and not the whole sheet.
  EXPECT_EQ(luaValue("a:getTextureRect().size.width .. ' ' .. b:getTextureRect().origin.x"), "8 8");
  // The counts add up: readings come after 17, 32, 47 and 62 frames. Two frames pass before time
  // counts, so these are 0.25, 0.5, 0.75 and 1 second. At 0.25, a is halfway through its 30-point
  // move (15) and b has gone 5 of 20 and turned 45 of 90 degrees. At 0.75, a is halfway through
  // the eased move, and 0.5 squared times 40 gives y 10.
  struct Case {
    int frames;  // run before reading
    const char* a;
    const char* b;
  };
  // The first frame runs main; actions count time from the frame after.
  for (const Case& c : {Case{17, "15.0,0.0", "15.0,10.0 45.0"},
                        {15, "30.0,0.0", "20.0,10.0 90.0"},
                        {15, "30.0,10.0", "25.0,10.0 90.0"},
                        {15, "30.0,40.0", "30.0,10.0 90.0"}}) {
    player.runFrames(c.frames);
    EXPECT_EQ(luaValue("string.format('%.1f,%.1f', a:getPositionX(), a:getPositionY())"), c.a) << c.frames;
    EXPECT_EQ(luaValue("string.format('%.1f,%.1f %.1f', b:getPositionX(), b:getPositionY(), b:getRotation())"), c.b)
        << c.frames;
  }
  // The callback sits between the two moves, so it must see x at exactly the end of the first one.
  EXPECT_EQ(luaGlobal("arrivedAt"), "30");
}

TEST_F(PlayerTest, StartFailsCleanlyWithoutAnApplicationOrWithABadInputScript) {
  {
    // This player is tried before the delegate below is constructed, because constructing it would
    // supply the application whose absence is tested.
    Player player(headless(root));
    EXPECT_FALSE(player.start()) << "no engine application exists";
  }
  RecordingDelegate application;
  PlayerOptions options = headless(root);
  options.inputScript = root.writeFile("taps.txt", "0 pressed 1 2 3\n");
  Player player(options);
  EXPECT_FALSE(player.start());
  // The input script is read before the application is launched, so a bad one stops the start
  // without any game code running.
  EXPECT_EQ(application.launches, 0);
  options.settingsFile = root.file("missing.conf");
  // Cleared so that the missing settings file is the only reason left for the second start to
  // fail.
  options.inputScript.clear();
  Player second(options);
  EXPECT_FALSE(second.start());
}

// Files that are not regular files never block the start or get replaced.
TEST_F(PlayerTest, FifosAndFoldersInPlaceOfFilesNeitherBlockNorGetReplaced) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(root.path()) / "res");
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here, so a plain
  // open of the archive would hang the test.
  ASSERT_EQ(mkfifo((root.path() + "/res/game.zip").c_str(), 0600), 0);
  RecordingDelegate application;
  {
    Player player(headless(root));
    ASSERT_TRUE(player.start());
    EXPECT_EQ(player.runFrames(2), 2u);
    // A screenshot aimed at a FIFO is refused and the FIFO stays.
    EXPECT_FALSE(player.saveScreenshot(root.path() + "/res/game.zip"));
    EXPECT_TRUE(fs::is_fifo(root.path() + "/res/game.zip"));
    // Through a link, the screenshot lands in the link's target.
    std::string target = root.writeFile("target.png", "old");
    fs::create_symlink(target, root.file("link.png"));
    EXPECT_TRUE(player.saveScreenshot(root.file("link.png")));
    EXPECT_TRUE(fs::is_symlink(root.file("link.png")));
    // The target held the three bytes "old", so a larger size shows that the image was written
    // through the link.
    EXPECT_GT(fs::file_size(target), 3u);
  }
  // The settings path is tried first as the FIFO and then as a folder. Unlike a missing archive,
  // an unreadable settings file stops the start.
  for (std::string settings : {root.path() + "/res/game.zip", root.path() + "/res"}) {
    PlayerOptions options = headless(root);
    options.settingsFile = settings;
    Player player(options);
    CapturedStdout log;
    EXPECT_FALSE(player.start()) << settings;
    EXPECT_NE(log.text().find("settings file \"" + settings + "\" cannot be read"), std::string::npos) << settings;
  }
}

TEST_F(PlayerTest, ScreensEmptyOfPixelsOrTooLargeToSaveAreRefused) {
  RecordingDelegate application;
  struct Case {
    float width, height, scale;
    const char* log;
  };
  // Size times scale gives the pixels. 4x1 at 0.5 is 2 by 0.5, so one side below a pixel is enough
  // for a refusal. 8192 at 1.5 is 12288, so the upper limit applies after scaling too.
  for (auto [width, height, scale, log] : {Case{1, 1, 0.1f, "smaller than one pixel"},
                                           {4, 1, 0.5f, "smaller than one pixel"},
                                           {16384, 16384, 1, "too large"},
                                           {8192, 8192, 1.5f, "too large"}}) {
    PlayerOptions options = headless(root, width, height);
    options.scale = scale;
    Player player(options);
    CapturedStdout captured;
    EXPECT_FALSE(player.start()) << width << "x" << height << "@" << scale;
    EXPECT_NE(captured.text().find(log), std::string::npos) << width << "x" << height << "@" << scale;
  }
}

// Without __G__TRACKBACK__ every script error reaches the log once, and a
// headless run of set frames whose main failed exits non-zero.
TEST_F(PlayerTest, ScriptErrorsWithoutAHandlerAreLoggedAndAFailedMainFailsTheRun) {
  struct Case {
    Scripts scripts;
    int status;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {{{"main.lua", "x = 1\nerror('main gave up')"}}, 1, {"[LUA ERROR] [string \"main\"]:2: main gave up"}},
      {{}, 1, {"[LUA ERROR] ", "module 'main' not found"}},
      {{{"main.lua",
         "CCDirector:sharedDirector():getScheduler():scheduleScriptFunc("
         "function() error('tick failed') end, 0, false)"}},
       0,
       {"[LUA ERROR] [string \"main\"]:1: tick failed"}},
  };
  for (const Case& c : cases) {
    // A root per case, because an archive left by the case before would be found by the one that
    // needs none.
    ResourceRoot game;
    if (!c.scripts.empty()) {
      ASSERT_TRUE(game.pack("game.zip", c.scripts));
    }
    RecordingDelegate application;
    CapturedStdout log;
    // Runs the whole command-line path in this process. Three frames are enough for the scheduled
    // function to run, as the first one only starts its clock.
    const int status = playerMain({"--root", game.path(), "--headless", "--frames", "3", "--size", "16x16"});
    const std::string text = log.text();
    EXPECT_EQ(status, c.status) << text;
    for (const std::string& line : c.logged) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    // playerMain leaves the run loop, settings and file utilities of the process filled in;
    // without these resets the next case would start with this case's search paths and options.
    RunLoop::main().reset();
    HostSettings::shared().clear();
    CCFileUtils::purgeFileUtils();
  }
}

// A headless run whose main failed stops after its first frame, whatever
// number of frames it was asked for, and its screenshot is of that frame; a
// main that ran plays every frame asked for.
TEST_F(PlayerTest, AHeadlessRunWhoseMainFailedStopsAtItsFirstFrame) {
  // The frames member holds extra command-line arguments and may be empty, which leaves "--frames"
  // out altogether.
  struct Case {
    const char* what;
    Scripts scripts;
    std::vector<std::string> frames;
    int status;
    const char* ran;
  };
  // The count of 100000 is far more than a test could wait for, so a run that ignored the failure
  // would show up in both the time taken and the reported number.
  const std::vector<Case> cases = {
      {"main raises", {{"main.lua", "error('main gave up')"}}, {"--frames", "100000"}, 1, "1 frames"},
      {"no main", {}, {"--frames", "100000"}, 1, "1 frames"},
      {"main raises, no frame count", {{"main.lua", "error('main gave up')"}}, {}, 1, "1 frames"},
      {"main runs", {{"main.lua", "started = true"}}, {"--frames", "5"}, 0, "5 frames"},
  };
  for (const Case& c : cases) {
    ResourceRoot game;
    if (!c.scripts.empty()) {
      ASSERT_TRUE(game.pack("game.zip", c.scripts));
    }
    const std::string shot = game.file("shot.png");
    std::vector<std::string> arguments = {"--root",  game.path(), "--headless",   "--size", "16x16",
                                          "--scale", "1",         "--screenshot", shot};
    arguments.insert(arguments.end(), c.frames.begin(), c.frames.end());
    RecordingDelegate application;
    CapturedStdout log;
    const int status = playerMain(arguments);
    const std::string text = log.text();
    EXPECT_EQ(status, c.status) << c.what << "\n" << text;
    // The summary line carries both the frame count and the screenshot path, so one search checks
    // both. The wording is "1 frames" even for a single frame.
    EXPECT_NE(text.find(std::string("varnowe: ") + c.ran + "; screenshot saved to " + shot), std::string::npos)
        << c.what << "\n"
        << text;
    CCImage* image = new CCImage();
    EXPECT_TRUE(image->initWithImageFile(shot.c_str())) << c.what;
    EXPECT_EQ(image->getWidth(), 16) << c.what;
    image->release();
    RunLoop::main().reset();
    HostSettings::shared().clear();
    CCFileUtils::purgeFileUtils();
  }
}

// Nothing swaps a headless frame: without a flush per frame the driver
// queues every frame's commands and memory grows without bound.
TEST_F(PlayerTest, EveryHeadlessFrameIsFlushed) {
  RecordingDelegate application;
  Player player(headless(root));
  ASSERT_TRUE(player.start());
  const int before = glFlushCalls;
  EXPECT_EQ(player.runFrames(10), 10u);
  // At least one flush a frame is required; more are accepted, since other code may flush as well.
  EXPECT_GE(glFlushCalls - before, 10);
}

// A start-up benchmark hands the player a pipe and reads one byte from it
// once the first frame is drawn; any other value names nothing to write to.
TEST_F(PlayerTest, FirstFrameIsNoticedOnceOnTheDescriptorTheEnvironmentNames) {
  RecordingDelegate application;
  int ends[2];
  // O_NONBLOCK makes a read from the empty pipe return -1 at once. With a blocking pipe the first
  // read below would wait forever.
  ASSERT_EQ(pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  setenv("VARNOWE_FIRST_FRAME_FD", std::to_string(ends[1]).c_str(), 1);
  {
    Player player(headless(root));
    ASSERT_TRUE(player.start());
    char shown = 0;
    EXPECT_EQ(read(ends[0], &shown, 1), -1) << "nothing before the first frame";
    EXPECT_EQ(player.runFrames(3), 3u);
    EXPECT_EQ(read(ends[0], &shown, 1), 1);
    EXPECT_EQ(shown, '1');
    // A read returns 0 only when every write end is closed, so this proves that the player closed
    // the descriptor. The test therefore closes just the read end itself.
    EXPECT_EQ(read(ends[0], &shown, 1), 0) << "the player closed the write end after the frame";
  }
  close(ends[0]);

  // 1 and 2 are standard output and error, which the player must neither take for the pipe nor
  // close. The others are a negative number, a non-number and a descriptor not expected to be
  // open.
  for (const char* value : {"1", "2", "-3", "x", "99999"}) {
    setenv("VARNOWE_FIRST_FRAME_FD", value, 1);
    Player player(headless(root));
    ASSERT_TRUE(player.start()) << value;
    EXPECT_EQ(player.runFrames(1), 1u) << value;
    // Shut down before the checks, so that a descriptor closed during shutdown would be noticed
    // too.
    player.shutdown();
    // F_GETFD changes nothing and returns -1 for a closed descriptor, which makes it a plain test
    // of whether one is still open.
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << value;
    EXPECT_NE(fcntl(STDERR_FILENO, F_GETFD), -1) << value;
  }
  // The environment is shared by the whole process, so the variable must not reach the players of
  // later tests.
  unsetenv("VARNOWE_FIRST_FRAME_FD");
}

}  // namespace
}  // namespace cocos2d::testing
