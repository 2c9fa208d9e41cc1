#pragma once

// A Lua host whose global `bound` calls any form of the reference's list of
// bound functions (the build's lua_api_calls.lua, through BoundCalls.lua),
// with files and folders the calls can read.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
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
local function joined(kind, ...)
  local world = CCPhysicsWorld:create()
  local body, other = world:createBoxBody(1, 1, 1), world:createBoxBody(1, 1, 1)
  other:setPosition(10, 0)
  return body[kind](body, other, ...)
end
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
  CCPinJoint = function() return joined("pinJoint") end,
  CCDampedSpringJoint = function() return joined("dampedSpringJoint", 1) end,
  CCSlideJoint = function() return joined("slideJoint", 0, 1) end,
  CCPivotJoint = function() return joined("pivotJoint") end,
  CCTexture2D = function() return CCTextureCache:sharedTextureCache():addImage("image.png") end,
  CCAnimationFrame = function()
    local animation = CCAnimation:create()
    animation:addSpriteFrameWithFileName("image.png")
    return animation:getFrames():objectAtIndex(0)
  end,
  CCCardinalSplineTo = function()
    local points = CCPointArray:create(2)
    points:add(ccp(0, 0))
    points:add(ccp(1, 1))
    return CCCardinalSplineTo:create(1, points, 0)
  end,
  CCActionManager = function() return CCDirector:sharedDirector():getActionManager() end,
  CCScheduler = function() return CCDirector:sharedDirector():getScheduler() end,
}
)";

class BoundCallsTest : public BindingTest {
 protected:
  void SetUp() override {
    // A call given a relative path writes where it says (a render texture's
    // saveToFile, a response's saveResponseData): from the scratch folder,
    // so the tests' own folder stays as checked out.
    sourceFolder_ = std::filesystem::current_path();
    sourceBefore_ = listing(sourceFolder_);
    std::filesystem::current_path(folder_.path(""));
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
    std::filesystem::current_path(sourceFolder_);
    EXPECT_EQ(listing(sourceFolder_), sourceBefore_) << "the calls wrote into " << sourceFolder_;
  }

  // Each file of the folder, with its size and when it was last written.
  static std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> listing(
      const std::filesystem::path& folder) {
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      files[entry.path().filename().string()] = {entry.is_regular_file() ? entry.file_size() : 0,
                                                 entry.last_write_time()};
    return files;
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
  std::filesystem::path sourceFolder_;
  std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> sourceBefore_;
  std::unique_ptr<HeadlessGL> gl_;
  std::vector<std::string> savedPaths_;
};

}  // namespace cocos2d::testing
