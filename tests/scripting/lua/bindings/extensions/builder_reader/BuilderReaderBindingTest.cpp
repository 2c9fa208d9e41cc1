// Builder scene files from Lua: the proxy's readers, node type names and
// callbacks, the reader's load forms and the animation manager's keyframe
// callbacks.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/node/CCActionManager.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "cocos2dx/scene/CCDirector.h"
#include "extensions/builder_reader/CCBAnimationManager.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "extensions/builder_reader/SceneFileWriter.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using namespace scene_file;

class BuilderReaderBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    run("p = CCBProxy:create() r = p:createCCBReader()");
  }

  void TearDown() override {
    run("p = nil r = nil n = nil m = nil owner = nil file = nil popup = nil stage = nil collectgarbage('collect')");
    gl_.reset();
    BindingTest::TearDown();
  }

  // Writes the scene file and makes its path the Lua global `file`.
  void scene(Writer& writer, const Node& root) {
    const std::string path = folder_.write("scene.ccbi", writer.file(root));
    run("file = '" + path + "'");
  }

  // A root whose content size is its parent's size.
  void parentSizedScene() {
    Writer writer;
    scene(writer, Node("CCNode", {{extension::kCCBPropTypeSize, "contentSize", cat({f(0), f(0), u(2)})}}));
  }

  // A document that is not script-controlled: the sequence "pulse" (0.5 s,
  // a callback of the owner at 0.1 s) turns the root and its child.
  void pulseScene() {
    Writer writer;
    writer.sequence(0.5f, "pulse", 0, -1, {{0.1f, "tap", 2}});
    const std::vector<Keyframe> turn = {Keyframe(0, 1, f(0)), Keyframe(0.5f, 1, f(90))};
    Node child("CCNode", {{extension::kCCBPropTypeDegrees, "rotation", f(0)}});
    child.animations = {{0, {{"rotation", extension::kCCBPropTypeDegrees, turn}}}};
    Node root("CCNode", {{extension::kCCBPropTypeDegrees, "rotation", f(0)}}, {child});
    root.animations = {{0, {{"rotation", extension::kCCBPropTypeDegrees, turn}}}};
    scene(writer, root);
  }

  // Frames of the running director over the scene `stage`, which the first
  // call starts; each ends by draining the autorelease pool.
  void frames(int count) {
    if (eval("stage") == "nil") run("stage = CCScene:create() CCDirector:sharedDirector():runWithScene(stage)");
    RunLoop::main().runFrames(count);
  }

  // Reads `file` through a new proxy `p` and its reader `r` as the root `n`
  // in the running `stage`, with its manager `m`.
  void readThroughProxy() {
    run("p = CCBProxy:create() r = p:createCCBReader() n = p:readCCBFromFile(file, r, true) stage:addChild(n) "
        "m = n:getUserObject()");
  }

  // The name of the component that the manager `m` adds to a node it watches
  // in that role ("timelines" or "owner").
  std::string linkName(const char* role) {
    lua_getglobal(L, "m");
    auto* manager = static_cast<extension::CCBAnimationManager*>(tolua_tousertype(L, -1, nullptr));
    lua_pop(L, 1);
    if (manager == nullptr) return "";
    return "CCBAnimationManager " + std::to_string(manager->objectId) + " " + role;
  }

  // The first line of the error the code raises.
  std::string startOfError(const std::string& code) {
    const std::string message = errorOf(code);
    return message.substr(0, message.find('\n'));
  }

  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

TEST_F(BuilderReaderBinding, NodeTypeNamesPutEachClassBeforeItsBases) {
  struct Case {
    const char* node;
    const char* name;
  };
  for (auto [node, name] : {Case{"CCLayerGradient:create()", "CCLayerGradient"},
                            {"CCMenuItemImage:create()", "CCMenuItemImage"},
                            {"CCTableView:create(CCSize(10, 10))", "CCScrollView"},
                            {"CCNode:create()", "CCNode"},
                            {"CCLayer:create()", "CCLayer"},
                            {"CCSprite:create()", "CCSprite"},
                            {"CCControlButton:create()", "CCControlButton"},
                            {"nil", "nil"}})
    EXPECT_EQ(eval(std::string("p:getNodeTypeName(") + node + ")"), name) << node;
}

TEST_F(BuilderReaderBinding, SetCallbackGivesControlsOneHandlerPerEventBit) {
  run("calls = 0 b3 = CCControlButton:create() b1 = CCControlButton:create() "
      "p:setCallback(b3, function() calls = calls + 1 end, 3) p:setCallback(b1, function() calls = calls + 10 end) "
      "b3:sendActionsForControlEvents(1) b3:sendActionsForControlEvents(2) b3:sendActionsForControlEvents(4) "
      "b1:sendActionsForControlEvents(1) b1:sendActionsForControlEvents(2)");
  EXPECT_EQ(eval("calls"), "12");
  run("item = CCMenuItemImage:create() p:setCallback(item, function() clicked = true end) item:activate()");
  EXPECT_EQ(eval("clicked"), "true");
  EXPECT_EQ(eval("select('#', p:setCallback(CCNode:create(), function() end))"), "0");
  run("p:setCallback(nil, function() end) b1 = nil b3 = nil item = nil");
  EXPECT_EQ(startOfError("p:setCallback(CCNode:create(), 1)"), "test:1: error in function 'setCallback'.");
}

TEST_F(BuilderReaderBinding, ReadCCBFromFileNeedsANameAReaderAndTheOwnerFlag) {
  parentSizedScene();
  EXPECT_EQ(eval("p:readCCBFromFile('', r, true)"), "nil");
  EXPECT_EQ(eval("p:readCCBFromFile(nil, r, true)"), "nil");
  EXPECT_EQ(eval("p:readCCBFromFile(file, nil, true)"), "nil");
  EXPECT_EQ(startOfError("p:readCCBFromFile(file, r)"), "test:1: error in function 'readCCBFromFile'.");
  EXPECT_EQ(eval("tolua.type(p:readCCBFromFile(file, r, true)) .. ' ' .. tostring(r:getOwner() == p)"), "CCNode true");
  EXPECT_EQ(eval("p:readCCBFromFile(file, r, false) ~= nil and r:getOwner()"), "nil");
}

TEST_F(BuilderReaderBinding, LoadChoosesItsFormByTheArguments) {
  parentSizedScene();
  run("owner = CCNode:create() n = r:load(file, owner)");
  EXPECT_EQ(eval("n:getContentSize().width .. 'x' .. n:getContentSize().height"), "64x48") << "the window's size";
  EXPECT_EQ(eval("r:getOwner() == owner"), "true");
  run("n = r:load(file, owner, CCSize(10, 20))");
  EXPECT_EQ(eval("n:getContentSize().width .. 'x' .. n:getContentSize().height"), "10x20");
  EXPECT_EQ(startOfError("r:load(file, owner, nil)"), "test:1: error in function 'load'.");
  EXPECT_EQ(eval("r:load('')"), "nil");
  EXPECT_EQ(eval("r:load(file .. '.missing')"), "nil");

  // A reader that a script makes reads with the shared node loaders.
  run("own = CCBReader:new() n = own:load(file) local_reader = CCBReader:new_local()");
  EXPECT_EQ(eval("tolua.type(n) .. ' ' .. tolua.type(local_reader:load(file))"), "CCNode CCNode");
  EXPECT_EQ(eval("own:readUTF8()"), "") << "nothing left to read";
  run("own:release() own = nil local_reader = nil");
  EXPECT_EQ(eval("tolua.type(CCBReader())"), "CCBReader");
  run("CCBReader:setResolutionScale(2) CCBReader:setResolutionScale(1)");
}

TEST_F(BuilderReaderBinding, TheAnimationManagerAnswersWhatItWasGiven) {
  run("m = CCBAnimationManager:new()");
  EXPECT_EQ(eval("m:setDocumentControllerName('Main')"), "Main");
  EXPECT_EQ(eval("m:getDocumentControllerName()"), "Main");
  EXPECT_EQ(eval("'[' .. m:setDocumentControllerName(nil) .. ']'"), "[]");
  run("m:setRootContainerSize(CCSize(7, 9)) m:addDocumentCallbackName('tap') m:addDocumentCallbackName(nil) "
      "m:setAutoPlaySequenceId(3) m:setSequences(nil) m:addNode(nil, nil) m:setBaseValue(nil, nil, nil) "
      "m:setCallFuncForLuaCallbackNamed(nil, nil) m:runAnimationsForSequenceNamed(nil) "
      "m:runAnimationsForSequenceNamedTweenDuration(nil, 1) m:debug()");
  EXPECT_EQ(eval("m:getContainerSize(nil).height .. ' ' .. m:getDocumentCallbackNames():count() .. ' ' .. "
                 "m:getAutoPlaySequenceId() .. ' ' .. tostring(m:getRunningSequenceName())"),
            "9 2 3 nil");
  // A nil text is the empty text.
  run("bn = CCNode:create() m:setBaseValue(CCString:create('v'), bn, nil)");
  lua_getglobal(L, "m");
  lua_getglobal(L, "bn");
  auto* manager = static_cast<extension::CCBAnimationManager*>(tolua_tousertype(L, -2, nullptr));
  auto* node = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 2);
  ASSERT_NE(manager, nullptr);
  EXPECT_NE(manager->getBaseValue(node, ""), nullptr);
  run("bn = nil");
  EXPECT_EQ(startOfError("m:runAnimationsForSequenceNamedTweenDuration('a')"),
            "test:1: error in function 'runAnimationsForSequenceNamedTweenDuration'.");
  run("m:release() m = nil");
}

TEST_F(BuilderReaderBinding, AKeyframeCallbackRunsACopyOfTheActionUnderItsKey) {
  Writer writer;
  writer.scriptControlled = true;
  writer.sequence(1.0f, "intro", 0, -1, {{0.25f, "done", 1}, {0.5f, "other", 2}});
  scene(writer, Node("CCNode"));
  run("n = r:load(file) n:retain() m = r:getAnimationManager() calls = 0 "
      "action = CCCallFunc:create(function() calls = calls + 1 end) "
      "m:setCallFuncForLuaCallbackNamed(action, '1:done')");
  lua_getglobal(L, "n");
  auto* root = static_cast<CCNode*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  ASSERT_NE(root, nullptr);
  root->onEnter();
  run("m:runAnimationsForSequenceNamed('intro')");
  CCActionManager* actions = CCDirector::sharedDirector()->getActionManager();
  for (int i = 0; i < 12; ++i) actions->update(0.1f);
  EXPECT_EQ(eval("calls"), "1");
  run("m:runAnimationsForSequenceNamed('intro')");
  for (int i = 0; i < 12; ++i) actions->update(0.1f);
  EXPECT_EQ(eval("calls"), "2") << "each run plays a copy of the stored action";
  root->onExit();
  run("n:release() action = nil");
}

TEST_F(BuilderReaderBinding, AManagerForgetsItsRootNodeWhenTheNodeGoes) {
  run("m = CCBAnimationManager:new() m:setRootNode(CCNode:create())");
  frames(2);
  EXPECT_EQ(eval("m:getRootNode()"), "nil");
  run("m:runAnimationsForSequenceNamed('none') m:release() m = nil");

  // A closed popup, animated from a timer by the manager its reader keeps.
  pulseScene();
  frames(1);
  run("reader = CCBReader:new() popup = reader:load(file) stage:addChild(popup) m = reader:getAnimationManager() "
      "ticks = 0 entry = CCDirector:sharedDirector():getScheduler():scheduleScriptFunc(function() "
      "  ticks = ticks + 1 m:runAnimationsForSequenceNamed('pulse') end, 0, false)");
  frames(3);
  EXPECT_EQ(eval("m:getRootNode() == popup"), "true");
  run("popup:removeFromParentAndCleanup(true) popup = nil");
  frames(3);
  EXPECT_EQ(eval("m:getRootNode()"), "nil");
  EXPECT_EQ(eval("ticks > 3 and m:getRunningSequenceName()"), "pulse") << "the child still turns";
  run("CCDirector:sharedDirector():getScheduler():unscheduleScriptEntry(entry) reader:release() reader = nil");
}

TEST_F(BuilderReaderBinding, AFormerRootOrARootWhoseLinkWasRemovedIsForgotten) {
  pulseScene();
  frames(1);
  run("reader = CCBReader:new() n = reader:load(file) m = reader:getAnimationManager() "
      "other = CCNode:create() other:retain() m:setRootNode(other) n = nil");
  frames(2);
  run("m:runAnimationsForSequenceNamed('pulse')");
  EXPECT_EQ(eval("m:getRootNode() == other"), "true");
  {
    CapturedStdout log;
    run("other:removeAllComponents()");
    EXPECT_NE(log.text().find("link was removed"), std::string::npos) << log.text();
  }
  EXPECT_EQ(eval("m:getRootNode()"), "nil");
  run("other:release() other = nil");
  frames(2);
  run("m:runAnimationsForSequenceNamed('pulse') reader:release() reader = nil");
}

TEST_F(BuilderReaderBinding, AManagerNeverCallsAnOwnerThatWentAway) {
  pulseScene();
  run("owner = CCBProxy:create() ownerReader = owner:createCCBReader() "
      "n = owner:readCCBFromFile(file, ownerReader, true) n:retain()");
  frames(2);
  EXPECT_EQ(eval("tolua.isnull(owner) and tolua.isnull(ownerReader)"), "true");
  run("m = n:getUserObject() m:runAnimationsForSequenceNamed('pulse')");
  EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse");
  run("n:release() n = nil");
}

TEST_F(BuilderReaderBinding, TheRunningSequenceOutlivesTheListItCameFrom) {
  pulseScene();
  run("reader = CCBReader:new() n = reader:load(file) n:retain() m = reader:getAnimationManager()");
  frames(1);
  run("m:runAnimationsForSequenceNamed('pulse') m:getSequences():removeAllObjects()");
  EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse");
  run("m:setSequences(CCArray:create())");
  EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse");
  run("m:runAnimationsForSequenceNamed('pulse')");
  EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse") << "a name no longer listed changes nothing";
  run("reader:release() reader = nil n:release()");
}

TEST_F(BuilderReaderBinding, StrangersAmongTheTimelinesAreSkippedWithALogLine) {
  pulseScene();
  run("n = r:load(file) m = r:getAnimationManager() "
      "m:getSequences():insertObject(CCString:create('intruder'), 0) "
      "m:getSequences():addObject(CCNode:create())");
  {
    CapturedStdout log;
    run("m:runAnimationsForSequenceNamed('pulse')");
    EXPECT_NE(log.text().find("not a sequence"), std::string::npos) << log.text();
  }
  EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse") << "the sequence past the strangers still runs";

  run("m:setSequences(CCArray:createWithObject(CCString:create('x')))");
  EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse");
  run("m:runAnimationsForSequenceNamed('x')");

  // Timelines a script gives for a node: by sequence id, then by property name.
  run("r2 = p:createCCBReader() r2:load(file) m = r2:getAnimationManager() "
      "byId = CCDictionary:create() byName = CCDictionary:create() "
      "byId:setObject(CCString:create('not a table'), 0) "
      "a = CCNode:create() m:addNode(a, byId) "
      "byName:setObject(CCNode:create(), 'rotation') byNameHolder = CCDictionary:create() "
      "byNameHolder:setObject(byName, 0) b = CCNode:create() m:addNode(b, byNameHolder)");
  {
    CapturedStdout log;
    run("m:runAnimationsForSequenceNamed('pulse')");
    const std::string text = log.text();
    EXPECT_NE(text.find("not a dictionary"), std::string::npos) << text;
    EXPECT_NE(text.find("not a timeline"), std::string::npos) << text;
  }
  run("byId:setObject(CCNode:create(), 0) m:runAnimationsForSequenceNamed('pulse') "
      "r2 = nil a = nil b = nil byId = nil byName = nil byNameHolder = nil");
}

// The reader of a proxy goes with the pool, so a running scene's manager is
// held by its root and by the completion of its sequence. Each script drops
// those and calls the manager in a way that lets go of its last holder: the
// manager lives to the end of the call and goes when nothing holds it. What
// the manager holds is made to hold it through a list filled after the
// manager took it, as the setters refuse a part that holds the manager.
TEST_F(BuilderReaderBinding, AManagerLivesThroughItsOwnCallThatLetsGoOfItsLastHolder) {
  pulseScene();
  frames(1);
  struct Case {
    std::string prepare;  // before the pool drains
    std::string act;
    bool alive;  // right after the act
  };
  const std::string drop = "n:setUserObject(nil) ";
  // The completion goes with the root's actions: then only what the script gave the manager holds it.
  const std::string onlyItsOwn = drop + "n:stopAllActions() ";
  for (const auto& [prepare, act, alive] : std::vector<Case>{
           {"", drop + "m:runAnimationsForSequenceIdTweenDuration(0, 0)", true},
           {"", drop + "m:runAnimationsForSequenceNamedTweenDuration('pulse', 0.25)", true},
           {"a = CCNode:create() m:addNode(a, CCDictionary:create()) l = CCArray:create() a:setUserObject(l) "
            "l:addObject(m)",
            onlyItsOwn + "m:setRootNode(a)", false},
           {"d = CCDictionary:create() x = CCNode:create() m:addNode(x, d) d:setObject(m, 7)",
            onlyItsOwn + "m:addNode(x, CCDictionary:create())", false},
           {"m:getSequences():addObject(m)", onlyItsOwn + "m:setSequences(CCArray:create())", false},
           {"d = CCDictionary:create() x = CCNode:create() y = CCNode:create() m:addNode(y, d) d:setObject(m, 7) "
            "m:addNode(x, CCDictionary:create())",
            onlyItsOwn + "m:moveAnimationsFromNode(x, y)", false},
           {"d = CCDictionary:create() m:addNode(n, d) d:setObject(m, 7)", onlyItsOwn + "n:removeComponent(link)",
            false},
       }) {
    readThroughProxy();
    run("m:runAnimationsForSequenceNamed('pulse') " + prepare);
    frames(2);
    ASSERT_EQ(eval("tolua.isnull(r) and not tolua.isnull(m)"), "true") << "the reader is gone";
    run("link = '" + linkName("timelines") + "'");
    run(act);
    EXPECT_EQ(eval("not tolua.isnull(m)"), alive ? "true" : "false") << act;
    if (alive) {
      EXPECT_EQ(eval("m:getRunningSequenceName()"), "pulse") << act;
    }
    frames(60);
    EXPECT_EQ(eval("tolua.isnull(m)"), "true") << act << ": the manager goes once its sequence ends";
    run("n:removeFromParentAndCleanup(true) n = nil m = nil a = nil l = nil d = nil x = nil y = nil");
  }
}

// A keyframe callback of a script-controlled document that takes the manager
// off its root and restarts the sequence, which chains to itself.
TEST_F(BuilderReaderBinding, AKeyframeCallbackMayTakeTheManagerOffItsRootAndRestartTheChain) {
  Writer writer;
  writer.scriptControlled = true;
  writer.sequence(0.5f, "loop", 0, 0, {{0.25f, "again", 1}});
  scene(writer, Node("CCNode"));
  frames(1);
  readThroughProxy();
  run("calls = 0 m:setCallFuncForLuaCallbackNamed(CCCallFunc:create(function() calls = calls + 1 "
      "  if calls == 1 then n:setUserObject(nil) m:runAnimationsForSequenceNamed('loop') end end), '1:again') "
      "m:runAnimationsForSequenceNamed('loop')");
  frames(120);
  EXPECT_EQ(eval("calls >= 4 and m:getLastCompletedSequenceName() .. ' ' .. m:getRunningSequenceName()"), "loop loop");
  run("n:removeFromParentAndCleanup(true)");
  EXPECT_EQ(eval("tolua.isnull(m)"), "true") << "the chain held the manager alone";
}

// The component a manager adds to a node it watches: a script that hands it
// another owner, or adds it to another node too, leaves the manager watching
// the node it chose, and the manager never reaches the other node.
TEST_F(BuilderReaderBinding, TheWatchOfAManagerStaysOnTheNodeItChose) {
  frames(1);
  struct Case {
    const char* move;
    const char* end;  // after the other node went
    const char* rootAfter;
  };
  for (auto [move, end, rootAfter] : {
           Case{"link:setOwner(other)", "m:setRootNode(nil) root:release()", "true"},
           {"link:setOwner(other)", "root:release()", "true"},
           {"other:addComponent(link)", "m:setRootNode(nil) root:release()", "false"},
           {"other:addComponent(link) other:removeComponent(link)", "root:release()", "false"},
       }) {
    run("m = CCBAnimationManager:new() root = CCNode:create() root:retain() m:setRootNode(root) "
        "other = CCNode:create()");
    run("link = root:getComponent('" + linkName("timelines") + "')");
    ASSERT_EQ(eval("tolua.type(link)"), "CCComponent");
    run(move);
    frames(1);
    EXPECT_EQ(eval("tolua.isnull(other) and m:getRootNode() == root"), rootAfter) << move;
    run(end);
    EXPECT_EQ(eval("m:getRootNode()"), "nil") << move << "; " << end;
    run("m:release() m = nil root = nil other = nil link = nil");
  }

  // The owner a proxy gives the manager is watched the same way.
  pulseScene();
  run("owner = CCBProxy:create() r = owner:createCCBReader() n = owner:readCCBFromFile(file, r, true) n:retain() "
      "m = n:getUserObject() other = CCNode:create() other:retain()");
  run("owner:getComponent('" + linkName("owner") + "'):setOwner(other) other:release()");
  frames(2);
  EXPECT_EQ(eval("tolua.isnull(owner) and tolua.isnull(other)"), "true");
  run("m:runAnimationsForSequenceNamed('pulse') n:release() n = nil");
}

}  // namespace
}  // namespace cocos2d::testing
