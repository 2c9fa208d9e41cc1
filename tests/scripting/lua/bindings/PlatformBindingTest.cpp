// Platform services from Lua: log and message box, time stamps, files, images,
// user defaults, the application and the view.

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/support/CCUserDefault.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/HeadlessGL.h"
#include "support/LogText.h"
#include "support/ScratchFolder.h"
#include "support/TestEnvironment.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Checks the platform services that scripts reach: logging, time, file reading, images, user
// defaults, the application and the view. The fixture brings up a small GL surface with a director
// and points the writable path at a scratch folder, so files written by the engine land there and
// can be read back from C++. Most tests evaluate a table of Lua expressions against expected
// strings, using the globals files and folder that SetUp defines. Two of them also hold the log,
// the README and the API reference to the same behaviour.
struct Case {
  const char* expression;
  const char* expected;
};

class PlatformBindings : public BindingTest {
 protected:
  // The surface and the writable path are in place before the base fixture starts. The globals
  // come last, because the chunk needs the Lua state.
  void SetUp() override {
    // The size matters to the view tests, which expect a 48 x 32 frame and scales worked out from
    // it.
    gl_ = std::make_unique<HeadlessGL>(48, 32, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    HostSettings::shared().set("path.writable", folder_.path(""));
    BindingTest::SetUp();
    run("files = CCFileUtils:sharedFileUtils() folder = '" + folder_.path("") + "'");
  }
  void TearDown() override {
    // The purge writes pending values to the writable path, so it has to come before the settings
    // are cleared, or they would be written somewhere else.
    CCUserDefault::purgeSharedUserDefault();
    HostSettings::shared().clear();
    gl_.reset();
    BindingTest::TearDown();
  }

  // Held by pointer so that SetUp can create it and TearDown can end it before the base fixture is
  // torn down.
  std::unique_ptr<HeadlessGL> gl_;
  // As a member, the folder outlasts TearDown, whose purge may still write into it.
  ScratchFolder folder_;
};

TEST_F(PlatformBindings, LogAndMessageBoxAreLogLines) {
  CapturedStdout out;
  run("CCLuaLog('from a script') CCMessageBox('Saved.', 'Game') CCMessageBox(nil, nil)");
  // The script passes the text first and the title second, but the log line puts the title first.
  // A nil for either is logged as empty.
  EXPECT_EQ(out.text(), "Cocos2d: from a script\nCocos2d: message box \"Game\": Saved.\nCocos2d: message box \"\": \n");
}

TEST_F(PlatformBindings, TimeStamps) {
  run("a = cc_timeval:new_local() b = cc_timeval() a.tv_sec = 1 a.tv_usec = 500000 b.tv_sec = 3 b.tv_usec = 250000");
  // The first argument is the start and the second the end, with the result in milliseconds: 2
  // seconds less 250000 microseconds is 2000 - 250 = 1750.
  EXPECT_EQ(eval("CCTime:timersubCocos2d(a, b)"), "1750");
  EXPECT_EQ(eval("CCTime:gettimeofdayCocos2d(a, nil)"), "0");
  // a held 1 second before the call, so a large value here shows that the clock was written into
  // the script's own object.
  EXPECT_EQ(eval("a.tv_sec > 1700000000 and a.tv_usec >= 0 and a.tv_usec < 1000000"), "true");
  // The third argument is not used for a value, but it must be there: nil is accepted above and
  // leaving it out is an error.
  EXPECT_EQ(errorOf("CCTime:gettimeofdayCocos2d(a)"),
            positioned(argumentError("gettimeofdayCocos2d", 3, "[no object]", "userdata")));
  // The error of a field assignment carries no script position, so the text is compared without
  // positioned.
  EXPECT_EQ(errorOf("a.tv_sec = 'x'"),
            "invalid type in variable assignment.\n     value is 'string'; 'number' expected.\n");
  run("c = cc_timeval:new() c:delete()");
  // The first delete ended the object, and the userdata left behind no longer yields a self.
  EXPECT_EQ(errorOf("c:delete()"), positioned("invalid 'self' in function 'delete'"));
}

TEST_F(PlatformBindings, FileDataKeepsZeroBytes) {
  // The length is given because the data starts with a zero byte, at which a C string would end.
  std::ofstream(folder_.path("bytes.bin"), std::ios::binary).write("\0\1\2", 3);
  std::ofstream(folder_.path("empty.bin"));
  for (auto [expression, want] : {
           // All three bytes must arrive. byte(1, 3) returns three values: used alone it shows the
           // first, 0, and select(3, ...) picks the last, 2. An empty file answers nil just as a
           // missing one does, so scripts cannot tell them apart by the result.
           Case{"#files:getFileData(folder .. 'bytes.bin')", "3"},
           {"files:getFileData(folder .. 'bytes.bin'):byte(1, 3)", "0"},
           {"select(3, files:getFileData(folder .. 'bytes.bin'):byte(1, 3))", "2"},
           {"files:getFileData(folder .. 'empty.bin')", "nil"},
           {"files:getFileData(folder .. 'missing.bin')", "nil"},
           {"files:getFileData(nil)", "nil"},
           {"files:getFileDataFromZip(folder .. 'missing.zip', 'a')", "nil"},
           {"files:isFileExist(folder .. 'bytes.bin')", "true"},
           {"files:isFileExist(nil)", "false"},
           {"files:isAbsolutePath('/x') and not files:isAbsolutePath('x')", "true"},
           {"files:getWritablePath() == folder", "true"},
           {"files:fullPathForFilename(folder .. 'bytes.bin') == folder .. 'bytes.bin'", "true"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  run("files:setPopupNotify(false)");
  EXPECT_EQ(eval("files:isPopupNotify()"), "false");
  EXPECT_EQ(errorOf("files:getFileData({})"), positioned(argumentError("getFileData", 2, "table", "string")));
  EXPECT_EQ(errorOf("CCFileUtils.getFileData(nil, 'x')"), positioned("invalid 'self' in function 'getFileData'"));
}

// A file that is not there, or no name, is said once, as images and sounds
// are; a file that is there, empty or not, says nothing.
TEST_F(PlatformBindings, FileDataOfAMissingFileSaysWhereItsNameWasLookedFor) {
  std::ofstream(folder_.path("present.bin")) << "x";
  std::ofstream(folder_.path("blank.bin"));
  CapturedStdout log;
  // The missing name and the nil name are each asked for twice, to show that a repeat adds no
  // second line to the log.
  run("a = files:getFileData('no-such-scores.dat') b = files:getFileData('no-such-scores.dat')\n"
      "c = files:getFileData(folder .. 'present.bin') d = files:getFileData(folder .. 'blank.bin')\n"
      "e = files:getFileData(nil) f = files:getFileData(nil)");
  const std::string said = withoutPlaces(asTheGuideShowsIt(log.text()));
  // Only c, the file with one byte in it, has data; the blank file in d gives nil without a
  // message.
  EXPECT_EQ(eval("tostring(a) .. tostring(b) .. c .. tostring(d) .. tostring(e) .. tostring(f)"), "nilnilxnilnilnil");
  const std::string missing =
      "CCFileUtils:getFileData: file \"no-such-scores.dat\" cannot be read: it is missing (looked for in ";
  // rfind with position 0 can match only at the start, so this message has to be the first thing
  // logged.
  EXPECT_EQ(said.rfind(missing, 0), 0u) << said;
  EXPECT_EQ(occurrences(said, missing), 1) << said;
  EXPECT_NE(said.find("\")\nCCFileUtils:getFileData was given nil for its fileName; it answers nil\n"),
            std::string::npos)
      << said;
  // Two line ends mean one line for the missing file and one for nil, and so none for the present
  // or the blank file.
  EXPECT_EQ(occurrences(said, "\n"), 2) << said;
  // The README has to contain this sentence word for word, so a change to either the wording or
  // the behaviour must be made in both places.
  EXPECT_NE(readText(fromEnvironment("VARNOWE_README"))
                .find("- Script calls that the engine answers without a word say what they did not use, once per "
                      "cause, and answer as before: `CCFileUtils:getFileData` of a file that is not there (naming "
                      "where it was looked for), and `CCNode:addComponent` of nil or of a second component of a "
                      "name."),
            std::string::npos);
  // The API reference is held to its wording in the same way, within the row for this one
  // function.
  const std::string row = referenceRow(readText(fromEnvironment("VARNOWE_LUA_API_DOC")), "CCFileUtils", "getFileData");
  EXPECT_NE(row.find("the file's bytes as stored (a signed file is not deciphered), zero bytes kept; nil for an empty "
                     "file, and for a file that cannot be read, said once per file in the log with why (where a "
                     "missing one was looked for)"),
            std::string::npos)
      << row;
}

TEST_F(PlatformBindings, ImagesReadPixelsAndSaveInTheWritableFolder) {
  // Four by two pixels of four bytes each make 32 bytes.
  std::vector<unsigned char> rgba(4 * 2 * 4, 0);
  rgba[0] = 11;                    // first pixel: red 11
  // The last pixel starts at 32 - 4 = 28, and its blue is the third byte, at index 30.
  rgba[rgba.size() - 4 + 2] = 33;  // last pixel: blue 33
  // Full alpha in each pixel means that an alpha of 0 read below can only come from outside the
  // image.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  CCImage* source = new CCImage();
  ASSERT_TRUE(source->initWithRawData(rgba.data(), int(rgba.size()), 4, 2, 8, false));
  ASSERT_TRUE(source->saveToFile(folder_.path("pixels.png").c_str(), false));
  source->release();
  run("image = CCImage:new_local() ok = image:initWithImageFile(folder .. 'pixels.png')");
  // Pixel coordinates start at 1, so (1, 1) is the first pixel and (4, 2) the last. Fractions are
  // cut, which takes (4.9, 2.9) to the last pixel as well. Column 0, column 5 and row 3 lie
  // outside and read as alpha 0. A name that climbs out of the writable folder is refused by
  // saveToFile.
  for (auto [expression, want] : {
           Case{"ok", "true"},
           {"image:getWidth() .. 'x' .. image:getHeight() .. ' ' .. image:getBitsPerComponent()", "4x2 8"},
           {"image:getColor4B(1, 1).r", "11"},
           {"image:getColor4B(4, 2).b", "33"},
           {"image:getColor4B(4.9, 2.9).b", "33"},
           {"image:getColor4B(0, 1).a .. image:getColor4B(5, 1).a .. image:getColor4B(1, 3).a", "000"},
           {"image:getColor4F(4, 2).a", "1"},
           {"image:saveToFile('copy.png')", "true"},
           {"image:saveToFile('../out.png')", "false"},
           {"CCImage:new_local():initWithImageFile(folder .. 'missing.png')", "false"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The script gave a bare name, so finding the file here shows that it was placed in the writable
  // folder.
  EXPECT_TRUE(std::ifstream(folder_.path("copy.png")).good());
}

// Image bytes come as a userdata: a light one is trusted for the length given;
// a full one holds the bytes itself and refuses a length beyond its size.
TEST_F(PlatformBindings, ImageDataFromUserdataStaysWithinItsMemory) {
  // Two by two pixels of four bytes make 16 bytes, the exact length the raw data cases below rely
  // on.
  std::vector<unsigned char> rgba(2 * 2 * 4, 200);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  CCImage* source = new CCImage();
  ASSERT_TRUE(source->initWithRawData(rgba.data(), int(rgba.size()), 2, 2, 8, false));
  ASSERT_TRUE(source->saveToFile(folder_.path("small.png").c_str(), false));
  source->release();
  std::ifstream in(folder_.path("small.png"), std::ios::binary);
  // The extra parentheses around the first iterator keep the line from being read as a function
  // declaration.
  const std::vector<char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(png.empty());
  // The full userdata gets its own copy of the bytes, and Lua knows its size, which is what the
  // length is checked against.
  std::memcpy(lua_newuserdata(L, png.size()), png.data(), png.size());
  lua_setglobal(L, "png");
  // The light userdata is just the address of the vector's bytes, so png must stay alive and
  // unchanged while scripts use it.
  lua_pushlightuserdata(L, const_cast<char*>(png.data()));
  lua_setglobal(L, "pngAddress");
  std::memcpy(lua_newuserdata(L, rgba.size()), rgba.data(), rgba.size());
  lua_setglobal(L, "pixels");
  run("size = " + std::to_string(png.size()));
  // One byte more than the userdata holds is refused for both formats: size + 1 for the PNG, and
  // 17 for the 16 bytes of raw pixels. A nil in place of the data gives false and not an error.
  for (auto [expression, want] : {
           Case{"CCImage:new_local():initWithImageData(png, size)", "true"},
           {"CCImage:new_local():initWithImageData(png, size + 1)", "false"},
           {"CCImage:new_local():initWithImageData(png, size, kFmtPng, 0, 0, 8)", "true"},
           {"CCImage:new_local():initWithImageData(pngAddress, size)", "true"},
           {"CCImage:new_local():initWithImageData(nil, size)", "false"},
           {"CCImage:new_local():initWithImageData(pixels, 16, kFmtRawData, 2, 2)", "true"},
           {"CCImage:new_local():initWithImageData(pixels, 17, kFmtRawData, 2, 2)", "false"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  run("image = CCImage:new_local() image:initWithImageData(png, size)");
  // The green value of 200 written at the start comes back from the last pixel, so the data was
  // really decoded.
  EXPECT_EQ(eval("image:getWidth() .. 'x' .. image:getHeight() .. ' ' .. image:getColor4B(2, 2).g"), "2x2 200");
  // A Lua string is refused by type, even though it could carry the bytes.
  EXPECT_EQ(errorOf("image:initWithImageData('bytes', 5)"),
            positioned(argumentError("initWithImageData", 2, "string", "userdata")));
}

TEST_F(PlatformBindings, UserDefaultsWithAndWithoutDefaults) {
  run("defaults = CCUserDefault:sharedUserDefault()");
  // A key that was never set gives the caller's default, or false or an empty string when there is
  // none. A nil key gives the default too.
  for (auto [expression, want] : {
           Case{"defaults:getBoolForKey('never')", "false"},
           {"defaults:getBoolForKey('never', true)", "true"},
           {"defaults:getIntegerForKey('never', 5)", "5"},
           {"defaults:getStringForKey('never')", ""},
           {"defaults:getStringForKey('never', 'fallback')", "fallback"},
           {"defaults:getDoubleForKey(nil, 2.5)", "2.5"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The integer setter cuts 7.9 to 7. Setting a value under a nil key only has to run through.
  run("defaults:setIntegerForKey('level', 7.9) defaults:setStringForKey('name', 'ada') defaults:setBoolForKey('on', "
      "true) "
      "defaults:setFloatForKey('f', 0.5) defaults:setDoubleForKey('d', 0.25) defaults:setStringForKey(nil, 'x') "
      "defaults:flush()");
  // Stored values win over the defaults passed with them. The float and the double are added, 0.5
  // + 0.25, so one row covers both getters.
  for (auto [expression, want] : {
           Case{"defaults:getIntegerForKey('level')", "7"},
           {"defaults:getStringForKey('name', 'fallback')", "ada"},
           {"defaults:getBoolForKey('on', false)", "true"},
           {"defaults:getFloatForKey('f') + defaults:getDoubleForKey('d')", "0.75"},
           {"type(CCUserDefault:getXMLFilePath())", "string"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // The default must be a real boolean; a string is not taken for true.
  EXPECT_EQ(errorOf("defaults:getBoolForKey('k', 'yes')"),
            positioned(argumentError("getBoolForKey", 3, "string", "boolean")));
}

// A handle a script keeps across a purge still reaches the store: the purge
// writes what was set, and the next call through any handle reads the file
// again.
TEST_F(PlatformBindings, AUserDefaultsHandleOutlivesAPurge) {
  run("defaults = CCUserDefault:sharedUserDefault() defaults:setStringForKey('name', 'ada') "
      "CCUserDefault:purgeSharedUserDefault()");
  // The file is read from C++ before the next getter call, so the text can only have been written
  // by the purge itself.
  std::ifstream file(folder_.path("UserDefault.plist"));
  const std::string written((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_NE(written.find("<string>ada</string>"), std::string::npos) << written;
  // The stored name is read back through the old handle, and the other rows send each remaining
  // getter through it with a key that was never set.
  for (auto [expression, want] : {
           Case{"defaults:getStringForKey('name')", "ada"},
           {"defaults:getBoolForKey('never', true)", "true"},
           {"defaults:getIntegerForKey('never')", "0"},
           {"defaults:getFloatForKey('never', 0.5)", "0.5"},
           {"defaults:getDoubleForKey('never', 0.25)", "0.25"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  // A purge after each setter forces a write and a fresh read, so a write that dropped the keys
  // already in the file would lose name or level.
  run("CCUserDefault:purgeSharedUserDefault() defaults:setIntegerForKey('level', 3) "
      "CCUserDefault:purgeSharedUserDefault() defaults:setBoolForKey('on', true) defaults:flush() "
      "CCUserDefault:purgeSharedUserDefault()");
  // The shared object a script gets after several purges compares equal to the handle it kept.
  EXPECT_EQ(eval("CCUserDefault:sharedUserDefault() == defaults"), "true");
  EXPECT_EQ(eval("defaults:getIntegerForKey('level') .. ' ' .. tostring(defaults:getBoolForKey('on')) .. ' ' .. "
                 "CCUserDefault:sharedUserDefault():getStringForKey('name')"),
            "3 true ada");
}

TEST_F(PlatformBindings, ApplicationDeviceAndView) {
  // The width of 48 is that of the surface made in SetUp.
  for (auto [expression, want] : {
           Case{"CCDevice:getDPI() > 0", "true"},
           {"CCApplication:sharedApplication()", "nil"},  // no application runs here
           {"CCEGLView:sharedOpenGLView():getFrameSize().width", "48"},
           {"CCEGLView:sharedOpenGLView():getScaleX() > 0", "true"},
       })
    EXPECT_EQ(eval(expression), want) << expression;
  run("view = CCEGLView:sharedOpenGLView() view:setDesignResolutionSize(24, 16, kResolutionExactFit)");
  // The design size of 24 x 16 has the proportions of the 48 x 32 frame, and under exact fit the
  // visible height equals the design height.
  EXPECT_EQ(eval("view:getDesignResolutionSize().width .. ' ' .. view:getVisibleSize().height"), "24 16");
  EXPECT_EQ(eval("view:isScissorEnabled()"), "false");
  run("CCDirector:sharedDirector():getAccelerometer():setAccelerometerInterval(0.5)");
}

// The view stores whatever policy number it is given; a number none of the
// four fitting policies names scales as exact fit does: each axis on its own.
TEST_F(PlatformBindings, AnyResolutionPolicyNumberIsStoredAndUnknownOnesFitExactly) {
  run("view = CCEGLView:sharedOpenGLView()");
  // The 48 x 32 frame over a 24 x 8 design under the policy.
  auto fitted = [&](const std::string& policy) {
    // The policy is applied here, so each call to fitted leaves the view under the policy it was
    // given.
    run("view:setDesignResolutionSize(24, 8, " + policy + ")");
    return eval(
        "view:getScaleX() .. ' ' .. view:getScaleY() .. ' ' .. view:getDesignResolutionSize().width .. 'x' .. "
        "view:getDesignResolutionSize().height .. ' ' .. view:getVisibleSize().width .. 'x' .. "
        "view:getVisibleSize().height .. ' ' .. view:getViewPortRect().size.width");
  };
  const std::string exact = fitted("kResolutionExactFit");
  const std::string showAll = fitted("kResolutionShowAll");
  const std::string fixedHeight = fitted("kResolutionFixedHeight");
  // Exact fit scales each axis by itself: 48 / 24 = 2 across and 32 / 8 = 4 down. The two checks
  // after it make sure the other policies give different strings, since otherwise the comparisons
  // below could not tell them apart.
  ASSERT_EQ(exact, "2 4 24x8 24x8 48");
  ASSERT_NE(showAll, exact);
  ASSERT_NE(fixedHeight, exact);
  // like points at one of the strings measured above, which are locals that outlive the loop.
  struct PolicyCase {
    const char* given;
    int stored;
    const std::string* like;
  };
  // Fractions are cut towards zero, so 3.9 is stored as 3 and acts as fixed height, while -0.5 is
  // stored as 0. The numbers 9, -4 and 5 are stored as they are and scale like exact fit.
  for (auto [given, stored, like] : {PolicyCase{"2", 2, &showAll},
                                     {"9", 9, &exact},
                                     {"-4", -4, &exact},
                                     {"kResolutionUnKnown", 5, &exact},
                                     {"3.9", 3, &fixedHeight},
                                     {"-0.5", 0, &exact}}) {
    EXPECT_EQ(errorOf(std::string("view:setDesignResolutionSize(24, 8, ") + given + ")"), "<no error>") << given;
    // The number is read from the C++ view, because the Lua results show only how the view scales
    // and not what was stored.
    EXPECT_EQ(int(gl_->glView()->getResolutionPolicy()), stored) << given;
    EXPECT_EQ(fitted(given), *like) << given;
  }
}

}  // namespace
}  // namespace cocos2d::testing
