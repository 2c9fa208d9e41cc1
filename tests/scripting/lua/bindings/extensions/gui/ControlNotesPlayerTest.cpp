// What the reference's notes say of the GUI controls (where each is placed,
// which events it sends, the sizes of a switch's images, what a colour picker
// needs), against games the player runs with its input scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/ios/Player.h"
#include "app/ios/PlayerTestSupport.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/HostSettings.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "support/CapturedStdout.h"
#include "support/GuideBlocks.h"
#include "support/TestEnvironment.h"

namespace cocos2d::testing {
namespace {

std::string fixtures() { return fromEnvironment("VARNOWE_CONTROL_FIXTURES") + "/fixtures/"; }

std::string reference() { return readText(fromEnvironment("VARNOWE_LUA_API_DOC")); }

// The paragraph under a class's heading in the reference.
std::string classNote(const std::string& className) {
  const std::string text = reference();
  const size_t heading = text.find("\n### " + className + "\n");
  if (heading == std::string::npos) return "";
  const size_t start = text.find("\n\n", text.find("Lua base:", heading)) + 2;
  return text.substr(start, text.find('\n', start) - start);
}

// The colour picker's sheet, copied from the demo's resource root.
Scripts pickerSheet() {
  const std::string demo = fromEnvironment("VARNOWE_DEMO_RESOURCES") + "/extensions/";
  return {{"extensions/CCControlColourPickerSpriteSheet.plist", demo + "CCControlColourPickerSpriteSheet.plist"},
          {"extensions/CCControlColourPickerSpriteSheet.png", demo + "CCControlColourPickerSpriteSheet.png"}};
}

// A game of one main.lua on a square screen of one pixel per point, playing
// an input script; the player runs until it is dropped.
class Game {
 public:
  Game(const std::string& main, const std::string& input, int side, const Scripts& files = {}) {
    RunLoop::main().reset();
    HostSettings::shared().clear();
    for (const auto& [name, source] : files) {
      std::filesystem::create_directories(std::filesystem::path(root_.path() + "/" + name).parent_path());
      std::filesystem::copy_file(source, root_.path() + "/" + name);
    }
    packed_ = root_.pack("game.zip", {{"main.lua", "local folder = '" + fixtures() + "'\n" + main}});
    PlayerOptions options;
    options.resourceRoot = root_.path();
    options.backend = "headless";
    options.width = float(side);
    options.height = float(side);
    options.scale = 1;
    options.inputScript = root_.writeFile("input.txt", input);
    player_ = std::make_unique<Player>(options);
  }
  ~Game() {
    player_.reset();
    CCFileUtils::purgeFileUtils();
    HostSettings::shared().clear();
  }

  bool start() { return packed_ && player_->start(); }
  void runFrames(int count) { player_->runFrames(count); }
  // The colour of a point of the screen, its y upward.
  std::string colourAt(int x, int y) {
    const std::string shot = root_.file("shot.png");
    if (!player_->saveScreenshot(shot)) return "no screenshot";
    CCImage image;
    if (!image.initWithImageFile(shot.c_str())) return "unreadable";
    const unsigned char* pixel = image.getData() + (size_t(image.getHeight() - 1 - y) * image.getWidth() + x) * 4;
    const auto level = [](unsigned char c) { return c > 200 ? '1' : c < 50 ? '0' : '?'; };
    return std::string{level(pixel[0]), level(pixel[1]), level(pixel[2])};
  }

 private:
  ResourceRoot root_;
  bool packed_ = false;
  RecordingDelegate application_;
  std::unique_ptr<Player> player_;
};

// Every control of a 480-point screen with a listener on each of the nine
// events, worked by taps and drags: what each heard.
const char* const kEveryControl = R"(
  local scene = CCScene:create()
  local function image(name, w, h)
    return w and CCSprite:create(folder .. name, CCRect(0, 0, w, h)) or CCSprite:create(folder .. name)
  end
  heard = {}
  belowHeard = 0
  local below = CCLayer:create()
  below:setTouchEnabled(true)
  below:addNodeEventListener(NODE_TOUCH_EVENT, function(event)
    if event.name == "began" then belowHeard = belowHeard + 1 end
    return true
  end)
  scene:addChild(below)
  local function listen(name, control)
    heard[name] = ""
    for bit = 0, 8 do
      local event = 2 ^ bit
      control:addHandleOfControlEvent(function() heard[name] = heard[name] .. event .. " " end, event)
    end
    scene:addChild(control)
    return control
  end
  button = listen("button", CCControlButton:create("OK", "Arial", 24))
  button:setPosition(200, 360)
  slider = listen("slider", CCControlSlider:create(folder .. "track.png", folder .. "progress.png",
                                                   folder .. "thumb.png"))
  slider:setMaximumValue(200)
  slider:setPosition(20, 420)
  switch = listen("switch", CCControlSwitch:create(image("switch-mask.png"), image("switch-on.png", 60, 40),
                                                   image("switch-off.png", 60, 40), image("switch-thumb.png")))
  switch:setPosition(350, 435)
  stepper = listen("stepper", CCControlStepper:create(image("stepper.png"), image("stepper.png")))
  stepper:setPosition(20, 340)
  knob = listen("knob", CCControlPotentiometer:create(folder .. "knob.png", folder .. "knob.png",
                                                      folder .. "knob.png"))
  knob:setPosition(350, 330)
  picker = listen("picker", CCControlColourPicker:create())
  picker:setPosition(120, 140)
  for name in pairs(heard) do heard[name] = "" end
  CCDirector:sharedDirector():runWithScene(scene)
)";

std::string heard(const char* name) { return luaValue(std::string("heard.") + name); }

// Buttons send the touch events, the value controls ValueChanged alone: a
// tap, a drag or a turn of each, at view rows counted from the top.
TEST(ControlNotesThroughThePlayer, EachControlSendsTheEventsItsNoteLists) {
  Game game(kEveryControl,
            "5 began 0 200 120\n6 ended 0 200 120\n"                        // the button
            "10 began 0 30 45\n11 moved 0 120 45\n12 ended 0 120 45\n"      // the slider
            "20 began 0 330 45\n21 ended 0 330 45\n"                        // the switch
            "30 began 0 90 120\n31 ended 0 90 120\n"                        // the stepper's plus half
            "40 began 0 350 110\n41 moved 0 390 150\n42 ended 0 390 150\n"  // a quarter turn of the knob
            "50 began 0 180 340\n51 ended 0 180 340\n",                     // the picker's ring
            480, pickerSheet());
  ASSERT_TRUE(game.start());
  game.runFrames(60);
  EXPECT_EQ(heard("button"), "1 32 ");
  EXPECT_EQ(heard("slider"), "256 256 256 ");
  EXPECT_EQ(heard("switch"), "256 ");
  EXPECT_EQ(heard("stepper"), "256 ");
  EXPECT_EQ(heard("knob"), "256 ");
  EXPECT_EQ(heard("picker"), "256 ");
  EXPECT_EQ(luaValue("switch:isOn()"), "false");
  EXPECT_EQ(luaValue("stepper:getValue()"), "1");
  EXPECT_NEAR(std::stod(luaValue("knob:getValue()")), 0.25, 1e-3);

  // Setters send as the notes say, unchanged values too; setColor sends nothing.
  luaValue(
      "(function() for name in pairs(heard) do heard[name] = '' end\n"
      "  slider:setValue(slider:getValue()) switch:setOn(false) stepper:setValue(1) knob:setValue(0.25)\n"
      "  picker:setColor(ccc3(0, 255, 0)) end)()");
  for (const char* name : {"slider", "switch", "stepper", "knob"}) EXPECT_EQ(heard(name), "256 ") << name;
  EXPECT_EQ(heard("picker"), "");

  const std::string listeners = reference();
  EXPECT_NE(listeners.find("Buttons and edit boxes send the touch events (`CCControlEventTouchDown` to "
                           "`CCControlEventTouchCancel`), never `CCControlEventValueChanged`; sliders, switches, "
                           "steppers, colour pickers and potentiometers send only `CCControlEventValueChanged` (each "
                           "class's note says when)."),
            std::string::npos);
  for (const char* name :
       {"CCControlSlider", "CCControlSwitch", "CCControlStepper", "CCControlPotentiometer", "CCControlColourPicker"}) {
    const std::string note = classNote(name);
    EXPECT_TRUE(note.find("sends only `CCControlEventValueChanged`") != std::string::npos ||
                note.find("sends `CCControlEventValueChanged` and no other event") != std::string::npos)
        << name << ": " << note;
  }
}

// Slider and stepper by their lower-left corner, the switch by its centre,
// the knob and the picker drawn centred on their position while their anchor
// reads (0, 0): taps at a point the note puts inside each, and one beside it.
TEST(ControlNotesThroughThePlayer, ControlsArePlacedAsTheirNotesSay) {
  Game game(kEveryControl,
            "5 began 0 24 57\n6 ended 0 24 57\n"      // slider: (24, 423), just inside its corner
            "8 began 0 6 57\n9 ended 0 6 57\n"        // slider: (6, 423), past half a thumb left of it
            "11 began 0 24 136\n12 ended 0 24 136\n"  // stepper: (24, 344), just inside its corner
            "14 began 0 15 136\n15 ended 0 15 136\n"  // stepper: (15, 344), left of it
            "17 began 0 313 45\n18 ended 0 313 45\n"  // switch: (313, 435), 37 left of its centre
            "30 began 0 395 45\n31 ended 0 395 45\n"  // switch: (395, 435), 45 right of its centre
            "33 began 0 350 105\n34 moved 0 395 150\n35 ended 0 395 150\n"  // knob: from 45 above its centre
            "37 began 0 395 105\n38 moved 0 350 60\n39 ended 0 350 60\n"    // knob: from its box's corner
            "41 began 0 181 340\n42 ended 0 181 340\n"   // picker: 61 right of its ring's centre (110, 140)
            "44 began 0 420 80\n45 ended 0 420 80\n"     // (420, 400): up and right of the knob's image
            "47 began 0 240 240\n48 ended 0 240 240\n",  // (240, 240): up and right of the picker's panel
            480, pickerSheet());
  ASSERT_TRUE(game.start());
  game.runFrames(50);
  EXPECT_EQ(heard("slider"), "256 256 ") << "one tap inside, starting and ending";
  EXPECT_EQ(heard("stepper"), "256 ");
  EXPECT_EQ(heard("switch"), "256 ");
  EXPECT_EQ(heard("knob"), "256 ");
  EXPECT_EQ(heard("picker"), "256 ");
  EXPECT_EQ(luaValue("belowHeard"), "5")
      << "the taps beside the slider, the stepper, the switch, the knob and the picker";
  struct Anchor {
    const char* control;
    const char* anchor;
  };
  for (auto [control, anchor] :
       {Anchor{"slider", "0 0"}, {"stepper", "0 0"}, {"switch", "0.5 0.5"}, {"knob", "0 0"}, {"picker", "0 0"}})
    EXPECT_EQ(luaValue(std::string(control) + ":getAnchorPoint().x .. ' ' .. " + control + ":getAnchorPoint().y"),
              anchor)
        << control;

  EXPECT_EQ(classNote("CCControlSlider").rfind("Placed by its lower-left corner: `getAnchorPoint()` answers (0, 0)", 0),
            0u);
  EXPECT_EQ(
      classNote("CCControlStepper").rfind("Placed by its lower-left corner: `getAnchorPoint()` answers (0, 0)", 0), 0u);
  EXPECT_EQ(classNote("CCControlSwitch").rfind("Placed by its centre: `getAnchorPoint()` answers (0.5, 0.5)", 0), 0u);
  for (const char* name : {"CCControlPotentiometer", "CCControlColourPicker"})
    EXPECT_EQ(classNote(name).rfind("Drawn centred on `getPosition()`, though `getAnchorPoint()` answers (0, 0)", 0),
              0u)
        << name;
  EXPECT_NE(readText(fromEnvironment("VARNOWE_CONTROLS_PAGE"))
                .find("- A colour picker and a potentiometer take touches only where they are drawn, centred on their "
                      "position, though their anchor point reads (0, 0): their content rectangle, which starts at "
                      "their position, would reach half their size past their top and right edges, and there, "
                      "swallowing the touches they do not claim, they would keep taps from the controls a game places "
                      "beside them. A correct game sees such taps reach what lies there."),
            std::string::npos);
}

// Values outside the range become a bound; a bound set past the other moves
// that one, as each note says.
TEST(ControlNotesThroughThePlayer, ValuesAndBoundsAreKeptAsTheNotesSay) {
  Game game(kEveryControl, "", 480, pickerSheet());
  ASSERT_TRUE(game.start());
  game.runFrames(1);
  struct Case {
    const char* change;
    const char* read;
    const char* value;
  };
  const auto bounds = [](const char* control) {
    return std::string(control) + ":getMinimumValue() .. ' ' .. " + control + ":getValue() .. ' ' .. " + control +
           ":getMaximumValue()";
  };
  const std::string slider = bounds("slider"), knob = bounds("knob"), fresh = bounds("fresh");
  const std::string makeFresh = "fresh = CCControlSlider:create('" + fixtures() + "track.png', '" + fixtures() +
                                "progress.png', '" + fixtures() + "thumb.png')";
  for (const Case& c :
       {Case{makeFresh.c_str(), fresh.c_str(), "0 0 1"},
        {"fresh:setValue(0.5)", fresh.c_str(), "0 0.5 1"},
        {"slider:setValue(999)", slider.c_str(), "0 200 200"},
        {"slider:setValue(-3)", slider.c_str(), "0 0 200"},
        {"slider:setMinimumValue(300)", slider.c_str(), "300 300 301"},
        {"slider:setMaximumValue(-5)", slider.c_str(), "-6 -5 -5"},
        {"stepper:setValue(150)", "stepper:getValue()", "100"},
        {"stepper:setValue(-2)", "stepper:getValue()", "0"},
        {"stepper:setWraps(true) stepper:setValue(101)", "stepper:getValue()", "0"},
        {"stepper:setValue(-1)", "stepper:getValue()", "100"},
        {"stepper:setWraps(false) stepper:setMinimumValue(150) stepper:setValue(120)", "stepper:getValue()", "150"},
        {"knob:setValue(7)", knob.c_str(), "0 1 1"},
        {"knob:setMinimumValue(5)", knob.c_str(), "5 6 6"},
        {"knob:setMaximumValue(2)", knob.c_str(), "1 1 2"},
        {"knob:setMaximumValue(10)", knob.c_str(), "1 1 10"}}) {
    luaValue("(function() " + std::string(c.change) + " end)()");
    EXPECT_EQ(luaValue(c.read), c.value) << c.change;
  }
  EXPECT_NE(classNote("CCControlSlider")
                .find("A new slider has the value 0 and the range [0, 1] (`getMinimumValue()` answers 0, "
                      "`getMaximumValue()` 1)."),
            std::string::npos);
  EXPECT_NE(classNote("CCControlSlider")
                .find("Values are clamped to [minimum, maximum]; `setMinimumValue` at or above the maximum moves the "
                      "maximum to the minimum + 1, and `setMaximumValue` at or below the minimum moves the minimum to "
                      "the maximum − 1."),
            std::string::npos);
  EXPECT_NE(classNote("CCControlStepper")
                .find("A value outside [minimum, maximum] becomes the nearer bound, or with `setWraps(true)` the other "
                      "one; `setMinimumValue` and `setMaximumValue` take any bound without looking at the other."),
            std::string::npos);
  EXPECT_NE(classNote("CCControlPotentiometer")
                .find("Values are clamped to [minimum, maximum]; `setMinimumValue` at or above the maximum moves the "
                      "maximum to the minimum + 1, `setMaximumValue` at or below the minimum moves the minimum to the "
                      "maximum − 1, and each sets the value to the other bound: the maximum after `setMinimumValue`, "
                      "the minimum after `setMaximumValue`."),
            std::string::npos);
}

// On and off images as wide as the mask less half the thumb keep the thumb,
// drawn over the masked strip, inside the switch at either end; images as
// wide as the mask leave half of it outside while the switch is on. The
// switch spans x 88 to 168; on shows green, off red, the thumb white.
TEST(ControlNotesThroughThePlayer, SwitchImagesSizedAsTheNoteSaysKeepTheThumbInside) {
  struct Case {
    int width;                // of the on and off images
    const char* beyondRight;  // at x 175, while on
  };
  for (auto [width, beyondRight] : {Case{60, "000"}, {80, "111"}}) {
    Game game(
        "local scene = CCScene:create()\n"
        "local function image(name, w) return CCSprite:create(folder .. name, CCRect(0, 0, w, 40)) end\n"
        "switch = CCControlSwitch:create(image('switch-mask.png', 80), image('switch-on.png', " +
            std::to_string(width) + "), image('switch-off.png', " + std::to_string(width) +
            "), CCSprite:create(folder .. 'switch-thumb.png'))\n"
            "switch:setPosition(128, 128) scene:addChild(switch)\n"
            "CCDirector:sharedDirector():runWithScene(scene)\n",
        "", 256);
    ASSERT_TRUE(game.start());
    game.runFrames(2);
    EXPECT_EQ(game.colourAt(100, 128), "010") << width << ": on shows green left of the thumb";
    EXPECT_EQ(game.colourAt(160, 128), "111") << width << ": the thumb at the right end";
    EXPECT_EQ(game.colourAt(175, 128), beyondRight) << width;
    luaValue("switch:setOn(false)");
    game.runFrames(2);
    EXPECT_EQ(game.colourAt(96, 128), "111") << width << ": the thumb at the left end";
    EXPECT_EQ(game.colourAt(160, 128), "100") << width << ": off shows red right of the thumb";
    EXPECT_EQ(game.colourAt(80, 128), "000") << width << ": nothing left of the switch";
  }
  EXPECT_NE(classNote("CCControlSwitch")
                .find("Make the on and off images as high as the mask and as wide as the mask less half the thumb, "
                      "and the thumb no higher than the mask: the thumb, drawn over the masked strip and not cut by "
                      "it, then rests inside the switch at either end. On and off images as wide as the mask leave "
                      "half the thumb outside the switch while it is on."),
            std::string::npos);
}

// A game ships the colour picker's sheet in its resource root, copied from
// the demo's: without it create answers nil and says why.
TEST(ControlNotesThroughThePlayer, AColourPickerNeedsTheDemosSheetInTheGamesRoot) {
  const char* const main =
      "picker = CCControlColourPicker:create()\n"
      "CCDirector:sharedDirector():runWithScene(CCScene:create())\n";
  {
    Game shipped(main, "", 64, pickerSheet());
    ASSERT_TRUE(shipped.start());
    shipped.runFrames(1);
    EXPECT_EQ(luaValue("tolua.type(picker)"), "CCControlColourPicker");
  }
  CapturedStdout log;
  {
    Game without(main, "", 64);
    ASSERT_TRUE(without.start());
    without.runFrames(1);
    EXPECT_EQ(luaValue("picker"), "nil");
  }
  EXPECT_NE(
      log.text().find("CCControlColourPicker: the sprite sheet \"extensions/CCControlColourPickerSpriteSheet.plist\" "
                      "did not load"),
      std::string::npos);
  EXPECT_NE(classNote("CCControlColourPicker")
                .find("It is drawn from the sprite sheet `extensions/CCControlColourPickerSpriteSheet.plist` with its "
                      "image `extensions/CCControlColourPickerSpriteSheet.png`, which a game using it ships in its "
                      "resource root: copy the two files from `samples/demo/extensions/` (where "
                      "`samples/demo/make-colour-picker-sheet.py` draws them). Without them `create` answers nil, "
                      "said once in the log."),
            std::string::npos);
}

}  // namespace
}  // namespace cocos2d::testing
