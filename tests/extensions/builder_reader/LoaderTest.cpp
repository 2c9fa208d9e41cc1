/*
 * Loads small scene files and checks that each kind of node ends up with the properties written
 * for it. Most tests describe a node, pass it to loadOne, which writes the file and reads it back
 * through the shared loader library, and then query the typed result. Properties a loader does not
 * take are either kept as custom values or reported on standard output, so many tests capture the
 * output before loading. Nested files, images, a resolution scale and an owner have to be in place
 * before loadOne is called, because they are used during the load.
 */
#include <gtest/gtest.h>

#include <string>

#include "BuilderTestSupport.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/label/CCLabelTTF.h"
#include "cocos2dx/layer/CCLayer.h"
#include "cocos2dx/menu/CCMenuItem.h"
#include "cocos2dx/particles/CCParticleSystemQuad.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "extensions/builder_reader/CCBValue.h"
#include "extensions/builder_reader/CCNodeLoader.h"
#include "extensions/controls/CCControlButton.h"
#include "extensions/controls/CCScale9Sprite.h"
#include "extensions/controls/CCScrollView.h"
#include "support/CapturedStdout.h"

namespace cocos2d::testing {
namespace {

using namespace cocos2d::extension;
using namespace scene_file;

class Loaders : public BuilderTest {
 protected:
  // Takes the caller's Writer because string references inside the node are indexes into its
  // table, so a different Writer would not match them. A result of another type is reported and
  // comes back as null, which tests must assert on before use.
  template <typename Kind>
  Kind* loadOne(Writer& writer, const Node& node) {
    write("one.ccbi", writer.file(node));
    CCBReader* r = reader();
    // Images and nested scene files named in a document are looked up under this root, so they
    // must be written to the same scratch folder.
    r->setCCBRootPath((path("") + "/").c_str());
    // The file is named without its extension here, although it was written as one.ccbi.
    auto* made = dynamic_cast<Kind*>(r->load(path("one").c_str(), owner_));
    EXPECT_NE(made, nullptr);
    return made;
  }
  // Handed to the reader as the owner. It stays null unless a test sets it before loadOne, and the
  // fixture does not retain it.
  CCObject* owner_ = nullptr;
};

TEST_F(Loaders, LibraryKeepsTheFirstLoaderOfANameAndMatchesCase) {
  // Registers into a separate library, so the shared one that the other tests load through is not
  // changed.
  CCNodeLoaderLibrary* library = CCNodeLoaderLibrary::library();
  CCNodeLoader* first = CCNodeLoader::loader();
  library->registerLoader("CCSprite", first);
  library->registerLoader("CCSprite", CCNodeLoader::loader());
  // A second registration under the same name is ignored and does not replace the first.
  EXPECT_EQ(library->getLoader("CCSprite"), first);
  CCNodeLoaderLibrary* shared = CCNodeLoaderLibrary::sharedLibrary();
  EXPECT_EQ(shared, CCNodeLoaderLibrary::sharedLibrary());
  EXPECT_NE(shared->getLoader("CCNode"), nullptr);
  EXPECT_EQ(shared->getLoader("ccnode"), nullptr);
  for (const char* name :
       {"CCLayer", "CCLayerColor", "CCLayerGradient", "CCSprite", "CCLabelBMFont", "CCLabelTTF", "CCScale9Sprite",
        "CCScrollView", "CCBFile", "CCMenu", "CCMenuItemImage", "CCControlButton", "CCParticleSystemQuad"})
    EXPECT_NE(shared->getLoader(name), nullptr) << name;
}

TEST_F(Loaders, PlainNodesSetTheirPropertiesAndKeepUnknownOnesAsCustomValues) {
  Writer writer;
  CapturedStdout log;
  // The six properties take three different paths: tag, visible, anchorPoint and skew are set on
  // the node, the unknown float is kept as a custom value, and the unknown colour is reported but
  // not kept.
  CCNode* node = loadOne<CCNode>(writer, Node("CCNode", {{kCCBPropTypeInteger, "tag", s(9)},
                                                         {kCCBPropTypeFloat, "opacityBoost", f(1.5f)},
                                                         {kCCBPropTypeCheck, "visible", byte(0)},
                                                         {kCCBPropTypePoint, "anchorPoint", pair(0.25f, 1)},
                                                         {kCCBPropTypeFloatXY, "skew", pair(3, 4)},
                                                         {kCCBPropTypeColor3, "tint", colour(1, 2, 3)}}));
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->getTag(), 9);
  EXPECT_FALSE(node->isVisible());
  EXPECT_EQ(text(node->getAnchorPoint()), text(0.25f, 1));
  EXPECT_EQ(text(node->getSkewX(), node->getSkewY()), text(3, 4));
  // Custom values belong to the loader in the shared library and not to the node, so they are read
  // from there after the load.
  CCDictionary* custom = CCNodeLoaderLibrary::sharedLibrary()->getLoader("CCNode")->getCustomProperties();
  EXPECT_EQ(custom->count(), 1u) << "the tag is no custom value";
  auto* boost = dynamic_cast<CCBValue*>(custom->objectForKey("opacityBoost"));
  ASSERT_NE(boost, nullptr);
  EXPECT_FLOAT_EQ(boost->getFloatValue(), 1.5f);
  EXPECT_NE(log.text().find("Unexpected property: 'tint'!"), std::string::npos);
}

// A gradient has a start and an end colour, so the plain "color" of an ordinary colour layer is
// reported as unexpected here.
TEST_F(Loaders, GradientLayersTakeTheirOwnColoursOnly) {
  Writer writer;
  CapturedStdout log;
  auto* layer =
      loadOne<CCLayerGradient>(writer, Node("CCLayerGradient", {{kCCBPropTypeColor3, "color", colour(9, 9, 9)},
                                                                {kCCBPropTypeColor3, "startColor", colour(10, 20, 30)},
                                                                {kCCBPropTypeByte, "endOpacity", byte(40)},
                                                                {kCCBPropTypePoint, "vector", pair(1, 0)},
                                                                {kCCBPropTypePoint, "anchorPoint", pair(0, 1)},
                                                                {kCCBPropTypeCheck, "isTouchEnabled", byte(1)},
                                                                {kCCBPropTypeCheck, "isKeyboardEnabled", byte(1)}}));
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getStartColor().r, 10);
  EXPECT_EQ(layer->getEndOpacity(), 40);
  EXPECT_EQ(text(layer->getVector()), text(1, 0));
  EXPECT_EQ(text(layer->getAnchorPoint()), text(0, 1));
  EXPECT_TRUE(layer->isTouchEnabled());
  // From here on this variable hides the text() helper, so comparisons of points have to come
  // before it.
  const std::string text = log.text();
  EXPECT_NE(text.find("Unexpected property: 'color'!"), std::string::npos) << text;
  EXPECT_EQ(text.find("isKeyboardEnabled"), std::string::npos) << "accepted without a word";
}

TEST_F(Loaders, SpritesAndNineSlicesTakeFramesFromImages) {
  // Written before the load, because the sprite frames are made from this file. Its size, 12 x 8,
  // becomes the sprite's content size.
  writeImage("red.png", 12, 8, 255, 0, 0);
  Writer writer;
  Node sprite("CCSprite", {{kCCBPropTypeSpriteFrame, "displayFrame", cat({writer.ref(""), writer.ref("red.png")})},
                           {kCCBPropTypeFlip, "flip", Bytes{1, 0}},
                           {kCCBPropTypeByte, "opacity", byte(77)}});
  Node nine("CCScale9Sprite", {{kCCBPropTypeSpriteFrame, "spriteFrame", cat({writer.ref(""), writer.ref("red.png")})},
                               {kCCBPropTypeSize, "preferedSize", cat({f(30), f(20), u(0)})},
                               {kCCBPropTypeSize, "contentSize", cat({f(100), f(100), u(0)})},
                               {kCCBPropTypeFloat, "insetLeft", f(2)},
                               {kCCBPropTypeBlendmode, "blendFunc", cat({u(1), u(0)})}});
  CapturedStdout log;
  // Both nodes are loaded as children of one root, and their order in the file is their index in
  // the child array.
  CCNode* root = loadOne<CCNode>(writer, Node("CCNode", {}, {sprite, nine}));
  ASSERT_NE(root, nullptr);
  auto* loadedSprite = dynamic_cast<CCSprite*>(root->getChildren()->objectAtIndex(0));
  ASSERT_NE(loadedSprite, nullptr);
  EXPECT_EQ(text(loadedSprite->getContentSize()), text(12, 8));
  EXPECT_TRUE(loadedSprite->isFlipX());
  EXPECT_EQ(loadedSprite->getOpacity(), 77);
  auto* loadedNine = dynamic_cast<CCScale9Sprite*>(root->getChildren()->objectAtIndex(1));
  ASSERT_NE(loadedNine, nullptr);
  // The file gives 30 x 20 as the preferred size and then 100 x 100 as contentSize. The first must
  // survive although the other comes later.
  EXPECT_EQ(text(loadedNine->getContentSize()), text(30, 20)) << "contentSize is ignored";
  EXPECT_FLOAT_EQ(loadedNine->getInsetLeft(), 2);
  EXPECT_EQ(log.text().find("Unexpected"), std::string::npos) << log.text();
}

TEST_F(Loaders, ScrollViewsTakeTheirViewSizeFlagsDirectionAndNestedContainer) {
  // A nested file needs its own Writer, since each scene file carries its own string table.
  Writer inner;
  write("inner.ccbi", inner.file(Node("CCSprite", {{kCCBPropTypeInteger, "tag", s(4)}})));
  Writer writer;
  CapturedStdout log;
  // The view's contentSize sets its visible area and not the size of what is scrolled. The
  // container is referenced as inner.ccb while the file on disk is inner.ccbi, so the reader has
  // to map one extension to the other.
  auto* view = loadOne<CCScrollView>(
      writer, Node("CCScrollView", {{kCCBPropTypeSize, "contentSize", cat({f(50), f(30), u(0)})},
                                    {kCCBPropTypeCheck, "clipsToBounds", byte(0)},
                                    {kCCBPropTypeCheck, "bounces", byte(0)},
                                    {kCCBPropTypeIntegerLabeled, "direction", s(1)},
                                    {kCCBPropTypeFloat, "scale", f(2)},
                                    {kCCBPropTypeCCBFile, "container", writer.ref("inner.ccb")}}));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(text(view->getViewSize()), text(50, 30));
  EXPECT_FALSE(view->isClippingToBounds());
  EXPECT_FALSE(view->isBounceable());
  EXPECT_EQ(view->getDirection(), 1);
  EXPECT_FLOAT_EQ(view->getScale(), 2);
  ASSERT_NE(view->getContainer(), nullptr);
  EXPECT_EQ(view->getContainer()->getTag(), 4) << "the nested root is the container";
  // No property may be reported, which shows that the loader knows each of the names used above.
  EXPECT_EQ(log.text().find("Unexpected"), std::string::npos) << log.text();
}

TEST_F(Loaders, ButtonsTakeTitlesAndColoursPerState) {
  Writer writer;
  // The number after the bar selects the state: 1 is normal, 2 highlighted and 3 disabled. Three
  // different titles make a mix-up of states visible.
  auto* button =
      loadOne<CCControlButton>(writer, Node("CCControlButton", {{kCCBPropTypeString, "title|1", writer.ref("Go")},
                                                                {kCCBPropTypeString, "title|2", writer.ref("Going")},
                                                                {kCCBPropTypeString, "title|3", writer.ref("Gone")},
                                                                {kCCBPropTypeColor3, "titleColor|3", colour(1, 2, 3)},
                                                                {kCCBPropTypeCheck, "zoomOnTouchDown", byte(0)},
                                                                {kCCBPropTypeCheck, "enabled", byte(1)}}));
  ASSERT_NE(button, nullptr);
  EXPECT_STREQ(button->getTitleForState(CCControlStateNormal)->getCString(), "Go");
  EXPECT_STREQ(button->getTitleForState(CCControlStateHighlighted)->getCString(), "Going");
  EXPECT_STREQ(button->getTitleForState(CCControlStateDisabled)->getCString(), "Gone");
  EXPECT_EQ(button->getTitleColorForState(CCControlStateDisabled).b, 3);
  EXPECT_FALSE(button->getZoomOnTouchDown());
  EXPECT_TRUE(button->isEnabled());
}

TEST_F(Loaders, ParticleSystemsTakeValuesWithTheirVariances) {
  Writer writer;
  CapturedStdout log;
  // A value with a variance is stored as the pair in that order, so life is 2 with a variance of
  // 0.5. The start colour takes eight floats: four channels, then their four variances, which
  // makes the seventh, 0.25, the variance of blue.
  auto* system = loadOne<CCParticleSystemQuad>(
      writer, Node("CCParticleSystemQuad", {{kCCBPropTypeFloatVar, "life", pair(2, 0.5f)},
                                            {kCCBPropTypeFloatVar, "speed", pair(30, 3)},
                                            {kCCBPropTypeInteger, "totalParticles", s(50)},
                                            {kCCBPropTypeInteger, "totalParticles", s(-1)},
                                            {kCCBPropTypeIntegerLabeled, "emitterMode", s(0)},
                                            {kCCBPropTypeColor4FVar, "startColor",
                                             cat({f(1), f(0.5f), f(0), f(1), f(0), f(0), f(0.25f), f(0)})},
                                            {kCCBPropTypePoint, "gravity", pair(0, -10)},
                                            {kCCBPropTypeFloat, "emissionRate", f(25)}}));
  ASSERT_NE(system, nullptr);
  EXPECT_FLOAT_EQ(system->getLife(), 2);
  EXPECT_FLOAT_EQ(system->getLifeVar(), 0.5f);
  EXPECT_FLOAT_EQ(system->getSpeedVar(), 3);
  // The count is given twice, first 50 and then -1. The second is logged and leaves the first in
  // force.
  EXPECT_EQ(system->getTotalParticles(), 50u) << "a negative count is refused";
  EXPECT_FLOAT_EQ(system->getStartColor().g, 0.5f);
  EXPECT_FLOAT_EQ(system->getStartColorVar().b, 0.25f);
  EXPECT_FLOAT_EQ(system->getEmissionRate(), 25);
  EXPECT_NE(log.text().find("-1 particles"), std::string::npos);
}

TEST_F(Loaders, LabelsTakeFontsTextAndScaledSizes) {
  // The scale is static and outlives the reader, so the base fixture sets it back to 1 in
  // TearDown. It must be set before the load, when sizes are computed.
  CCBReader::setResolutionScale(2);
  Writer writer;
  CapturedStdout log;
  auto* label =
      loadOne<CCLabelTTF>(writer, Node("CCLabelTTF", {{kCCBPropTypeFontTTF, "fontName", writer.ref("Arial")},
                                                      {kCCBPropTypeText, "string", writer.ref("Hello")},
                                                      {kCCBPropTypeFloatScale, "fontSize", cat({f(8), u(1)})},
                                                      {kCCBPropTypeIntegerLabeled, "horizontalAlignment", s(2)},
                                                      {kCCBPropTypeIntegerLabeled, "verticalAlignment", s(9)}}));
  ASSERT_NE(label, nullptr);
  EXPECT_STREQ(label->getString(), "Hello");
  // The size is marked as scaled in the file, so 8 becomes 8 x 2 = 16.
  EXPECT_FLOAT_EQ(label->getFontSize(), 16);
  EXPECT_EQ(label->getHorizontalAlignment(), kCCTextAlignmentRight);
  // An alignment out of range is logged and the label remains aligned to the top.
  EXPECT_EQ(label->getVerticalAlignment(), kCCVerticalTextAlignmentTop) << "9 is no alignment";
  EXPECT_NE(log.text().find("9 is not an alignment"), std::string::npos);
}

// Resolves the menu block "onPress" to its own member.
class Presses : public CCObject, public CCBSelectorResolver {
 public:
  // The target is not needed because there is a single handler. A null answer tells the caller
  // that the name is unknown.
  SEL_MenuHandler resolveMenuItemSelector(CCObject* target, const char* name) override {
    (void)target;
    return std::string(name) == "onPress" ? menu_selector(Presses::pressed) : nullptr;
  }
  // Part of the interface, but no test here gives it a control, so it resolves nothing.
  SEL_CCControlHandler resolveControlSelector(CCObject* target, const char* name) override {
    (void)target;
    (void)name;
    return nullptr;
  }
  void pressed(CCObject* sender) {
    (void)sender;
    ++count;
  }
  // The number of activations that reached this object.
  int count = 0;
};

TEST_F(Loaders, MenuItemBlocksResolveAgainstTheOwner) {
  auto* presses = new Presses();
  presses->autorelease();
  // Set before loadOne, since blocks are resolved while the file is read. The reader receives it
  // as a plain CCObject, and the autorelease pool keeps it alive through the activation below.
  owner_ = presses;
  Writer writer;
  // Both blocks name the same kind of target and differ only in the selector. The unknown one
  // comes second, so that it would overwrite the working one if failed lookups were applied.
  auto* item = loadOne<CCMenuItemImage>(
      writer, Node("CCMenuItemImage", {{kCCBPropTypeBlock, "block", cat({writer.ref("onPress"), u(2)})},
                                       {kCCBPropTypeBlock, "block", cat({writer.ref("unknown"), u(2)})},
                                       {kCCBPropTypeCheck, "isEnabled", byte(1)}}));
  ASSERT_NE(item, nullptr);
  // Fires the item directly, without a touch. A disabled item would ignore this, hence the
  // isEnabled property above.
  item->activate();
  EXPECT_EQ(presses->count, 1) << "an unresolved block leaves the first target in place";
}

}  // namespace
}  // namespace cocos2d::testing
