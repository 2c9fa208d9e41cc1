// Labels and the text field from Lua, over a headless view with the director.

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "cocos2dx/label/CCLabelAtlas.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/platform/CCImage.h"
#include "cocos2dx/platform/host/RunLoop.h"
#include "support/HeadlessGL.h"
#include "support/ScratchFolder.h"
#include "tests/scripting/lua/bindings/BindingTestSupport.h"

namespace cocos2d::testing {
namespace {

// A bitmap font of three 8 x 10 glyphs, A B C, on a 32 x 16 page.
const char* const kFont =
    "info face=\"t\" size=10 padding=0,0,0,0 spacing=0,0\n"
    "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=3\n"
    "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n"
    "char id=66 x=8 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n"
    "char id=67 x=16 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=0\n";

// An image with a chosen size and blank pixels, so the fixture can write the picture files its
// fonts need without shipping any with the tests.
class ImageProbe : public CCImage {
 public:
  ImageProbe(int width, int height) {
    // Four bytes a pixel: 32 x 16 takes 2048 bytes and 40 x 8 takes 1280. Widening to size_t comes
    // before the multiplication, and the empty parentheses zero the buffer, so the saved files
    // have defined contents.
    adoptPixels(new unsigned char[size_t(width) * size_t(height) * 4](), width, height, false);
  }
};

// Opens a protected member of the label to the tests, which compare the image offset that a script
// passed in.
class BMFontProbe : public CCLabelBMFont {
 public:
  // Naming the member through the derived class satisfies the protected-access rule, yet the
  // resulting pointer has the type of a CCLabelBMFont member. It therefore applies to a plain
  // label made by a script, which is not a BMFontProbe. The offset comes back as a copy.
  static CCPoint imageOffsetOf(CCLabelBMFont* label) { return label->*(&BMFontProbe::m_tImageOffset); }
};

// Gives each test a headless 80 x 80 view with a director, a Lua state, and a scratch folder with
// a bitmap font and a digit strip. Scripts reach the two files through the globals font and
// digits. Tests drive labels from Lua, then check them through eval, through the C++ object behind
// a global, or through pixels read back from the view.
class LabelBinding : public BindingTest {
 protected:
  void SetUp() override {
    gl_ = std::make_unique<HeadlessGL>(80, 80, HeadlessGL::kWithDirector);
    ASSERT_TRUE(gl_->ok());
    BindingTest::SetUp();
    ImageProbe page(32, 16), map(40, 8);
    // The font definition names its page as plain page.png, so the picture has to be saved under
    // that name in the folder that also receives t.fnt.
    ASSERT_TRUE(page.saveToFile(folder_.path("page.png").c_str(), false));
    ASSERT_TRUE(map.saveToFile(folder_.path("digits.png").c_str(), false));
    folder_.write("t.fnt", bytesOf(kFont));
    // The paths become Lua globals inside single quotes. A test may reuse these names for its own
    // values, since the next test builds its fixture anew.
    run("font = '" + folder_.path("t.fnt") + "' digits = '" + folder_.path("digits.png") + "'");
  }

  // The session ends the director while the test's Lua engine is installed.
  void TearDown() override {
    // Parsed font definitions sit in a static cache that would outlive this test, while the
    // scratch folder they came from belongs to this fixture alone.
    CCLabelBMFont::purgeCachedData();
    // The reset has to be explicit: left to the destructor, the session would end after
    // BindingTest::TearDown.
    gl_.reset();
    BindingTest::TearDown();
  }

  // Fetches the C++ object behind a Lua global. A global that is nil gives nullptr, so callers
  // assert before they dereference. The cast is unchecked, so T has to match what the script
  // stored. The pointer is borrowed and lasts only as long as something still holds the object.
  template <typename T>
  T* global(const char* name) {
    lua_getglobal(L, name);
    T* object = static_cast<T*>(tolua_tousertype(L, -1, nullptr));
    // Popping restores the stack height; the global still refers to the userdata, so the object
    // does not become collectable here.
    lua_pop(L, 1);
    return object;
  }

  // Held by pointer so that SetUp decides when the session starts and TearDown when it ends,
  // rather than the fixture's construction and destruction.
  std::unique_ptr<HeadlessGL> gl_;
  ScratchFolder folder_;
};

// The raw string hands the decimal escapes to Lua unchanged, and Lua turns them into UTF-8 bytes.
// Both labels sit at x 0, one from row 40 and one from row 0, so their pixels can be compared
// column by column. The script releases its own reference to left once the scene holds the label.
TEST_F(LabelBinding, TrueTypeCreateCentresWhileInitWithStringAlignsLeft) {
  // Two lines of full blocks (U+2588), one over three: only the alignment
  // moves the upper one.
  run(R"(
    local text = '\226\150\136\n\226\150\136\226\150\136\226\150\136'
    local scene = CCScene:create()
    centred = CCLabelTTF:create(text, 'DejaVu Sans', 12)
    centred:setAnchorPoint(0, 0)
    centred:setPosition(0, 40)
    left = CCLabelTTF:new()
    initialised = left:initWithString(text, 'DejaVu Sans', 12)
    left:setAnchorPoint(0, 0)
    scene:addChild(centred)
    scene:addChild(left)
    left:release()
    CCDirector:sharedDirector():runWithScene(scene)
  )");
  EXPECT_EQ(eval("initialised"), "true");
  EXPECT_EQ(eval("centred:getHorizontalAlignment() .. ' ' .. left:getHorizontalAlignment()"), "1 0");
  const int height = int(number("left:getContentSize().height"));
  // The labels start 40 rows apart, so a height below 40 keeps the lower one out of the rows
  // scanned for the upper one.
  ASSERT_GT(height, 10);
  ASSERT_LT(height, 40);
  RunLoop::main().runFrames(1);
  const std::vector<std::uint8_t> rgba = gl_->readPixels(0, 0, 80, 80);
  // The leftmost lit column of the upper line of the label drawn from row bottom.
  auto upperLineStart = [&](int bottom) {
    // 80 is one past the last column, so it stands for a line with nothing lit.
    int first = 80;
    // Scans just the upper half of the label, where the single block is. With a height of 30 and
    // bottom 40 that is rows 56 to 69. Four bytes make a pixel and the first of them, red, is
    // enough to find white text.
    for (int y = bottom + height / 2 + 1; y < bottom + height; ++y)
      for (int x = 0; x < 80; ++x)
        if (rgba[(size_t(y) * 80 + size_t(x)) * 4] > 200) first = std::min(first, x);
    return first;
  };
  const int leftStart = upperLineStart(0), centredStart = upperLineStart(40);
  EXPECT_LE(leftStart, 2);
  // Without this check a label that drew nothing would report 80 and pass the next comparison.
  EXPECT_LT(centredStart, 80) << "the centred label drew";
  // Centring one block over three shifts it by a whole block, so 4 pixels is a loose lower bound
  // that does not depend on exact glyph widths.
  EXPECT_GE(centredStart, leftStart + 4) << "one block to the right of the left-aligned line";
}

TEST_F(LabelBinding, TrueTypeFormsDefinitionsAndNewLocal) {
  // The three calls cover a horizontal alignment alone, both alignments, and no arguments. The
  // plain 2 in the second call is the same value as kCCTextAlignmentRight.
  run("l = CCLabelTTF:create('ab', 'DejaVu Sans', 10, CCSize(50, 20), kCCTextAlignmentRight) "
      "v = CCLabelTTF:create('ab', 'DejaVu Sans', 10, CCSize(50, 20), 2, kCCVerticalTextAlignmentBottom) "
      "e = CCLabelTTF:create()");
  // Reads as three digits: 2 for right, 0 for the top alignment that l got by default, 2 for
  // bottom.
  EXPECT_EQ(eval("l:getHorizontalAlignment() .. l:getVerticalAlignment() .. v:getVerticalAlignment()"), "202");
  // The label created without arguments has an empty text, so nothing stands between the space and
  // the bar.
  EXPECT_EQ(eval("l:getDimensions().width .. ' ' .. e:getString() .. '|' .. tolua.type(e)"), "50 |CCLabelTTF");

  // A new definition each time, collected by Lua; nil changes nothing.
  run("d1 = l:getTextDefinition() d2 = l:getTextDefinition() l:setTextDefinition(nil)");
  EXPECT_EQ(eval("tolua.type(d1) .. ' ' .. tostring(d1 ~= d2) .. ' ' .. d1.m_fontSize"), "ccFontDefinition true 10");
  EXPECT_EQ(eval("l:getFontSize() .. l:getFontName()"), "10DejaVu Sans");
  // Both definitions are dropped and collected before the size is read, so the label must not
  // depend on the script's object staying alive.
  run("d1.m_fontSize = 14 l:setTextDefinition(d1) d1 = nil d2 = nil collectgarbage('collect')");
  EXPECT_EQ(eval("l:getFontSize()"), "14");
  run("fresh = CCLabelTTF:new() ok = fresh:initWithStringAndTextDefinition('x', l:getTextDefinition())");
  EXPECT_EQ(eval("ok and fresh:getFontSize()"), "14");
  // The script owns the reference that new gave it, and no parent took this label, so it has to
  // release it itself.
  run("fresh:release()");

  // Shadows and strokes update the texture unless told not to.
  run("before = l:getTexture() l:enableShadow(CCSize(1, -1), 0.5, 1) afterShadow = l:getTexture() "
      "l:enableStroke(ccc3(255, 0, 0), 1, false)");
  // The shadow call leaves out its last argument and gets a new texture; the stroke call passes
  // false and keeps the one the shadow made.
  EXPECT_EQ(eval("before ~= afterShadow and l:getTexture() == afterShadow"), "true");

  // new_local reports its errors as new does; the collector and delete give
  // back only the script's reference.
  EXPECT_EQ(errorOf("CCLabelTTF:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));
  EXPECT_EQ(errorOf("CCLabelBMFont:new_local(1)"), positioned(argumentError("new", 2, "number", "[no object]")));
  // Calling the class itself gives the same message but without the script position in front, so
  // positioned is not used here.
  EXPECT_EQ(errorOf("CCLabelTTF(1)"), argumentError("new", 2, "number", "[no object]"));
  // Two ways for a script to let go while the parent still holds the label: held is deleted
  // explicitly, owned loses its last Lua reference and is collected.
  run("parent = CCNode:create() held = CCLabelTTF:new() held:init() parent:addChild(held) held:delete() "
      "owned = CCLabelTTF() owned:initWithString('x', 'DejaVu Sans', 10) parent:addChild(owned) owned = nil "
      "collectgarbage('collect')");
  EXPECT_EQ(eval("parent:getChildrenCount()"), "2");
  // A count of 1 is the parent's own reference, which shows that the collector gave back exactly
  // what the script had.
  EXPECT_EQ(eval("parent:getChildren():objectAtIndex(1):retainCount()"), "1");
  // After delete the script's old handle is gone, yet the object reached through the parent still
  // comes back under its own class.
  EXPECT_EQ(eval("tolua.type(parent:getChildren():objectAtIndex(0))"), "CCLabelTTF");
  // Drops the remaining references while the director still exists.
  run("parent:removeAllChildren()");

  // Texts a label needs refuse nil.
  EXPECT_EQ(errorOf("CCLabelTTF:create(nil, 'DejaVu Sans', 10)"),
            positioned(argumentError("create", 2, "nil", "value")));
  EXPECT_EQ(errorOf("l:setString(nil)"), positioned(argumentError("setString", 2, "nil", "value")));
  // nil names no font: the label is not initialised again.
  EXPECT_EQ(eval("l:initWithString('a', nil, 10)"), "false");
  // A dot call passes nil as self, which has its own message instead of the usual argument error.
  EXPECT_EQ(errorOf("CCLabelTTF.getString(nil)"), positioned("invalid 'self' in function 'getString'"));
}

TEST_F(LabelBinding, BitmapFontDefaultsSetStringFormsAndOpacity) {
  run("label = CCLabelBMFont:new() ok = label:initWithString('AB', font)");
  EXPECT_EQ(eval("ok"), "true");
  CCLabelBMFont* label = global<CCLabelBMFont>("label");
  // The pointer is used throughout the rest of the test, so a missing object has to stop it here.
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getWidth(), -1.0f);
  EXPECT_EQ(label->getAlignment(), kCCTextAlignmentLeft);
  EXPECT_EQ(BMFontProbe::imageOffsetOf(label).x, 0.0f);
  EXPECT_EQ(BMFontProbe::imageOffsetOf(label).y, 0.0f);
  // Initialises the same label a second time, now with every argument, so the values must replace
  // the defaults checked above.
  run("label:initWithString('AB', font, 100.5, kCCTextAlignmentRight, ccp(1, 2))");
  EXPECT_EQ(label->getWidth(), 100.5f);
  EXPECT_EQ(label->getAlignment(), kCCTextAlignmentRight);
  EXPECT_EQ(BMFontProbe::imageOffsetOf(label).y, 2.0f);

  // Without the update the text is laid out but the label's string stays.
  run("label:setString('CAB', false)");
  EXPECT_EQ(eval("label:getString()"), "AB");
  // Three glyphs are laid out for CAB while getString still gives AB, so the two texts are kept
  // apart.
  EXPECT_EQ(label->getLaidOutText().size(), 3u);
  run("label:setString('CAB', nil)");
  EXPECT_EQ(eval("label:getString()"), "AB") << "nil counts as false";
  // Leaving the flag out differs from passing nil: omitted it counts as true, and the label's
  // string follows.
  run("label:setString('CAB')");
  EXPECT_EQ(eval("label:getString()"), "CAB");
  run("label:setString(nil)");
  EXPECT_EQ(eval("label:getString()"), "") << "nil is the empty text";
  // The flag is checked strictly: a number is refused, although nil was accepted.
  EXPECT_EQ(errorOf("label:setString('A', 1)"), positioned(argumentError("setString", 3, "number", "boolean")));
  EXPECT_EQ(errorOf("label:setCString(nil)"), positioned(argumentError("setCString", 2, "nil", "value")));

  struct Case {
    const char* value;
    const char* expected;
  };
  // Opacity is cut to a whole number and then to one byte: 300 becomes 300 - 256 = 44, -1 wraps to
  // 255, and 255.9 just loses its fraction. The first entry spells out Case because the list's
  // element type is deduced from it.
  for (auto [value, want] : {Case{"300", "44"}, {"255.9", "255"}, {"-1", "255"}, {"12.7", "12"}}) {
    run(std::string("label:setOpacity(") + value + ")");
    EXPECT_EQ(eval("label:getOpacity()"), want) << value;
  }
  // Changing r in the returned colour must not reach the label: its red stays 1 and its blue is 3,
  // which together read 13.
  run("label:setColor(ccc3(1, 2, 3)) c = label:getColor() c.r = 9");
  EXPECT_EQ(eval("label:getColor().r .. label:getDisplayedColor().b"), "13") << "a copy, not a view";

  // create forms: two strings to five arguments, nil when the font does not load.
  run("c2 = CCLabelBMFont:create('A', font) c3 = CCLabelBMFont:create('A', font, 50) "
      "c4 = CCLabelBMFont:create('A', font, 50, 2) c5 = CCLabelBMFont:create('A', font, 50, 2, ccp(0, 0)) "
      "none = CCLabelBMFont:create('A', 'missing.fnt') empty = CCLabelBMFont:create()");
  // Each longer form is checked by the value its extra argument sets: 50 for the width, 2 for
  // right alignment.
  EXPECT_EQ(global<CCLabelBMFont>("c3")->getWidth(), 50.0f);
  EXPECT_EQ(global<CCLabelBMFont>("c4")->getAlignment(), kCCTextAlignmentRight);
  EXPECT_EQ(eval("tolua.type(c2) .. tolua.type(c5) .. tostring(none) .. tolua.type(empty)"),
            "CCLabelBMFontCCLabelBMFontnilCCLabelBMFont");
  // No arguments and two arguments are both accepted, but one is not. The class itself counts as
  // argument 1, so the missing font is number 3.
  EXPECT_EQ(errorOf("CCLabelBMFont:create('A')"), positioned(argumentError("create", 3, "[no object]", "string")));
  run("c2:setFntFile(nil)");
  EXPECT_EQ(eval("c2:getFntFile() == font"), "true") << "nil keeps the font";
  // Gives back the reference from new; the C++ pointer label must not be used after this.
  run("label:release()");
}

TEST_F(LabelBinding, BitmapFontLabelBeforeItsInitDoesNothingUntilInited) {
  // new_local leaves the label to Lua's collector, and the scene takes a second reference, so a
  // label without its init sits in a real parent.
  run("l = CCLabelBMFont:new_local() page = CCTextureCache:sharedTextureCache():addImage(digits) "
      "scene = CCScene:create() scene:addChild(l)");
  struct Case {
    const char* code;
    const char* expected;
  };
  // The cases share one label and run in this order, each starting from what the last one left:
  // the final case expects CAB because an earlier one set it. A text set now is stored, but no
  // glyph sprites appear, so the child count stays 0.
  for (auto [code, expected] : {Case{"r = l:getTexture()", "nil"},
                                {"l:setTexture(page) r = l:getTexture()", "nil"},
                                {"l:addChild(CCSprite:create()) r = l:getChildrenCount()", "0"},
                                {"l:addChild(CCSprite:create(), 1, 2) r = l:getChildrenCount()", "0"},
                                {"l:setString('AB') r = l:getString()", "AB"},
                                {"l:setFntFile(font) r = l:getFntFile() == font", "true"},
                                {"l:setString('CAB') r = l:getChildrenCount()", "0"},
                                {"l:setAlignment(kCCTextAlignmentCenter) l:setWidth(4) r = l:getChildrenCount()", "0"},
                                {"l:draw() l:visit() l:removeAllChildrenWithCleanup(true) r = l:getString()", "CAB"}}) {
    EXPECT_EQ(errorOf(code), "<no error>") << code;
    EXPECT_EQ(eval("r"), expected) << code;
  }
  // Inited afterwards, it is a label like any other.
  EXPECT_EQ(eval("l:initWithString('AB', font)"), "true");
  // Two children for the two glyphs of AB: the sprites refused earlier were not kept and do not
  // turn up now.
  EXPECT_EQ(eval("l:getChildrenCount() .. ' ' .. tostring(l:getTexture() ~= nil)"), "2 true");
  // The scene lets go first, then the collector drops the script's reference, so the label ends
  // while the session is still up.
  run("scene:removeAllChildren() l = nil collectgarbage('collect')");
}

TEST_F(LabelBinding, CharacterMapLabelNarrowsItsNumbersAndHidesTheAtlasNode) {
  // The width 12.9 is cut to 12, so three characters make a label 36 wide.
  run("atlas = CCLabelAtlas:create('123', digits, 12.9, 8, 48)");
  CCLabelAtlas* atlas = global<CCLabelAtlas>("atlas");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getItemWidth(), 12u);
  EXPECT_EQ(eval("atlas:getContentSize().width .. ' ' .. atlas:getString()"), "36 123");
  EXPECT_EQ(eval("CCLabelAtlas:create('1', digits, -4, 8, 48)"), "nil") << "a negative width arrives as 0";
  // The methods are looked up, not called: a name that is not bound reads as nil, while an
  // inherited one such as setPosition is a function.
  EXPECT_EQ(eval("tostring(atlas.updateAtlasValues) .. ' ' .. tostring(atlas.getTextureAtlas)"), "nil nil");
  EXPECT_EQ(eval("tolua.type(atlas) .. ' ' .. type(atlas.setPosition)"), "CCLabelAtlas function");
  run("atlas:setString('9')");
  EXPECT_EQ(eval("atlas:getString()"), "9");
  EXPECT_EQ(eval("CCLabelAtlas:create('1', 'missing.plist')"), "nil");
  // Counting the class as 1, the text, file and width fill arguments 2 to 4, so the missing height
  // is reported as 5.
  EXPECT_EQ(errorOf("CCLabelAtlas:create('1', digits, 8)"),
            positioned(argumentError("create", 5, "[no object]", "number")));
  EXPECT_EQ(errorOf("CCLabelAtlas:create(nil, 'x.plist')"), positioned(argumentError("create", 2, "nil", "value")));
}

TEST_F(LabelBinding, TextFieldFormsAndPlaceholder) {
  // The short form takes font name and size; the long one puts a box and an alignment before them.
  run("field = CCTextFieldTTF:textFieldWithPlaceHolder('name', 'DejaVu Sans', 12) "
      "boxed = CCTextFieldTTF:textFieldWithPlaceHolder('name', CCSize(60, 20), kCCTextAlignmentCenter, "
      "'DejaVu Sans', 12)");
  EXPECT_EQ(eval("tolua.type(field) .. ' ' .. boxed:getDimensions().width .. ' ' .. boxed:getHorizontalAlignment()"),
            "CCTextFieldTTF 60 1");
  // The doubled backslashes leave the escapes for Lua to decode. The text is three bytes but two
  // characters, and the count follows characters.
  run("field:setString('h\\195\\169') field:setSecureTextEntry(true) field:setColorSpaceHolder(ccc3(1, 2, 3))");
  EXPECT_EQ(eval("field:getCharCount() .. ' ' .. field:getPlaceHolder() .. ' ' .. tostring(field:isSecureTextEntry())"),
            "2 name true");
  EXPECT_EQ(eval("field:getColorSpaceHolder().g"), "2");
  EXPECT_EQ(errorOf("field:setPlaceHolder(nil)"), positioned(argumentError("setPlaceHolder", 2, "nil", "value")));
  EXPECT_EQ(errorOf("CCTextFieldTTF:textFieldWithPlaceHolder('x', 'DejaVu Sans')"),
            positioned(argumentError("textFieldWithPlaceHolder", 4, "[no object]", "number")));
}

// The mask is one bullet per byte: a secure field holding one two-byte
// character is as wide as a label of two bullets, while it counts one character.
TEST_F(LabelBinding, SecureTextFieldShowsABulletPerByte) {
  // The field's text is one character of two bytes. The labels of one and two bullets give the
  // widths to compare it with.
  run("field = CCTextFieldTTF:textFieldWithPlaceHolder('name', 'DejaVu Sans', 12) "
      "field:setSecureTextEntry(true) field:setString('\\195\\169') "
      "local bullet = '\\226\\128\\162' "
      "one = CCLabelTTF:create(bullet, 'DejaVu Sans', 12) "
      "two = CCLabelTTF:create(bullet .. bullet, 'DejaVu Sans', 12)");
  // The mask affects only what is drawn: the getter still returns the real text.
  EXPECT_EQ(eval("field:getCharCount() .. ' ' .. field:getString()"), "1 \xc3\xa9");
  // If one and two bullets were equally wide, the equality below would prove nothing.
  EXPECT_GT(std::stod(eval("two:getContentSize().width")), std::stod(eval("one:getContentSize().width")));
  EXPECT_EQ(eval("field:getContentSize().width"), eval("two:getContentSize().width"));
  EXPECT_EQ(eval("field:getContentSize().height"), eval("two:getContentSize().height"));
}

// A TrueType label stores whatever alignment number it is given and reads it
// back. Its picture takes a horizontal number other than left and centre as
// right; a vertical number other than top, centre and bottom renders no
// picture, so the label shows nothing until it gets one of those.
TEST_F(LabelBinding, TrueTypeAlignmentsStoreAnyNumber) {
  // Here font becomes a font name and no longer the path that SetUp stored. The scene is started
  // once, and drawn swaps the label inside it.
  run("scene = CCScene:create() CCDirector:sharedDirector():runWithScene(scene) "
      "block = '\\226\\150\\136' font = 'DejaVu Sans'");
  struct Lit {
    int column;
    int row;
  };
  // The first lit column and row (from the bottom) of the label that code
  // makes as l, drawn alone from the origin; 80 when nothing is lit.
  auto drawn = [&](const std::string& code) {
    // The code must leave its label in the global l. Clearing the scene first keeps the previous
    // label out of the picture.
    run("scene:removeAllChildren() " + code + " l:setAnchorPoint(0, 0) scene:addChild(l)");
    RunLoop::main().runFrames(1);
    const std::vector<std::uint8_t> rgba = gl_->readPixels(0, 0, 80, 80);
    Lit first{80, 80};
    // Column and row are minimised separately, so they may come from different pixels; together
    // they mark the lower left corner of what is lit.
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if (rgba[(size_t(y) * 80 + size_t(x)) * 4] > 200) {
          first.column = std::min(first.column, x);
          first.row = std::min(first.row, y);
        }
    return first;
  };

  // A box much wider than one block, so that the horizontal alignment visibly moves it.
  auto wide = [](const std::string& h) { return "l = CCLabelTTF:create(block, font, 12, CCSize(60, 16), " + h + ")"; };
  const int left = drawn(wide("kCCTextAlignmentLeft")).column;
  const int centre = drawn(wide("kCCTextAlignmentCenter")).column;
  const int right = drawn(wide("kCCTextAlignmentRight")).column;
  // The reference columns are measured, not hard-coded, so they have to differ before any case can
  // be told apart by its column. The last check also catches an empty picture, which would give
  // 80.
  ASSERT_LT(left, centre);
  ASSERT_LT(centre, right);
  ASSERT_LT(right, 60);
  struct Case {
    const char* given;
    const char* stored;
    int column;
  };
  // Fractions are cut towards zero before the number is stored: 1.9 becomes 1 and centres, -0.5
  // becomes 0 and goes left, while 5 and -1 are stored as given and drawn as right.
  for (auto [given, stored, column] : {Case{"2", "2", right},
                                       {"5", "5", right},
                                       {"-1", "-1", right},
                                       {"3.9", "3", right},
                                       {"1.9", "1", centre},
                                       {"-0.5", "0", left}}) {
    const std::string value = given;
    // The same number goes in by four routes: create, the setter, the text field and a font
    // definition. The text field shows its placeholder, whose colour is made white so that it
    // passes the brightness limit of the scan.
    for (const std::string& code :
         {wide(value), wide("kCCTextAlignmentLeft") + " l:setHorizontalAlignment(" + value + ")",
          "l = CCTextFieldTTF:textFieldWithPlaceHolder(block, CCSize(60, 16), " + value +
              ", font, 12) l:setColorSpaceHolder(ccc3(255, 255, 255))",
          "d = ccFontDefinition() d.m_fontName = font d.m_fontSize = 12 d.m_dimensions = CCSize(60, 16) "
          "d.m_alignment = " +
              value + " l = CCLabelTTF:create('x', font, 12) l:setString(block) l:setTextDefinition(d)"}) {
      EXPECT_EQ(drawn(code).column, column) << code;
      EXPECT_EQ(eval("l:getHorizontalAlignment()"), stored) << code;
    }
    // The global d is left over from the definition route, the last of the four, and must hold the
    // truncated number as well.
    EXPECT_EQ(eval("d.m_alignment"), stored) << given;
  }

  // Now the box is much taller than the block, so that the vertical alignment decides the row.
  auto tall = [](const std::string& v) {
    return "l = CCLabelTTF:create(block, font, 12, CCSize(20, 60), kCCTextAlignmentLeft, " + v + ")";
  };
  const int top = drawn(tall("kCCVerticalTextAlignmentTop")).row;
  const int middle = drawn(tall("kCCVerticalTextAlignmentCenter")).row;
  const int bottom = drawn(tall("kCCVerticalTextAlignmentBottom")).row;
  // Rows count from the bottom of the view, so bottom alignment gives the smallest number.
  ASSERT_LT(bottom, middle);
  ASSERT_LT(middle, top);
  ASSERT_LT(top, 60);
  // A row of 80 means that nothing was lit, which is expected for 3, -2 and 7.5. The value 1.5 is
  // cut to 1 and draws in the middle.
  for (auto [given, stored, row] :
       {Case{"2", "2", bottom}, {"3", "3", 80}, {"-2", "-2", 80}, {"1.5", "1", middle}, {"7.5", "7", 80}}) {
    const std::string value = given;
    for (const std::string& code :
         {tall(value), tall("kCCVerticalTextAlignmentTop") + " l:setVerticalAlignment(" + value + ")"}) {
      EXPECT_EQ(drawn(code).row, row) << code;
      EXPECT_EQ(eval("l:getVerticalAlignment()"), stored) << code;
      // The content height is zero in exactly the cases that draw nothing, so scripts can see the
      // missing picture too.
      EXPECT_EQ(eval("l:getContentSize().height") == "0", row == 80) << code;
    }
  }
  // Given a vertical alignment it knows again, the label draws again.
  run("l:setVerticalAlignment(kCCVerticalTextAlignmentBottom)");
  RunLoop::main().runFrames(1);
  EXPECT_NE(eval("l:getContentSize().height"), "0");
}

// A bitmap-font label stores whatever alignment number it is given; only
// centre and right move lines, so any other number lays the text out as left.
TEST_F(LabelBinding, BitmapFontAlignmentStoresAnyNumber) {
  // Collects the x positions of a label's glyph sprites in child order. A label without a children
  // array gives an empty list.
  auto positions = [&](const char* name) {
    std::vector<float> xs;
    CCArray* children = global<CCLabelBMFont>(name)->getChildren();
    for (unsigned int i = 0; children != nullptr && i < children->count(); ++i)
      xs.push_back(static_cast<CCNode*>(children->objectAtIndex(i))->getPositionX());
    return xs;
  };
  // The second line is shorter than the first, so aligning it moves its glyph. Without that
  // difference the three layouts would be equal.
  run("text = 'AB\\nA' "
      "left = CCLabelBMFont:create(text, font, -1, kCCTextAlignmentLeft) "
      "centre = CCLabelBMFont:create(text, font, -1, kCCTextAlignmentCenter) "
      "right = CCLabelBMFont:create(text, font, -1, kCCTextAlignmentRight)");
  const std::vector<float> left = positions("left"), centre = positions("centre"), right = positions("right");
  // The line break makes no sprite: A, B and A are three.
  ASSERT_EQ(left.size(), 3u);
  ASSERT_NE(left, centre);
  ASSERT_NE(left, right);
  ASSERT_NE(centre, right);
  struct Case {
    const char* given;
    int stored;
    const std::vector<float>* like;
  };
  // Each case points at the layout it should match. 1e12 does not fit an int and is stored as
  // INT_MAX instead of wrapping, and 3.5 is cut to 3, which is neither centre nor right.
  for (auto [given, stored, like] : {Case{"2", 2, &right},
                                     {"7", 7, &left},
                                     {"-4", -4, &left},
                                     {"1.5", 1, &centre},
                                     {"3.5", 3, &left},
                                     {"1e12", INT_MAX, &left}}) {
    const std::string value = given;
    // Three routes for one number: create, the setter on a finished label, and initialising a
    // label that was created empty.
    run("made = CCLabelBMFont:create(text, font, -1, " + value + ") set = CCLabelBMFont:create(text, font) " +
        "set:setAlignment(" + value + ") init = CCLabelBMFont:create() init:initWithString(text, font, -1, " + value +
        ")");
    for (const char* name : {"made", "set", "init"}) {
      // Compared as int because the stored number may match no named alignment.
      EXPECT_EQ(int(global<CCLabelBMFont>(name)->getAlignment()), stored) << name << " " << given;
      EXPECT_EQ(positions(name), *like) << name << " " << given;
    }
  }
}

}  // namespace
}  // namespace cocos2d::testing
