// When the listeners of page, scroll and list views hear their events, and
// where a scroll view's content then is, as the reference's listener section
// says: taps and drags played through the view of a running scene.

#include <string>

#include "support/HeadlessLuaScene.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"

namespace cocos2d::testing {
namespace {

std::string listenerSection() {
  const std::string reference = readText(fromEnvironment("VARNOWE_LUA_API_DOC"));
  const size_t start = reference.find("\n### Studio widget events\n");
  return start == std::string::npos ? "" : reference.substr(start, reference.find("\n### ", start + 1) - start);
}

class StudioListenerTiming : public HeadlessLuaScene {
 protected:
  // The widget (a global of that name) in a touch group of a running scene,
  // its events kept in the global `heard` as "type@where".
  void runWithListened(const std::string& make, const std::string& addListener, const std::string& where) {
    run(make);
    run("heard = {} " + addListener + "(function(sender, type) heard[#heard + 1] = type .. '@' .. " + where +
        " end) scene = CCScene:create() local group = TouchGroup:create() group:addWidget(view) "
        "scene:addChild(group) CCDirector:sharedDirector():runWithScene(scene)");
    RunLoop::main().runFrames(1);
  }
  std::string heard() { return eval("table.concat(heard, ' ')"); }
};

// Three pages of 40 at (12, 12) of the 64-point view, whose rows count from
// the top: a plain tap turns nothing and is heard once the page settles; a
// drag past half a page turns it, heard 0.2 seconds after the release; while
// the scene is pushed away the turn waits, and is heard when it comes back.
TEST_F(StudioListenerTiming, APageViewIsHeardAfterEveryReleaseOnceThePageSettles) {
  runWithListened(
      "view = PageView:create() view:setSize(CCSize(40, 40)) view:setPosition(CCPoint(12, 12)) "
      "for i = 1, 3 do view:addPage(Layout:create()) end",
      "view:addEventListenerPageView", "sender:getCurPageIndex()");
  play("0 began 0 30 30\n1 ended 0 30 30\n");
  RunLoop::main().runFrames(1);
  EXPECT_EQ(heard(), "0@0") << "a tap, heard once the page stays";

  run("heard = {}");
  play("0 began 0 45 30\n1 moved 0 35 30\n2 moved 0 20 30\n3 ended 0 20 30\n");
  RunLoop::main().runFrames(5);
  EXPECT_EQ(heard(), "") << "still turning";
  RunLoop::main().runFrames(10);
  EXPECT_EQ(heard(), "0@1");

  run("heard = {}");
  play("0 began 0 45 30\n1 moved 0 35 30\n2 moved 0 20 30\n3 ended 0 20 30\n");
  run("CCDirector:sharedDirector():pushScene(CCScene:create())");
  RunLoop::main().runFrames(30);
  EXPECT_EQ(heard(), "") << "the turn waits while the scene is pushed away";
  run("CCDirector:sharedDirector():popScene()");
  RunLoop::main().runFrames(30);
  EXPECT_EQ(heard(), "0@2");

  const std::string section = listenerSection();
  EXPECT_NE(section.find("`PAGEVIEW_EVENT_TURNING` comes after every release of a touch on the page view or on a "
                         "widget in its pages, a plain tap included, once the page has settled"),
            std::string::npos)
      << section;
  EXPECT_NE(section.find("the event waits while the scene is pushed away"), std::string::npos);
}

// Content 100 high in a view of 40: it starts at y 40 − 100 with its top
// showing, a drag up stops it at 0 with its bottom showing (scrolling at each
// move, then the bottom end), a drag down back at −60 (the top end); with
// bounce on, a drag takes it a third of the view past 0, the release says the
// end it is past and the bounce brings it back. Each event comes before its
// move: the listener reads where the move starts.
TEST_F(StudioListenerTiming, AScrollViewsContentRunsFromTheViewLessTheContentTo0) {
  const std::string y = "math.floor(select(2, view:getInnerContainer():getPosition()) + 0.5)";
  runWithListened(
      "view = ScrollView:create() view:setSize(CCSize(40, 40)) view:setPosition(CCPoint(12, 12)) "
      "view:setInnerContainerSize(CCSize(40, 100)) view:setInertiaScrollEnabled(false)",
      "view:addEventListenerScrollView", "math.floor(select(2, sender:getInnerContainer():getPosition()) + 0.5)");
  EXPECT_EQ(eval(y), "-60");
  play("0 began 0 30 50\n1 moved 0 30 30\n2 moved 0 30 10\n3 moved 0 30 -10\n4 moved 0 30 -30\n5 ended 0 30 -30\n");
  EXPECT_EQ(eval(y), "0");
  EXPECT_EQ(heard(), "4@-60 4@-40 4@-20 4@0 1@0");

  run("heard = {}");
  play("0 began 0 30 15\n1 moved 0 30 45\n2 moved 0 30 75\n3 moved 0 30 105\n4 ended 0 30 105\n");
  EXPECT_EQ(eval(y), "-60");
  EXPECT_EQ(heard(), "4@0 4@-30 4@-60 0@-60");

  run("heard = {} view:setBounceEnabled(true)");
  play("0 began 0 30 50\n1 moved 0 30 -30\n2 moved 0 30 -60\n3 ended 0 30 -60\n");
  EXPECT_EQ(heard(), "4@-60 1@-60 4@13 1@13 1@13") << "a third of the view past 0";
  RunLoop::main().runFrames(30);
  EXPECT_EQ(eval(y), "0");
  EXPECT_EQ(heard(), "4@-60 1@-60 4@13 1@13 1@13 6@1") << "the bounce back to the bottom";

  const std::string section = listenerSection();
  for (const char* said : {"its y runs from H − h (the top of the content shows, as the view starts) to 0",
                           "with bounce on, a drag takes it up to a third of the view further either way",
                           "Each scroll event comes before the move it tells of"})
    EXPECT_NE(section.find(said), std::string::npos) << said;
}

// Items that take touches: a touch on the second is heard as it begins and as
// it ends, with the item's index to hand; a touch beside the items is not.
TEST_F(StudioListenerTiming, AListViewIsHeardAsATouchOnAnItemBeginsAndEnds) {
  runWithListened(
      "view = ListView:create() view:setSize(CCSize(40, 40)) view:setPosition(CCPoint(12, 12)) "
      "view:setDirection(SCROLLVIEW_DIR_VERTICAL) "
      "for i = 1, 2 do local item = Layout:create() item:setSize(CCSize(40, 10)) item:setTouchEnabled(true) "
      "view:pushBackCustomItem(item) end",
      "view:addEventListenerListView", "sender:getCurSelectedIndex()");
  play("0 began 0 30 25\n1 moved 0 31 25\n2 ended 0 31 25\n");
  EXPECT_EQ(heard(), "0@1 1@1");
  run("heard = {}");
  play("0 began 0 30 45\n1 ended 0 30 45\n");
  EXPECT_EQ(heard(), "");
}

}  // namespace
}  // namespace cocos2d::testing
