// A game's mistakes, each made three times from a script, are said once,
// naming the object and the script's line that made them, or the file.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/platform/text/FontResolver.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "support/HeadlessLuaScene.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// Makes a small set of faulty game files and a running scene, then drives the engine from Lua and
// counts what it prints. Each test runs chunks under chosen names through runNamed, captures
// standard output around them, and looks for exact text in the log with occurrences(). Setup code
// runs before the capture, so that only the mistake's own output is counted. Lua globals carry
// objects from one chunk to the next within a test, so the order of chunks and of table rows
// matters.
class MistakeLines : public HeadlessLuaScene {
 protected:
  void SetUp() override {
    // The base fixture must be up first, since the scripts below run on its Lua state. The macro
    // leaves this method at once if the base failed fatally; a plain call would carry on into
    // run() without that state.
    ASSERT_NO_FATAL_FAILURE(HeadlessLuaScene::SetUp());
    // The map is valid apart from its orientation and has no tileset or layer, so loading it gives
    // the engine nothing else to complain of.
    std::ofstream(folder_.path("odd.tmx"))
        << R"(<?xml version="1.0"?><map version="1.0" orientation="staggered" width="2" height="2" )"
           R"(tilewidth="8" tileheight="8"></map>)";
    // The root panel has its classname and its child "start" has none, so the file loads and one
    // widget alone is left out.
    std::ofstream(folder_.path("menu.json"))
        << R"({"version":"1.2.0.0","designWidth":64,"designHeight":64,"widgetTree":{"classname":"Panel",)"
           R"("options":{"name":"root","width":64,"height":64},"children":[{"options":{"name":"start"}}]}})";
    // Only designWidth is 0, with designHeight at 64: one zero side is enough for the size to
    // count as missing.
    std::ofstream(folder_.path("unsized.json"))
        << R"({"version":"1.2.0.0","designWidth":0,"designHeight":64,"widgetTree":{"classname":"Panel",)"
           R"("options":{"name":"root","width":64,"height":64}}})";
    // The track of "body" keeps its key frames under "frames", where the engine reads
    // "frame_data". The frame also carries an event, "step", which is lost with it; that is why
    // the expected line speaks of frame events as well as of the hidden bone. The movement, bone
    // and animation names turn up again in that line.
    std::ofstream(folder_.path("hero.ExportJson"))
        << R"({"armature_data":[{"name":"hero","version":1.1,"bone_data":[{"name":"body"}]}],)"
           R"("animation_data":[{"name":"hero","mov_data":[{"name":"run","dr":10,"mov_bone_data":[)"
           R"({"name":"body","frames":[{"fi":0,"evt":"step"}]}]}]}]})";
    // Two layers share the one tileset, whose image is never written to the folder. One cause thus
    // stops two layers, and the test can ask for a single line that names both.
    std::ofstream(folder_.path("two-layers.tmx"))
        << R"(<?xml version="1.0"?><map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="8" )"
           R"(tileheight="8"><tileset firstgid="1" name="ground" tilewidth="8" tileheight="8">)"
           R"(<image source="absent-tiles.png" width="16" height="16"/></tileset>)"
           R"(<layer name="a" width="2" height="2"><data encoding="base64">AQAAAAEAAAABAAAAAQAAAA==</data></layer>)"
           R"(<layer name="b" width="2" height="2"><data encoding="base64">AQAAAAEAAAABAAAAAQAAAA==</data></layer></map>)";
    auto* image = new CCImage();
    // Four bytes for each of 4 by 4 pixels makes 64 bytes, and 255 throughout gives opaque white.
    // The 4 by 4 size matters later: sprite frames cut from it use CCRect(0, 0, 4, 4), and
    // level.tmx and hud.fnt declare the same size.
    std::vector<unsigned char> rgba(4 * 4 * 4, 255);
    ASSERT_TRUE(image->initWithRawData(rgba.data(), int(rgba.size()), 4, 4, 8, true));
    ASSERT_TRUE(image->saveToFile(folder_.path("dot.png").c_str(), false));
    image->release();
    // Both names are globals, as later chunks use them. Scripts write folder .. 'dot.png' with no
    // separator between, so this relies on path("") ending in one; the expected lines, built with
    // folder_.path("dot.png") and the like, match only then.
    run("folder = '" + folder_.path("") +
        "' scene = CCScene:create() "
        "CCDirector:sharedDirector():runWithScene(scene)");
    // The director takes up a new scene when it draws a frame. After this one the scene is
    // running, so nodes that tests add to it enter at once, and lines that turn on "not in the
    // running scene" are said only of nodes truly outside it.
    RunLoop::main().runFrames(1);
  }

  // User defaults are kept in the scratch folder.
  void TearDown() override {
    // The shared user defaults outlive a single test. They are dropped here, before the settings
    // that hold "path.writable" are cleared, so that the next test does not go on with an object
    // made for this test's folder. The base fixture is taken down last, as its SetUp ran first.
    CCUserDefault::purgeSharedUserDefault();
    HostSettings::shared().clear();
    HeadlessLuaScene::TearDown();
  }

  // An animation list with a misspelt key, a map whose names a script may
  // miss by letter case, a bitmap font of one character, and the frame the
  // list names.
  void writeListMapAndFont() {
    // The map's tileset image is read from a resource folder only.
    CCFileUtils::sharedFileUtils()->addSearchPath(folder_.path("").c_str());
    // "walk" has the misspelt "delayPerUnits", while "run" is spelt right. Loading the list
    // therefore gives one complaint, about "walk", and still leaves a sound "run" in the cache for
    // the later lookup of 'Run'. Both name the frame walk1.png, which is put in the frame cache at
    // the end of this method.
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
    // The layer "walls" and the object group "enemies" are in lower case on purpose: the tests ask
    // for 'Walls' and 'Enemies'. The tileset image is dot.png, which exists, so here the layer is
    // built and a failed lookup can only come from the name.
    std::ofstream(folder_.path("level.tmx")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="2" height="2" tilewidth="4" tileheight="4">
 <tileset firstgid="1" name="dots" tilewidth="4" tileheight="4"><image source="dot.png" width="4" height="4"/></tileset>
 <layer name="walls" width="2" height="2"><data encoding="base64">AQAAAAEAAAABAAAAAQAAAA==</data></layer>
 <objectgroup name="enemies"><object name="bat" x="0" y="0"/></objectgroup>
</map>)";
    // The one character is id 72, "H". In the text 'Hp' the "H" is found and the "p" (U+0070) is
    // not, which makes "p" the only character to report.
    std::ofstream(folder_.path("hud.fnt"))
        << "common lineHeight=4 base=4 scaleW=4 scaleH=4 pages=1 packed=0\n"
           "page id=0 file=\"dot.png\"\n"
           "char id=72 x=0 y=0 width=4 height=4 xoffset=0 yoffset=0 xadvance=4 page=0 chnl=15\n";
    // Both animations refer to walk1.png by frame name, and frames are looked up in this cache.
    // Without the entry, loading the list could bring up a missing frame besides the misspelt key.
    run("dot = CCTextureCache:sharedTextureCache():addImage(folder .. 'dot.png') "
        "CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFrame("
        "CCSpriteFrame:createWithTexture(dot, CCRect(0, 0, 4, 4)), 'walk1.png')");
  }

  // Runs the code as the named chunk, whose places the lines name; answers
  // the error, which the test checks once the log is no longer captured.
  std::string runNamed(const std::string& code, const char* name) {
    // A non-zero result leaves the error message on top of the Lua stack. It is copied into a
    // std::string before lua_settop(L_, 0) drops it, since Lua may free a string that is no longer
    // on the stack. Clearing the stack also stops results of one chunk piling up under the next.
    // An empty answer means success, so callers can join several answers and compare with "". In a
    // chunk name, the leading "@" tells Lua it is a file name, and messages show it without the
    // "@".
    std::string error;
    if (runAsHost(L_, code, name) != 0) error = std::string(lua_tostring(L_, -1)) + "\nin: " + code;
    lua_settop(L_, 0);
    return error;
  }

  // googletest makes a new fixture object for each test, so each test has a folder of its own. As
  // a member it lives until after TearDown, so the engine can still reach its files while it is
  // being shut down.
  ScratchFolder folder_;
};

// The rows of the table run in order in one Lua state and one scene. For each row the setup runs
// uncaptured, then the mistake runs three times inside one capture, and the log must hold the
// expected text once and a single line break in total. A row with an empty setup often relies on
// an earlier one: `ground`, `shown` and `points` are each made once and used by later rows, so
// moving or removing a row can break those after it.
TEST_F(MistakeLines, EachMistakeMadeThreeTimesIsSaidOnceNamingTheObjectAndTheScriptsLine) {
  // An expected line that ends in "\n" also proves that nothing follows it, such as a place in the
  // script. One without it may be only the start of the line, as for missing files, where the
  // folders searched come next.
  struct Case {
    const char* what;
    std::string setup;    // run as setup.lua
    std::string mistake;  // run three times from line 1 of mistakes.lua
    bool taps;            // the player taps the screen after each mistake
    std::string line;     // said once, whole or in part
  };
  const std::string here = " (called from mistakes.lua:1)";
  // Set before any row touches CCUserDefault, so that the 'highScore' key is written to the
  // scratch folder and not to a real user's store.
  HostSettings::shared().set("path.writable", folder_.path(""));
  // Stops before the list of folders, which depends on the search paths in force and grows once a
  // row adds the scratch folder to them.
  const std::string lookedFor = " cannot be read: it is missing (looked for in ";
  // The cause is worded the same when the map is loaded and when a layer it left out is looked up,
  // so three rows share this text.
  const std::string unbuilt =
      "image " + ccQuoted(folder_.path("absent-tiles.png")) + " of tileset \"ground\" cannot be read: it is missing";
  // Ranges in the lines follow from the state the setup leaves. `points` holds one point, so an
  // insert may go at 0 or at the end, 1, and index 9 is "outside 0 to 1"; a removal needs an
  // existing point, so the same index is "outside 0 to 0". The second row counts on the refused
  // inserts having changed nothing. Objects kept in a global but not added to the scene are
  // retained, since otherwise the autorelease pool would free them at the end of a frame while Lua
  // still names them.
  const Case cases[] = {
      {"a node added twice",
       "parent = CCNode:create() other = CCNode:create() child = CCSprite:create() child:setTag(7) "
       "parent:addChild(child) scene:addChild(parent) scene:addChild(other)",
       "other:addChild(child)", false,
       "CCNode::addChild: CCSprite (tag 7) already has a parent, CCNode, so it is not added to CCNode; "
       "removeFromParentAndCleanup(false) takes it out first" +
           here},
      {"the reorder of a node that is not a child",
       "parent = CCLayer:create() stranger = CCNode:create() stranger:setTag(5) scene:addChild(parent) "
       "stranger:retain()",
       "parent:reorderChild(stranger, 2)", false,
       "CCNode::reorderChild: CCNode (tag 5) is not a child of CCLayer (it has no parent), so nothing changes" + here},
      {"a map of an orientation it does not read", "", "CCTMXTiledMap:create(folder .. 'odd.tmx')", false,
       "CCTMXMapInfo: orientation \"staggered\" is not supported; the map is read as orthogonal\n"},
      {"an interface file's widget without a class", "",
       "GUIReader:shareReader():widgetFromJsonFile(folder .. 'menu.json')", false,
       "Interface file " + ccQuoted(folder_.path("menu.json")) + ": a widget node without \"classname\" is left out\n"},
      {"an interface file that cannot be read", "",
       "GUIReader:shareReader():widgetFromJsonFile(folder .. 'absent.json')", false,
       "read json file[" + ccShownName(folder_.path("absent.json")) + "] error!"},
      {"an interface file without a design size", "",
       "GUIReader:shareReader():widgetFromJsonFile(folder .. 'unsized.json')", false,
       "Read design size error! Interface file " + ccQuoted(folder_.path("unsized.json"))},
      {"a follow of a node off the scene",
       "hero = CCSprite:create() hero:retain() layer = CCLayer:create() scene:addChild(layer)",
       "layer:runAction(CCFollow:create(hero))", false,
       "CCFollow: the node it follows, CCSprite, is not in the running scene, so the follow ends at its first step; "
       "add the node to the scene before the follow runs" +
           here},
      {"a static body given a mass",
       "world = CCPhysicsWorld:create(0, 0) world:retain() ground = CCPhysicsBody:createStaticBody(world) "
       "ground:setName('ground') world:addBody(ground)",
       "ground:setMass(5)", false,
       "CCPhysicsBody::setMass: 5.000000 refused; a static body never moves and has no mass to set; the body: "
       "CCPhysicsBody \"ground\", a static body, made at setup.lua:1" +
           here},
      {"a static body given a moment", "", "ground:setInertia(5)", false,
       "CCPhysicsBody::setInertia: 5.000000 refused; a static body never turns and has no moment to set; the body: "
       "CCPhysicsBody \"ground\", a static body, made at setup.lua:1" +
           here},
      {"an armature track whose key frames are under a misspelt key", "",
       "CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(folder .. 'hero.ExportJson')", false,
       "armature data " + ccQuoted(folder_.path("hero.ExportJson")) +
           ": track \"body\" of movement \"run\" of animation \"hero\" has no \"frame_data\" but has \"frames\", "
           "which is not read: its key frames are read from \"frame_data\", so it has no key frames: its bone is "
           "hidden while the movement plays, and no frame event of the track is sent\n"},
      {"a frame name that differs from the cache's only in letter case",
       "dot = CCTextureCache:sharedTextureCache():addImage(folder .. 'dot.png') "
       "CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFrame("
       "CCSpriteFrame:createWithTexture(dot, CCRect(0, 0, 4, 4)), 'note0.png')",
       "CCSprite:createWithSpriteFrameName('note0.PNG')", false,
       "CCSprite: no sprite frame named \"note0.PNG\"; the cache has \"note0.png\", which differs from it only in "
       "letter case: frame names are matched exactly" +
           here},
      {"a touch listener whose began takes no touch",
       "pad = CCLayer:create() pad:setTag(3) scene:addChild(pad) pad:setTouchEnabled(true) heard = ''\n"
       "pad:addNodeEventListener(NODE_TOUCH_EVENT, function(event) heard = heard .. event.name .. ' ' end)",
       "", true,
       "CCLayer (tag 3): its touch listener (setup.lua:2) answered nothing to \"began\", which takes no touch: it "
       "hears no \"moved\" or \"ended\" of that touch (return true from \"began\" to hear them; said once per node)\n"},
      // The lines said at every call or load before, each now one line over
      // three calls or loads: a file's names it and, missing, where it was
      // looked for.
      {"an action run that is nil", "shown = CCSprite:create() shown:setTag(7) scene:addChild(shown)",
       "shown:runAction(nil)", false, "CCNode:runAction was given nil for its action; it answers nil" + here},
      {"a point inserted past the end", "points = CCPointArray:create(2) points:retain() points:add(ccp(1, 1))",
       "points:insert(ccp(2, 2), 9)", false, "CCPointArray: insert: index 9 is outside 0 to 1; nothing changes" + here},
      {"a point removed past the end", "", "points:remove(9)", false,
       "CCPointArray: remove: index 9 is outside 0 to 0; nothing changes" + here},
      {"a dictionary given nil to store", "book = CCDictionary:create() book:retain()", "book:setObject(nil, 'key')",
       false, "CCDictionary:setObject was given nil for its object; it does nothing" + here},
      {"a sprite shown a frame that is nil", "", "shown:setDisplayFrame(nil)", false,
       "CCSprite:setDisplayFrame was given nil for its frame; it does nothing" + here},
      {"a frame looked up with nil", "", "CCSpriteFrameCache:sharedSpriteFrameCache():spriteFrameByName(nil)", false,
       "CCSpriteFrameCache:spriteFrameByName was given nil for its name; it answers nil" + here},
      {"a NaN scale", "", "shown:setScale(0/0)", false,
       "CCSprite (tag 7): setScale was given NaN (not a number, such as 0/0): the node and its children are not "
       "drawn" +
           here},
      {"the removal of a node that is no child",
       "box = CCNode:create() box:setTag(2) scene:addChild(box) loose = CCSprite:create() loose:setTag(6) "
       "loose:retain()",
       "box:removeChild(loose)", false,
       "CCNode::removeChild: CCSprite (tag 6) is not a child of CCNode (tag 2) (it has no parent), so nothing "
       "changes" +
           here},
      {"an animation never added", "", "CCAnimationCache:sharedAnimationCache():animationByName('jump')", false,
       "CCAnimationCache: no animation named \"jump\"; animations come with addAnimationsWithFile or addAnimation" +
           here},
      {"a user-defaults key read in another letter case",
       "CCUserDefault:sharedUserDefault():setIntegerForKey('highScore', 120)",
       "assert(CCUserDefault:sharedUserDefault():getIntegerForKey('highscore') == 0)", false,
       "user defaults: no key \"highscore\"; the store has \"highScore\", which differs from it only in letter case: "
       "keys are matched exactly, so the read gives its default" +
           here},
      {"a missing image", "", "CCSprite:create('absent.png')", false, "image \"absent.png\"" + lookedFor},
      {"a missing bitmap font", "", "CCLabelBMFont:create('1', 'absent.fnt')", false,
       "bitmap font \"absent.fnt\"" + lookedFor},
      {"a missing particle list", "", "CCParticleSystemQuad:create('absent.plist')", false,
       "property list \"absent.plist\"" + lookedFor},
      {"a missing map", "", "CCTMXTiledMap:create('absent.tmx')", false, "XML file \"absent.tmx\"" + lookedFor},
      {"a missing node file", "", "NodeReader:getInstance():createNode('absent.json')", false,
       "Node file \"absent.json\"" + lookedFor},
      {"a missing text file", "", "CCString:createWithContentsOfFile('absent.txt')", false,
       "CCString:createWithContentsOfFile: file \"absent.txt\"" + lookedFor},
      {"a tileset image missing for two layers", "CCFileUtils:sharedFileUtils():addSearchPath(folder)",
       "CCTMXTiledMap:create(folder .. 'two-layers.tmx')", false,
       "CCTMXTiledMap: map " + ccQuoted(folder_.path("two-layers.tmx")) + ": " + unbuilt +
           ", so layers \"a\" and \"b\" are not built\n"},
      {"a layer the image left unbuilt, looked up",
       "unbuilt = CCTMXTiledMap:create(folder .. 'two-layers.tmx') unbuilt:retain()", "unbuilt:layerNamed('b')", false,
       "CCTMXTiledMap: map " + ccQuoted(folder_.path("two-layers.tmx")) +
           " has a layer named \"b\", but it was not built, as its " + unbuilt + "; layerNamed answers nil" + here},
      {"a missing sound", "SimpleAudioEngine:sharedEngine():playEffect(folder .. 'dot.png')",
       "SimpleAudioEngine:sharedEngine():playEffect('absent.wav')", false,
       "audio: no sound file \"absent.wav\" (looked for in "},
      // One mistake, one line: a script's line that makes it of many
      // objects in a loop, and a name asked in another letter case.
      {"a list's items added to a second parent in a loop",
       "list = ListView:create() scene:addChild(list) for i = 1, 8 do list:pushBackCustomItem(Button:create()) end "
       "other = Layout:create() scene:addChild(other)",
       // Line 2: line 1 added a node twice already.
       "\nfor i = 0, list:getItems():count() - 1 do other:addChild(list:getItems():objectAtIndex(i)) end", false,
       "CCNode::addChild: Button \"default\" already has a parent, ScrollInnerContainer \"default\" (tag 1), so it is "
       "not added to Layout \"default\"; removeFromParentAndCleanup(false) takes it out first (called from "
       "mistakes.lua:2)"},
      {"an armature file named in another letter case", "",
       "CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(folder .. 'hero.EXPORTJSON')", false,
       "armature data " + ccQuoted(folder_.path("hero.EXPORTJSON")) + " cannot be read: it is missing; the folder " +
           ccQuoted(folder_.path("")) + " has \"hero.ExportJson\", which differs from it only in letter case"},
      {"a layer the image left unbuilt, looked up in each map loaded again", "",
       "CCTMXTiledMap:create(folder .. 'two-layers.tmx'):layerNamed('a')", false,
       "CCTMXTiledMap: map " + ccQuoted(folder_.path("two-layers.tmx")) +
           " has a layer named \"a\", but it was not built, as its " + unbuilt + "; layerNamed answers nil" + here},
      {"a movement of no name", "armature = CCArmature:create('') armature:retain()",
       "armature:getAnimation():play('')", false, "CCArmatureAnimation: play: no movement \"\"" + here},
      {"a skeleton of no name", "", "CCDragonBones:createByName('', '', '', '')", false,
       "dragonBones: no armature \"\" in skeleton \"\"" + here},
  };
  for (const Case& c : cases) {
    // Runs and is checked before the capture starts. What the setup prints, such as the complaint
    // about the missing tileset image when `unbuilt` is loaded, thus stays out of the count below.
    EXPECT_EQ(runNamed(c.setup, "@setup.lua"), "") << c.what;
    CapturedStdout out;
    // Errors are gathered here and not checked inside the loop: googletest prints failures to
    // standard output, which is being captured, so a failed check would be swallowed and would
    // also add lines to the log.
    std::string errors;
    for (int time = 0; time < 3; ++time) {
      errors += runNamed(c.mistake, "@mistakes.lua");
      // A whole touch, from began through moved to ended, is played so that a listener that
      // wrongly took the touch would hear the two later events. The row that taps has no mistake
      // code; its fault lies in the listener its setup added.
      if (c.taps) play("0 began 0 20 20\n1 moved 0 22 20\n2 ended 0 22 20\n");
      // Some lines come only once frames run: a follow, for one, ends at its first step and not in
      // runAction. Running the frames after each repeat gives each of the three its chance to be
      // said again.
      RunLoop::main().runFrames(2);
    }
    // Read before the first check below, for the reason given in runNamed's comment.
    const std::string log = out.text();
    EXPECT_EQ(errors, "") << c.what;
    EXPECT_EQ(occurrences(log, c.line), 1) << c.what << "\n" << log;
    // Counting line breaks catches a second line of different wording about the same cause, which
    // the search for the expected text would miss.
    EXPECT_EQ(occurrences(log, "\n"), 1) << c.what << ": one line per cause\n" << log;
    // The line's first words, however it ends: said once, not three times.
    EXPECT_EQ(occurrences(log, c.line.substr(0, 24)), 1) << c.what << "\n" << log;
  }
  // `heard` is a global that the touch listener adds to at each event. Three taps give three
  // "began " and nothing else; a "moved" or "ended" in it would show the expected line to be
  // untrue.
  EXPECT_EQ(eval("heard"), "began began began ") << "the listener hears its began alone, as the line says";
  // Gives back the references the setups took with retain(), one for each name. Nodes such as
  // `shown`, `box` and `pad` are missing here because the scene holds them.
  run("hero:release() world:release() stranger:release() points:release() book:release() armature:release() "
      "unbuilt:release() loose:release()");
}

// What the NaN scale's line says: the node and its children are not drawn.
TEST_F(MistakeLines, ANodeScaledByNaNIsNotDrawnNorAreItsChildren) {
  // The holder draws nothing of its own, so the red pixel comes from its child. That way the scale
  // set on the parent is shown to reach the children. The 64 by 64 layer covers the point (32,
  // 32), where the pixel is read.
  run("holder = CCNode:create() scene:addChild(holder) "
      "holder:addChild(CCLayerColor:create(ccc4(255, 0, 0, 255), 64, 64))");
  RunLoop::main().runFrames(1);
  // Confirms that the layer is drawn there to begin with. Without this, a red value of 0
  // afterwards could just mean the layer had never been on screen.
  EXPECT_TRUE(HeadlessGL::near(gl_->pixel(32, 32), {255, 0, 0, 255})) << "drawn at scale 1";
  CapturedStdout out;
  run("holder:setScale(0/0)");
  RunLoop::main().runFrames(1);
  // The red part alone is enough: the layer is the only thing the test adds, and it has 255 there
  // when drawn.
  EXPECT_EQ(gl_->pixel(32, 32)[0], 0) << "drawn at scale NaN";
  EXPECT_EQ(occurrences(out.text(), "setScale was given NaN"), 1) << out.text();
}

// A name of any length is quoted as its first 64 characters and its length,
// in every line that names it, as object names are.
TEST_F(MistakeLines, ALongNameIsCutInEveryLineThatQuotesIt) {
  // Each call names a file of its own: a file's line is said once, whoever reads it.
  run("long = string.rep('n', 1000000)");
  // Each ending is four characters long, dot included, so one expected text fits all six names;
  // ".pli" stands in place of ".plist" to keep to that length. The endings also differ from each
  // other, which makes six separate names.
  const char* const calls[] = {
      "CCSprite:create(long .. '.png')",
      "CCLabelBMFont:create('1', long .. '.fnt')",
      "CCTMXTiledMap:create(long .. '.tmx')",
      "CCFileUtils:sharedFileUtils():getFileData(long .. '.dat')",
      "CCParticleSystemQuad:create(long .. '.pli')",
      "SimpleAudioEngine:sharedEngine():playEffect(long .. '.wav')",
  };
  // 1000000 letters and an ending of 4 characters make 1000004. The cut falls after 64 letters,
  // well before the ending, so the quoted part is the same for each call.
  const std::string cut = "\"" + std::string(64, 'n') + "\"... (the first 64 of its 1000004 characters)";
  // Each call has its own capture, so a line said by one cannot make up for a line missing from
  // another.
  for (const char* call : calls) {
    CapturedStdout out;
    const std::string error = runNamed(call, "@mistakes.lua");
    const std::string log = out.text();
    EXPECT_EQ(error, "") << call;
    // The failure message shows 2000 characters of the log at the most, as a name that was not cut
    // would put a million letters into the test's output.
    EXPECT_EQ(occurrences(log, cut), 1) << call << "\n" << log.substr(0, 2000);
    // The check above finds the shortened name once but would not notice the full name printed
    // elsewhere. Measuring each line does: an uncut name makes a line of more than a million
    // characters, far over 400.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
      EXPECT_LT(line.size(), 400u) << call << ": " << line.substr(0, 300);
  }
}

// A line is true of what the player did: a began that answers false or
// true, a frame name that is no other's in another case and a track with
// its key frames say nothing of those causes.
TEST_F(MistakeLines, WhatTheScriptMeantIsNotSaid) {
  // The first listener answers false at "began": `x` is a global this test never sets, so `x ~=
  // nil` is false. That is an answer, unlike a function that returns nothing, and must not be
  // reported. The second layer's listener answers true, the other proper way to reply.
  const std::string setup = runNamed(
      "pad = CCLayer:create() scene:addChild(pad) pad:setTouchEnabled(true)\n"
      "pad:addNodeEventListener(NODE_TOUCH_EVENT, function(event) return event.name == 'began' and x ~= nil end)\n"
      "other = CCLayer:create() scene:addChild(other) other:setTouchEnabled(true)\n"
      "other:addNodeEventListener(NODE_TOUCH_EVENT, function(event) return true end)",
      "@setup.lua");
  EXPECT_EQ(setup, "");
  // The same shape as hero.ExportJson, with the key frames under "frame_data". The key is the
  // difference that counts, so a complaint about this file would mean that the check fires on a
  // track that is right.
  std::ofstream(folder_.path("kept.ExportJson"))
      << R"({"armature_data":[{"name":"kept","version":1.1,"bone_data":[{"name":"body"}]}],)"
         R"("animation_data":[{"name":"kept","mov_data":[{"name":"run","dr":10,"mov_bone_data":[)"
         R"({"name":"body","frame_data":[{"fi":0}]}]}]}]})";
  // One capture covers the touch and both calls; the searches below tell them apart by their text.
  CapturedStdout out;
  play("0 began 0 20 20\n1 ended 0 20 20\n");
  const std::string error = runNamed(
      "CCSprite:createWithSpriteFrameName('note9.png')\n"
      "CCArmatureDataManager:sharedArmatureDataManager():addArmatureFileInfo(folder .. 'kept.ExportJson')",
      "@mistakes.lua");
  const std::string log = out.text();
  EXPECT_EQ(error, "");
  EXPECT_EQ(occurrences(log, "answered nothing"), 0) << log;
  // With the line break straight after the name, this would match a line that gives no place in
  // the script. The next check asks for the place straight after the name, which leaves no room
  // for a hint about a name in another letter case. The missing frame itself is still said, once.
  EXPECT_EQ(occurrences(log, "CCSprite: no sprite frame named \"note9.png\"\n"), 0) << log;
  EXPECT_EQ(occurrences(log, "CCSprite: no sprite frame named \"note9.png\" (called from mistakes.lua:1)\n"), 1) << log;
  EXPECT_EQ(occurrences(log, "kept.ExportJson"), 0) << log;
}

// Mistakes that once went without a word.
TEST_F(MistakeLines, EachMistakeOnceUnsaidIsSaidOnceNamingWhatAndWhere) {
  // Has to come before the table: it adds the scratch folder to the search paths, which rows such
  // as 'Dot.png' need, and it writes the files that the first rows load.
  writeListMapAndFont();
  HostSettings::shared().set("path.writable", folder_.path(""));
  // With an empty `mistake` the loop presses the back key in its place, because that fault is set
  // off by the player and not by a line of script. Such a line names setup.lua, where the keypad
  // was enabled.
  struct Case {
    const char* what;
    std::string setup;    // run as setup.lua
    std::string mistake;  // run three times from line 1 of mistakes.lua; none: the back key, pressed
    std::string line;     // said once, whole or in part
  };
  const std::string here = " (called from mistakes.lua:1)";
  const std::string map = ccQuoted(folder_.path("level.tmx"));
  // The copy has a lower-case name so that 'Font.ttf' misses it by one letter's case, and
  // './font.ttf' finds it by a path instead of a family name. copy_file throws if the source is
  // absent, so the test needs DejaVu Sans at this path. In the loop that follows, character 15 of
  // the key, counted from 0, picks the file: it is 'z' in startParticleSize and 's' in
  // startParticleSise.
  std::filesystem::copy_file("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", folder_.path("font.ttf"));
  // Sparks of a size the list spells right, and of one it misspells.
  for (const char* sizeKey : {"startParticleSize", "startParticleSise"})
    std::ofstream(folder_.path(sizeKey[15] == 'z' ? "sparks-right.plist" : "sparks.plist"))
        << R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict>)"
           R"(<key>maxParticles</key><real>10</real><key>particleLifespan</key><real>1</real>)"
           R"(<key>emitterType</key><real>0</real><key>blendFuncSource</key><real>770</real>)"
           R"(<key>blendFuncDestination</key><real>1</real><key>textureFileName</key><string>dot.png</string>)"
           R"(<key>)"
        << sizeKey << R"(</key><real>8</real></dict></plist>)";
  // Font files lie in different places on different machines. The test asks the engine's own
  // resolver for them and builds the expected lines from its answers, both for the named font and
  // for the one that stands in for U+4E2D. These are ASSERTs because the paths mean nothing if a
  // lookup fails.
  ResolvedFont sans, cjk;
  ASSERT_TRUE(resolveFont("DejaVu Sans", &sans));
  ASSERT_TRUE(resolveFallbackFont(U'\u4E2D', &cjk)) << "no installed font has CJK characters";
  const std::string inSans = "font \"DejaVu Sans\" (" + ccQuoted(sans.path) + ") has no character ";
  // The common end of the lines about files named in another letter case. Layers, object groups
  // and animations word theirs differently, so those rows spell it out.
  const std::string otherCase = "which differs from it only in letter case: file names are matched exactly";
  // Rows build on each other here too: 'Enemies' is asked of the `map` that the 'Walls' row
  // loaded, and 'Run' finds "run" because the first row loaded walk.plist. The numbers in the
  // physics line come from the loop below. The first repeat adds a body and runs two frames, the
  // second adds another, and the line is said in the third frame, when the world has 2 bodies; the
  // third repeat then adds one more without a further line.
  const Case cases[] = {
      {"an animation list's misspelt key", "",
       "CCAnimationCache:sharedAnimationCache():addAnimationsWithFile(folder .. 'walk.plist')",
       "CCAnimationCache: " + ccQuoted(folder_.path("walk.plist")) +
           ": animation \"walk\" has the key \"delayPerUnits\", which is not read (did you mean \"delayPerUnit\"?): "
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
       "CCLabelBMFont: the font " + ccQuoted(folder_.path("hud.fnt")) +
           " has no character \"p\" (U+0070), so it is left out of the text, taking no room" + here},
      {"a node given actions and never added", "",
       "local ghost = CCSprite:create() ghost:setTag(4) ghost:runAction(CCFadeOut:create(1)) "
       "ghost:runAction(CCMoveBy:create(1, CCPoint(10, 0)))",
       "CCSprite (tag 4): nothing holds it but its 2 actions, which have never run, as it has not been in the "
       "running scene since its first action was run at mistakes.lua:1: it is kept for ever, its actions waiting; "
       "add it to the scene, or stop its actions\n"},
      {"an update scheduled with its listener on NODE_EVENT",
       "ticker = CCNode:create() ticker:setTag(8) scene:addChild(ticker) "
       "ticker:addNodeEventListener(NODE_EVENT, function(dt) end)",
       "ticker:scheduleUpdate()",
       "CCNode (tag 8): its update, scheduled at mistakes.lua:1, has no NODE_ENTER_FRAME_EVENT listener to call, so "
       "it does nothing each frame (its NODE_EVENT listener hears enter and exit, not frames)\n"},
      {"the back key told a keypad-enabled layer without a keypad listener",
       "pad = CCLayer:create() pad:setTag(9) scene:addChild(pad) pad:setKeypadEnabled(true)", "",
       "CCLayer (tag 9): the back key reached it, keypad-enabled at setup.lua:1, but it has no KEYPAD_EVENT "
       "listener, so nothing hears the key\n"},
      {"an animation name that differs only in letter case", "",
       "CCAnimationCache:sharedAnimationCache():animationByName('Run')",
       "CCAnimationCache: no animation named \"Run\"; the cache has \"run\", which differs from it only in letter "
       "case: animation names are matched exactly" +
           here},
      {"an image named in another letter case", "", "CCSprite:create('Dot.png')",
       "; the folder " + ccQuoted(folder_.path("")) + " has \"dot.png\", " + otherCase + "\n"},
      {"a font file named in another letter case", "", "CCLabelTTF:create('x', folder .. 'Font.ttf', 12)",
       "font file " + ccQuoted(folder_.path("Font.ttf")) + " is missing; the folder " + ccQuoted(folder_.path("")) +
           " has \"font.ttf\", " + otherCase + "; using "},
      {"a character drawn from another font", "", "CCLabelTTF:create('\u4E2D', 'DejaVu Sans', 12)",
       inSans + "\"\u4E2D\" (U+4E2D), so it is drawn from " + ccQuoted(cjk.path) + ", another font" + here},
      {"a character no installed font has", "", "CCLabelTTF:create('a\uE000', 'DejaVu Sans', 12)",
       inSans + "\"\uE000\" (U+E000), nor has any installed font, so it is drawn as the font's empty box" + here},
      {"a character a font named from its folder lacks", "", "CCLabelTTF:create('a\uE000', './font.ttf', 12)",
       "font \"./font.ttf\" (" + ccQuoted(folder_.path("font.ttf")) + ") has no character \"\uE000\" (U+E000)"},
      {"a slider's percent past 100", "slider = Slider:create() slider:setName('volume') slider:retain()",
       "slider:setPercent(150)",
       "Slider \"volume\": setPercent was given 150, outside 0 to 100, so its percent is 100" + here},
      {"a text field's maximum length of 0",
       "field = TextField:create() field:setName('qty') field:setMaxLengthEnabled(true) field:retain()",
       "field:setMaxLength(0)",
       "TextField \"qty\": its maximum length is 0, so every key typed is dropped, with no event; a maximum length "
       "of 1 or more lets keys in" +
           here},
      {"a particle list's misspelt key", "", "CCParticleSystemQuad:create(folder .. 'sparks.plist')",
       "Particle list " + ccQuoted(folder_.path("sparks.plist")) +
           ": a key it has is not read, so the key it likely misspells is missing and reads as 0: "
           "\"startParticleSise\" (did you mean \"startParticleSize\"?) (said once per file)\n"},
      {"bodies added to a world never started", "world = CCPhysicsWorld:create(0, -100) scene:addChild(world)",
       "world:addBody(world:createCircleBody(1, 4, 0, 0))",
       "CCPhysicsWorld: it has 2 bodies, the first added at mistakes.lua:1, but it was never started, so in 3 frames "
       "nothing moved: its bodies, and the nodes they bind, stay where they were made; world:start() steps it each "
       "frame\n"},
      {"a widget looked up by a name none has",
       "panel = Layout:create() panel:setName('trade') qty = Slider:create() qty:setName('qty_slider') "
       "panel:addChild(qty) panel:retain()",
       "UIHelper:seekWidgetByName(panel, 'qty_sldier')",
       "seekWidgetByName: no widget under Layout \"trade\" is named \"qty_sldier\" (did you mean \"qty_slider\"?); "
       "it answers nil" +
           here},
  };
  // Works as the loop of the first test does, but without counting line breaks, so a row may print
  // other lines besides its own. Some expected texts start in the middle of a line, such as "; the
  // folder ", and for those the check of the first 24 characters covers that fragment and not the
  // line's opening words.
  for (const Case& c : cases) {
    EXPECT_EQ(runNamed(c.setup, "@setup.lua"), "") << c.what;
    CapturedStdout out;
    std::string errors;
    for (int time = 0; time < 3; ++time) {
      if (c.mistake.empty())
        play("0 keypad back\n");
      else
        errors += runNamed(c.mistake, "@mistakes.lua");
      // Several of these faults show only over time. The pool must let go of `ghost` before its
      // actions are all that holds it, a scheduled update must come due with no listener, and the
      // world must stand still for some frames.
      RunLoop::main().runFrames(2);
    }
    const std::string log = out.text();
    EXPECT_EQ(errors, "") << c.what;
    EXPECT_EQ(occurrences(log, c.line), 1) << c.what << "\n" << log;
    // The line's first words, however it ends: said once, not three times.
    EXPECT_EQ(occurrences(log, c.line.substr(0, 24)), 1) << c.what << "\n" << log;
  }

  // What a game meant says nothing: keys, names and characters the files
  // have, a node whose actions ran or were stopped, a node added after its
  // actions were run, a menu item's image replaced after the script took it
  // out.
  std::ofstream(folder_.path("run.plist")) << R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>properties</key><dict><key>format</key><integer>2</integer></dict>
<key>animations</key><dict><key>run</key><dict>
  <key>delayPerUnit</key><real>0.1</real><key>loops</key><integer>2</integer>
  <key>restoreOriginalFrame</key><true/>
  <key>frames</key><array><dict><key>spriteframe</key><string>walk1.png</string>
    <key>delayUnits</key><integer>1</integer><key>notification</key><dict/></dict></array>
</dict></dict></dict></plist>)";
  // Starts before any of the correct code runs, as here even loading and setting up must bring up
  // none of the texts below.
  CapturedStdout meant;
  // Each part is the correct twin of a mistake above, and the asserts check that the calls also
  // work, so that silence is not just the result of nothing having happened. 'floor' and 'Friends'
  // match no name in any letter case and simply answer nil. In the last part, items move from a
  // list to a new parent: the loop runs from the last index down, 3, 2, 1, 0, so removals do not
  // shift those still to come, and retain() keeps an item alive between leaving the list and
  // joining `moved`.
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
      "left:removeFromParentAndCleanup(true)\n"
      "local ticking = CCNode:create() scene:addChild(ticking) ticking:scheduleUpdate() "
      "ticking:addNodeEventListener(NODE_ENTER_FRAME_EVENT, function(dt) end)\n"
      "local keys = CCLayer:create() scene:addChild(keys) keys:setKeypadEnabled(true) "
      "keys:addNodeEventListener(KEYPAD_EVENT, function(event) end)\n"
      "local child = CCNode:create() scene:addChild(child) scene:removeChild(child) child:setScale(2)\n"
      "local function dot() return CCSprite:create(folder .. 'dot.png') end\n"
      "local item = CCMenuItemSprite:create(dot(), dot()) item:removeChild(item:getNormalImage()) "
      "item:setNormalImage(dot())\n"
      "CCUserDefault:sharedUserDefault():setIntegerForKey('highScore', 120)\n"
      "assert(CCUserDefault:sharedUserDefault():getIntegerForKey('highScore') == 120)\n"
      "assert(CCUserDefault:sharedUserDefault():getIntegerForKey('lowScore') == 0)\n"
      "scene:addChild(CCSprite:create(folder .. 'dot.png')) scene:addChild(CCLabelTTF:create('Hp', 'DejaVu Sans', "
      "12))\n"
      "local volume = Slider:create() volume:setPercent(100) volume:setPercent(0)\n"
      "local qty = TextField:create() qty:setMaxLengthEnabled(true) qty:setMaxLength(4) qty:setMaxLengthEnabled(false) "
      "qty:setMaxLength(0)\n"
      "scene:addChild(CCParticleSystemQuad:create(folder .. 'sparks-right.plist'))\n"
      "local world = CCPhysicsWorld:create(0, -100) scene:addChild(world) "
      "world:addBody(world:createCircleBody(1, 4, 0, 0)) world:start()\n"
      "local stepped = CCPhysicsWorld:create(0, -100) scene:addChild(stepped) "
      "stepped:addBody(stepped:createCircleBody(1, 4, 0, 0)) stepped:step(1 / 60)\n"
      "local panel = Layout:create() local slider = Slider:create() slider:setName('qty_slider') "
      "panel:addChild(slider) "
      "assert(UIHelper:seekWidgetByName(panel, 'qty_slider') == slider)\n"
      "local list = ListView:create() for i = 1, 4 do list:pushBackCustomItem(Button:create()) end "
      "local items, moved = list:getItems(), Layout:create() "
      "for i = items:count() - 1, 0, -1 do local item = items:objectAtIndex(i) item:retain() "
      "list:removeItem(i) moved:addChild(item) item:release() end",
      "@meant.lua");
  // Three frames are as many as it took for the line about the world that was never started, so a
  // wrong line about `world` or `stepped` would have time to appear.
  RunLoop::main().runFrames(3);
  // `keys` has a listener for this key. The `pad` of an earlier row is still in the scene without
  // one, but its line has been said already, and a second saying would fail the check for
  // "KEYPAD_EVENT".
  play("0 keypad back\n");
  const std::string log = meant.text();
  // Carries a Lua error or a failed assert from the chunk, together with its code.
  EXPECT_EQ(error, "");
  // Apart from the two names asked for in vain, these are pieces of lines that this test or the
  // first one expects. Each is searched for in the whole log, so anything else printed here that
  // contains one of them fails the test as well.
  for (const char* unsaid : {"CCAnimationCache", "differs from it only in letter case", "floor", "Friends",
                             "has no character", "nothing holds it", "NODE_ENTER_FRAME_EVENT", "KEYPAD_EVENT",
                             "is not a child", "NaN", "user defaults", "cannot be read", "setPercent", "maximum length",
                             "is not read", "never started", "seekWidgetByName", "already has a parent"})
    EXPECT_EQ(occurrences(log, unsaid), 0) << unsaid << "\n" << log;
  // The chunk above declared its own `slider` and `panel` as locals, so these globals are still
  // the objects that the table's setups retained.
  run("slider:release() field:release() panel:release()");
}

}  // namespace
}  // namespace cocos2d::testing
