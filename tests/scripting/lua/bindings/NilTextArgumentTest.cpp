// nil for a text or a file name, by the reference's one rule: a file, a
// folder, a resource or a key marked so answers nothing and says so once; a
// marked text refuses nil; any other text reads nil as "", with what "" does.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/extensions/studio/WidgetImages.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

class NilTextArguments : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(16, 16, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    HostSettings::shared().set("path.writable", folder_.path(""));
    BindingTest::SetUp();
  }
  void TearDown() override {
    CCUserDefault::purgeSharedUserDefault();
    BindingTest::TearDown();
    gl_.reset();
  }

  ScratchFolder folder_;
  std::unique_ptr<HeadlessGL> gl_;
};

// Each call answers as it does for nothing, twice, and its line comes once;
// what it would have stored is not there.
TEST_F(NilTextArguments, AFileOrAKeyGivenNilIsNotUsedAndSaidOnce) {
  struct Case {
    const char* call;
    const char* answer;
    const char* line;
  };
  const Case cases[] = {
      {"CCSprite:create(nil)", "nil", "CCSprite:create was given nil for its fileName; it answers nil"},
      {"CCTMXTiledMap:create(nil)", "nil", "CCTMXTiledMap:create was given nil for its tmxFile; it answers nil"},
      {"CCSpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile(nil)", "nil",
       "CCSpriteFrameCache:addSpriteFramesWithFile was given nil for its plist; it does nothing"},
      {"CCUserDefault:sharedUserDefault():setIntegerForKey(nil, 1)", "nil",
       "CCUserDefault:setIntegerForKey was given nil for its key; it does nothing"},
      {"CCRenderTexture:create(4, 4):saveToFile(nil)", "false",
       "CCRenderTexture:saveToFile was given nil for its fileName; it answers false"},
      {"CCImage:new_local():initWithImageFile(nil)", "false",
       "CCImage:initWithImageFile was given nil for its path; it answers false"},
      {"CCFileUtils:sharedFileUtils():fullPathForFilename(nil)", "nil",
       "CCFileUtils:fullPathForFilename was given nil for its fileName; it answers nil"},
      {"CCTMXTiledMap:createWithXML('<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" "
       "tileheight=\"8\"/>', nil)",
       "nil", "CCTMXTiledMap:createWithXML was given nil for its resourcePath; it answers nil"},
  };
  for (const Case& c : cases) {
    CapturedStdout log;
    // In parentheses, no result reads as nil.
    EXPECT_EQ(eval("(" + std::string(c.call) + ")"), c.answer) << c.call;
    EXPECT_EQ(eval("(" + std::string(c.call) + ")"), c.answer) << c.call;
    const std::string said = withoutPlaces(asTheGuideShowsIt(log.text()));
    EXPECT_EQ(said, std::string(c.line) + "\n") << c.call;
  }
  // Another form of the same function and argument is the same cause.
  CapturedStdout log;
  EXPECT_EQ(eval("CCSprite:create(nil, CCRect(0, 0, 1, 1))"), "nil");
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(eval("CCUserDefault:sharedUserDefault():getIntegerForKey('', 7)"), "7");
}

// An image the function does without, given nil, reaches it as none: the
// call goes on with its other images, and a line per argument given nil says
// so once.
TEST_F(NilTextArguments, AnImageGivenNilIsNoneAndTheCallGoesOn) {
  SearchPathScope paths(folder_);
  writeSolidImage(folder_, "a.png", 20, 10);
  writeSolidImage(folder_, "b.png", 6, 4);
  struct Case {
    const char* call;
    const char* answer;
    const char* lines;
  };
  const Case cases[] = {
      {"local b = Button:create() b:loadTextures('a.png', nil, nil) local size = b:getContentSize() "
       "return size.width .. 'x' .. size.height",
       "20x10",
       "Button:loadTextures was given nil for its selected; it keeps the current one\n"
       "Button:loadTextures was given nil for its disabled; it keeps the current one\n"},
      // The pressed image loaded before stays.
      {"local b = Button:create() b:loadTextures('b.png', 'b.png', 'b.png') b:loadTextures('a.png', nil, nil) "
       "b:setBrightStyle(BRIGHT_HIGHLIGHT) local size = b:getVirtualRenderer():getContentSize() "
       "return b:getContentSize().width .. ' ' .. size.width .. 'x' .. size.height",
       "20 6x4",
       "Button:loadTextures was given nil for its selected; it keeps the current one\n"
       "Button:loadTextures was given nil for its disabled; it keeps the current one\n"},
      {"local item = CCMenuItemImage:create('a.png', nil) return tolua.type(item) .. ' ' .. "
       "item:getContentSize().width .. ' ' .. tostring(item:getSelectedImage())",
       "CCMenuItemImage 20 nil", "CCMenuItemImage:create was given nil for its selected; it goes on without it\n"},
  };
  for (const Case& c : cases) {
    // Each case hears its lines as the first calls of a run do.
    run("debug.getregistry()['varnowe.said'] = nil");
    CapturedStdout log;
    const std::string call = "(function() " + std::string(c.call) + " end)()";
    EXPECT_EQ(eval(call), c.answer) << c.call;
    EXPECT_EQ(eval(call), c.answer) << c.call;
    EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(log.text())), c.lines) << c.call;
  }
}

// The reference's example of images given nil is what a script gets: what it
// shows, and the lines it says.
TEST_F(NilTextArguments, TheReferenceExampleOfImagesGivenNilIsWhatAScriptGets) {
  SearchPathScope paths(folder_);
  writeSolidImage(folder_, "on.png", 12, 8);
  std::vector<std::string> blocks;
  for (const Block& block : fencedBlocks(readText(fromEnvironment("VARNOWE_LUA_API_DOC"))))
    if (block.section == "Argument errors") blocks.push_back(block.text);
  ASSERT_EQ(blocks.size(), 8u);
  CapturedStdout out;
  EXPECT_EQ(runAsHost(L,
                      blocks[4] + "assert(button:getContentSize().width == 12)\n"
                                  "assert(item:getNormalImage() and not item:getSelectedImage())",
                      "=[string \"/home/me/game/main.lua\"]"),
            0)
      << lua_tostring(L, -1);
  lua_settop(L, 0);
  EXPECT_EQ(withoutPlaces(asTheGuideShowsIt(out.text())), blocks[5]);
}

// The same calls with nil and with "" answer the same and log the same.
TEST_F(NilTextArguments, AnyOtherTextReadsNilAsTheEmptyText) {
  const char* const calls[] = {
      "local l = CCLabelBMFont:create() l:setString('x') l:setString(%s) return '[' .. l:getString() .. ']'",
      "local map = CCTMXTiledMap:createWithXML('<map orientation=\"orthogonal\" width=\"1\" height=\"1\" "
      "tilewidth=\"8\" tileheight=\"8\"><objectgroup name=\"\"/></map>', '') "
      "return tolua.type(map:objectGroupNamed(%s))",
      "return tostring(CCUserDefault:sharedUserDefault():getStringForKey(%s, 'none'))",
      "return tostring(CCDictionary:create():objectForKey(%s))",
      "return CCString:create('a'):compare(%s)",
      "local n = CCNode:create() return tostring(n:getComponent(%s)) .. tostring(n:removeComponent(%s))",
  };
  auto with = [](std::string code, const std::string& text) {
    for (size_t at = code.find("%s"); at != std::string::npos; at = code.find("%s", at)) code.replace(at, 2, text);
    return code;
  };
  for (const char* call : calls) {
    std::string asNil, asEmpty;
    {
      CapturedStdout log;
      asNil = eval("(function() " + with(call, "nil") + " end)()") + "\n" + log.text();
    }
    {
      CapturedStdout log;
      asEmpty = eval("(function() " + with(call, "''") + " end)()") + "\n" + log.text();
    }
    EXPECT_EQ(asNil, asEmpty) << call;
    EXPECT_EQ(asNil.find("error"), std::string::npos) << call << "\n" << asNil;
  }
}

// The rows that say otherwise: a label's text refuses nil, the bitmap-font
// label's takes it as "", and a default text given nil is no text at all.
TEST_F(NilTextArguments, TheRowsThatSayOtherwiseDoWhatTheySay) {
  EXPECT_EQ(errorOf("CCLabelTTF:create():setString(nil)"), positioned(argumentError("setString", 2, "nil", "value")));
  EXPECT_EQ(eval("(function() local l = CCLabelBMFont:create() l:setString('9') l:setString(nil) "
                 "return '[' .. l:getString() .. ']' end)()"),
            "[]");
  EXPECT_EQ(eval("CCConfiguration:sharedConfiguration():getCString('no.such.key', nil)"), "nil");
  EXPECT_EQ(eval("CCConfiguration:sharedConfiguration():getCString('no.such.key', '')"), "");
}

}  // namespace
}  // namespace cocos2d::testing
