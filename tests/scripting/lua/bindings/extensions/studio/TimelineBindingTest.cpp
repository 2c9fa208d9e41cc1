// Node-timeline files read and played from Lua: the timeline action's play
// forms and frame bounds, the action cache and the node reader with their
// shared instances, and timelines with their frames.

#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "extensions/studio/timeline/ActionTimeline.h"
#include "extensions/studio/timeline/ActionTimelineCache.h"
#include "extensions/studio/timeline/Frame.h"
#include "extensions/studio/timeline/NodeReader.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/extensions/studio/StudioBindingTest.h"

namespace cocos2d::testing {
namespace {

using cocostudio::timeline::ActionTimeline;
using cocostudio::timeline::ActionTimelineCache;
using cocostudio::timeline::NodeReader;

// A root node (action tag 1) with one child (action tag 2) that moves from
// (0, 0) at frame 0 to (30, 60) at frame 30.
const char* const kMovingChild = R"({"nodeTree": {"classname": "Node", "options": {"actionTag": 1},
  "children": [{"classname": "Node", "options": {"visible": true, "actionTag": 2}}]},
  "action": {"duration": 30, "speed": 1, "timelines": [{"frameType": "PositionFrame", "actionTag": 2,
    "frames": [{"frameIndex": 0, "x": 0, "y": 0, "tween": true}, {"frameIndex": 30, "x": 30, "y": 60}]}]}})";

// Gives the tests a folder holding moving.json and ends the two shared instances afterwards, so
// that no action cached under a file's name and no reader setting passes from one test to the
// next.
class TimelineBinding : public StudioBindingTest {
 protected:
  void SetUp() override {
    StudioBindingTest::SetUp();
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    // CCFileUtils is shared by the whole process, so its paths are kept for TearDown to put back.
    savedPaths_ = files->getSearchPaths();
    // The scratch folder becomes the sole search path: moving.json is found there, and
    // missing.json can't turn up elsewhere.
    files->setSearchPaths({folder_.path("")});
    folder_.write("moving.json", bytesOf(kMovingChild));
  }
  void TearDown() override {
    // Lua lets go of its unused objects while the shared instances still stand, then those end.
    // The base's TearDown comes last because run needs the Lua state.
    run("collectgarbage('collect')");
    NodeReader::destroyInstance();
    ActionTimelineCache::destroyInstance();
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths_);
    StudioBindingTest::TearDown();
  }

  // The global `name` holds a new visible key frame at that index.
  void setFrame(const char* name, int index) {
    // create returns an autoreleased frame and nothing here retains it, so a script has to add it
    // to a timeline before the pool drains.
    auto* frame = cocostudio::timeline::VisibleFrame::create();
    frame->setFrameIndex(index);
    // Pushed as Frame, the type addFrame asks for, though the object is a VisibleFrame.
    luaPushEngineObject(L, frame, "Frame");
    lua_setglobal(L, name);
  }

  // Members outlast TearDown, so the search paths are put back before this object is destroyed.
  ScratchFolder folder_;
  std::vector<std::string> savedPaths_;
};

// What a form leaves out is filled in: the end is the duration, the current frame is the start,
// and looping is on. With a duration of 10, (0) gives 0 10 0 and loops, while (2, 8, 5, false)
// names everything. A numeric string passes as a number and nil as false, so ('3', nil) plays 3 to
// 10 once.
TEST_F(TimelineBinding, EachPlayFormSetsItsBoundsAndLooping) {
  struct Case {
    const char* play;
    // Start, end and current frame, in that order, read before a step is taken.
    const char* boundsAndCurrent;
    const char* playingAfterTheEnd;
  };
  for (auto [play, boundsAndCurrent, playingAfterTheEnd] : {Case{"a:gotoFrameAndPlay(0)", "0 10 0", "true"},
                                                            {"a:gotoFrameAndPlay(0, false)", "0 10 0", "false"},
                                                            {"a:gotoFrameAndPlay(2, 8, true)", "2 8 2", "true"},
                                                            {"a:gotoFrameAndPlay(2, 8, 5, false)", "2 8 5", "false"},
                                                            {"a:gotoFrameAndPlay('3', nil)", "3 10 3", "false"}}) {
    run(std::string("a = ActionTimeline:create() a:setDuration(10) a:addTimeline(Timeline:create()) ") + play);
    EXPECT_EQ(eval("a:getStartFrame() .. ' ' .. a:getEndFrame() .. ' ' .. a:getCurrentFrame()"), boundsAndCurrent)
        << play;
    EXPECT_EQ(eval("a:isPlaying()"), "true") << play;
    // At speed 1 a second is 60 frames, so this step covers 30, past the end of even the longest
    // range here, 10. A looping action plays on; the others stop.
    run("a:step(0.5)");
    EXPECT_EQ(eval("a:isPlaying()"), playingAfterTheEnd) << play;
  }
  // A number in second place selects a longer form, so the next argument is the one missing: a
  // boolean there would be the loop flag, a number the current frame.
  EXPECT_EQ(errorOf("a:gotoFrameAndPlay(0, 1)"),
            positioned(argumentError("gotoFrameAndPlay", 4, "[no object]", "number' or 'boolean")));
  EXPECT_EQ(errorOf("a:gotoFrameAndPlay()"), positioned(argumentError("gotoFrameAndPlay", 2, "[no object]", "number")));
  // The action is the loop's last one, with bounds 3 to 10, so 4 lies inside them. resume then
  // sets it playing without another goto.
  run("a:gotoFrameAndPause(4)");
  EXPECT_EQ(eval("a:getCurrentFrame() .. ' ' .. tostring(a:isPlaying())"), "4 false");
  run("a:resume()");
  EXPECT_EQ(eval("a:isPlaying()"), "true");
}

TEST_F(TimelineBinding, TheCurrentFrameMovesOnlyWithinTheStartAndEndFrames) {
  run("a = ActionTimeline:create() a:setDuration(10) a:gotoFrameAndPlay(2, 8, false)");
  struct Case {
    int frame;
    int current;
  };
  // The rows share one action and build on each other, so their order matters. Play left the
  // current frame at 2: 1 is refused and 2 stays, 5 and 8 are taken, 9 is refused and 8 stays. The
  // −1 tells refusing from clamping: clamped, it would give 2, but the frame is still 8.
  for (auto [frame, current] : {Case{1, 2}, {2, 2}, {5, 5}, {8, 8}, {9, 8}, {-1, 8}}) {
    run("a:setCurrentFrame(" + std::to_string(frame) + ")");
    EXPECT_EQ(number("a:getCurrentFrame()"), current) << frame;
  }
}

TEST_F(TimelineBinding, ActionValuesCopiesAndTheActionOperations) {
  run("a = ActionTimeline:create() a:setDuration(12) a:setTimeSpeed(0.5) t = Timeline:create() t:setActionTag(3) "
      "a:addTimeline(t) c = a:clone()");
  EXPECT_EQ(eval("tolua.type(c) .. ' ' .. c:getDuration() .. ' ' .. c:getTimeSpeed() .. ' ' .. tostring(c ~= a)"),
            "ActionTimeline 12 0.5 true");
  // No reversed action is made: the call gives nil and raises no error.
  EXPECT_EQ(eval("tostring(a:reverse()) .. ' ' .. tostring(a:isDone())"), "nil false");
  EXPECT_EQ(eval("t:getActionTimeline() == a"), "true");
  // Removing a timeline clears the link to its action that addTimeline had set. Both calls accept
  // nil without an error.
  run("a:removeTimeline(t) a:removeTimeline(nil) a:addTimeline(nil)");
  EXPECT_EQ(eval("t:getActionTimeline()"), "nil");
  EXPECT_EQ(errorOf("ActionTimeline.clone(nil)"), positioned("invalid 'self' in function 'clone'"));
  EXPECT_EQ(errorOf("a:step('fast')"), positioned(argumentError("step", 2, "string", "number")));
  // new_local reports its errors under the name new. The class table is argument 1, so the stray 1
  // is argument 2.
  EXPECT_EQ(errorOf("ActionTimeline:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));
}

TEST_F(TimelineBinding, ObjectsMadeWithNewWaitForInitWithoutHarm) {
  run("a = ActionTimeline:new() t = Timeline() r = NodeReader:new()");
  // These calls have to finish without a Lua error, and no more is asked of them; what the objects
  // can do is checked after init.
  for (const char* code :
       {"a:addTimeline(Timeline:create())", "a:gotoFrameAndPlay(0)", "a:step(1)", "a:setCurrentFrame(0)",
        "a:gotoFrameAndPause(0)", "a:clone()", "t:gotoFrame(1)", "t:stepToFrame(1)", "t:clone()",
        "r:loadNodeWithContent('{\"nodeTree\": {\"classname\": "
        "\"Node\", \"options\": {}}}')"})
    EXPECT_EQ(errorOf(code), "<no error>") << code;
  EXPECT_EQ(eval("r:loadNodeWithContent('{\"nodeTree\": {\"classname\": \"Node\", \"options\": {}}}')"), "nil")
      << "a reader has no node creators before init";
  run("a:init() t:init() t:setActionTag(5) a:addTimeline(t) r:init()");
  EXPECT_EQ(eval("t:getActionTimeline() == a"), "true");
  // The extra parentheses cut the results to the first; otherwise the echoed text would reach
  // tolua.type as a second argument.
  EXPECT_EQ(eval("tolua.type((r:loadNodeWithContent('{\"nodeTree\": {\"classname\": \"Node\", \"options\": {}}}')))"),
            "CCNode");
  // A second init drops the timelines and clears their link to the action, so a script has to add
  // them again.
  run("a:init()");
  EXPECT_EQ(eval("t:getActionTimeline()"), "nil") << "init again starts over";
  // a and r came from new, so the script deletes them itself; t came from calling the class table
  // and is not deleted here.
  run("a:delete() r:delete()");
  EXPECT_EQ(errorOf("a:getDuration()"), positioned("invalid 'self' in function 'getDuration'"));
}

TEST_F(TimelineBinding, TheCacheCopiesOrSharesActionsAndEchoesNames) {
  // createAction gives a new copy per call, while loadAnimationActionWithFile gives the cached
  // action itself, the same one each time. Both return the file name as a second result.
  run("cache = ActionTimelineCache:getInstance() "
      "one, nameOne = cache:createAction('moving.json') two = cache:createAction('moving.json') "
      "kept, nameKept = cache:loadAnimationActionWithFile('moving.json') "
      "again = cache:loadAnimationActionWithFile('moving.json')");
  EXPECT_EQ(eval("tostring(one ~= two) .. tostring(one ~= kept) .. tostring(kept == again)"), "truetruetrue");
  EXPECT_EQ(eval("nameOne .. ' ' .. nameKept .. ' ' .. one:getDuration() .. ' ' .. tolua.type(one)"),
            "moving.json moving.json 30 ActionTimeline");
  // The braces gather whatever the call returns, so this also shows that the name is its one
  // result.
  EXPECT_EQ(eval("table.concat({cache:removeAction('moving.json')}, '|')"), "moving.json");
  EXPECT_EQ(eval("cache:loadAnimationActionWithFile('moving.json') ~= kept"), "true") << "removed, then read again";
  // A nil result leaves the table empty, and the brackets make the empty text visible.
  EXPECT_EQ(eval("'[' .. table.concat({cache:removeAction(nil)}, '|') .. ']'"), "[]");
  EXPECT_EQ(eval("cache:removeAction('never.json')"), "never.json");

  // Here two strings go in, so two are echoed: the results are the action, the name and the
  // content.
  run("made, name, content = cache:loadAnimationActionWithContent('inline', '{\"action\": {\"duration\": 7}}')");
  EXPECT_EQ(eval("made:getDuration() .. ' ' .. name .. ' ' .. content"), "7 inline {\"action\": {\"duration\": 7}}");
  // The name alone is the cache key: the new content with 9 is not used while inline is cached.
  EXPECT_EQ(eval("cache:loadAnimationActionWithContent('inline', '{\"action\": {\"duration\": 9}}'):getDuration()"),
            "7")
      << "a name already cached keeps its action";
  // A missing file still gives two results, so the name stays in second place.
  EXPECT_EQ(eval("select('#', cache:createAction('missing.json'))"), "2");
  EXPECT_EQ(errorOf("cache:createAction()"), positioned(argumentError("createAction", 2, "[no object]", "string")));
  EXPECT_EQ(errorOf("ActionTimelineCache:purge()"),
            positioned(argumentError("purge", 1, "table", "ActionTimelineCache")));
  EXPECT_EQ(eval("ActionTimelineCache.new"), "nil");
}

TEST_F(TimelineBinding, SharedInstancesOutliveDeleteAndEndWithDestroyInstance) {
  // The retain keeps the action's memory in use after the purge. Without it a newly read action
  // could take the same address and pass for the old one in the comparison below.
  run("cache = ActionTimelineCache:getInstance() kept = cache:loadAnimationActionWithFile('moving.json') kept:retain() "
      "reader = NodeReader:getInstance() reader:setJsonPath('dir/')");
  EXPECT_EQ(eval("cache == ActionTimelineCache:getInstance() and reader == NodeReader:getInstance()"), "true");
  // On a shared instance delete does not destroy: the cache is emptied, the reader keeps its path,
  // and both stay the instances that getInstance returns.
  run("cache:delete() reader:delete()");
  EXPECT_EQ(eval("cache == ActionTimelineCache:getInstance() and reader == NodeReader:getInstance()"), "true");
  EXPECT_EQ(eval("cache:loadAnimationActionWithFile('moving.json') ~= kept"), "true") << "delete purged the cache";
  EXPECT_EQ(eval("reader:getJsonPath()"), "dir/");
  run("kept:release()");

  run("ActionTimelineCache:destroyInstance() NodeReader:destroyInstance()");
  // The cache's frame creators, autoreleased when it was made, hold it until the frame's pool drains.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // Replaces the pool just popped, so the stack is as deep as before and later autoreleased
  // objects have a pool to go to.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  EXPECT_EQ(errorOf("cache:removeAction('a')"), positioned("invalid 'self' in function 'removeAction'"));
  EXPECT_EQ(errorOf("reader:getJsonPath()"), positioned("invalid 'self' in function 'getJsonPath'"));
  // The path is empty again and not dir/, so this is a new reader and not the old one revived.
  EXPECT_EQ(eval("NodeReader:getInstance():getJsonPath() == '' and ActionTimelineCache:getInstance() ~= nil"), "true");

  run("own = NodeReader:new() own:init() own:delete()");
  EXPECT_EQ(errorOf("own:purge()"), positioned("invalid 'self' in function 'purge'")) << "not shared: gone";
  // The arguments are checked before anything is deleted, so a stray one is an error even on the
  // shared reader.
  EXPECT_EQ(errorOf("NodeReader:getInstance():delete(1)"),
            positioned(argumentError("delete", 2, "number", "[no object]")));
}

TEST_F(TimelineBinding, TheNodeReaderEchoesItsArgumentsAndKeepsItsSettings) {
  run("reader = NodeReader:getInstance() root, name = reader:createNode('moving.json')");
  EXPECT_EQ(eval("tolua.type(root) .. ' ' .. name .. ' ' .. root:getChildrenCount()"), "CCNode moving.json 1");
  // select(2, ...) drops the node and keeps what follows, so the name is echoed even when no file
  // was read.
  EXPECT_EQ(eval("table.concat({select(2, reader:loadNodeWithFile('missing.json'))}, '|')"), "missing.json");
  EXPECT_EQ(eval("reader:loadNodeWithFile('missing.json')"), "nil");
  const std::string content = "{\"nodeTree\": {\"classname\": \"Node\", \"options\": {}}}";
  // The content goes between single quotes in Lua source, which works because it holds no single
  // quote or backslash.
  run("text = '" + content + "' node, echoed = reader:loadNodeWithContent(text)");
  EXPECT_EQ(eval("tolua.type(node) .. ' ' .. tostring(echoed == text)"), "CCNode true");

  // These are the defaults of a new reader, which holds here because TearDown ends the shared one
  // after each test.
  EXPECT_EQ(eval("tostring(reader:isRecordJsonPath()) .. '[' .. reader:getJsonPath() .. ']'"), "true[]");
  EXPECT_EQ(eval("select('#', reader:setJsonPath('res/'))"), "0");
  // Turning recording off leaves the stored path alone, hence false followed by res/.
  run("reader:setRecordJsonPath(false)");
  EXPECT_EQ(eval("tostring(reader:isRecordJsonPath()) .. reader:getJsonPath()"), "falseres/");
  EXPECT_EQ(errorOf("reader:createNode(CCNode:create())"),
            positioned(argumentError("createNode", 2, "CCNode", "string")));
  EXPECT_EQ(errorOf("NodeReader.createNode(nil, 'a')"), positioned("invalid 'self' in function 'createNode'"));
}

TEST_F(TimelineBinding, ALoadedActionMovesTheNodesOfItsFile) {
  // The action is stepped by hand, so startWithTarget is called directly. It comes before the
  // goto, so the timeline for action tag 2 has its node, the child, when frames are entered.
  run(R"(
    root = NodeReader:getInstance():createNode('moving.json')
    action = ActionTimelineCache:getInstance():createAction('moving.json')
    action:startWithTarget(root)
    action:gotoFrameAndPlay(0, false)
    for i = 1, 15 do action:step(1 / 60) end
    child = root:getChildren():objectAtIndex(0)
  )");
  // 15 steps of 1/60 second reach frame 15 of 30, half of the way to (30, 60).
  EXPECT_EQ(eval("child:getPositionX() .. ',' .. child:getPositionY()"), "15,30");
  // The last key frame (30) is entered again on each step at or after it.
  run("for i = 1, 15 do action:step(1 / 60) end child:setPosition(1, 1) action:step(1 / 60)");
  // Step 30 reached the last key frame. The script then moved the child to (1, 1), and step 31
  // wrote (30, 60) over that.
  EXPECT_EQ(eval("child:getPositionX() .. ',' .. child:getPositionY()"), "30,60");
  run("for i = 1, 15 do action:step(1 / 60) end");
  EXPECT_EQ(eval("child:getPositionX() .. ',' .. tostring(action:isPlaying())"), "30,false");
}

TEST_F(TimelineBinding, TimelinesHoldTheirFramesNodeAndTag) {
  setFrame("f0", 0);
  setFrame("f5", 5);
  // frames is fetched while the timeline is empty and still counts 2 later, so it is the live
  // array and not a copy. Inserting at 0 puts f0 before f5, and the tag 4.8 is cut to 4.
  run("t = Timeline:create() frames = t:getFrames() t:addFrame(f5) t:insertFrame(f0, 0) t:setActionTag(4.8)");
  EXPECT_EQ(eval("frames:count() .. ' ' .. tostring(frames == t:getFrames()) .. ' ' .. t:getActionTag()"), "2 true 4");
  EXPECT_EQ(eval("t:getNode()"), "nil");
  // The copy is made before f0 is removed, so it keeps two frames while the original is left with
  // one. Tag and frames are copied; the node is not.
  run("n = CCNode:create() t:setNode(n) copy = t:clone() t:removeFrame(f0) t:removeFrame(nil) t:addFrame(nil)");
  EXPECT_EQ(eval("frames:count() .. ' ' .. tostring(t:getNode() == n)"), "1 true");
  EXPECT_EQ(eval("tolua.type(copy) .. ' ' .. copy:getActionTag() .. ' ' .. copy:getFrames():count() .. ' ' .. "
                 "tostring(copy:getNode())"),
            "Timeline 4 2 nil");
  run("holder = ActionTimeline:create() holder:addTimeline(t) stranger = ActionTimeline:create()");
  struct Case {
    const char* set;
    const char* owner;
  };
  // The rows build on each other: nil clears the owner, holder is taken because it holds t, and
  // stranger is refused, which leaves holder from the row before.
  for (auto [set, owner] : {Case{"t:setActionTimeline(nil)", "nil"},
                            {"t:setActionTimeline(holder)", "holder"},
                            {"t:setActionTimeline(stranger)", "holder"}}) {
    run(set);
    EXPECT_EQ(eval("t:getActionTimeline() == " + std::string(owner)), "true")
        << set << ": only an action that holds the timeline is its owner";
  }
  EXPECT_EQ(errorOf("t:addFrame(n)"), positioned(argumentError("addFrame", 2, "CCNode", "Frame")));
  EXPECT_EQ(errorOf("t:insertFrame(f0)"), positioned(argumentError("insertFrame", 3, "[no object]", "number")));
  EXPECT_EQ(errorOf("Timeline.getActionTag(nil)"), positioned("invalid 'self' in function 'getActionTag'"));
}

// A timeline reads its frames back as frames when it binds a node, plays and
// dies: the array scripts get is its own and refuses their changes, which go
// through addFrame, insertFrame and removeFrame.
TEST_F(TimelineBinding, FramesChangeOnlyThroughTheTimeline) {
  setFrame("f0", 0);
  setFrame("f5", 5);
  // own is an ordinary array and takes the string, so addObjectsFromArray has something foreign to
  // offer.
  run("t = Timeline:create() t:addFrame(f0) t:addFrame(f5) frames = t:getFrames() own = CCArray:create() "
      "own:addObject(CCString:create('stranger'))");
  // Capturing starts before the changes, because a refusal is reported in the log and not as a Lua
  // error.
  CapturedStdout captured;
  for (const char* change :
       {"addObject(CCString:create('stranger'))", "addObject(CCNode:create())", "insertObject(CCNode:create(), 0)",
        "replaceObjectAtIndex(0, CCString:create('stranger'))", "addObjectsFromArray(own)", "removeObjectAtIndex(0)",
        "removeLastObject()", "removeAllObjects()", "exchangeObjectAtIndex(0, 1)", "reverseObjects()"}) {
    run(std::string("frames:") + change);
    EXPECT_EQ(number("frames:count()"), 2) << change;
  }
  // Binding a node, playing between the frames at 0 and 5, cloning and collecting make the
  // timeline use its frames; a node let into the array would be taken for a frame here.
  run("frames:addObject(CCNode:create()) t:setNode(CCNode:create()) t:gotoFrame(3) t:stepToFrame(5) copy = t:clone() t "
      "= nil copy = nil "
      "collectgarbage('collect')");
  EXPECT_NE(captured.text().find("CCArray:addObject: the array holds a timeline's frames"), std::string::npos)
      << captured.text();
}

// A node timeline walks the children of every node it plays on, widgets
// included: what a script tried to put among a widget's children never
// reaches that walk.
TEST_F(TimelineBinding, AWidgetInANodeTimelineKeepsOnlyItsChildren) {
  run("root = CCNode:create() w = Widget:create() root:addChild(w) w:addChild(Widget:create()) "
      "w:getChildren():addObject(CCString:create('stranger')) w:getChildren():insertObject(CCArray:create(), 0)");
  // The array's count and the widget's own count agree on the one real child, so neither the
  // string nor the array got in.
  EXPECT_EQ(eval("w:getChildren():count() .. ' ' .. w:getChildrenCount()"), "1 1");
  // 0.1 second is 6 frames, past the duration of 4; playing from 0 loops by default, so the action
  // is still playing afterwards.
  run("a = ActionTimeline:create() a:setDuration(4) a:addTimeline(Timeline:create()) root:runAction(a) "
      "a:gotoFrameAndPlay(0) a:step(0.1)");
  EXPECT_EQ(eval("a:isPlaying()"), "true");
}

}  // namespace
}  // namespace cocos2d::testing
