#pragma once

// A Lua host whose global `bound` calls any form of the reference's list of
// bound functions (the build's lua_api_calls.lua, through BoundCalls.lua),
// with files and folders the calls can read.

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "CocosDenshion/platform/OpenALDevice.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "extensions/native/CCNative.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {

// Objects of the classes that no creator of their own or of a class below
// them makes with plain arguments ("image.png" is a picture the test writes,
// hero a skeleton of the dragonBones tests), and false for a class scripts
// cannot make.
inline const char* const kBoundCallMakers = R"(
local hero = os.getenv("VARNOWE_DRAGONBONES_HERO")
local function bones() return CCDragonBones:createByDir(hero, "hero", "idle", "hero") end
local map = '<map orientation="orthogonal" width="1" height="1" tilewidth="8" tileheight="8">' ..
            '<objectgroup name="g"><object name="o" x="1" y="1"/></objectgroup></map>'
return {
  CCComponentContainer = false,
  CCLabelAtlas = function() return CCLabelAtlas:create("a", "image.png", 1, 1, 48) end,
  CCAtlasNode = function() return CCAtlasNode:create("image.png", 1, 1, 1) end,
  CCTextFieldTTF = function() return CCTextFieldTTF:textFieldWithPlaceHolder("a", "Arial", 12) end,
  CCTMXTiledMap = function() return CCTMXTiledMap:createWithXML(map, "") end,
  CCTMXObjectGroup = function() return CCTMXTiledMap:createWithXML(map, ""):objectGroupNamed("g") end,
  CCDragonBones = bones,
  Armature = function() return bones():getArmature() end,
  Animation = function() return bones():getAnimation() end,
  AnimationState = function() return bones():getAnimation():gotoAndPlay("idle") end,
  Slot = function() return bones():getArmature():getSlot("top") end,
  CCEditBox = function() return CCEditBox:create(CCSizeMake(8, 8), CCScale9Sprite:create("image.png")) end,
  CCPhysicsBody = function() return CCPhysicsWorld:create():createBoxBody(1, 1, 1) end,
}
)";

class BoundCallsTest : public BindingTest {
 protected:
  void SetUp() override {
    CocosDenshion::OpenALDevice::setKind(CocosDenshion::OpenALDevice::Kind::Null);
    gl_ = std::make_unique<HeadlessGL>(16, 16, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    HostSettings::shared().set("path.writable", folder_.path(""));
    extra::CCNative::setURLOpener([](const std::vector<std::string>&) { return true; });
    BindingTest::SetUp();
    CCFileUtils* files = CCFileUtils::sharedFileUtils();
    savedPaths_ = files->getSearchPaths();
    // The skeleton's own folder holds its images.
    files->setSearchPaths({folder_.path(""), std::getenv("VARNOWE_DRAGONBONES_HERO")});
    std::vector<unsigned char> pixels(16 * 16 * 4, 255);
    CCImage image;
    ASSERT_TRUE(image.initWithRawData(pixels.data(), static_cast<int>(pixels.size()), 16, 16, 8));
    ASSERT_TRUE(image.saveToFile(folder_.path("image.png").c_str(), false));
    const char* calls = std::getenv("VARNOWE_LUA_API_CALLS");
    ASSERT_NE(calls, nullptr) << "VARNOWE_LUA_API_CALLS is not set: run through ctest";
    ASSERT_EQ(luaL_dofile(L, calls), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "boundList");
    ASSERT_EQ(luaL_dostring(L, kBoundCallMakers), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "boundMakers");
    ASSERT_EQ(luaL_loadfile(L, fixture("BoundCalls.lua").c_str()), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "boundList");
    lua_getglobal(L, "boundMakers");
    ASSERT_EQ(lua_pcall(L, 2, 1, 0), 0) << lua_tostring(L, -1);
    lua_setglobal(L, "bound");
  }

  void TearDown() override {
    CCFileUtils::sharedFileUtils()->setSearchPaths(savedPaths_);
    BindingTest::TearDown();
    extra::CCNative::setURLOpener(nullptr);
    HostSettings::shared().remove("path.writable");
    gl_.reset();
    CocosDenshion::OpenALDevice::clearKind();
  }

  static std::string fixture(const char* name) {
    return std::string(std::getenv("VARNOWE_TEST_FIXTURES")) + "/" + name;
  }

  // Runs a chunk of this folder given `bound`, the list and the makers, and
  // keeps what it answers as the global.
  void runChunk(const char* name, const char* global) {
    ASSERT_EQ(luaL_loadfile(L, fixture(name).c_str()), 0) << lua_tostring(L, -1);
    lua_getglobal(L, "bound");
    lua_getglobal(L, "boundList");
    lua_getglobal(L, "boundMakers");
    ASSERT_EQ(lua_pcall(L, 3, 1, 0), 0) << lua_tostring(L, -1);
    lua_setglobal(L, global);
  }

  ScratchFolder folder_;
  std::unique_ptr<HeadlessGL> gl_;
  std::vector<std::string> savedPaths_;
};

}  // namespace cocos2d::testing
