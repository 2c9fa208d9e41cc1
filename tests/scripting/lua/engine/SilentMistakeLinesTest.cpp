// Mistakes that once went without a word, each made three times from a
// script, are said once, naming what and where.

#include <fstream>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "support/HeadlessLuaScene.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// Prepares a running scene and a scratch folder with one image, an animation list, a tile map and
// a bitmap font, each holding just enough for a script to get one detail wrong. The Lua globals
// folder, scene and dot outlive the chunk that sets them, so the chunks run by the tests can use
// them.
class SilentMistakeLines : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here or the rest would run on a half-made scene.
    ASSERT_NO_FATAL_FAILURE(HeadlessLuaScene::SetUp());
    auto* image = new CCImage();
    // 4 by 4 pixels of 4 bytes each make 64 bytes, all 255: an opaque white square.
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(rgba.data(), int(rgba.size()), 4, 4, 8, true));
    ASSERT_TRUE(image->saveToFile(folder_.path("dot.png").c_str(), false));
    image->release();
    // The map's tileset image is read from a resource folder only.
    CCFileUtils::sharedFileUtils()->addSearchPath(folder_.path("").c_str());
    // Only "walk" has the misspelt delayPerUnits; "run" in the same file is spelt correctly, so
    // the message has to pick out the right animation. The stream is a temporary that closes at
    // the end of the statement, so the file is complete before a script opens it.
    std::ofstream(folder_.path("walk.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>properties</key><dict><key>format</key><integer>2</integer></dict>
<key>animations</key><dict>
  <key>walk</key><dict>
    <key>delayPerUnits</key><real>0.1</real>
    <key>frames</key><array><dict><key>spriteframe</key><string>walk1.png</string>
      <key>delayUnits</key><integer>1</integer></dict></array>
  </dict>
  <key>run</key><dict>
    <key>delayPerUnit</key><real>0.1</real>
    <key>frames</key><array><dict><key>spriteframe</key><string>walk1.png</string>
      <key>delayUnits</key><integer>1</integer></dict></array>
  </dict>
</dict></dict></plist>)";
    // The layer and the object group have lower-case names, which the test asks for as 'Walls' and
    // 'Enemies'.
    std::ofstream(folder_.path("level.tmx")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="4" tileheight="4">
 <tileset firstgid="1" name="dots" tilewidth="4" tileheight="4"><image source="dot.png" width="4" height="4"/></tileset>
 <layer name="walls" width="2" height="2"><data encoding="base64">AQAAAAEAAAABAAAAAQAAAA==</data></layer>
 <objectgroup name="enemies"><object name="bat" x="0" y="0"/></objectgroup>
</map>)";
    // The font has a single character, id 72, which is "H". The "p" in the test's texts is
    // therefore missing.
    std::ofstream(folder_.path("hud.fnt"))
        << "common lineHeight=4 base=4 scaleW=4 scaleH=4 pages=1 packed=0\n"
           "page id=0 file=\"dot.png\"\n"
           "char id=72 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n";
    // The frame is registered as walk1.png because both animation lists refer to it by that name.
    // It covers the whole 4 by 4 image.
    run("folder = '" + folder_.path("") +
        "' scene = CCScene:create() "
        "CCDirector:sharedDirector():runWithScene(scene) "
        "dot = CCTextureCache:sharedTextureCache():addImage(folder .. 'dot.png') "
        "CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFrame("
        "CCSpriteFrame:createWithTexture(dot, CCRect(0, 0, 4, 4)), 'walk1.png')");
    // The director takes up a new scene when it next draws, so one frame has to pass before nodes
    // added to it count as being in the running scene.
    RunLoop::main().runFrames(1);
  }

  // Runs the code as the named chunk, whose places the lines name; answers
  // the error, which the test checks once the log is no longer captured.
  std::string runNamed(const std::string& code, const char* name) {
    std::string error;
    // The message is copied into a std::string before the stack is cleared, since Lua may free its
    // own copy once it is popped. The code is appended because the chunk name alone does not show
    // which case failed.
    if (runAsHost(L_, code, name) != 0) error = std::string(lua_tostring(L_, -1)) + "\nin: " + code;
    lua_settop(L_, 0);
    return error;
  }

  ScratchFolder folder_;
};

TEST_F(SilentMistakeLines, EachMistakeMadeThreeTimesIsSaidOnceNamingWhatAndWhere) {
  struct Case {
    const char* what;
    std::string setup;    // run as setup.lua
    std::string mistake;  // run three times from line 1 of mistakes.lua
    std::string line;     // said once, whole or in part
  };
  const std::string here = " (called from mistakes.lua:1)";
  const std::string map = "\"" + folder_.path("level.tmx") + "\"";
  // The cases share one Lua state and depend on their order: the object group case has an empty
  // setup and uses the global map that the layer case created. The font case meets the missing "p"
  // twice per run, once in 'Hp' and once in 'pH', so six times in all for a single message. The
  // last case makes a new sprite each run, and three different sprites with the same tag and place
  // must still give one message.
  const Case cases[] = {
      {"an animation list's misspelt key", "",
       "CCAnimationCache:sharedAnimationCache():addAnimationsWithFile(folder .. 'walk.plist')",
       "CCAnimationCache: '" + folder_.path("walk.plist") +
           "': animation \"walk\" has the key \"delayPerUnits\", which is not read (did you mean \"delayPerUnit\"?): "
           "an animation of format 2 reads frames, delayPerUnit, loops and restoreOriginalFrame, and a key it lacks "
           "reads as 0\n"},
      {"a layer name that differs only in letter case",
       "map = CCTMXTiledMap:create(folder .. 'level.tmx') scene:addChild(map)", "map:layerNamed('Walls')",
       "CCTMXTiledMap: map " + map +
           " has no layer named \"Walls\"; it has \"walls\", which differs from it only in letter case: layer names "
           "are matched exactly" +
           here},
      {"an object group name that differs only in letter case", "", "map:objectGroupNamed('Enemies')",
       "CCTMXTiledMap: map " + map +
           " has no object group named \"Enemies\"; it has \"enemies\", which differs from it only in letter case: "
           "object group names are matched exactly" +
           here},
      {"a character the bitmap font lacks", "",
       "local hp = CCLabelBMFont:create('Hp', folder .. 'hud.fnt') scene:addChild(hp) hp:setString('pH')",
       "CCLabelBMFont: the font \"" + folder_.path("hud.fnt") +
           "\" has no character \"p\" (U+0070), so it is left out of the text, taking no room" + here},
      {"a node given actions and never added", "",
       "local ghost = CCSprite:create() ghost:setTag(4) ghost:runAction(CCFadeOut:create(1)) "
       "ghost:runAction(CCMoveBy:create(1, CCPoint(10, 0)))",
       "CCSprite (tag 4): nothing holds it but its 2 actions, which have never run, as it has not been in the "
       "running scene since its first action was run at mistakes.lua:1: it is kept for ever, its actions waiting; "
       "add it to the scene, or stop its actions\n"},
  };
  for (const Case& c : cases) {
    // The setup runs before the capture starts, so what it prints is not counted against the
    // mistake.
    EXPECT_EQ(runNamed(c.setup, "@setup.lua"), "") << c.what;
    CapturedStdout out;
    std::string errors;
    for (int time = 0; time < 3; ++time) {
      // Errors are only gathered while output is captured, and they are checked after the text has
      // been taken.
      errors += runNamed(c.mistake, "@mistakes.lua");
      // The sprite in the last case is autoreleased by create(), so it is held by its actions
      // alone only after that first hold has been dropped. Frames must pass between the runs for
      // this to happen and be noticed.
      RunLoop::main().runFrames(2);
    }
    const std::string log = out.text();
    EXPECT_EQ(errors, "") << c.what;
    // This match fixes the wording, and zero matches fail as well as two. The shorter match after
    // it catches a repeat that is worded differently: for the map cases 24 characters cover
    // "CCTMXTiledMap: map " and the start of the path, so another message opening that way fails
    // too.
    EXPECT_EQ(occurrences(log, c.line), 1) << c.what << "\n" << log;
    // The line's first words, however it ends: said once, not three times.
    EXPECT_EQ(occurrences(log, c.line.substr(0, 24)), 1) << c.what << "\n" << log;
  }

  // What a game meant says nothing: keys, names and characters the files
  // have, a node whose actions ran or were stopped, a node added after its
  // actions were run.
  std::ofstream(folder_.path("run.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>properties</key><dict><key>format</key><integer>2</integer></dict>
<key>animations</key><dict><key>run</key><dict>
  <key>delayPerUnit</key><real>0.1</real><key>loops</key><integer>2</integer>
  <key>restoreOriginalFrame</key><true/>
  <key>frames</key><array><dict><key>spriteframe</key><string>walk1.png</string>
    <key>delayUnits</key><integer>1</integer><key>notification</key><dict/></dict></array>
</dict></dict></dict></plist>)";
  // Each capture in the loop ended with its own iteration, so this one holds only what the correct
  // script prints.
  CapturedStdout meant;
  // These calls sit close to the mistakes above without being any of them. 'floor' and 'Friends'
  // are missing names with no match in another letter case, so they simply give nil. The newline
  // in 'HH\nH' has no entry in the font and must not be reported. The sprites cover the ways out
  // of the waiting state: added after running an action, stopped, finished at once with a duration
  // of 0, and removed with cleanup while its action still had time left.
  const std::string error = runNamed(
      "CCAnimationCache:sharedAnimationCache():addAnimationsWithFile(folder .. 'run.plist')\n"
      "assert(CCAnimationCache:sharedAnimationCache():animationByName('run'):getDuration() > 0)\n"
      "map = CCTMXTiledMap:create(folder .. 'level.tmx') scene:addChild(map)\n"
      "assert(map:layerNamed('walls') and map:objectGroupNamed('enemies'))\n"
      "assert(not map:layerNamed('floor') and not map:objectGroupNamed('Friends'))\n"
      "scene:addChild(CCLabelBMFont:create('HH\\nH', folder .. 'hud.fnt'))\n"
      "local added = CCSprite:create() added:runAction(CCMoveBy:create(1, CCPoint(10, 0))) scene:addChild(added)\n"
      "local stopped = CCSprite:create() stopped:runAction(CCMoveBy:create(1, CCPoint(10, 0))) "
      "stopped:stopAllActions()\n"
      "local done = CCSprite:create() scene:addChild(done) done:runAction(CCMoveBy:create(0, CCPoint(10, 0)))\n"
      "local left = CCSprite:create() scene:addChild(left) left:runAction(CCMoveBy:create(5, CCPoint(10, 0))) "
      "left:removeFromParentAndCleanup(true)",
      "@meant.lua");
  // One frame more than each mistake gets, so a late message about a waiting sprite would still be
  // caught.
  RunLoop::main().runFrames(3);
  const std::string log = meant.text();
  EXPECT_EQ(error, "");
  // The bare class name bars any message from the animation cache, while the other entries bar a
  // phrase or a name whatever surrounds it.
  for (const char* unsaid : {"CCAnimationCache", "differs from it only in letter case", "floor", "Friends",
                             "has no character", "nothing holds it"})
    EXPECT_EQ(occurrences(log, unsaid), 0) << unsaid << "\n" << log;
}

}  // namespace
}  // namespace cocos2d::testing
