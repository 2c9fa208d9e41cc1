// The dragonBones node, data manager and atlas node as scripts reach them,
// over skeleton and atlas files written by the test and a headless view.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/render/CCShaderCache.h"
#include "cocos2dx/render/ccGLStateCache.h"
#include "cocos2dx/textures/CCTextureCache.h"
#include "extensions/dragonbones/manager/CCDBManager.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// At 10 frames a second, idle lasts 4 frames, or 0.4 seconds, and its "step" event sits on the
// second frame, 0.2 seconds in; the tests choose their time steps from these numbers. walk has a
// fade-in, scale and loop count of its own so that defaults can be told from clip values, and the
// armature "still" has no animations.
const char kSkeleton[] = R"(<dragonBones name="hero" version="2.3" frameRate="10">
  <armature name="hero">
    <bone name="root"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>
    <skin name="">
      <slot name="root" parent="root" z="0">
        <display name="red" type="image"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1" pX="1" pY="1"/></display>
      </slot>
    </skin>
    <animation name="idle" fadeInTime="0" duration="4" scale="1" loop="1">
      <timeline name="root" scale="1" offset="0">
        <frame duration="2"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
        <frame duration="2" event="step"><transform x="1" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      </timeline>
    </animation>
    <animation name="walk" fadeInTime="0.5" duration="4" scale="2" loop="3">
      <timeline name="root" scale="1" offset="0">
        <frame duration="4"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></frame>
      </timeline>
    </animation>
  </armature>
  <armature name="still">
    <bone name="root"><transform x="0" y="0" skX="0" skY="0" scX="1" scY="1"/></bone>
  </armature>
</dragonBones>)";

// The two regions split the 4 x 2 image that SetUp draws: red covers columns 0 and 1, green
// columns 2 and 3.
const char kAtlas[] = R"(<TextureAtlas name="hero" imagePath="texture.png">
  <SubTexture name="red" x="0" y="0" width="2" height="2"/>
  <SubTexture name="green" x="2" y="0" width="2" height="2"/>
</TextureAtlas>)";

// Gives each test a GL context, a scratch folder with one skeleton and one atlas, and the Lua
// globals dir and manager. SetUp changes process-wide singletons, so TearDown has to put them back
// or the next test would start with this one's search paths, textures and shaders.
class DragonBonesNodeBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl = std::make_unique<HeadlessGL>(16, 16, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl->ok());
    // The cache remembers bindings made in an earlier context. Unless it is invalidated, calls the
    // new context needs could be skipped as already done.
    ccGLCacheInvalidate();
    BindingTest::SetUp();
    std::filesystem::create_directories(folder.path("hero"));
    folder.write("hero/skeleton.xml", bytesOf(kSkeleton));
    folder.write("hero/texture.xml", bytesOf(kAtlas));
    // Red and green halves, 4 x 2.
    std::vector<unsigned char> pixels;
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        // Pixels 0 and 1 of a row become 255, 0, 0, 255 and pixels 2 and 3 become 0, 255, 0, 255,
        // in RGBA order.
        const unsigned char red = x < 2 ? 255 : 0;
        pixels.insert(pixels.end(), {red, static_cast<unsigned char>(255 - red), 0, 255});
      }
    }
    CCImage image;
    // The length is 4 x 2 pixels of four bytes, 32 in all, with 8 bits to a channel.
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<int>(pixels.size()), 4, 2, 8));
    ASSERT_TRUE(image.saveToFile(folder.path("hero/texture.png").c_str(), false));
    // The search paths are saved before the scratch folder joins them, so that TearDown can
    // restore the list exactly.
    savedSearchPaths = CCFileUtils::sharedFileUtils()->getSearchPaths();
    CCFileUtils::sharedFileUtils()->addSearchPath(folder.path("").c_str());
    // dir has no slash at its end; the scripts add "/skeleton.xml" and the like themselves.
    run("dir = '" + folder.path("hero") + "' manager = CCDBManager:getInstance()");
  }

  // The order matters. The script drops its manager handle before the manager is destroyed, and
  // the texture and shader caches are purged while the context still exists, because they delete
  // GL objects. The context itself goes last.
  void TearDown() override {
    run("manager = nil collectgarbage()");
    dragonBones::CCDBManager::destroyInstance();
    BindingTest::TearDown();
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedSearchPaths);
    CCFileUtils::sharedFileUtils()->purgeCachedEntries();
    CCTextureCache::purgeSharedTextureCache();
    CCShaderCache::purgeSharedShaderCache();
    ccGLCacheInvalidate();
    gl.reset();
  }

  void loadHero() { run("manager:loadData(dir .. '/skeleton.xml', dir .. '/texture.xml', 'hero', 'hero')"); }

  // The number of Lua functions the host keeps under handler ids.
  int storedHandlers() {
    // The host keeps handlers in this registry table, one entry to an id. lua_next needs the key
    // left on the stack, so only the value is popped in the loop; the last pop removes the table.
    // The table must already exist, since lua_next cannot walk nil.
    lua_pushstring(L, "toluafix_refid_function_mapping");
    lua_rawget(L, LUA_REGISTRYINDEX);
    int count = 0;
    lua_pushnil(L);
    while (lua_next(L, -2) != 0) {
      ++count;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    return count;
  }

  static dragonBones::CCDBManager* manager() { return dragonBones::CCDBManager::getInstance(); }

  // Nodes the script let go of are freed, as at the end of a frame.
  void endFrame() {
    // Collection comes first, so that what the finalisers release is gone or waiting in the pool
    // before the pool is drained. Pushing afterwards leaves a current pool for later autoreleased
    // objects.
    run("collectgarbage() collectgarbage()");
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
    CCAutoreleasePoolStack::sharedPoolManager()->push();
  }

  std::unique_ptr<HeadlessGL> gl;
  ScratchFolder folder;
  std::vector<std::string> savedSearchPaths;
};

TEST_F(DragonBonesNodeBinding, CreationsAnswerTheNodeAndTheirStrings) {
  // loadData has no object to give, so its results are just the four strings it was passed. The
  // creating functions below put the node in front of theirs.
  run("r = {manager:loadData(dir .. '/skeleton.xml', dir .. '/texture.xml', 'hero', 'hero')}");
  EXPECT_EQ(eval("#r .. ' ' .. tostring(r[1] == dir .. '/skeleton.xml') .. ' ' .. r[3] .. ' ' .. r[4]"),
            "4 true hero hero");
  run("n, a, b, c = CCDragonBones:createByName('hero', 'idle', 'hero')");
  EXPECT_EQ(eval("tolua.type(n) .. ' ' .. a .. ' ' .. b .. ' ' .. c"), "CCDragonBones hero idle hero");
  // Without a data name the armature is not found, even though one called hero is loaded. Only the
  // string actually passed comes back after the nil.
  EXPECT_EQ(eval("table.concat({tostring(CCDragonBones:createByName('hero')), select(2, "
                 "CCDragonBones:createByName('hero'))}, ',')"),
            "nil,hero");
  EXPECT_EQ(eval("CCDragonBones:createByName('nobody', '', 'hero')"), "nil");
  EXPECT_NE(errorOf("CCDragonBones:createByName({})").find("error in function 'createByName'."), std::string::npos);

  EXPECT_EQ(eval("tolua.type(n:getArmature()) .. ' ' .. tolua.type(n:getAnimation()) .. ' ' .. "
                 "tolua.type(n:getDisplayNode())"),
            "Armature Animation CCNode");
  // The array is indexed from 0, so index 1 is walk, the second clip in the file. Its elements
  // need the cast to CCString before getCString can be called.
  run("list = n:getAnimationList()");
  EXPECT_EQ(eval("tolua.type(list) .. ' ' .. list:count() .. ' ' .. tolua.cast(list:objectAtIndex(1), "
                 "'CCString'):getCString()"),
            "CCArray 2 walk");
  // An armature without clips gives an empty array rather than nil, so scripts can call count
  // without a test.
  EXPECT_EQ(eval("CCDragonBones:createByName('still', '', 'hero'):getAnimationList():count()"), "0");

  run("r = {CCDragonBones:createByDir(dir, 'hero', '', 'fromDir')}");
  EXPECT_EQ(eval("#r .. ' ' .. tolua.type(r[1]) .. ' ' .. r[3] .. ' [' .. r[4] .. '] ' .. r[5]"),
            "5 CCDragonBones hero [] fromDir");
  run("r = {CCDragonBones:createByFiles(dir .. '/skeleton.xml', dir .. '/texture.xml', 'hero', 'hero', 'fromFiles')}");
  EXPECT_EQ(eval("#r .. ' ' .. tolua.type(r[1]) .. ' ' .. r[6]"), "6 CCDragonBones fromFiles");
  EXPECT_EQ(eval("CCDragonBones:create(nil)"), "nil");
  // The armature's only handle is a temporary, so the collector run below would delete it if the
  // node had not taken it over.
  run("k = CCDragonBones:create(Armature:new_local(nil))");
  EXPECT_EQ(eval("tolua.type(k)"), "CCDragonBones");
  run("collectgarbage() collectgarbage()");
  EXPECT_EQ(eval("tolua.type(k:getArmature())"), "Armature") << "the node's armature outlives its first handle";
}

TEST_F(DragonBonesNodeBinding, GotoAndPlayDefaults) {
  loadHero();
  run("n = CCDragonBones:createByName('hero', '', 'hero') m = n:getAnimation()");
  const std::string fields =
      "s:getFadeInTime() .. ',' .. s:getTimeScale() .. ',' .. s:getLoop() .. ',' .. "
      "s:getLayer() .. ',' .. tostring(s:getIsPlaying())";
  // The same clip is played twice, once with the defaults and once with them written out. Equal
  // fields show that -1, -1 and 0/0 mean "take it from the clip".
  run("s = m:gotoAndPlay('walk')");
  const std::string byDefault = eval(fields);
  run("s = m:gotoAndPlay('walk', -1, -1, 0/0, 0, '', 'sameLayerAndGroup', true, true, true)");
  EXPECT_EQ(eval(fields), byDefault);
  // walk declares fadeInTime 0.5, scale 2 and loop 3. The state reports 0.25, 0.5 and 3, so the
  // first two are worked out from the clip rather than copied.
  EXPECT_EQ(byDefault, "0.25,0.5,3,0,true") << "the clip's own fade-in, speed and loop";
  // The node's gotoAndPlay returns nothing, while the animation's returns the state; a script that
  // wants the state has to go through getAnimation.
  EXPECT_EQ(eval("select('#', n:gotoAndPlay('idle'))"), "0");
  EXPECT_EQ(eval("m:getLastAnimationName() .. ' ' .. m:getMovementID()"), "idle idle");
  EXPECT_EQ(eval("m:getState('idle'):getClip().name"), "idle");
  EXPECT_EQ(eval("m:hasAnimation('walk') and not m:hasAnimation('run')"), "true");
  EXPECT_EQ(eval("m:getAnimationData('walk').loop"), "3");
}

TEST_F(DragonBonesNodeBinding, ScriptHandlersGetTheirEvents) {
  loadHero();
  // createByName gives an autoreleased node. The retain keeps it until the release near the end,
  // where the handler count is checked.
  run("n = CCDragonBones:createByName('hero', '', 'hero') n:retain() seen = {}");
  EXPECT_EQ(eval("table.concat({tostring(n:hasScriptHandler('complete')), select(2, "
                 "n:hasScriptHandler('complete'))}, ',')"),
            "false,complete");
  EXPECT_EQ(eval("n:getScriptHandler('complete')"), "0");

  // Handler tests compare with this starting count, since the host may already hold functions of
  // its own.
  const int before = storedHandlers();
  {
    CapturedStdout output;
    // Both functions are registered for the same event. The second must replace the first and
    // release it, so the count rises by one, and the printed line has to carry the id that
    // getScriptHandler reports.
    run("n:registerScriptHandler(function() seen[#seen + 1] = 'first' end, 'complete') "
        "n:registerScriptHandler(function() seen[#seen + 1] = 'second' end, 'complete')");
    EXPECT_NE(output.text().find("registerScriptHandler " + eval("n:getScriptHandler('complete')") + " complete"),
              std::string::npos)
        << output.text();
  }
  EXPECT_EQ(storedHandlers(), before + 1) << "the replaced function is let go";
  EXPECT_EQ(eval("n:hasScriptHandler('complete')"), "true");

  run("n:registerScriptHandler(function(e) seen[#seen + 1] = tolua.type(e) .. ':' .. e:getType() .. ':' .. "
      "e:getMovementID() end, AnimationEvent.START) "
      "n:registerScriptHandler(function(e) seen[#seen + 1] = tolua.type(e) .. ':' .. e.frameLabel .. ':' .. "
      "tolua.type(e.bone) end, FrameEvent.BONE_FRAME_EVENT) "
      "n:registerScriptHandler(function(e) seen[#seen + 1] = tolua.type(e) .. ':' .. e:getType() end, "
      "'zOrderUpdated')");
  // Six steps of 0.1 seconds make 0.6, which passes the step event at 0.2 and the end of the clip
  // at 0.4, so start, step and complete each have time to arrive.
  run("n:gotoAndPlay('idle', 0) for i = 1, 6 do n:getArmature():advanceTime(0.1) end");
  // Advancing by 0 lets the changed z order be handled without moving the clip, so no other event
  // mixes in.
  run("n:getArmature():getSlot('root'):setZOrder(5) n:getArmature():invalidUpdate() n:getArmature():advanceTime(0)");
  // The list also proves the order of delivery, and "first" is missing because its function was
  // replaced.
  EXPECT_EQ(eval("table.concat(seen, ' ')"),
            "AnimationEvent:start:idle FrameEvent:step:Bone second Event:zOrderUpdated");

  run("n:unregisterScriptHandler('complete')");
  EXPECT_EQ(eval("n:hasScriptHandler('complete')"), "false");
  // Four events had a handler, and one has just been unregistered.
  EXPECT_EQ(storedHandlers(), before + 3);
  // The release matches the earlier retain. Draining the pool then frees the node, whose end must
  // return the three remaining handlers.
  run("n:release() n = nil collectgarbage()");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(storedHandlers(), before) << "the node lets its handlers go";
}

TEST_F(DragonBonesNodeBinding, DataByDirectoryAndUnloading) {
  int index = 0;
  // The same folder is given plainly, with a slash at the end and with backslashes. gsub also
  // returns a count, but the assignment to form keeps only the text.
  for (const char* form : {"dir", "dir .. '/'", "dir:gsub('/', '\\\\')"}) {
    const std::string name = "set" + std::to_string(++index);
    run("form = " + std::string(form));
    // The path comes back just as the script wrote it, even where the loader has to read it
    // differently.
    EXPECT_EQ(eval("table.concat({manager:loadDataByDir(form, '" + name + "', 'hero')}, ',') == form .. '," + name +
                   ",hero'"),
              "true")
        << form;
    EXPECT_EQ(eval("tolua.type((CCDragonBones:createByName('hero', '', '" + name + "')))"), "CCDragonBones") << form;
  }
  // The three data sets share one atlas name, so the atlas must outlive set1 and go only when a
  // call names it.
  EXPECT_TRUE(manager()->getFactory().hasTextureAtlas("hero"));
  EXPECT_EQ(eval("manager:unloadData('set1')"), "set1");
  EXPECT_EQ(eval("CCDragonBones:createByName('hero', '', 'set1')"), "nil");
  EXPECT_TRUE(manager()->getFactory().hasTextureAtlas("hero")) << "no atlas is filed under set1";
  // Given a second name, unloadData drops that atlas as well as the data, although set3 was loaded
  // with the same atlas.
  EXPECT_EQ(eval("table.concat({manager:unloadData('set2', 'hero')}, ',')"), "set2,hero");
  EXPECT_EQ(eval("CCDragonBones:createByName('hero', '', 'set2')"), "nil");
  EXPECT_FALSE(manager()->getFactory().hasTextureAtlas("hero"));
  // Skeleton data and atlas are kept apart: set3 still builds its node after the atlas has gone.
  EXPECT_EQ(eval("tolua.type((CCDragonBones:createByName('hero', '', 'set3')))"), "CCDragonBones");
  run("manager:loadDataByDir(dir, 'hero', '') manager:unloadData('hero')");
  EXPECT_FALSE(manager()->getFactory().hasTextureAtlas("hero"));
  EXPECT_EQ(eval("CCDragonBones:createByName('hero', '', 'hero')"), "nil");
}

TEST_F(DragonBonesNodeBinding, AsyncLoadsCallBackOnceAndLetTheirHandlerGo) {
  const int before = storedHandlers();
  run("calls = {} manager:loadDataAsync(dir .. '/skeleton.xml', dir .. '/texture.xml', 'hero', 'hero', "
      "function(name) calls[#calls + 1] = name end)");
  EXPECT_EQ(eval("#calls"), "0") << "the image decodes in the background";
  CCTextureCache* cache = CCTextureCache::sharedTextureCache();
  // Waiting for the decoding makes the result ready, but the texture and the callback are only
  // handled by asyncLoadCallback on this thread. The loop is limited to four rounds so that a lost
  // callback fails the test instead of hanging it.
  cache->waitForAsyncDecoding();
  for (int i = 0; i < 4 && eval("#calls") == "0"; ++i) cache->asyncLoadCallback(0);
  // The callback receives this fixed text, not the data name. A single entry shows that it ran
  // once, and the count below shows that its function was then released.
  EXPECT_EQ(eval("table.concat(calls, ',')"), "loadDataFilesAsync");
  EXPECT_EQ(storedHandlers(), before);

  // The atlas was loaded by the call above, so there is no image to wait for. The function is not
  // among the results; only the three strings are.
  EXPECT_EQ(eval("table.concat({manager:loadDataByDirAsync(dir, 'again', 'hero', function(name) calls[#calls + 1] = "
                 "name end)}, ',') == dir .. ',again,hero'"),
            "true");
  EXPECT_EQ(eval("#calls"), "2") << "a loaded atlas calls back before the call returns";
  EXPECT_EQ(storedHandlers(), before);
}

TEST_F(DragonBonesNodeBinding, AtlasNodesAndWrappedNodes) {
  // With opacity 128 and the colour modified by it, a premultiplied red of 10 would read about 5
  // and a blue of 30 about 15. getColor must still give the values the script set.
  run("a = CCDBAtlasNode:new_local() a:setOpacity(128) a:setColor(ccc3(10, 20, 30)) a:setOpacityModifyRGB(true)");
  EXPECT_EQ(eval("a:getColor().r .. ',' .. a:getColor().b .. ' ' .. tostring(a:isOpacityModifyRGB())"), "10,30 true");
  EXPECT_EQ(eval("tolua.type(a.__CCTextureProtocol__) .. ' ' .. tolua.type(a.__dragonBones__Object__)"),
            "CCTextureProtocol dragonBones::Object");
  run("for i = 1, 4 do collectgarbage() end");
  // One reference is the script's own. Reading the base class views and the colours must not leave
  // more.
  EXPECT_EQ(eval("a:retainCount()"), "1") << "the colour views let go";

  run("w = dragonBones.CCDBNode:new_local(nil) c = CCNode:create() v = dragonBones.CCDBNode:new_local(c)");
  EXPECT_EQ(eval("w:getNode()"), "nil");
  // One reference comes from create and the other from the wrapper v. The wrapper w shows that an
  // empty one answers nil.
  EXPECT_EQ(eval("v:getNode() == c and c:retainCount()"), "2");

  loadHero();
  // The first call names a bone the armature lacks and must pass without an error; the second puts
  // the green texture on root.
  run("n = CCDragonBones:createByName('hero', '', 'hero') n:setBoneTexture('nobody', 'green', 'hero') "
      "n:setBoneTexture('root', 'green', 'hero')");
  EXPECT_EQ(eval("tolua.type(n:getArmature():getBone('root'):getDisplay())"), "Object");
  // A texture the atlas lacks, or an atlas not loaded, leaves the bone no display.
  for (const char* call : {"n:setBoneTexture('root', 'nothing', 'hero')", "n:setBoneTexture('root', 'green', '')"}) {
    // The texture is set again before each call, so a nil afterwards is the work of that call and
    // not left over from the one before.
    run("n:setBoneTexture('root', 'green', 'hero')");
    run(call);
    EXPECT_EQ(eval("tostring(n:getArmature():getBone('root'):getDisplay())"), "nil") << call;
  }
}

// What a script frees first (an armature, a clip, a bone, the skeleton data)
// is let go of by every state and animation that pointed at it: they go on
// doing nothing with it.
TEST_F(DragonBonesNodeBinding, WhatGoesFirstIsForgottenByWhatPointedAtIt) {
  // Each case builds its objects in setUp, frees one in freeIt and reads answer after everything
  // left has been stepped. An empty freeIt means that the collector frees the object, because
  // setUp let its only handle go out of scope.
  struct Case {
    const char* what;
    const char* setUp;
    const char* freeIt;
    const char* answer;
    const char* expected;
  };
  // The scripts share short globals that the loop tests for: s is a state, m an animation, sl a
  // slot, and borrowed marks a state taken from the pool, which must be given back. A case sets
  // only those it needs.
  const Case cases[] = {
      {"a state's armature",
       "borrowed = true s = AnimationState:borrowObject() s:fadeIn(n:getArmature(), "
       "n:getAnimation():getAnimationData('idle'), 0, 1, "
       "0, 0, true, true)",
       "n:release() n = nil", "tostring(s:getClip()) .. ' ' .. tostring(s:advanceTime(1))", "nil false"},
      {"a state's clip, disposed", "s = n:getAnimation():gotoAndPlay('idle', 0)",
       "n:getAnimation():getAnimationData('idle'):dispose()", "tostring(s:getClip())", "nil"},
      {"a state's clip, made by the script",
       "borrowed = true s = AnimationState:borrowObject() do local d = AnimationData:new_local() d.duration = 4 "
       "d.frameRate = 10 "
       "s:fadeIn(n:getArmature(), d, 0, 1, 0, 0, true, true) end",
       "", "tostring(s:getClip())", "nil"},
      {"the skeleton data of a state's clip",
       "borrowed = true keep = Armature:new_local(nil) s = AnimationState:borrowObject() "
       "s:fadeIn(keep, n:getAnimation():getAnimationData('idle'), 0, 1, 0, 0, true, true) "
       "clip = n:getAnimation():getAnimationData('idle')",
       "n:release() n = nil manager:unloadData('hero')",
       "tostring(s:getClip()) .. ' ' .. tostring(pcall(function() return clip.name end))", "nil false"},
      {"the bone a timeline state plays",
       "s = n:getAnimation():gotoAndPlay('idle', 0) b = n:getArmature():getBone('root') "
       "n:getArmature():addChild(n:getArmature():getSlot('root'))",
       "n:getArmature():removeBone(b) b:delete()", "s:getClip().name", "idle"},
      {"the armature of a script's animation", "m = Animation:new_local(Armature:new_local(nil))", "",
       "tostring(m:gotoAndPlay('idle'))", "nil"},
      {"a display a script gave a slot's bridge",
       "sl = n:getArmature():getSlot('root') do local d = dragonBones.CCDBNode:new_local(CCSprite:create()) "
       "sl:setDisplay(d) end",
       "", "tostring(n:getArmature():getSlot('root') == sl)", "true"},
      {"an armature's own animation, after the armature",
       "do local a = Armature:new_local(nil) gone = a:getAnimation() end", "collectgarbage('collect')",
       "tostring(pcall(function() return gone:advanceTime(0.1) end))", "false"},
      {"the armature a script pointed a plain object at",
       "o = DBObject:new_local() do local a = Armature:new_local(nil) o:setArmature(a) end",
       "collectgarbage('collect')", "tostring(o:getArmature())", "nil"},
      {"the armature a moved slot was built with",
       "keep = Armature:new_local(nil) sl = n:getArmature():getSlot('root') keep:addChild(sl)",
       "n:release() n = nil manager:unloadData('hero')", "tostring(sl:getArmature() == keep)", "true"},
  };
  for (const Case& c : cases) {
    loadHero();
    // The retain keeps the node through endFrame, so it goes only if the case releases it or when
    // the clean-up below does.
    run("n = CCDragonBones:createByName('hero', '', 'hero') n:retain()");
    run(c.setUp);
    run(c.freeIt);
    endFrame();
    // Two steps of 0.5 seconds run past the 0.4 seconds of idle, so its end is handled as well.
    // The rest drives whatever the case left in s, m and sl through calls that would use the
    // pointer that should be gone.
    run("if n then n:getArmature():advanceTime(0.5) n:getArmature():advanceTime(0.5) end "
        "if s then s:updateTimelineStates() s:addTimelineState('root') s:fadeOut(0.1) s:advanceTime(0.5) end "
        "if m then m:advanceTime(0.5) m:play() end "
        "if sl then sl:setVisible(false) sl:changeDisplay(-1) sl:changeDisplay(0) sl:setVisible(true) end");
    EXPECT_EQ(eval(c.answer), c.expected) << c.what;
    // Only borrowed states are returned, since those from gotoAndPlay belong to their animation.
    // The globals are cleared because a leftover one would pass the tests above in the next case.
    run("if borrowed then AnimationState:returnObject(s) end if n then n:release() end "
        "n = nil s = nil m = nil b = nil keep = nil clip = nil borrowed = nil sl = nil gone = nil o = nil");
    endFrame();
    run("manager:unloadData('hero', 'hero')");
  }
}

// An event that a listener of an earlier event outlives names no bone that
// listener freed.
TEST_F(DragonBonesNodeBinding, AQueuedEventNamesNoBoneThatWentMeanwhile) {
  loadHero();
  run("n = CCDragonBones:createByName('hero', '', 'hero') a = n:getArmature() seen = {}");
  // The slot is moved to the armature before its bone is removed and deleted, so it does not go
  // with the bone. The second handler uses "e.bone and", which gives nil for a missing bone
  // instead of an error.
  run("n:registerScriptHandler(function() local b = a:getBone('root') a:addChild(a:getSlot('root')) "
      "a:removeBone(b) b:delete() end, AnimationEvent.START) "
      "n:registerScriptHandler(function(e) seen[#seen + 1] = e.frameLabel .. ':' .. "
      "tostring(e.bone and e.bone:getVisible()) .. ':' .. e.animationState:getClip().name end, "
      "FrameEvent.BONE_FRAME_EVENT)");
  // The first step of 0.25 seconds brings both the start and the step event at 0.2, so the step
  // event is already waiting when the start handler deletes its bone.
  run("n:gotoAndPlay('idle', 0) a:advanceTime(0.25)");
  EXPECT_EQ(eval("table.concat(seen, ' ')"), "step:nil:idle");
}

// An object that a slot, an armature or a node deletes is taken by no other
// owner, which would delete it a second time.
TEST_F(DragonBonesNodeBinding, ADisplayHasOneOwner) {
  loadHero();
  struct Case {
    const char* code;
    const char* answer;
    const char* expected;
  };
  // Most cases offer something that o owns to the armature of n; the second offers n's armature to
  // its own slot. In the last one an armature is still made, though the display belongs to another
  // slot.
  for (const auto& [code, answer, expected] : {
           Case{"s:setChildArmature(o:getArmature())", "tostring(s:getChildArmature())", "nil"},
           {"s:setChildArmature(a)", "tostring(s:getChildArmature())", "nil"},
           {"s:setDisplayValue(o:getArmature():getSlot('root'):getDisplay())",
            "tostring(s:getDisplay() == o:getArmature():getSlot('root'):getDisplay())", "false"},
           {"r = CCDragonBones:create(o:getArmature())", "tostring(r)", "nil"},
           {"r = Armature:new_local(o:getArmature():getSlot('root'):getDisplay())", "tolua.type(r)", "Armature"},
       }) {
    // o is retained so that it outlives n. If an object of o had gained a second owner in n,
    // freeing n would delete it too.
    run("n = CCDragonBones:createByName('hero', '', 'hero') o = CCDragonBones:createByName('hero', '', 'hero') "
        "o:retain() a = n:getArmature() s = a:getSlot('root')");
    run(code);
    EXPECT_EQ(eval(answer), expected) << code;
    run("n = nil a = nil s = nil r = nil");
    endFrame();
    // Running o after n has gone uses its armature, slot and display, which would show up one that
    // had been deleted with n.
    run("o:getArmature():invalidUpdate() o:getArmature():advanceTime(0.1) o:gotoAndPlay('idle')");
    EXPECT_EQ(eval("tolua.type(o:getArmature():getSlot('root'):getDisplay())"), "Object") << code;
    run("o:release() o = nil");
    endFrame();
  }
}

// Armatures shown inside one another never form a loop through a slot's
// child armature; a loop a script closes by moving a slot is cut where the
// passes nest too deep.
TEST_F(DragonBonesNodeBinding, ArmaturesShownInsideEachOther) {
  loadHero();
  // A holds s1, and s1 shows B; s2 starts in the armature of y. This gives one link, from A to B,
  // which the calls below try to close into a loop.
  run("x = CCDragonBones:createByName('hero', '', 'hero') y = CCDragonBones:createByName('hero', '', 'hero') "
      "x:retain() y:retain() Y = y:getArmature() s1 = x:getArmature():getSlot('root') s2 = Y:getSlot('root') "
      "A = Armature:new_local(dragonBones.CCDBNode:new_local(CCNode:create())) "
      "B = Armature:new_local(dragonBones.CCDBNode:new_local(CCNode:create())) "
      "A:addChild(s1) s1:setChildArmature(B)");
  // The first call would show A inside itself. The second moves s2 into B and asks it to show A,
  // which would close the loop over two armatures. Both are refused with a printed line.
  for (const char* code : {"s1:setChildArmature(A)", "B:addChild(s2) s2:setChildArmature(A)"}) {
    CapturedStdout output;
    run(code);
    EXPECT_NE(output.text().find("nor one that shows it"), std::string::npos) << code;
  }
  EXPECT_EQ(eval("tostring(s2:getChildArmature())"), "nil");

  // While s2 is in Y it may show A, as nothing in A leads to Y. Moving it to B then closes the
  // loop from A to B and back without another setChildArmature call that could refuse it.
  run("Y:addChild(s2) s2:setChildArmature(A) B:addChild(s2)");
  {
    CapturedStdout output;
    // The pass through A would go round for ever and exhaust the stack. It has to stop at a depth
    // limit, print its line and return.
    run("A:invalidUpdate() A:advanceTime(0.1)");
    EXPECT_NE(output.text().find("is shown inside itself"), std::string::npos);
  }
  // Moving s2 back to Y opens the loop again before the armatures are freed, so neither is reached
  // through the other while it goes.
  run("Y:addChild(s2) x:release() y:release() x = nil y = nil Y = nil A = nil B = nil s1 = nil s2 = nil");
  endFrame();
}

// A timeline belongs to one clip, which deletes it; taken out of it, it may go
// to another.
TEST_F(DragonBonesNodeBinding, ATimelineBelongsToOneClip) {
  loadHero();
  run("n = CCDragonBones:createByName('hero', '', 'hero') d = AnimationData:new_local() "
      "idle = n:getAnimation():getAnimationData('idle') t = idle:getTimeline('root')");
  // The timeline still belongs to idle, so both a clip made by the script and another clip of the
  // same skeleton must refuse it, whatever name is given.
  for (const char* code : {"d:addTimeline(t, 'root')", "n:getAnimation():getAnimationData('walk'):addTimeline(t, 'x')"})
    EXPECT_NE(errorOf(code).find("another clip holds this timeline"), std::string::npos) << code;
  // Adding nil under a name takes out what was there without deleting it, which leaves t free to
  // join d.
  run("idle:addTimeline(nil, 'root') d:addTimeline(t, 'root')");
  EXPECT_EQ(eval("tostring(d:getTimeline('root') == t) .. ' ' .. tostring(idle:getTimeline('root'))"), "true nil");
  // Unloading the skeleton deletes idle. The timeline has to survive that, because d owns it now;
  // it goes with d when the last handles are dropped.
  run("n = nil idle = nil manager:unloadData('hero')");
  endFrame();
  EXPECT_EQ(eval("tostring(d:getTimeline('root') == t)"), "true");
  run("d = nil t = nil");
  endFrame();
}

}  // namespace
}  // namespace cocos2d::testing
