// Scroll and table views driven by Lua functions: counts, sizes, cells and events.

#include <memory>
#include <string>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "extensions/controls/CCTableView.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/HeadlessLuaScene.h"
#include "support/LiveHeap.h"
#include "support/LogText.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;

class ScrollViewHandlers : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
  }

  void TearDown() override {
    run("t = nil v = nil c = nil");
    gl_.reset();
    BindingTest::TearDown();
  }

  // A table view whose count function returns the Lua expression count and
  // whose size function returns 40, 100 (height first).
  void makeTable(const std::string& count) {
    run("t = CCTableView:create(CCSize(60, 40)) t:retain() "
        "t:registerScriptHandler(function(view, i) return 40, 100 end, CCTableView.kTableCellSizeForIndex) "
        "t:registerScriptHandler(function(view, i) return CCTableViewCell:new() end, "
        "CCTableView.kTableCellSizeAtIndex) "
        "t:registerScriptHandler(function(view) return " +
        count + " end, CCTableView.kNumberOfCellsInTableView)");
  }

  std::unique_ptr<HeadlessGL> gl_;
};

TEST_F(ScrollViewHandlers, SizesReadHeightFirstAndCountsTruncate) {
  struct Case {
    const char* count;
    const char* direction;
    const char* size;
  };
  for (const Case& c : {Case{"3.9", "kCCScrollViewDirectionVertical", "60 120"},
                        {"3", "kCCScrollViewDirectionHorizontal", "300 40"},
                        {"'many'", "kCCScrollViewDirectionVertical", "0 0"},
                        {"nil", "kCCScrollViewDirectionVertical", "0 0"},
                        {"-2", "kCCScrollViewDirectionVertical", "0 0"}}) {
    makeTable(c.count);
    run(std::string("t:setDirection(") + c.direction + ") t:reloadData()");
    EXPECT_EQ(eval("t:getContainer():getContentSize().width .. ' ' .. t:getContainer():getContentSize().height"),
              c.size)
        << c.count;
    run("t:release()");
  }
}

// A count the table cannot show whole shows no rows and asks no size; a row
// size of 0 or below stands. Over two reloads each is said once, naming the
// table and the function.
TEST_F(ScrollViewHandlers, CountsAndSizesTheTableCannotUseAreSaidOnce) {
  struct Case {
    const char* count;
    const char* size;
    bool across;
    const char* extent;
    std::string line;
  };
  const std::string count = "CCTableView (60 x 40 at 0, 0): its kNumberOfCellsInTableView function gave ";
  const std::string size = "CCTableView (60 x 40 at 0, 0): its kTableCellSizeForIndex function gives row 0 a ";
  const std::string noRows = "; the table shows no rows";
  const std::string notFinite = ", where a count is a finite number at or above 0" + noRows;
  const std::string tooMany = ", more than the 16777216 rows a table keeps the places of" + noRows;
  const std::string covered = "; a row of 0 or less is covered by the rows after it";
  for (const Case& c : {
           Case{"math.huge", "40, 100", false, "0", count + "math.huge" + notFinite},
           {"-math.huge", "40, 100", false, "0", count + "-math.huge" + notFinite},
           {"0/0", "40, 100", false, "0", count + "nan (0/0)" + notFinite},
           {"-3", "40, 100", false, "0", count + "-3" + notFinite},
           {"'many'", "40, 100", false, "0", count + "the text \"many\", which is no number" + noRows},
           {"true", "40, 100", false, "0", count + "true, which is no number" + noRows},
           {"nil", "40, 100", false, "0", count + "nothing, which is no number" + noRows},
           {"2^24 + 1", "40, 100", false, "0", count + "16777217" + tooMany},
           {"1e300", "40, 100", false, "0", count + "1e+300" + tooMany},
           {"3", "0, 100", false, "0", size + "height of 0" + covered},
           {"3", "-40, 100", false, "-120", size + "height of -40" + covered},
           {"3", "40, 0", true, "0", size + "width of 0" + covered},
           // A CCSize for the two numbers is said as an answer left out, in one line.
           {"3", "CCSize(40, 100)", true, "0",
            "answered a CCSize, which is no engine object: taken as no answer (said once per registered function)"},
           // A size that is no finite number is the table's refusal, naming the row.
           {"3", "0/0, 100", false, nullptr,
            "CCTableView (60 x 40 at 0, 0): row 0 of its 3 has a size of nan, which is not a finite number; it shows "
            "no rows"},
       }) {
    run(std::string("asked = 0 t = CCTableView:create(CCSize(60, 40)) t:retain() t:setDirection(") +
        (c.across ? "kCCScrollViewDirectionHorizontal" : "kCCScrollViewDirectionVertical") +
        ") t:registerScriptHandler(function() asked = asked + 1 return " + c.size +
        " end, CCTableView.kTableCellSizeForIndex) "
        "t:registerScriptHandler(function(view) return view:dequeueCell() or CCTableViewCell:new() end, "
        "CCTableView.kTableCellSizeAtIndex) "
        "t:registerScriptHandler(function() return " +
        c.count + " end, CCTableView.kNumberOfCellsInTableView)");
    CapturedStdout out;
    run("t:reloadData() t:reloadData()");
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, c.line), 1) << log;
    EXPECT_EQ(occurrences(log, "\n"), 1) << log;
    if (c.extent != nullptr) {
      EXPECT_EQ(eval(c.across ? "t:getContainer():getContentSize().width" : "t:getContainer():getContentSize().height"),
                c.extent)
          << c.line;
    }
    if (c.line.rfind(count, 0) == 0) {
      EXPECT_EQ(eval("asked .. ' ' .. t:getContainer():getChildrenCount()"), "0 0") << c.line << ": no size asked";
    }
    run("t:release()");
  }
}

// A reload asks every row's size and keeps each row's place, 4 bytes a row:
// nothing made of the answers waits for the frame's end.
TEST_F(ScrollViewHandlers, AReloadOfAMillionRowsHoldsAFewBytesARowWhenItReturns) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("rows = 0 t = CCTableView:create(CCSize(60, 40)) t:retain() "
      "t:registerScriptHandler(function(view, i) return 16, 60 end, CCTableView.kTableCellSizeForIndex) "
      "t:registerScriptHandler(function(view) return view:dequeueCell() or CCTableViewCell:new() end, "
      "CCTableView.kTableCellSizeAtIndex) "
      "t:registerScriptHandler(function() return rows end, CCTableView.kNumberOfCellsInTableView) "
      "t:reloadData() collectgarbage('collect')");
  const long long before = static_cast<long long>(liveHeapBytes());
  run("rows = 1000000 t:reloadData()");
  const long long held = static_cast<long long>(liveHeapBytes()) - before;
  EXPECT_EQ(eval("t:getContainer():getContentSize().height"), "16000000");
  EXPECT_EQ(eval("t:getContainer():getChildrenCount()"), "3");
  EXPECT_LT(held, 8 * 1000000LL) << static_cast<double>(held) / 1000000 << " bytes a row";
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  run("t:release()");
}

TEST_F(ScrollViewHandlers, ATableWithoutFunctionsShowsNoCellsAndScrollsReportTheView) {
  run("t = CCTableView:create(CCSize(60, 40), nil) t:retain()");
  EXPECT_EQ(eval("t:getContainer():getContentSize().height"), "0");
  EXPECT_EQ(eval("tolua.type(t:getUserObject())"), "CCDictionary");
  run("t:release()");
  makeTable("2");
  run("t:registerScriptHandler(function(view) scrolled = (view == t) end, CCTableView.kTableViewScroll) "
      "t:reloadData()");
  EXPECT_EQ(eval("scrolled"), "true");
  EXPECT_EQ(eval("t:cellAtIndex(1) ~= nil"), "true");
  run("t:release()");
}

TEST_F(ScrollViewHandlers, ASecondFunctionForOneTypeReplacesTheFirst) {
  makeTable("1");
  run("t:registerScriptHandler(function() firstCalled = true return 1 end, CCTableView.kNumberOfCellsInTableView) "
      "t:registerScriptHandler(function() return 2 end, CCTableView.kNumberOfCellsInTableView) "
      "t:reloadData()");
  EXPECT_EQ(eval("firstCalled"), "nil");
  EXPECT_EQ(eval("t:getContainer():getContentSize().height"), "80");
  run("t:release()");
}

TEST_F(ScrollViewHandlers, ATableNeverReportsZoom) {
  makeTable("2");
  run("t:registerScriptHandler(function() zoomed = true end, CCTableView.kTableViewZoom) "
      "t:reloadData() t:setZoomScale(2) t:setZoomScale(0.5)");
  EXPECT_EQ(eval("zoomed"), "nil");
  run("t:release()");
}

TEST_F(ScrollViewHandlers, AScrollViewPassesOnlyTheEmptyString) {
  run("v = CCScrollView:create(CCSize(40, 30)) "
      "v:registerScriptHandler(function(...) count = select('#', ...) first = ... end, "
      "CCScrollView.kScrollViewScroll) "
      "v:setContentOffset(CCPoint(-5, -5))");
  EXPECT_EQ(eval("count"), "1");
  EXPECT_EQ(eval("first == ''"), "true");
}

TEST_F(ScrollViewHandlers, ANativeDelegateIsKept) {
  struct Quiet : CCScrollViewDelegate {
    void scrollViewDidScroll(CCScrollView*) override {}
    void scrollViewDidZoom(CCScrollView*) override {}
  } quiet;
  run("v = CCScrollView:create(CCSize(40, 30))");
  lua_getglobal(L, "v");
  auto* view = dynamic_cast<CCScrollView*>(static_cast<CCObject*>(tolua_tousertype(L, -1, nullptr)));
  lua_pop(L, 1);
  ASSERT_NE(view, nullptr);
  view->setDelegate(&quiet);
  run("v:registerScriptHandler(function() called = true end, CCScrollView.kScrollViewScroll) "
      "v:setContentOffset(CCPoint(-5, -5))");
  EXPECT_EQ(view->getDelegate(), &quiet);
  EXPECT_NE(view->getScriptHandler(CCScrollView::kScrollViewScroll), 0);
  EXPECT_EQ(eval("called"), "nil");
  view->setDelegate(nullptr);
}

TEST_F(ScrollViewHandlers, ArgumentErrorsAndSetDelegate) {
  EXPECT_EQ(errorOf("CCTableView:create(nil)").substr(0, 34), "test:1: error in function 'create'");
  EXPECT_EQ(errorOf("CCScrollView:create():registerScriptHandler(nil, 0)").substr(0, 49),
            "test:1: error in function 'registerScriptHandler'");
  run("v = CCScrollView:create() t = CCTableView:create(CCSize(10, 10))");
  EXPECT_EQ(eval("select('#', v:setDelegate(1, 2)) .. select('#', t:setDelegate())"), "00");
  EXPECT_EQ(eval("v:getUserObject()"), "nil");
}

TEST_F(ScrollViewHandlers, TheLuaObjectsLiveAsLongAsTheirViewWhateverItsUserObject) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  makeTable("2");
  run("t:registerScriptHandler(function(view) scrolled = true end, CCTableView.kTableViewScroll) "
      "t:setUserObject(CCNode:create()) "
      "v = CCScrollView:create(CCSize(40, 30)) v:retain() "
      "v:registerScriptHandler(function() moved = true end, CCScrollView.kScrollViewScroll) v:setUserObject(nil)");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  run("t:reloadData() v:setContentOffset(CCPoint(-5, -5))");
  EXPECT_EQ(eval("t:getContainer():getContentSize().height"), "80");
  EXPECT_EQ(eval("tostring(scrolled) .. ' ' .. tostring(moved)"), "true true");

  // A user object of another kind stays as the script set it.
  run("t:setDataSource()");
  EXPECT_EQ(eval("tolua.type(t:getUserObject())"), "CCNode");
  run("t:reloadData()");
  EXPECT_EQ(eval("t:getContainer():getContentSize().height"), "80");
  run("t:release() v:release() scrolled = nil moved = nil");
}

TEST_F(ScrollViewHandlers, ACellFunctionWithoutACellGetsAnEmptyCell) {
  run("t = CCTableView:create(CCSize(60, 40)) t:retain() "
      "t:registerScriptHandler(function() return 10, 60 end, CCTableView.kTableCellSizeForIndex) "
      "t:registerScriptHandler(function(view, i) if i == 0 then return CCTableViewCell:new() end end, "
      "CCTableView.kTableCellSizeAtIndex) "
      "t:registerScriptHandler(function() return 2 end, CCTableView.kNumberOfCellsInTableView)");
  {
    CapturedStdout out;
    run("t:reloadData()");
    EXPECT_NE(out.text().find("no cell for index 1"), std::string::npos) << out.text();
  }
  EXPECT_EQ(eval("tolua.type(t:cellAtIndex(1)) .. ' ' .. t:cellAtIndex(1):getIdx()"), "CCTableViewCell 1");
  run("t:release()");
}

// A size, a point or another library's userdata is no engine object: the view
// never holds it, the answer counts as none and the log names the function by
// its kind, where it was written and what it answered, once.
TEST_F(ScrollViewHandlers, AnswersThatAreNoEngineObjectsCountAsNoneAndAreLogged) {
  struct Case {
    const char* kind;
    const char* answer;
    const char* size;
    const char* logged;
  };
  for (const Case& c : {Case{"kTableCellSizeForIndex", "CCSizeMake(320, 40)", "60 0", "answered a CCSize"},
                        {"kTableCellSizeForIndex", "40, CCPoint(1, 2)", "60 0", "answered a CCPoint"},
                        {"kTableCellSizeForIndex", "io.stdout, 320", "60 0", "answered a userdata"},
                        {"kNumberOfCellsInTableView", "io.stdout", "0 0", "answered a userdata"},
                        {"kNumberOfCellsInTableView", "CCSizeMake(3, 3)", "0 0", "answered a CCSize"},
                        {"kTableCellSizeAtIndex", "CCSizeMake(1, 2)", "60 120", "answered a CCSize"},
                        {"kTableCellSizeAtIndex", "newproxy(true)", "60 120", "answered a userdata"},
                        {"kTableCellSizeAtIndex", "{}", "60 120", "answered a table"}}) {
    makeTable("3");
    CapturedStdout out;
    run(std::string("t:registerScriptHandler(function() return ") + c.answer + " end, CCTableView." + c.kind +
        ") t:reloadData() collectgarbage('collect') t:reloadData()");
    const std::string log = out.text();
    EXPECT_EQ(occurrences(log, c.logged), 1) << c.answer << ": said once per handler\n" << log;
    EXPECT_EQ(occurrences(log, std::string("Cocos2d: the ") + c.kind + " function ([string \"t:registerScriptHandler("),
              1)
        << log;
    EXPECT_EQ(log.find("handler"), std::string::npos) << log;
    EXPECT_EQ(eval("t:getContainer():getContentSize().width .. ' ' .. t:getContainer():getContentSize().height"),
              c.size)
        << c.answer;
    run("t:release()");
  }
}

// A scroll listener that reloads, clamps or steps its own view, from a frame
// and again a frame later: it is called as plain code calls it; where plain
// code would never end it is cut at the loop's depth, the view is named once,
// and the frames end.
class ScrollListenersInAScene : public HeadlessLuaScene {
 protected:
  // The start of the line of a cut of the view's function of the kind.
  static std::string cut(const std::string& view, const std::string& kind) {
    return "Cocos2d: " + view + ": the " + kind + " call of the function at [string \"";
  }

  // A table of cells 40 high in a view 40 high, tagged 7, whose functions
  // are the Lua statements given, and which shows in the scene.
  static std::string table(const std::string& count, const std::string& size) {
    return "v = CCTableView:create(CCSize(60, 40)) v:setTag(7)\n"
           "v:registerScriptHandler(function(view) asked.size = asked.size + 1 " +
           size +
           " end, CCTableView.kTableCellSizeForIndex)\n"
           "v:registerScriptHandler(function(view) return view:dequeueCell() or CCTableViewCell:new() end, "
           "CCTableView.kTableCellSizeAtIndex)\n"
           "v:registerScriptHandler(function(view) asked.count = asked.count + 1 " +
           count +
           " end, CCTableView.kNumberOfCellsInTableView)\n"
           "scene:addChild(v)\n";
  }
};

TEST_F(ScrollListenersInAScene, AListenerThatReloadsClampsOrStepsItsOwnViewIsCalledAsPlainCodeCallsIt) {
  runSceneThatActsInAFrame();
  RunLoop::main().runFrames(1);
  const int depth = ScriptListenerRun::kLoopDepth;
  struct Case {
    const char* make;
    const char* act;
    // What the listener is told first, and how often.
    const char* seenFirst;
    int told;
    const char* view;
    int lines;
  };
  const char* const listen = "v:registerScriptHandler(function(view) seen[#seen + 1] = v:getContentOffset().y ";
  const char* const scrollView =
      "v = CCScrollView:create(CCSize(40, 30)) c = CCLayer:create() c:setContentSize(CCSize(40, 1000)) "
      "v:setContainer(c) scene:addChild(v) ";
  for (const Case& c : {
           // A reload tells the listener of the offset before it lays the
           // cells out and after: each reload inside the listener tells it
           // again, without end in plain code. The act's first tell is cut;
           // its second would start the loop again, and is held back with
           // the listener for the rest of the frame.
           Case{"view:reloadData() end, CCTableView.kTableViewScroll)", "v:reloadData()", "-80 -80 -80", depth,
                "CCTableView (tag 7)", 1},
           {"if seen[#seen] < -150 then v:setContentOffset(CCPoint(0, -150)) end end, "
            "CCScrollView.kScrollViewScroll)",
            "v:setContentOffset(CCPoint(0, -400))", "-400 -150", 2, "CCScrollView (40 x 30 at 0, 0)", 0},
           {"if seen[#seen] < 0 then v:setContentOffset(CCPoint(0, math.min(0, seen[#seen] + 50))) end end, "
            "CCScrollView.kScrollViewScroll)",
            "v:setContentOffset(CCPoint(0, -400))", "-400 -350 -300 -250 -200 -150 -100 -50 0", 9,
            "CCScrollView (40 x 30 at 0, 0)", 0},
           // Every setter sends: stepping to the bound and setting it again
           // there never ends in plain code.
           {"v:setContentOffset(CCPoint(0, math.min(0, seen[#seen] + 50))) end, CCScrollView.kScrollViewScroll)",
            "v:setContentOffset(CCPoint(0, -400))", "-400 -350 -300 -250 -200 -150 -100 -50 0 0 0", depth,
            "CCScrollView (40 x 30 at 0, 0)", 1},
       }) {
    const bool isTable = std::string(c.view).find("Table") != std::string::npos;
    const std::string make = isTable ? table("return 3", "return 40, 60") : scrollView;
    run(std::string("asked = {size = 0, count = 0} seen = {} ") + make + listen + c.make);
    const std::string log = actTwice(c.act);
    const std::string first = c.seenFirst;
    EXPECT_EQ(eval("first").substr(0, first.size()), first) << c.make;
    EXPECT_EQ(eval("select(2, first:gsub('%S+', ''))"), std::to_string(c.told)) << c.make;
    EXPECT_EQ(eval("frames - framesBefore"), "4") << c.make;
    EXPECT_EQ(eval("table.concat(seen, ' ')"), eval("first")) << c.make << ": a later frame is told it all again";
    // The call cut may be a question of the reload inside the listener.
    EXPECT_EQ(occurrences(log, "Cocos2d: " + std::string(c.view) + ": the "), c.lines) << log;
    EXPECT_EQ(
        occurrences(log, "is held back, " + std::to_string(depth) + " listener calls deep in calls that re-enter"),
        c.lines)
        << log;
    EXPECT_EQ(occurrences(log, "held back"), c.lines) << log;
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
    run("scene:removeChild(v, true) v = nil");
  }
}

// A count or size function that reloads its own table, or the scroll listener
// of a table in a row that reloads the outer table, never ends in plain code:
// the first question asked from outside starts a loop cut at its depth, and
// the function's other questions in that frame take its last answer; the line
// names the question cut, the first of a reload inside (its count), and the
// frames end. The reloads inside the loop set the offset while the function
// had no answer yet (0 cells or a zero size), and the outer reload keeps it:
// the table holds one cell, above its view, until it is reloaded again.
TEST_F(ScrollListenersInAScene, ADataSourceFunctionThatReloadsItsTableIsCutAtTheLoopDepth) {
  runSceneThatActsInAFrame();
  RunLoop::main().runFrames(1);
  // Each row holds a table of two cells whose scroll listener reloads the outer table.
  const std::string rowsWithTables =
      "v:registerScriptHandler(function(view)\n"
      "  asked.cell = asked.cell + 1\n"
      "  local cell = view:dequeueCell() or CCTableViewCell:new()\n"
      "  cell:removeAllChildrenWithCleanup(true)\n"
      "  local inner = CCTableView:create(CCSize(60, 40))\n"
      "  inner:registerScriptHandler(function() return 2 end, CCTableView.kNumberOfCellsInTableView)\n"
      "  inner:registerScriptHandler(function() return 20, 60 end, CCTableView.kTableCellSizeForIndex)\n"
      "  inner:registerScriptHandler(function(t) return t:dequeueCell() or CCTableViewCell:new() end,\n"
      "                              CCTableView.kTableCellSizeAtIndex)\n"
      "  inner:registerScriptHandler(function() asked.inner = asked.inner + 1 v:reloadData() end,\n"
      "                              CCTableView.kTableViewScroll)\n"
      "  cell:addChild(inner)\n"
      "  inner:reloadData()\n"
      "  return cell\n"
      "end, CCTableView.kTableCellSizeAtIndex)";
  struct Case {
    std::string what;
    std::string make;
    const char* asked;
    const char* height;
    const char* cells;
    const char* heldBackFrom = nullptr;
  };
  // A plain table asks its count 11 times and each of its 3 sizes once in
  // the two frames; a count function that reloads makes one loop of 40
  // counts, a size function one of 40 sizes, each with a count, and the
  // count function is asked its 5 other questions.
  for (const Case& c : {
           Case{"plain", table("return 3", "return 40, 60"), "count 11 size 3 cell 0 inner 0", "120", "2"},
           {"count", table("view:reloadData() return 3", "return 40, 60"), "count 40 size 3 cell 0 inner 0", "120", "1",
            "kNumberOfCellsInTableView"},
           {"size", table("return 3", "view:reloadData() return 40, 60"), "count 45 size 40 cell 0 inner 0", "120", "1",
            "kNumberOfCellsInTableView"},
           // The cell function's loop: each level a cell, the inner table's
           // reload and scroll, and the outer table's reload.
           {"nested", table("return 3", "return 40, 60") + rowsWithTables, "count 124 size 60 cell 20 inner 20", "120",
            "2", "kNumberOfCellsInTableView"},
           {"size, with fewer cells each time",
            "left = 8 " + table("left = left - 1 return math.max(left, 1)", "view:reloadData() return 40, 60"),
            "count 45 size 40 cell 0 inner 0", "40", "1", "kNumberOfCellsInTableView"},
       }) {
    run("asked = {size = 0, count = 0, cell = 0, inner = 0} " + c.make +
        " act = function() v:reloadData() end framesBefore = frames");
    CapturedStdout out;
    RunLoop::main().runFrames(2);
    const std::string log = out.text();
    EXPECT_EQ(eval("frames - framesBefore"), "2") << c.what;
    EXPECT_EQ(eval("'count ' .. asked.count .. ' size ' .. asked.size .. ' cell ' .. asked.cell .. ' inner ' .. "
                   "asked.inner"),
              c.asked)
        << c.what;
    EXPECT_EQ(eval("v:getContainer():getContentSize().height"), c.height) << c.what;
    EXPECT_EQ(eval("v:getContainer():getChildrenCount()"), c.cells) << c.what << ": one cell an index shown";
    for (const char* function : {"kNumberOfCellsInTableView", "kTableCellSizeForIndex", "kTableCellSizeAtIndex"}) {
      const bool held = c.heldBackFrom != nullptr && std::string(c.heldBackFrom) == function;
      EXPECT_EQ(occurrences(log, cut("CCTableView (tag 7)", function)), held ? 1 : 0) << c.what << log;
    }
    EXPECT_EQ(occurrences(log, "held back"), c.heldBackFrom != nullptr ? 1 : 0) << log;
    EXPECT_EQ(occurrences(log, "LUA ERROR"), 0) << log;
    run("scene:removeChild(v, true) v = nil");
  }
}

TEST_F(ScrollViewHandlers, NewCellsLeaveWithTheFrameUnlessKept) {
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  run("c = CCTableViewCell:new() kept = CCTableViewCell:new() holder = CCNode:create() holder:retain() "
      "holder:addChild(kept)");
  lua_getglobal(L, "c");
  auto* cell = static_cast<CCObject*>(tolua_tousertype(L, -1, nullptr));
  lua_pop(L, 1);
  ASSERT_NE(dynamic_cast<CCTableViewCell*>(cell), nullptr);
  EXPECT_EQ(eval("tolua.type(c)"), "CCTableViewCell");
  cell->retain();
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  EXPECT_EQ(cell->retainCount(), 1u) << "only the test's own reference is left";
  cell->release();
  EXPECT_EQ(eval("holder:getChildrenCount()"), "1");
  run("holder:release() holder = nil kept = nil");
}

}  // namespace
}  // namespace cocos2d::testing
