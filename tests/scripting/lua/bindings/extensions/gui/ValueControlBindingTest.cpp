// The Lua API of value controls and colour records, through the real host.

#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/script/ScriptListenerRun.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "extensions/controls/CCControlSaturationBrightnessPicker.h"
#include "extensions/controls/CCControlUtils.h"
#include "scripting/lua/bindings/LuaBindingSupport.h"
#include "support/CapturedStdout.h"
#include "support/HeadlessGL.h"
#include "support/LogText.h"
#include "support/ReusedLuaMemory.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// Without the environment variable the folder is taken relative to the working directory, as
// "./fixtures/". The result ends in a slash, so scripts can append a bare file name.
std::string fixtureFolder() {
  const char* folder = std::getenv("VARNOWE_CONTROL_FIXTURES");
  return std::string(folder != nullptr ? folder : ".") + "/fixtures/";
}

// Gives each test a headless GL context, a Lua state from BindingTest, and two Lua globals:
// folder, the fixture path, and image(name), which makes a sprite from a file there. Sprites and
// labels need textures, so the context is made before any script runs.
class ValueControlBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(64, 48, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    // The file utilities are shared by the whole process. The paths are copied before the demo
    // folder is added, so that TearDown can put them back and no other test sees that folder.
    searchPaths_ = CCFileUtils::sharedFileUtils()->getSearchPaths();
    if (const char* demo = std::getenv("VARNOWE_DEMO_RESOURCES"))
      CCFileUtils::sharedFileUtils()->addSearchPath((std::string(demo) + "/").c_str());
    BindingTest::SetUp();
    // The path is pasted into a single-quoted Lua literal, so it must hold no quote or backslash.
    run("folder = '" + fixtureFolder() +
        "' "
        "function image(name) return CCSprite:create(folder .. name) end");
  }

  void TearDown() override {
    // Cached frames hold textures, so the cache is emptied while the GL context still exists.
    CCSpriteFrameCache::purgeSharedSpriteFrameCache();
    CCFileUtils::sharedFileUtils()->setSearchPaths(searchPaths_);
    gl_.reset();
    BindingTest::TearDown();
  }

  // The error text without tolua's argument line.
  std::string errorHead(const std::string& code) {
    // For a message of one line, find gives npos and substr then returns the whole text.
    const std::string message = errorOf(code);
    return message.substr(0, message.find('\n'));
  }

  std::unique_ptr<HeadlessGL> gl_;
  std::vector<std::string> searchPaths_;
};

TEST_F(ValueControlBinding, ClassTree) {
  for (const char* name :
       {"CCControlColourPicker", "CCControlHuePicker", "CCControlPotentiometer", "CCControlSaturationBrightnessPicker",
        "CCControlSlider", "CCControlStepper", "CCControlSwitch"}) {
    // Two metatable steps up from the class must land where one step up from CCControl does, which
    // is so when CCControl is its direct base. The missing new means that scripts get these
    // controls from create alone.
    EXPECT_EQ(eval(std::string("getmetatable(getmetatable(") + name + ")) == getmetatable(CCControl)"), "true") << name;
    EXPECT_EQ(eval(std::string(name) + ".new"), "nil") << name;
  }
  EXPECT_EQ(eval("type(CCControlUtils.HSVfromRGB) .. ' ' .. tostring(HSV.new) .. ' ' .. tostring(RGBA.new)"),
            "function nil nil");
}

TEST_F(ValueControlBinding, SliderValuesAreFloatsAndCreateTriesFilesThenSprites) {
  // The same create takes three file names or three sprites. Both forms are run, since the binding
  // picks the overload by argument type.
  run("s = CCControlSlider:create(folder .. 'track.png', folder .. 'progress.png', folder .. 'thumb.png') "
      "t = CCControlSlider:create(image('track.png'), image('progress.png'), image('thumb.png')) "
      "s:setMaximumValue(1) s:setValue(0.3)");
  EXPECT_EQ(eval("tolua.type(s) .. ' ' .. tolua.type(t)"), "CCControlSlider CCControlSlider");
  // The slider keeps a float: 0.3 is rounded to the nearest float and widened again on the way
  // back. With %.17g the difference shows, where Lua's usual shorter output would hide it.
  EXPECT_EQ(eval("string.format('%.17g', s:getValue())"), "0.30000001192092896");
  EXPECT_EQ(eval("t:getContentSize().width"), "200");
  // 0.25 and 0.5 are exact as floats, so they print plainly. The allowed range is separate from
  // the range itself, which stays 0 to 1.
  run("s:setMinimumAllowedValue(0.25) s:setMaximumAllowedValue(0.5)");
  EXPECT_EQ(eval("s:getMinimumAllowedValue() .. ' ' .. s:getMaximumAllowedValue()"), "0.25 0.5");
  EXPECT_EQ(eval("s:getMinimumValue() .. ' ' .. s:getMaximumValue()"), "0 1");
  // 0/0 is not a number, and every ordering comparison with it is false, so comparing against the
  // limits alone would not catch it. The 0 expected is the minimum, not the allowed minimum of
  // 0.25.
  run("s:setValue(0/0)");
  EXPECT_EQ(eval("s:getValue()"), "0") << "not a number becomes the minimum";
  // Two arguments fit neither overload, so this is a Lua error, whereas a well-formed call whose
  // image is missing gives nil.
  EXPECT_EQ(errorHead("CCControlSlider:create(folder .. 'track.png', folder .. 'thumb.png')"),
            positioned("error in function 'create'."));
  EXPECT_EQ(errorHead("s:setValue('x')"), positioned("error in function 'setValue'."));
  // Called with a dot and a nil self, the method reports the self and not an argument. This
  // message has no full stop at its end.
  EXPECT_EQ(errorHead("CCControlSlider.getValue(nil)"), positioned("invalid 'self' in function 'getValue'"));
}

TEST_F(ValueControlBinding, CreatorsGiveNilForMissingImagesAndSprites) {
  CapturedStdout log;
  EXPECT_EQ(eval("CCControlSlider:create('nope.png', folder .. 'progress.png', folder .. 'thumb.png')"), "nil");
  // A nil in a sprite's place passes the binding's type check. The creator itself then refuses it,
  // so the script gets nil and no Lua error.
  EXPECT_EQ(eval("CCControlSlider:create(image('track.png'), nil, image('thumb.png'))"), "nil");
  EXPECT_EQ(eval("CCControlStepper:create(nil, image('stepper.png'))"), "nil");
  EXPECT_EQ(eval("CCControlSwitch:create(nil, image('switch-on.png'), image('switch-off.png'), "
                 "image('switch-thumb.png'))"),
            "nil");
  EXPECT_EQ(eval("CCControlPotentiometer:create(folder .. 'knob.png', 'nope.png', folder .. 'knob.png')"), "nil");
  for (const char* name : {"CCControlSlider", "CCControlStepper", "CCControlSwitch"})
    EXPECT_NE(log.text().find(name), std::string::npos) << name;
  // A missing image is its reader's one line, once however many controls name it.
  EXPECT_EQ(occurrences(log.text(), "image \"nope.png\" cannot be read: it is missing"), 1) << log.text();
}

TEST_F(ValueControlBinding, StepperValuesPassUnchanged) {
  run("st = CCControlStepper:create(image('stepper.png'), image('stepper.png')) "
      "st:setMinimumValue(-1) st:setMaximumValue(1) st:setStepValue(0.1) st:setValue(0.3)");
  // The stepper keeps doubles, so 0.3 comes back as the very number the script wrote and the ==
  // below holds. The slider's float would fail both checks.
  EXPECT_EQ(eval("string.format('%.17g', st:getValue())"), "0.29999999999999999");
  EXPECT_EQ(eval("st:getValue() == 0.3"), "true");
  // The first call moves the value to 0.5 and sends nothing. The second asks for 2, is clamped to
  // the maximum of 1 and sends once, hence one event and a value of 1.
  run("seen = 0 st:addHandleOfControlEvent(function() seen = seen + 1 end, CCControlEventValueChanged) "
      "st:setValueWithSendingEvent(0.5, false) st:setValueWithSendingEvent(2, true)");
  EXPECT_EQ(eval("seen .. ' ' .. st:getValue()"), "1 1");
  // With wrapping on, a value below the minimum of -1 goes to the other end, the maximum of 1,
  // instead of being clamped to -1.
  run("st:setWraps(true) st:setValue(-3)");
  EXPECT_EQ(eval("st:getValue() .. ' ' .. tostring(st:isContinuous())"), "1 true");
  // The flag has no default: leaving it out is an error, not a silent false.
  EXPECT_EQ(errorHead("st:setValueWithSendingEvent(1)"), positioned("error in function 'setValueWithSendingEvent'."));
  EXPECT_EQ(errorHead("CCControlStepper.setValueWithSendingEvent(nil, 1, true)"),
            positioned("invalid 'self' in function 'setValueWithSendingEvent'"));
}

TEST_F(ValueControlBinding, SwitchSetOnOverloads) {
  // Each label is made here and stored in a Lua global of the same name as its text, for the
  // six-argument create below.
  for (const char* name : {"onLabel", "offLabel"}) {
    luaPushEngineObject(L, CCLabelTTF::create(name, "Arial", 12), "CCLabelTTF");
    lua_setglobal(L, name);
  }
  run("sw = CCControlSwitch:create(image('switch-mask.png'), image('switch-on.png'), image('switch-off.png'), "
      "image('switch-thumb.png')) "
      "labelled = CCControlSwitch:create(image('switch-mask.png'), image('switch-on.png'), "
      "image('switch-off.png'), image('switch-thumb.png'), onLabel, offLabel)");
  EXPECT_EQ(eval("tolua.type(labelled) .. ' ' .. tostring(sw:isOn()) .. ' ' .. tostring(sw:hasMoved())"),
            "CCControlSwitch true false");
  // Without the second argument the switch changes at once, so no action is running right after
  // the call.
  run("sw:setOn(false)");
  EXPECT_EQ(eval("tostring(sw:isOn()) .. ' ' .. sw:numberOfRunningActions()"), "false 0");
  run("sw:setOn(true, nil)");
  EXPECT_EQ(eval("tostring(sw:isOn()) .. ' ' .. sw:numberOfRunningActions()"), "true 0") << "nil animates nothing";
  EXPECT_EQ(errorHead("sw:setOn()"), positioned("error in function 'setOn'."));
  EXPECT_EQ(errorHead("sw:setOn('yes')"), positioned("error in function 'setOn'."));
  EXPECT_EQ(errorHead("CCControlSwitch:create(image('switch-mask.png'))"), positioned("error in function 'create'."));
}

TEST_F(ValueControlBinding, PotentiometerAndPickers) {
  run("p = CCControlPotentiometer:create(folder .. 'knob.png', folder .. 'knob.png', folder .. 'knob.png') "
      "p:setMaximumValue(3) p:setValue(0.3)");
  EXPECT_EQ(eval("string.format('%.17g', p:getValue()) .. ' ' .. p:getMinimumValue()"), "0.30000001192092896 0");
  // A minimum of 5 lies above the maximum of 3, so the maximum moves to 6, one above the new
  // minimum. The value follows to the maximum, not to the minimum.
  run("p:setMinimumValue(5)");
  EXPECT_EQ(eval("p:getValue() .. ' ' .. p:getMaximumValue()"), "6 6");

  run("c = CCControlColourPicker:create() c:setColor(ccc3(0, 255, 0))");
  EXPECT_EQ(eval("tolua.type(c)"), "CCControlColourPicker");
  // A colour has to be there: nil raises an error here, unlike a nil sprite given to a creator.
  EXPECT_EQ(errorHead("c:setColor(nil)"), positioned("error in function 'setColor'."));
  run("holder = CCNode:create() "
      "hue = CCControlHuePicker:create(holder, CCPoint(0, 0)) hue:setHue(90) "
      "sb = CCControlSaturationBrightnessPicker:create(holder, ccp(10, 10))");
  // A hue of 90 out of 360 degrees is 0.25. The six children are what the two creators put into
  // holder.
  EXPECT_EQ(eval("hue:getHue() .. ' ' .. hue:getHuePercentage() .. ' ' .. holder:getChildrenCount()"), "90 0.25 6");
  EXPECT_EQ(eval("sb:getSaturation() .. ' ' .. sb:getBrightness()"), "0 0");
  EXPECT_EQ(errorHead("CCControlHuePicker:create(holder, nil)"), positioned("error in function 'create'."));
  // The script holds its own reference to sb alone. Popping the pool drops what autorelease still
  // kept alive, so the other objects made above must not be used after it.
  run("sb:retain() holder:removeAllChildrenWithCleanup(true)");
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  // Both calls reach the picker's sprites, which the holder has let go by now; only references of
  // the picker's own can keep them alive.
  run("sb:setEnabled(false) sb:setEnabled(true)");
  EXPECT_EQ(eval("sb:getSaturation()"), "0") << "the picker keeps its sprites";
  // Balances the retain above; the global is cleared as well, so that no script can reach the
  // picker afterwards.
  run("sb:release() sb = nil");
  CapturedStdout log;
  EXPECT_EQ(eval("CCControlSaturationBrightnessPicker:create(nil, ccp(0, 0))"), "nil");
  EXPECT_EQ(eval("CCControlHuePicker:create(nil, ccp(0, 0))"), "nil");
  EXPECT_NE(log.text().find("the target node is null"), std::string::npos);
}

// A listener that sets its own control again, or both of two controls that
// share it, is called as plain code calls it: where plain code ends, it is
// told every set and nothing is said; where it never would (every setter
// sends, also an unchanged value), it is told the loop's depth of sets, with
// one line naming the control, and no Lua error.
TEST_F(ValueControlBinding, AListenerThatSetsItsOwnControlIsCalledAsPlainCodeCallsItUntilTheCut) {
  // note writes "tag:value" into seen through the global value, which each case sets to the getter
  // it needs. The tag tells apart the controls that share a listener.
  run("function slider(tag) local s = CCControlSlider:create(image('track.png'), image('progress.png'), "
      "image('thumb.png')) s:setMaximumValue(10) s:setTag(tag) return s end "
      "function note(s) seen[#seen + 1] = s:getTag() .. ':' .. string.format('%g', value(s)) end "
      "function on(control, listener) control:addHandleOfControlEvent(listener, CCControlEventValueChanged) end");
  const int depth = ScriptListenerRun::kLoopDepth;
  struct Case {
    const char* make;
    const char* act;
    // What the listeners are told first, and how often they are told.
    const char* seenFirst;
    // Counted over all controls of the case together, not for each one.
    int told;
    // The control that the log line must name, or null for a case that ends by itself and must log
    // nothing.
    const char* named;
  };
  for (const Case& c : {
           // 3.4 is rounded to floor(3.9) = 3 and set. From then on floor(3.5) = 3 is set again
           // and again, and as an unchanged value is sent too, the calls never end by themselves.
           Case{"a = slider(1) value = a.getValue "
                "on(a, function(_, s) note(s) s:setValue(math.floor(s:getValue() + 0.5)) end)",
                "a:setValue(3.4)", "1:3.4 1:3 1:3", depth, "CCControlSlider (tag 1)"},
           {"a = slider(2) b = slider(3) value = a.getValue "
            "local function both(_, s) note(s) local v = math.floor(s:getValue() + 0.5) a:setValue(v) b:setValue(v) "
            "end on(a, both) on(b, both)",
            "a:setValue(4.4)", "2:4.4 2:4 2:4", depth, "CCControlSlider (tag 2)"},
           // Each control a function of its own, made by one piece of source.
           {"a = slider(8) b = slider(9) value = a.getValue "
            "for _, control in ipairs({a, b}) do on(control, function(_, s) note(s) "
            "  local v = math.floor(s:getValue() + 0.5) a:setValue(v) b:setValue(v) end) end",
            "a:setValue(4.4)", "8:4.4 8:4 8:4", depth, "CCControlSlider (tag 8)"},
           // Sets a from b's listener only when it differs: plain code ends.
           {"a = slider(6) b = slider(7) value = a.getValue\n"
            "on(a, function(_, s) note(s) local v = math.floor(s:getValue() + 0.5) "
            "  if v ~= s:getValue() then a:setValue(v) end b:setValue(a:getValue()) end)\n"
            "on(b, function(_, s) note(s) if a:getValue() ~= s:getValue() then a:setValue(s:getValue()) end end)",
            "a:setValue(4.4)", "6:4.4 6:4 7:4 7:4", 4, nullptr},
           {"a = CCControlSwitch:create(image('switch-mask.png'), image('switch-on.png'), image('switch-off.png'), "
            "image('switch-thumb.png')) a:setTag(4) value = function(s) return s:isOn() and 1 or 0 end "
            "on(a, function(_, s) note(s) s:setOn(not s:isOn()) end)",
            "a:setOn(false)", "4:0 4:1 4:0", depth, "CCControlSwitch (tag 4)"},
           // At its maximum the stepper clamps, and sends the value again.
           {"a = CCControlStepper:create(image('stepper.png'), image('stepper.png')) a:setTag(5) "
            "a:setMaximumValue(3) value = a.getValue on(a, function(_, s) note(s) s:setValue(s:getValue() + 1) end)",
            "a:setValue(0)", "5:0 5:1 5:2 5:3 5:3", depth, "CCControlStepper (tag 5)"},
           {"a = slider(10) value = a.getMaximumValue "
            "on(a, function(_, s) note(s) if s:getMaximumValue() < 14 then s:setMaximumValue(s:getMaximumValue() + 1) "
            "end end)",
            "a:setMaximumValue(11)", "10:11 10:12 10:13 10:14", 4, nullptr},
       }) {
    run(std::string("seen = {} ") + c.make);
    // Capturing starts after the controls are made, so only lines caused by the act are counted.
    CapturedStdout log;
    run(c.act);
    const std::string text = log.text();
    const std::string first = c.seenFirst;
    // Only the start is compared, because a case that is cut goes on repeating up to the loop
    // depth.
    EXPECT_EQ(eval("table.concat(seen, ' ')").substr(0, first.size()), first) << c.make;
    EXPECT_EQ(eval("#seen"), std::to_string(c.told)) << c.make;
    if (c.named != nullptr) {
      // The text stops at the opening quote because Lua names a chunk run from a string by its
      // source, which differs from case to case.
      EXPECT_EQ(occurrences(text, std::string("Cocos2d: ") + c.named +
                                      ": the CCControlEventValueChanged call of the function at [string \""),
                1)
          << text;
      EXPECT_EQ(
          occurrences(text, " is held back, " + std::to_string(depth) +
                                " listener calls deep in calls that "
                                "re-enter; nothing raised inside the outermost of them reaches a listener until it "
                                "returns"),
          1)
          << text;
    } else {
      // With sliders 6 and 7, 4.4 makes a set itself to 4; that inner call sets b to 4, and the
      // outer one then sets b again: four calls. With slider 10 the maximum climbs from 11 to 14,
      // where the listener stops.
      EXPECT_EQ(occurrences(text, "held back"), 0) << text;
    }
    EXPECT_EQ(occurrences(text, "LUA ERROR"), 0) << text;
  }
}

// A game replaces a slider's runaway listener in the frame that cut it: it
// removes it, collects, and gives the slider a guarded closure, which Lua
// makes where the runaway was. The new listener hears the sets of that
// frame; the runaway stays closed to nothing but itself.
TEST_F(ValueControlBinding, AListenerThatReplacesACutOneInItsFrameHearsItsSetsWhateverItsAddress) {
  ReusedLuaMemory memory(L);
  run("a = CCControlSlider:create(image('track.png'), image('progress.png'), image('thumb.png')) "
      "a:setMaximumValue(10) a:setTag(11) heard = {} calls = 0 "
      "runaway = function(_, s) calls = calls + 1 s:setValue(math.floor(s:getValue() + 0.5)) end "
      "a:addHandleOfControlEvent(runaway, CCControlEventValueChanged)");
  // The address serves only as an identity. It keeps no reference, so the function can still be
  // collected, and the pop leaves the Lua stack as it was.
  auto addressOf = [this](const char* global) {
    lua_getglobal(L, global);
    const void* address = lua_topointer(L, -1);
    lua_pop(L, 1);
    return address;
  };
  const void* runaway = addressOf("runaway");
  const void* replacement = nullptr;
  std::string said;
  {
    CapturedStdout log;
    // Lives across the cut, the replacement and the later sets, so that all of them fall in one
    // frame.
    ScriptListenerRun::Frame frame;
    run("a:setValue(3.4)");
    // Comes before the collection, as it is the runaway's memory that the next closure is to
    // receive.
    memory.reuse(runaway);
    // The control's reference and the global must both go before the collection. Either one would
    // keep the runaway alive and its address taken.
    run("a:removeHandleOfControlEvent(CCControlEventValueChanged) runaway = nil collectgarbage('collect') "
        "guarded = function(_, s) "
        "  heard[#heard + 1] = s:getValue() "
        "  local v = math.floor(s:getValue() + 0.5) if v ~= s:getValue() then s:setValue(v) end "
        "end "
        "a:addHandleOfControlEvent(guarded, CCControlEventValueChanged)");
    replacement = addressOf("guarded");
    // 7 is already whole, so the guarded listener hears it once. 5.4 is heard as the nearest
    // float, then set to 5 and heard again, which makes three entries.
    run("a:setValue(7) a:setValue(5.4)");
    said = log.text();
  }
  EXPECT_EQ(eval("calls"), std::to_string(ScriptListenerRun::kLoopDepth));
  // Fatal, since with a different address the checks below would not show that a reused one is
  // handled.
  ASSERT_EQ(replacement, runaway) << "made where the runaway was";
  EXPECT_EQ(eval("table.concat(heard, ' ')"), "7 5.4000000953674 5");
  EXPECT_EQ(occurrences(said, "held back"), 1) << said;
}

// Scripts have no constructor of the records: the first comes from here,
// owned by Lua as the helpers' results are.
TEST_F(ValueControlBinding, ColourRecords) {
  tolua_pushusertype(L, new extension::RGBA{1, 0, 1, 1}, "RGBA");
  // The index is that of the record just pushed, so this has to come before lua_setglobal takes it
  // off the stack.
  tolua_register_gc(L, lua_gettop(L));
  lua_setglobal(L, "magenta");
  run("hsv = CCControlUtils:HSVfromRGB(magenta) other = CCControlUtils:HSVfromRGB(magenta)");
  EXPECT_EQ(eval("tolua.type(hsv) .. ' ' .. hsv.h .. ' ' .. hsv.s .. ' ' .. hsv.v"), "HSV 300 1 1");
  // Changing hsv must leave other at 300. The hue 120.25 lies just past pure green, so blue is
  // 0.25 / 60, about 0.0042.
  run("hsv.h = 120.25 back = CCControlUtils:RGBfromHSV(hsv)");
  EXPECT_EQ(eval("other.h .. ' ' .. magenta.r"), "300 1") << "each result is a record of its own";
  EXPECT_EQ(eval("tolua.type(back) .. ' ' .. string.format('%.4f %.4f %.4f %g', back.r, back.g, back.b, back.a)"),
            "RGBA 0.0000 1.0000 0.0042 1");
  run("hsv.h = 0.1");
  EXPECT_EQ(eval("string.format('%.17g', hsv.h)"), "0.10000000000000001") << "doubles pass unchanged";

  // A refused write to a field carries no script position, so the text is compared without
  // positioned.
  for (const char* write : {"hsv.h = {}", "hsv.s = true", "back.a = 'x'"})
    EXPECT_EQ(errorHead(write), "invalid type in variable assignment.") << write;
  EXPECT_EQ(eval("hsv.s .. ' ' .. back.a"), "1 1") << "the fields stay";
  EXPECT_EQ(errorHead("CCControlUtils:HSVfromRGB(nil)"), positioned("error in function 'HSVfromRGB'."));
  // Both records are plain numbers inside, but the binding checks the type name, so an RGBA is not
  // taken for an HSV.
  EXPECT_EQ(errorHead("CCControlUtils:RGBfromHSV(magenta)"), positioned("error in function 'RGBfromHSV'."));

  // The union reaches from the lower left corner (0, 0) to the farthest edges, x = 5 + 10 = 15 and
  // y = 20 + 10 = 30.
  run("u = CCControlUtils:CCRectUnion(CCRect(0, 0, 10, 10), CCRect(5, 20, 10, 10))");
  EXPECT_EQ(eval("u.origin.x .. ' ' .. u.origin.y .. ' ' .. u.size.width .. ' ' .. u.size.height"), "0 0 15 30");
  EXPECT_EQ(errorHead("CCControlUtils:CCRectUnion(CCRect(0, 0, 1, 1), nil)"),
            positioned("error in function 'CCRectUnion'."));
  // Drops the last references and collects, so that Lua frees these records within this test.
  run("hsv = nil other = nil back = nil magenta = nil collectgarbage()");
}

}  // namespace
}  // namespace cocos2d::testing
