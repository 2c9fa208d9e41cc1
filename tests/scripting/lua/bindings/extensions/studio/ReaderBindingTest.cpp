// The interface and scene readers and the interface actions as scripts use
// them: files the test writes, the shared instances and their ends, and the
// actions played by name.

#include <string>

#include "extensions/studio/gui/Widget.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/LogText.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioFileBindingTest.h"

namespace cocos2d::testing {
namespace {

using ReaderBinding = StudioFileBindingTest;

// Each test writes the JSON it needs with put, loads it through a shared reader and checks the
// resulting tree, sizes or actions from Lua. Case pairs a Lua expression with the text it must
// evaluate to, and several tests loop over such pairs. The readers and the action manager are
// shared instances that a script can end with purge or delete; a Lua variable that still holds an
// ended one raises an invalid 'self' error, and asking the class again gives a working instance.
struct Case {
  const char* expression;
  const char* value;
};

// A box (action tag 7) moved from x 0 to 100 over ten frames of a tenth of a second.
const char* const kPanel = R"({"version": "1.0.0.0", "designWidth": 40, "designHeight": 30,
  "widgetTree": {"classname": "Panel", "options": {"name": "root", "width": 40, "height": 30}, "children": [
    {"classname": "Panel", "options": {"name": "box", "tag": 5, "actiontag": 7, "width": 4, "height": 4}}]},
  "animation": {"actionlist": [{"name": "move", "unittime": 0.1, "actionnodelist": [{"ActionTag": 7,
    "actionframelist": [{"frameid": 0, "positionx": 0, "positiony": 0},
                        {"frameid": 10, "positionx": 100, "positiony": 50}]}]}]}})";

// Tag 2 sits inside tag 1, under a root with no tag, so a lookup by tag has to go down two levels.
const char* const kScene = R"({"classname": "CCNode", "gameobjects": [
  {"classname": "CCNode", "objecttag": 1, "gameobjects": [{"classname": "CCNode", "objecttag": 2}]}]})";

TEST_F(ReaderBinding, InterfaceFilesAndTheirDesignSizes) {
  put("ui/panel.json", kPanel);
  run("g = GUIReader:shareReader() w = g:widgetFromJsonFile('ui/panel.json')");
  for (const auto& [expression, value] : {Case{"tolua.type(w)", "Layout"},
                                          {"w:getChildByTag(5):getName()", "box"},
                                          {"g:getFilePath():sub(-3)", "ui/"},
                                          {"g:getFileDesignSize('ui/panel.json').width", "40"},
                                          {"tolua.type(g:getFileDesignSize('ui/panel.json'))", "const CCSize"},
                                          {"g:widgetFromJsonFile('ui/missing.json')", "nil"},
                                          {"g:widgetFromBinaryFile('ui/missing.csb')", "nil"},
                                          {"g:getFileDesignSize('never.json')", "nil"},
                                          {"g:getFileDesignSize(nil)", "nil"},
                                          {"GUIReader:getVersionInteger('1.2.0.0')", "1200"},
                                          {"g:getVersionInteger('0.3.0.0')", "300"},
                                          {"g:getVersionInteger('1.2.0')", "0"},
                                          {"g:getVersionInteger(nil)", "0"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // A size can be stored under a name with no file behind it. rawequal compares the Lua objects
  // themselves and not their contents, so false means two distinct ones.
  run("g:storeFileDesignSize('a.json', CCSize(3.5, 2)) first = g:getFileDesignSize('a.json') "
      "second = g:getFileDesignSize('a.json')");
  EXPECT_EQ(eval("first.width .. ',' .. first.height .. ',' .. tostring(rawequal(first, second))"), "3.5,2,false")
      << "a new size on every call";
  EXPECT_EQ(errorOf("g:storeFileDesignSize('a.json', nil)"),
            positioned(argumentError("storeFileDesignSize", 3, "nil", "value")));
  // Called with a dot, the function takes nil as its self and rejects it before it looks at the
  // file name.
  EXPECT_EQ(errorOf("GUIReader.getFileDesignSize(nil, 'a.json')"),
            positioned("invalid 'self' in function 'getFileDesignSize'"));
  // Surplus arguments are errors too: the class is argument 1, '1' is 2, and nothing is expected
  // at 3.
  EXPECT_EQ(errorOf("GUIReader:getVersionInteger('1', 2)"),
            positioned(argumentError("getVersionInteger", 3, "number", "[no object]")));
}

// A file name given nil reads no file: nil, and a line once for each reader.
TEST_F(ReaderBinding, AFileNameGivenNilReadsNothingAndIsSaidOnce) {
  // The capture has to begin before the first call, as the message is not repeated later.
  CapturedStdout log;
  for (const char* call :
       {"GUIReader:shareReader():widgetFromJsonFile(nil)", "GUIReader:shareReader():widgetFromBinaryFile(nil)",
        "SceneReader:sharedSceneReader():createNodeWithSceneFile(nil)"}) {
    // Each call is made twice and the answer is nil both times, while the log compared below holds
    // one line for each function.
    EXPECT_EQ(eval(call), "nil") << call;
    EXPECT_EQ(eval(call), "nil") << call;
  }
  EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(log.text())),
            "GUIReader:widgetFromJsonFile was given nil for its fileName; it answers nil\n"
            "GUIReader:widgetFromBinaryFile was given nil for its fileName; it answers nil\n"
            "SceneReader:createNodeWithSceneFile was given nil for its fileName; it answers nil\n");
}

// Text widgets of an interface file whose font sizes are int's largest, made
// the item models of a list view: each default item is a clone of one.
TEST_F(ReaderBinding, ListItemsClonedFromTextsOfTheLargestFontSize) {
  put("ui/list.json", R"({"version": "1.0.0.0", "designWidth": 40, "designHeight": 30,
    "widgetTree": {"classname": "Panel", "options": {"name": "root", "width": 40, "height": 30}, "children": [
      {"classname": "ListView", "options": {"name": "list", "width": 40, "height": 30, "direction": 1}, "children": [
        {"classname": "Label", "options": {"name": "label", "text": "a", "fontSize": 2147483647}},
        {"classname": "TextField", "options": {"name": "field", "text": "b", "fontSize": 2147483647}}]}]}})");
  // For each name, the list's own child becomes the model and one default item is appended from
  // it. Label comes first, so item 2 is a Label and item 3 a TextField.
  run("w = GUIReader:shareReader():widgetFromJsonFile('ui/list.json') list = w:getChildByName('list') "
      "for _, name in ipairs({'label', 'field'}) do "
      "  list:setItemModel(list:getChildByName(name)) list:pushBackDefaultItem() end");
  // Two items from the file and two clones.
  EXPECT_EQ(eval("list:getItems():count()"), "4");
  for (const auto& [expression, value] :
       {Case{"list:getItem(0):getFontSize()", "2147483647"},
        {"list:getItem(1):getFontSize()", "2147483647"},
        {"list:getItem(2):getDescription() .. ' ' .. list:getItem(2):getFontSize()", "Label 2147483647"},
        {"list:getItem(3):getDescription() .. ' ' .. list:getItem(3):getFontSize()", "TextField 2147483647"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
}

TEST_F(ReaderBinding, SceneFilesAndTheSceneReader) {
  put("scene.json", kScene);
  run("r = SceneReader:sharedSceneReader() root = r:createNodeWithSceneFile('scene.json')");
  // r.retain is nil because the reader is bound without the reference counting methods. The tag
  // 2.9 is cut to 2. A name with another extension and a missing file both give nil and no error.
  for (const auto& [expression, value] : {Case{"tolua.type(r)", "SceneReader"},
                                          {"r.retain", "nil"},
                                          {"SceneReader:sceneReaderVersion()", "1.2.0.0"},
                                          {"tolua.type(root)", "CCNode"},
                                          {"r:getNodeByTag(1):getParent() == root", "true"},
                                          {"r:getNodeByTag(2.9):getTag()", "2"},
                                          {"r:getNodeByTag(9)", "nil"},
                                          {"r:createNodeWithSceneFile('scene.txt')", "nil"},
                                          {"r:createNodeWithSceneFile('missing.json', ATTACH_RENDER_NODE)", "nil"},
                                          {"SceneReader:sharedSceneReader() == r", "true"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // The second argument may be left out, as in the calls above, but an explicit nil is not the
  // same as leaving it out and is refused.
  EXPECT_EQ(errorOf("r:createNodeWithSceneFile('scene.json', nil)"),
            positioned(argumentError("createNodeWithSceneFile", 3, "nil", "number")));
  // The bad argument is number 1, self: the class table was passed where an instance is needed.
  EXPECT_EQ(errorOf("SceneReader:purge()"), positioned(argumentError("purge", 1, "table", "SceneReader")))
      << "purge is a method";
  // The message names new although new_local was called.
  EXPECT_EQ(errorOf("SceneReader:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));

  // own is a separate reader, yet its purge ends the shared one. own itself stays usable until its
  // delete below.
  run("own = SceneReader:new() own:purge()");
  EXPECT_EQ(extension::SceneReader::existingSharedReader(), nullptr) << "any reader purges the shared one";
  EXPECT_EQ(errorOf("r:getNodeByTag(1)"), positioned("invalid 'self' in function 'getNodeByTag'"))
      << "the purged reader's userdata no longer reaches it";
  run("own:delete()");
  EXPECT_EQ(errorOf("own:getNodeByTag(1)"), positioned("invalid 'self' in function 'getNodeByTag'"));
  // After the purge, asking for the shared reader makes one again, and it loads files as before.
  EXPECT_EQ(eval("tolua.type(SceneReader:sharedSceneReader():createNodeWithSceneFile('scene.json'))"), "CCNode");
}

// delete on a shared instance purges its class; on any other object it
// leaves the shared one alone.
TEST_F(ReaderBinding, DeleteOnASharedInstancePurgesItsClass) {
  struct Shared {
    const char* getter;
    const char* method;
  };
  for (const auto& [getter, method] : {Shared{"ActionManager:shareManager()", "releaseActions()"},
                                       {"SceneReader:sharedSceneReader()", "getNodeByTag(1)"},
                                       {"GUIReader:shareReader()", "getFilePath()"}}) {
    // The class name is the getter's text up to the first colon, such as GUIReader from
    // GUIReader:shareReader().
    const std::string type = std::string(getter).substr(0, std::string(getter).find(':'));
    // The shared instance is fetched first, so deleting other would show at once if it ended the
    // shared one too.
    run(std::string("shared = ") + getter + " other = " + type + ":new() other:delete()");
    EXPECT_EQ(errorOf(std::string("shared:") + method), "<no error>") << getter;
    run("shared:delete()");
    EXPECT_NE(errorOf(std::string("shared:") + method).find("invalid 'self'"), std::string::npos) << getter;
    // The getter makes a new shared instance, but the old variable is not revived: a second delete
    // through it raises an error and does not reach the new one.
    EXPECT_EQ(errorOf(std::string("again = ") + getter + " again:" + method), "<no error>") << getter;
    EXPECT_EQ(errorOf("shared:delete()"), positioned("invalid 'self' in function 'delete'")) << getter;
  }
}

TEST_F(ReaderBinding, ActionsOfAnInterfaceFilePlayByName) {
  put("ui/panel.json", kPanel);
  // Loading the interface file also hands its actions to the manager, which files them under the
  // name without its folder: ui/panel.json is asked for as panel.json.
  run("w = GUIReader:shareReader():widgetFromJsonFile('ui/panel.json') box = w:getChildByTag(5) "
      "m = ActionManager:shareManager()");
  auto* root = object<ui::Widget>("w");
  ASSERT_NE(root, nullptr);
  // No scene is running, so the root is entered by hand, as actions of a node that has not been
  // entered stay paused. The onExit at the end pairs with it.
  root->onEnter();
  EXPECT_EQ(eval("m:getActionByName('never.json', 'move')"), "nil");
  EXPECT_EQ(eval("m:getActionByName('panel.json', 'jump')"), "nil");
  run("a = m:getActionByName('panel.json', 'move')");
  EXPECT_EQ(eval("tolua.type(a) .. ',' .. a:getName() .. ',' .. tostring(a:isPlaying())"), "ActionObject,move,false");
  // Playing by name answers the very object that getActionByName gave, not a second wrapper.
  EXPECT_EQ(eval("rawequal(m:playActionByName('panel.json', 'move'), a) and a:isPlaying()"), "true");
  // The first tick of an interval action only starts its clock, so a step of 0 uses it up. The
  // next 0.5 seconds then count in full: half of ten frames of 0.1 seconds, so x is halfway from 0
  // to 100.
  step(0);
  step(0.5f);
  EXPECT_NEAR(number("box:getPositionX()"), 50, 0.01);
  run("a:pause()");
  step(0.3f);
  EXPECT_NEAR(number("box:getPositionX()"), 50, 0.01) << "paused";
  EXPECT_EQ(eval("a:isPlaying()"), "true") << "paused, not stopped";
  run("a:play()");
  // Again a step of 0 takes the first tick. The 1.1 seconds after it exceed the whole length of
  // one second, so the end is reached whether play went on from the middle or began anew.
  step(0);
  step(1.1f);
  step(0.1f);
  EXPECT_EQ(eval("box:getPositionX() .. ',' .. tostring(a:isPlaying())"), "100,false") << "ran to its end";
  run("a:play() a:stop()");
  EXPECT_EQ(eval("a:isPlaying()"), "false");

  // releaseActions empties the manager but leaves it alive, so m still answers, with nil. purge
  // ends the manager itself, and then m is no longer a valid self. Unlike the scene reader's, this
  // purge is called on the class.
  run("m:releaseActions()");
  EXPECT_EQ(eval("m:getActionByName('panel.json', 'move')"), "nil");
  run("ActionManager:purge()");
  EXPECT_EQ(errorOf("m:releaseActions()"), positioned("invalid 'self' in function 'releaseActions'"));
  root->onExit();
}

TEST_F(ReaderBinding, ActionObjectsMadeByScripts) {
  run("o = ActionObject:new()");
  // The unit time is formatted to two places because a float 0.1 is not exactly 0.1 when widened
  // to Lua's double.
  for (const auto& [expression, value] : {Case{"o:getName()", ""},
                                          {"o:getLoop()", "false"},
                                          {"string.format('%.2f', o:getUnitTime())", "0.10"},
                                          {"o:getCurrentTime()", "0"},
                                          {"o:isPlaying()", "false"}}) {
    EXPECT_EQ(eval(expression), value) << expression;
  }
  // An object with no nodes accepts updates, and nil is accepted for a node both when adding and
  // when removing. updateToFrameByTime comes last and overwrites the current time, so 1 is read
  // below and not the 2 set before.
  run("o:simulationActionUpdate(0.1) o:setName('spin') o:setLoop(true) o:setUnitTime(0.5) o:setCurrentTime(2) "
      "o:addActionNode(nil) "
      "o:removeActionNode(nil) o:updateToFrameByTime(1)");
  EXPECT_EQ(eval("o:getName() .. ',' .. tostring(o:getLoop()) .. ',' .. o:getUnitTime() .. ',' .. o:getCurrentTime()"),
            "spin,true,0.5,1");
  // The dictionary, unlike the node above, may not be nil.
  EXPECT_EQ(errorOf("o:initWithDictionary(nil, nil)"),
            positioned(argumentError("initWithDictionary", 2, "nil", "value")));
  // An object of another bound class is refused by its type, and the message names both classes.
  EXPECT_EQ(errorOf("o:addActionNode(o)"), positioned(argumentError("addActionNode", 2, "ActionObject", "ActionNode")));
  // The script made o with new and so ends it itself; the variable remains, but its object can no
  // longer be reached.
  run("o:delete()");
  EXPECT_EQ(errorOf("o:getName()"), positioned("invalid 'self' in function 'getName'"));
}

}  // namespace
}  // namespace cocos2d::testing
