/*
 * Checks what layouts really put on the screen: backgrounds, and clipping by stencil or scissor.
 * Each test builds a small tree, draws it into a 32 x 32 view and compares blocks of pixels, with
 * y counted from the bottom. Clipping tests flood a layout with a colour much larger than the
 * view, so the pixels left clear show where it was cut. Most of them end by checking that the GL
 * state was put back, since state left behind would affect later drawing.
 */
#include <gtest/gtest.h>

#include <string>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/clipping/CCClippingNode.h"
#include "cocos2dx/draw/DrawFixture.h"
#include "cocos2dx/layer/CCLayer.h"
#include "extensions/studio/gui/Layout.h"

namespace cocos2d::testing {
namespace {

using ui::Layout;

constexpr Pixel kSolidRed = {255, 0, 0, 255};

// Layouts drawn headless into the 32 × 32 view and read back.
class LayoutClipping : public DrawTest {
 protected:
  static Layout* box(float x, float y, float width, float height) {
    Layout* layout = Layout::create();
    layout->setPosition(CCPoint(x, y));
    layout->setSize(CCSize(width, height));
    return layout;
  }

  static Layout* clipping(ui::LayoutClippingType type, float x, float y, float width, float height) {
    Layout* layout = box(x, y, width, height);
    layout->setClippingType(type);
    layout->setClippingEnabled(true);
    return layout;
  }

  // A colour block far larger than the view, in the layout's own space.
  static void flood(ui::Widget* widget, const ccColor4B& color, int z = 0, float x = -64) {
    // At -64 with a side of 128 the block reaches from -64 to 64 in the layout's space. That
    // covers the whole view for every layout origin used here, so an uncovered pixel can only come
    // from clipping.
    CCLayerColor* block = CCLayerColor::create(color, 128, 128);
    block->setPosition(CCPoint(x, -64));
    widget->addNode(block, z);
  }

  // A scissor test or a narrowed stencil write mask left behind would also limit the next glClear.
  // Only the low eight mask bits are compared, as many as the stencil has.
  void expectGLStateLeftAlone() {
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    GLint mask = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &mask);
    EXPECT_EQ(mask & 0xFF, 0xFF);
  }
};

TEST_F(LayoutClipping, SolidBackgroundFillsTheBoxAndADisabledLayoutDrawsNothing) {
  Layout* layout = box(4, 4, 8, 8);
  layout->setBackGroundColorType(ui::LAYOUT_COLOR_SOLID);
  layout->setBackGroundColor(ccc3(0, 255, 0));
  draw(layout);
  EXPECT_TRUE(regionIs(4, 4, 8, 8, kGreen));
  // The box ends at 4 + 8 = 12, so column 12 is the first that must stay clear.
  EXPECT_TRUE(regionIs(12, 0, 20, 32, kClear));

  layout->setEnabled(false);
  draw(layout);
  EXPECT_TRUE(regionIs(0, 0, kSize, kSize, kClear));
}

TEST_F(LayoutClipping, ChangingTheColourTypeKeepsOneColourRenderer) {
  Layout* layout = box(0, 0, 8, 8);
  layout->setBackGroundColorType(ui::LAYOUT_COLOR_SOLID);
  // The second type has to take the first one's renderer away, not just add its own.
  layout->setBackGroundColorType(ui::LAYOUT_COLOR_GRADIENT);
  unsigned int layers = 0;
  // The qualified call skips any override and gives the node's own child list, where the colour
  // layers sit.
  CCArray* children = layout->CCNode::getChildren();
  for (unsigned int i = 0; i < children->count(); ++i) {
    if (dynamic_cast<CCLayerColor*>(children->objectAtIndex(i)) != nullptr) ++layers;
  }
  EXPECT_EQ(layers, 1u);
  EXPECT_EQ(layout->getColorRenderer(), nullptr);
  EXPECT_NE(layout->getGradientRenderer(), nullptr);

  layout->setBackGroundColor(ccc3(1, 2, 3), ccc3(4, 5, 6));
  auto* copy = dynamic_cast<Layout*>(layout->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->getBackGroundColorType(), ui::LAYOUT_COLOR_GRADIENT);
  EXPECT_EQ(copy->getColorRenderer(), nullptr);
  ASSERT_NE(copy->getGradientRenderer(), nullptr);
  // Blue of the second colour given above; it shows that the copy takes over the colours as well
  // as the type.
  EXPECT_EQ(copy->getGradientRenderer()->getEndColor().b, 6);
}

TEST_F(LayoutClipping, BackgroundImageSitsCentredAndAnEmptyNameKeepsIt) {
  Layout* layout = box(0, 0, 16, 16);
  // Set before there is an image, the colour must be remembered and applied on loading: white
  // pixels tinted green come out green.
  layout->setBackGroundImageColor(ccc3(0, 255, 0));
  const std::string white = spriteFixture("white.png");
  layout->setBackGroundImage(white.c_str());
  layout->setBackGroundImage("");
  EXPECT_EQ(layout->getBackGroundImageTextureSize().width, 4.0f);
  draw(layout);
  // The 4 x 4 image is centred in a box of 16: (16 - 4) / 2 = 6. After the resize to 32 the same
  // sum gives 14.
  EXPECT_TRUE(regionIs(6, 6, 4, 4, kGreen));
  EXPECT_TRUE(regionIs(0, 0, 5, 16, kClear));

  layout->setSize(CCSize(32, 32));
  draw(layout);
  EXPECT_TRUE(regionIs(14, 14, 4, 4, kGreen)) << "a resize centres it again";

  layout->removeBackGroundImage();
  EXPECT_EQ(layout->getBackGroundImageRenderer(), nullptr);
  EXPECT_EQ(layout->getBackGroundImageTextureSize().width, 0.0f);
}

TEST_F(LayoutClipping, NineSliceBackgroundStretchesTheMiddleAndKeepsTheCorners) {
  // nine.png: 30 x 30, cells of 10 x 10, red top-left, orange bottom-right, white middle.
  const Pixel red = {255, 0, 0, 255}, orange = {255, 128, 0, 255}, white = {255, 255, 255, 255};
  Layout* layout = box(0, 0, 20, 20);
  const std::string nine = spriteFixture("nine.png");
  layout->setBackGroundImage(nine.c_str());
  // The insets name the middle cell, in image pixels. They are given before nine-slice mode is on
  // and must survive the switch.
  layout->setBackGroundImageCapInsets(CCRect(10, 10, 10, 10));
  layout->setBackGroundImageScale9Enabled(true);
  layout->setSize(CCSize(32, 32));
  EXPECT_EQ(layout->getBackGroundImageCapInsets().size.width, 10.0f);
  draw(layout);
  // The top row starts at 32 - 10 = 22 because y runs upwards. Between two fixed corners of 10, 32
  // - 20 = 12 pixels remain for the middle.
  EXPECT_TRUE(regionIs(0, 22, 10, 10, red)) << "the corner cell keeps its size in the corner";
  EXPECT_TRUE(regionIs(22, 0, 10, 10, orange));
  EXPECT_TRUE(regionIs(11, 11, 10, 10, white)) << "the middle stretches to 12 x 12";

  auto* copy = dynamic_cast<Layout*>(layout->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isBackGroundImageScale9Enabled());
  draw(copy);
  EXPECT_TRUE(regionIs(0, 22, 10, 10, red));

  layout->setBackGroundImageScale9Enabled(false);
  draw(layout);
  EXPECT_TRUE(regionIs(0, 31, 32, 1, kClear)) << "a plain sprite keeps the image's 30 x 30, centred";
  // Centring 30 in 32 leaves a margin of 1, so the top-left cell starts at x = 1 and y = 1 + 20 =
  // 21.
  EXPECT_TRUE(regionIs(1, 21, 10, 10, red));
}

TEST_F(LayoutClipping, NestedStencilLayoutsShowTheIntersection) {
  // The outer box spans x 0 to 20 and the inner one x 8 to 32 and y 0 to 16, so only x 8 to 20 and
  // y 0 to 16 may show.
  Layout* outer = clipping(ui::LAYOUT_CLIPPING_STENCIL, 0, 0, 20, 32);
  Layout* inner = clipping(ui::LAYOUT_CLIPPING_STENCIL, 8, 0, 24, 16);
  outer->addChild(inner);
  flood(inner, ccc4(0, 255, 0, 255));
  draw(outer);
  // The draw node's filled shapes carry a half-pixel fringe: edge pixels are skipped.
  EXPECT_TRUE(regionIs(9, 0, 10, 15, kGreen));
  EXPECT_TRUE(regionIs(0, 0, 7, 32, kClear));
  EXPECT_TRUE(regionIs(21, 0, 11, 32, kClear));
  EXPECT_TRUE(regionIs(9, 17, 10, 15, kClear));
  expectGLStateLeftAlone();
}

TEST_F(LayoutClipping, AStencilLayoutInsideAClippingNodeTakesTheNextStencilBit) {
  // The clipping shape is 20 wide and as tall as the view, like the outer layout of the nested
  // test, so the same pixels are expected with a different kind of parent.
  CCClippingNode* outer = CCClippingNode::create(CCLayerColor::create(ccc4(255, 255, 255, 255), 20, float(kSize)));
  Layout* inner = clipping(ui::LAYOUT_CLIPPING_STENCIL, 8, 0, 24, 16);
  outer->addChild(inner);
  flood(inner, ccc4(0, 255, 0, 255));
  draw(outer);
  EXPECT_TRUE(regionIs(9, 0, 10, 15, kGreen));
  EXPECT_TRUE(regionIs(0, 0, 7, 32, kClear));
  EXPECT_TRUE(regionIs(21, 0, 11, 32, kClear)) << "the clipping node's bit survives the layout's";
  EXPECT_TRUE(regionIs(9, 17, 10, 15, kClear));
  expectGLStateLeftAlone();
}

TEST_F(LayoutClipping, NinthNestedStencilLayoutDrawsUnclipped) {
  // Level k clips to x < 32 - 2k; with 8 stencil bits level 8 (x < 16) has none left.
  Layout* root = nullptr;
  Layout* parent = nullptr;
  for (int level = 0; level < 9; ++level) {
    // Widths run from 32 at level 0 to 18 at level 7 and 16 at level 8. Each level is narrower
    // than its parent, so the green edge tells which level was the last to clip.
    Layout* layout = clipping(ui::LAYOUT_CLIPPING_STENCIL, 0, 0, float(kSize - 2 * level), float(kSize));
    if (parent == nullptr) {
      root = layout;
    } else {
      parent->addChild(layout);
    }
    parent = layout;
  }
  flood(parent, ccc4(0, 255, 0, 255));
  draw(root);
  // Green up to 18 is level 7's box; had level 8 clipped too, it would end at 16. Column 18 is
  // left out because of the fringe.
  EXPECT_TRUE(regionIs(0, 0, 18, kSize, kGreen)) << "the ninth level is drawn beyond its own box";
  EXPECT_TRUE(regionIs(19, 0, kSize - 19, kSize, kClear)) << "the eighth level still clips";
  expectGLStateLeftAlone();
}

TEST_F(LayoutClipping, SiblingAfterANestedScissorLayoutIsClippedByTheOuterBoxOnly) {
  Layout* outer = clipping(ui::LAYOUT_CLIPPING_SCISSOR, 0, 0, 24, 32);
  Layout* inner = clipping(ui::LAYOUT_CLIPPING_SCISSOR, 0, 0, 8, 32);
  outer->addChild(inner);
  flood(inner, ccc4(0, 255, 0, 255));
  // Drawn after the inner layout and starting where that one's box ends. If the inner scissor box
  // were still set, nothing of it would show; if scissoring had been switched off, it would run on
  // past x = 24.
  CCLayerColor* later = CCLayerColor::create(ccc4(255, 0, 0, 255), 64, 64);
  later->setPosition(CCPoint(8, 0));
  outer->addNode(later, 1);
  draw(outer);
  EXPECT_TRUE(regionIs(0, 0, 8, kSize, kGreen));
  EXPECT_TRUE(regionIs(8, 0, 16, kSize, kSolidRed));
  EXPECT_TRUE(regionIs(24, 0, 8, kSize, kClear));
  expectGLStateLeftAlone();
}

// A scissor-clipping layout moved, or under a holder moved, without a resize
// clips where it now is: the box kept from before would clip all its content
// away.
TEST_F(LayoutClipping, ScissorBoxFollowsAMoveWithoutAResize) {
  for (const bool itself : {true, false}) {
    Layout* holder = box(0, 0, 32, 32);
    Layout* layout = clipping(ui::LAYOUT_CLIPPING_SCISSOR, 0, 0, 8, 8);
    holder->addChild(layout);
    flood(layout, ccc4(0, 255, 0, 255));
    // This first draw makes the layout work out its box at the old place, so the draw after the
    // move has something outdated to replace.
    draw(holder);
    EXPECT_TRUE(regionIs(0, 0, 8, 8, kGreen));

    (itself ? static_cast<CCNode*>(layout) : holder)->setPosition(CCPoint(16, 16));
    draw(holder);
    const char* moved = itself ? "the layout moved" : "its holder moved";
    EXPECT_TRUE(regionIs(16, 16, 8, 8, kGreen)) << moved;
    EXPECT_TRUE(regionIs(0, 0, 16, 16, kClear)) << moved;
    // The clipping rect is in view coordinates: the layout's own position is still 0 when only its
    // holder has moved.
    EXPECT_EQ(layout->getClippingRect().origin.x, 16.0f) << moved;
  }
}

TEST_F(LayoutClipping, ScissorInsideAStencilLayoutIntersectsOnlyWithScissorParents) {
  // The stencil keeps x below 16 and the scissor keeps x from 8 and y below 16; both act on the
  // same pixels without being merged into one box. Scissor edges are exact and tested to the
  // pixel, while columns beside the stencil edge at 16 are skipped.
  Layout* outer = clipping(ui::LAYOUT_CLIPPING_STENCIL, 0, 0, 16, 32);
  Layout* inner = clipping(ui::LAYOUT_CLIPPING_SCISSOR, 8, 0, 24, 16);
  outer->addChild(inner);
  flood(inner, ccc4(0, 255, 0, 255));
  draw(outer);
  EXPECT_TRUE(regionIs(8, 0, 7, 16, kGreen));
  EXPECT_TRUE(regionIs(17, 0, 15, 32, kClear));
  EXPECT_TRUE(regionIs(8, 16, 7, 16, kClear));
  // The nearest clipping ancestor is reported even though it clips by the other method.
  EXPECT_EQ(inner->getClippingParent(), outer);
  expectGLStateLeftAlone();
}

}  // namespace
}  // namespace cocos2d::testing
