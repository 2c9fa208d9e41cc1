// nil for a text or a file name, by the reference's one rule: a file, a
// folder, a resource or a key marked so answers nothing and says so once; a
// marked text refuses nil; any other text reads nil as "", with what "" does.

#include <memory>
#include <string>

#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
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
    const std::string said = asTheGuideShowsIt(log.text());
    EXPECT_EQ(said, std::string(c.line) + "\n") << c.call;
  }
  // Another form of the same function and argument is the same cause.
  CapturedStdout log;
  EXPECT_EQ(eval("CCSprite:create(nil, CCRect(0, 0, 1, 1))"), "nil");
  EXPECT_EQ(log.text(), "");
  EXPECT_EQ(eval("CCUserDefault:sharedUserDefault():getIntegerForKey('', 7)"), "7");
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
