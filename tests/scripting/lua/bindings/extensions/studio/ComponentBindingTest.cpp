// The components scene files attach, as scripts drive them: the controller
// and its input base, the audio facade, the attribute table and the render
// component.

#include <string>

#include "CocosDenshion/engine/CDConfig.h"
#include "CocosDenshion/facade/SimpleAudioEngine.h"
#include "extensions/studio/components/CCComController.h"
#include "extensions/studio/components/CCComRender.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "support/TestEnvironment.h"
#include "tests/CocosDenshion/AudioTestSupport.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioFileBindingTest.h"

namespace cocos2d::testing {
namespace {

using ComponentBinding = StudioFileBindingTest;

// Checks the component bindings by building components in Lua chunks and comparing the text that
// expressions evaluate to, with the C++ object or the sound engine asked directly where the
// script's own answer would prove too little. A Case pairs one Lua expression with its expected
// text, so numbers, booleans and nil are compared as strings. Globals set by one run() stay for
// the later calls of the same test, which makes the order of the steps part of what is checked.
// Some tests also hold the written API reference to the behaviour they have just seen.
struct Case {
  const char* expression;
  const char* value;
};

TEST_F(ComponentBinding, ControllerIsAlsoAnInputDelegate) {
  // Made with new, so the script owns the object until the c:delete() below. The field d stands
  // for the second base class of the same object.
  run("c = CCComController:new() d = c.__CCInputDelegate__");
  // The first element names Case so that the braced list has a type to deduce; the others follow
  // from it.
  for (const auto& [expression, value] : {Case{"tolua.type(c)", "CCComController"},
                                          {"c:isEnabled()", "true"},
                                          {"c:getName()", "CCComController"},
                                          {"c:init()", "true"},
                                          {"tolua.type(d)", "CCInputDelegate"},
                                          {"rawequal(c, d)", "false"},
                                          {"d.setTouchEnabled", "nil"},
                                          {"tolua.type(CCComController:create())", "CCComController"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  auto* controller = object<extension::CCComController>("c");
  ASSERT_NE(controller, nullptr);
  // With two bases the input part need not start where the object starts. static_cast to
  // CCInputDelegate moves the pointer to that part, and going straight from the controller to
  // void* would compare the wrong address.
  EXPECT_EQ(object<void>("d"), static_cast<void*>(static_cast<extension::CCInputDelegate*>(controller)))
      << "the address of the input base, not of the whole object";
  EXPECT_NE(errorOf("c.__CCInputDelegate__ = 1").find("read-only"), std::string::npos);
  run("c:setEnabled(false) c:update(0.5)");
  EXPECT_FALSE(controller->isEnabled());
  // The error says "new" although new_local was called. The class table counts as argument 1, so
  // the stray number is argument 2.
  EXPECT_EQ(errorOf("CCComController:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));

  // The Lua variable c outlives its object. Later uses must raise an error instead of reaching
  // freed memory.
  run("c:delete()");
  // Reading a field gives the bare message, while a function call puts the script position in
  // front of it, hence positioned() in the next check only.
  EXPECT_EQ(errorOf("return c.__CCInputDelegate__"), "invalid 'self' in accessing variable '__CCInputDelegate__'");
  EXPECT_EQ(errorOf("c:isEnabled()"), positioned("invalid 'self' in function 'isEnabled'"));
}

TEST_F(ComponentBinding, ComponentsOfANodeArriveAsTheirOwnClass) {
  run("n = CCNode:create()");
  // The type name serves twice here, as the class to create and as the name to look up, because
  // these three components are named after their class.
  for (const char* type : {"CCComController", "CCComAudio", "CCComAttribute"}) {
    run(std::string("n:addComponent(") + type + ":create())");
    EXPECT_EQ(eval(std::string("tolua.type(n:getComponent('") + type + "'))"), type);
  }
  // The render component is looked up by the name given to create, not by its class.
  run("n:addComponent(CCComRender:create(nil, 'look'))");
  EXPECT_EQ(eval("tolua.type(n:getComponent('look'))"), "CCComRender");
  // getName belongs to the base class, so this also shows that the derived type still reaches
  // inherited functions.
  EXPECT_EQ(eval("n:getComponent('CCComAudio'):getName()"), "CCComAudio") << "the base's functions";
  EXPECT_EQ(eval("CCComAudio.new"), "nil") << "only the controller is made with new";
}

// The names components get, as the reference gives them: a node takes one of
// a name, and says once why it refuses nil and once per name a second one;
// the first stays.
TEST_F(ComponentBinding, ANodeTakesOneComponentOfANameAndSaysWhatItRefuses) {
  run("n = CCNode:create() plain = CCComponent:create() look = CCComRender:create(nil, 'look')");
  for (const auto& [expression, value] : {Case{"plain:getName()", ""},
                                          {"CCComAudio:create():getName()", "CCComAudio"},
                                          {"CCComAttribute:create():getName()", "CCComAttribute"},
                                          {"CCComController:create():getName()", "CCComController"},
                                          {"CCComController:new_local():getName()", "CCComController"},
                                          {"look:getName()", "look"},
                                          {"CCComponent.setName", "nil"}})
    EXPECT_EQ(eval(expression), value) << expression;

  // One step: the Lua expression for the component, the text addComponent must return and the
  // exact log output, empty when nothing may be said.
  struct Added {
    const char* component;
    const char* answer;
    const char* line;
  };
  // The order matters because the steps share the node n and what was already logged. The empty
  // name and "CCComAudio" get one line each when first repeated; the second nil and the third
  // audio component are still refused, but silently.
  const Added added[] = {
      {"plain", "true", ""},
      {"CCComponent:create()", "false",
       "CCNode:addComponent: CCNode holds a component named \"\" already; this one is not added (a node holds one "
       "component of a name)\n"},
      {"CCComAudio:create()", "true", ""},
      {"CCComAudio:create()", "false",
       "CCNode:addComponent: CCNode holds a component named \"CCComAudio\" already; this one is not added (a node "
       "holds one component of a name)\n"},
      {"look", "true", ""},
      {"nil", "false", "CCNode:addComponent was given nil for its component; it answers false\n"},
      {"nil", "false", ""},
      {"CCComAudio:create()", "false", ""},
  };
  for (const Added& a : added) {
    // A fresh capture for each step keeps the output of earlier steps out of the comparison.
    CapturedStdout log;
    EXPECT_EQ(eval(std::string("n:addComponent(") + a.component + ")"), a.answer) << a.component;
    EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(log.text())), a.line) << a.component;
  }
  // The refused components must not have replaced the first holder of the name.
  EXPECT_EQ(eval("n:getComponent('') == plain and n:getComponent('look') == look"), "true");

  // The reference is read from the path in the environment and must contain this passage word for
  // word, so a change to the naming rules or to the wording needs a matching change on the other
  // side.
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  EXPECT_NE(reference.find(
                "A component made by `create` is named \"\" (the empty text); a `CCComAudio`, `CCComAttribute` or "
                "`CCComController` made by a script is named after its class, and `CCComRender:create(node, name)` "
                "takes the name it is given (a scene file names its components as the file says). Scripts cannot "
                "rename a component, so a node takes one `CCComponent` of `create` and one of each of those three "
                "classes; a second of a name is refused (`CCNode:addComponent`)."),
            std::string::npos);
  // Searching just the row of this function keeps a match elsewhere in the reference from passing
  // the check.
  const std::string row = referenceRow(reference, "CCNode", "addComponent");
  for (const char* said : {"`false`, said once per name in the log, for a component named as one the node holds "
                           "already",
                           "nil for `component` answers false, said once in the log"})
    EXPECT_NE(row.find(said), std::string::npos) << row;
}

TEST_F(ComponentBinding, AudioForwardsToTheSoundEngine) {
  // The calls below need a real sound to load, so a tone is written first and the test stops if
  // that fails.
  ASSERT_TRUE(CocosDenshion::testing::writeTone(folder.path("beep.wav"), CocosDenshion::testing::Tone{}));
  run("a = CCComAudio:create()");
  EXPECT_EQ(eval("type(a['end'])"), "function") << "reached by indexing";
  // loadstring answers nil for text that does not parse, and "end" after the colon is a Lua
  // keyword. Indexing with a string avoids the parser.
  EXPECT_EQ(eval("loadstring('a:end()')"), "nil") << "a reserved word";

  // The loop flag is set between the two preloads, so the false read next comes from the second
  // one.
  run("a:preloadEffect('beep.wav') a:setLoop(true) a:preloadBackgroundMusic('beep.wav')");
  EXPECT_EQ(eval("a:getFile() .. ',' .. tostring(a:isLoop())"), "beep.wav,false") << "preloading clears the loop";
  // The flag is set again because preloading cleared it. The three calls cover the component's own
  // file, a named file, and a named file with its own loop argument.
  run("a:setLoop(true) own = a:playEffect() named = a:playEffect('beep.wav') looped = a:playEffect('beep.wav', true)");
  for (const char* id : {"own", "named", "looped"}) EXPECT_GT(number(id), 0) << id;
  // No file is a sound not played, never a sound's id.
  for (const char* call : {"a:playEffect(nil)", "a:playEffect('', true)", "a:playEffect('none.wav')"})
    EXPECT_EQ(number(call), CocosDenshion::CD_NOT_PLAYED) << call;
  // 0.25 and 0.5 are exact in binary, so they come back as the same text without rounding.
  run("a:stopAllEffects() a:setEffectsVolume(0.25) a:setBackgroundMusicVolume(0.5)");
  EXPECT_EQ(eval("a:getEffectsVolume() .. ',' .. a:getBackgroundMusicVolume()"), "0.25,0.5");

  auto* audio = CocosDenshion::SimpleAudioEngine::sharedEngine();
  // The music is started anew in each round, so both forms of the stop have something to stop.
  for (const char* stop : {"a:stopBackgroundMusic(true)", "a:stopBackgroundMusic()"}) {
    run("a:playBackgroundMusic()");
    // The engine is asked as well as the component, so a binding that merely repeated its own
    // state would not pass.
    EXPECT_TRUE(audio->isBackgroundMusicPlaying()) << stop;
    EXPECT_EQ(eval("a:isBackgroundMusicPlaying()"), "true") << stop;
    run(stop);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying()) << stop;
  }
  // Paused music counts as not playing; after resume and rewind it must count as playing again.
  run("a:playBackgroundMusic('beep.wav', false) a:pauseBackgroundMusic()");
  EXPECT_FALSE(audio->isBackgroundMusicPlaying());
  run("a:resumeBackgroundMusic() a:rewindBackgroundMusic()");
  EXPECT_TRUE(audio->isBackgroundMusicPlaying());
  // Without the colon form, self has to be passed by hand.
  run("a['end'](a)");
  EXPECT_EQ(eval("a:getFile()"), "beep.wav") << "the component outlives the engine it ended";

  // Overloads: the error names what the forms take where the call went wrong.
  EXPECT_EQ(errorOf("a:playEffect('beep.wav', 1)"), positioned(argumentError("playEffect", 3, "number", "boolean")));
  // A single boolean is reported against the file name at argument 2, so the loop flag cannot be
  // given without a file.
  EXPECT_EQ(errorOf("a:playBackgroundMusic(true)"),
            positioned(argumentError("playBackgroundMusic", 2, "boolean", "string")));
  EXPECT_EQ(errorOf("a:stopBackgroundMusic(1)"),
            positioned(argumentError("stopBackgroundMusic", 2, "number", "boolean")));
  EXPECT_EQ(errorOf("CCComAudio.pauseEffect(nil, 1)"), positioned("invalid 'self' in function 'pauseEffect'"));
}

TEST_F(ComponentBinding, AttributesTakeTheKeyOnly) {
  run("t = CCComAttribute:create() t:setInt('n', 4) t:setFloat('f', 1.5) t:setBool('b', true) "
      "t:setCString('s', 'text')");
  // A missing key gives 0, false or nil by the type asked for. A key of another type counts as
  // missing: 'n' holds a number, so getCString answers nil, and 's' holds text, so getInt answers
  // 0.
  for (const auto& [expression, value] : {Case{"t:getInt('missing')", "0"},
                                          {"t:getFloat('missing')", "0"},
                                          {"t:getBool('missing')", "false"},
                                          {"t:getCString('missing')", "nil"},
                                          {"t:getInt('n')", "4"},
                                          {"t:getFloat('f')", "1.5"},
                                          {"t:getBool('b')", "true"},
                                          {"t:getCString('s')", "text"},
                                          {"t:getCString('n')", "nil"},
                                          {"t:getInt('s')", "0"},
                                          {"t:init()", "true"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // No default value can be passed after the key; the extra number is refused as argument 3.
  EXPECT_EQ(errorOf("t:getInt('n', 5)"), positioned(argumentError("getInt", 3, "number", "[no object]")));
  run("t:setCString('k', nil)");
  // This differs from a key that was not set, for which getCString answers nil.
  EXPECT_EQ(eval("t:getCString('k')"), "") << "nil is stored as an empty text";
  EXPECT_EQ(errorOf("CCComAttribute.setCString(nil, 'k', 'v')"), positioned("invalid 'self' in function 'setCString'"));
  EXPECT_EQ(errorOf("t:setCString({}, 'v')"), positioned(argumentError("setCString", 2, "table", "string")));
}

TEST_F(ComponentBinding, AttributesFallBackToTheSceneFile) {
  put("stats.json", R"({"hp": 3, "speed": 2.5, "alive": true, "title": "bob"})");
  // The scene ties the pieces together by value: "objecttag" 1 is what getChildByTag(1) finds,
  // "name" is what getComponent('stats') finds, and "path" leads to the file written above.
  put("scene.json", R"({"classname": "CCNode", "gameobjects": [{"classname": "CCNode", "objecttag": 1,
    "components": [{"classname": "CCComAttribute", "name": "stats",
                    "fileData": {"path": "stats.json", "resourceType": 0}}]}]})");
  run("root = SceneReader:sharedSceneReader():createNodeWithSceneFile('scene.json') "
      "stats = root:getChildByTag(1):getComponent('stats')");
  // The four values are joined without separators: 3, 2.5, true and bob read as "32.5truebob".
  EXPECT_EQ(eval("stats:getInt('hp') .. stats:getFloat('speed') .. tostring(stats:getBool('alive')) .. "
                 "stats:getCString('title')"),
            "32.5truebob");
  // Setting a value at run time must win over the file, which still says 3.
  run("stats:setInt('hp', 9)");
  EXPECT_EQ(number("stats:getInt('hp')"), 9) << "a value set at run time hides the file's";
}

TEST_F(ComponentBinding, RenderHoldsOneNode) {
  run("s = CCNode:create() r = CCComRender:create(s, 'look')");
  // The count of 2 is the reference left from create plus the one the render component holds.
  EXPECT_EQ(eval("r:getName() .. ',' .. tostring(r:getNode() == s) .. ',' .. s:retainCount()"), "look,true,2");
  // Clearing the node must give the component's reference back, so the count falls from 2 to 1.
  run("r:setNode(nil)");
  EXPECT_EQ(eval("tostring(r:getNode()) .. ',' .. s:retainCount()"), "nil,1");
  EXPECT_EQ(eval("CCComRender:create(nil, 'empty'):getNode()"), "nil");
  EXPECT_EQ(eval("CCComRender:create(s, nil):getName()"), "") << "a nil name is an empty one";
  // The class table is argument 1, so the number in the node's place is argument 2.
  EXPECT_EQ(errorOf("CCComRender:create(1, 'x')"), positioned(argumentError("create", 2, "number", "CCNode")));
}

}  // namespace
}  // namespace cocos2d::testing
