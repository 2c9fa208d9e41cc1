/*
 * Tests how a batch node keeps three things in step: the order of its descendants, the atlas index
 * each sprite carries, and the quads in its texture atlas. Most tests build a small tree from one
 * sheet texture, change it, call draw() so that the visit sorts the children and updates the
 * quads, then compare the atlas with the sprites through atlasConsistent. Others read back pixels,
 * count draw calls or look for log text where a request is refused. Sprites are held by the
 * autorelease pool that the fixture pushes in SetUp and pops in TearDown, so a test may still use
 * one after its removal.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteBatchNode.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "cocos2dx/textures/CCTextureAtlas.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"

namespace cocos2d::testing {
namespace {

// Adds one sheet texture to the headless view of SpriteTest. The base SetUp has to run first,
// because loading a texture needs the GL context it creates.
class SpriteBatchNodeTest : public SpriteTest {
 protected:
  void SetUp() override {
    SpriteTest::SetUp();
    sheet_ = texture("sheet.png");
    // A fatal failure in SetUp makes gtest skip the test body, so the tests can use sheet_ without
    // checking it.
    ASSERT_NE(sheet_, nullptr);
  }

  // The 4 x 4 rectangle takes in the four colour cells of the sheet, 2 x 2 pixels each, which is
  // why unscaled sprites are checked with cellsAt(x, y, 2, 2). The sprite is autoreleased: a test
  // that adds it to no parent need not release it.
  CCSprite* sprite(int z = 0) {
    CCSprite* result = CCSprite::createWithTexture(sheet_, CCRect(0, 0, 4, 4));
    result->setZOrder(z);
    return result;
  }

  // Copies the batch node's flat list, nested children included, so that an expected drawing order
  // can be compared as one vector.
  static std::vector<CCSprite*> descendants(CCSpriteBatchNode* batch) {
    std::vector<CCSprite*> result;
    CCObject* object = nullptr;
    CCARRAY_FOREACH(batch->getDescendants(), object) result.push_back(static_cast<CCSprite*>(object));
    return result;
  }

  // Every descendant's atlas index is its position, and its quad is the atlas's quad there.
  static ::testing::AssertionResult atlasConsistent(CCSpriteBatchNode* batch) {
    std::vector<CCSprite*> all = descendants(batch);
    CCTextureAtlas* atlas = batch->getTextureAtlas();
    // The counts are compared first, so the loop below reads no quad beyond those the atlas has in
    // use. Tests that raise the quad count by hand, or add sprites without quads, can't use this
    // check.
    if (atlas->getTotalQuads() != all.size()) {
      return ::testing::AssertionFailure() << atlas->getTotalQuads() << " quads for " << all.size() << " sprites";
    }
    const ccV3F_C4B_T2F_Quad* quads = atlas->getQuads();
    for (unsigned int i = 0; i < all.size(); ++i) {
      if (all[i]->getAtlasIndex() != i) {
        return ::testing::AssertionFailure() << "descendant " << i << " has atlas index " << all[i]->getAtlasIndex();
      }
      // The comparison is bytewise over position, colour and texture coordinates: a quad that is
      // merely close fails, and so does -0.0 against 0.0.
      if (std::memcmp(&quads[i], &all[i]->getQuad(), sizeof quads[i]) != 0) {
        return ::testing::AssertionFailure() << "quad " << i << " differs from its sprite's";
      }
    }
    return ::testing::AssertionSuccess();
  }

  // Borrowed from the texture cache; nothing here retains or releases it.
  CCTexture2D* sheet_ = nullptr;
};

// A requested capacity of 0 gives the default of 29. The expected sizes follow (capacity + 1) * 4
// / 3 in whole numbers: 30 * 4 / 3 = 40, then 41 * 4 / 3 = 54.
TEST_F(SpriteBatchNodeTest, DefaultCapacityGrowsByAThirdPlusOne) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29u);
  // Fills the atlas exactly; growth is due with the next sprite, not when the last place is taken.
  for (int i = 0; i < 29; ++i) batch->addChild(sprite());
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 29u);
  batch->addChild(sprite());
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 40u);
  // Brings the total to 30 + 11 = 41, one more than the 40 places, which forces the second growth.
  for (int i = 0; i < 11; ++i) batch->addChild(sprite());
  EXPECT_EQ(batch->getTextureAtlas()->getCapacity(), 54u);
  EXPECT_TRUE(atlasConsistent(batch));
}

TEST_F(SpriteBatchNodeTest, CapacitiesTheAtlasRefusesGiveNoBatchNode) {
  CapturedStdout log;
  EXPECT_EQ(CCSpriteBatchNode::createWithTexture(sheet_, 0xffffffffu), nullptr);
  EXPECT_EQ(CCSpriteBatchNode::createWithTexture(nullptr, 0), nullptr);
  EXPECT_EQ(CCSpriteBatchNode::create(spriteFixture("nothere.png").c_str(), 0), nullptr);
  EXPECT_FALSE(log.text().empty());
  CCSpriteBatchNode* fromFile = CCSpriteBatchNode::create(spriteFixture("sheet.png").c_str());
  ASSERT_NE(fromFile, nullptr);
  // The pointers match because the texture cache answers the same path with the texture that SetUp
  // already loaded.
  EXPECT_EQ(fromFile->getTexture(), sheet_);
}

// Near the atlas's limit the last growth stops at the limit, and past it a
// sprite is refused while every quad already there stays.
TEST_F(SpriteBatchNodeTest, GrowthStopsAtTheAtlasLimitAndKeepsItsQuads) {
  constexpr unsigned int kLimit = CCTextureAtlas::kMaxCapacity;
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, kLimit - 1);
  ASSERT_NE(batch, nullptr);
  CCTextureAtlas* atlas = batch->getTextureAtlas();
  // Counts the atlas as full without creating kLimit - 1 sprites. These quads have no descendants
  // behind them, so the test checks the totals alone.
  atlas->increaseTotalQuadsWith(kLimit - 1);

  // A third more would overshoot the limit here, so the capacity rises by just one place, from
  // kLimit - 1 to kLimit, and this sprite takes it.
  batch->addChild(sprite());
  EXPECT_EQ(atlas->getCapacity(), kLimit);
  EXPECT_EQ(atlas->getTotalQuads(), kLimit);

  CapturedStdout log;
  batch->addChild(sprite());
  EXPECT_NE(log.text().find("cannot grow"), std::string::npos) << log.text();
  EXPECT_EQ(atlas->getCapacity(), kLimit);
  EXPECT_EQ(atlas->getTotalQuads(), kLimit);
}

// Sorting is put off until the visit: adding or reordering marks the work, and draw() carries it
// out on the children, the descendants and the quads together.
TEST_F(SpriteBatchNodeTest, VisitPutsChildrenAndAtlasInZOrder) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* two = sprite(2);
  CCSprite* one = sprite(1);
  CCSprite* zero = sprite(0);
  // Different positions give the three sprites different quads. With equal quads, one left in the
  // wrong slot would go unnoticed by atlasConsistent.
  two->setPosition(CCPoint(2, 0));
  one->setPosition(CCPoint(1, 0));
  for (CCSprite* s : {two, one, zero}) batch->addChild(s, s->getZOrder());
  // Before the first visit the descendants are still in the order they were added, whatever their
  // z.
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{two, one, zero}));

  draw(batch);
  EXPECT_EQ(batch->getChildren()->objectAtIndex(0), zero);
  EXPECT_EQ(batch->getChildren()->objectAtIndex(2), two);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{zero, one, two}));
  EXPECT_TRUE(atlasConsistent(batch));

  // Reordering later moves the quads again, in place.
  batch->reorderChild(zero, 5);
  // The z values are now one 1, two 2 and zero 5.
  draw(batch);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{one, two, zero}));
  EXPECT_TRUE(atlasConsistent(batch));

  // The sprite's own setZOrder re-sorts too.
  one->setZOrder(9);
  EXPECT_EQ(one->getZOrder(), 9);
  draw(batch);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{two, zero, one}));
  EXPECT_TRUE(atlasConsistent(batch));
}

// In the flat order, children with a negative z come before their parent and the others after it,
// so a sprite's own index depends on its children. Here z -1, the parent and z 1 get indices 0, 1
// and 2.
TEST_F(SpriteBatchNodeTest, ChildrenOfASpriteTakeIndicesAroundIt) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* parent = sprite();
  CCSprite* below = sprite();
  CCSprite* above = sprite();
  // Added in the opposite order to the expected one, and before the parent joins the batch node,
  // so the indices can't come out right by order of insertion.
  parent->addChild(above, 1);
  parent->addChild(below, -1);
  batch->addChild(parent);
  draw(batch);
  EXPECT_EQ(below->getAtlasIndex(), 0u);
  EXPECT_EQ(parent->getAtlasIndex(), 1u);
  EXPECT_EQ(above->getAtlasIndex(), 2u);
  EXPECT_TRUE(atlasConsistent(batch));

  // A child added to a batched sprite joins the atlas and is sorted in at the next visit.
  CCSprite* lowest = sprite();
  parent->addChild(lowest, -2);
  draw(batch);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{lowest, below, parent, above}));
  EXPECT_TRUE(atlasConsistent(batch));

  // Reordering inside a batched sprite renumbers too.
  parent->reorderChild(lowest, 3);
  draw(batch);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{below, parent, above, lowest}));
  EXPECT_TRUE(atlasConsistent(batch));
  // Moves a child from before its parent to after it: with z 4 it passes above (1) and lowest (3),
  // and the parent's index drops to 0.
  below->setZOrder(4);
  draw(batch);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{parent, above, lowest, below}));
  EXPECT_TRUE(atlasConsistent(batch));
}

// Removing a sprite takes its whole subtree out of the atlas. Of four quads, those of first and
// child go, and the two left close up to indices 0 and 1.
TEST_F(SpriteBatchNodeTest, RemovingASpriteRenumbersTheRestAndFreesIt) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* first = sprite();
  CCSprite* second = sprite();
  CCSprite* third = sprite();
  CCSprite* child = sprite();
  first->addChild(child);
  first->setPosition(CCPoint(10, 10));
  for (CCSprite* s : {first, second, third}) batch->addChild(s);
  draw(batch);

  batch->removeChild(first, true);
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 2u);
  EXPECT_EQ(second->getAtlasIndex(), 0u);
  EXPECT_EQ(third->getAtlasIndex(), 1u);
  EXPECT_TRUE(atlasConsistent(batch));
  // The child is never removed by name, yet it must lose its batch node and index too; otherwise
  // it would still refer to an atlas that has no place for it.
  for (CCSprite* s : {first, child}) {
    EXPECT_EQ(s->getBatchNode(), nullptr);
    EXPECT_EQ(s->getAtlasIndex(), CCSprite::kIndexNotInitialized);
  }
  // Back in its own space: the quad starts at the offset, not at the batch position.
  EXPECT_FLOAT_EQ(first->getQuad().bl.vertices.x, 0);
  EXPECT_FLOAT_EQ(first->getQuad().tr.vertices.y, 4);

  // The freed sprite draws itself again with its own texture.
  first->setAnchorPoint(CCPointZero);
  first->setPosition(CCPoint(4, 4));
  // Leaves one sprite to draw, so the draw count below is exactly 1.
  first->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(draw(first), 1u);
  EXPECT_TRUE(cellsAt(4, 4, 2, 2));
}

TEST_F(SpriteBatchNodeTest, SpritesThatOutliveTheirBatchNodeDrawThemselves) {
  // Made with new instead of a create method so that the test owns the one reference: release()
  // below then destroys the node at once, not when the pool is popped.
  auto* batch = new CCSpriteBatchNode();
  ASSERT_TRUE(batch->initWithTexture(sheet_, 0));
  CCSprite* parent = sprite();
  CCSprite* child = sprite();
  parent->addChild(child);
  batch->addChild(parent);
  batch->release();

  // The destructor has to clear these pointers in nested children as well as direct ones, or the
  // sprites would go on pointing at a destroyed node.
  EXPECT_EQ(parent->getBatchNode(), nullptr);
  EXPECT_EQ(child->getBatchNode(), nullptr);
  parent->setColor({255, 255, 255});
  parent->setAnchorPoint(CCPointZero);
  parent->setPosition(CCPoint(4, 4));
  child->setAnchorPoint(CCPointZero);
  child->setPosition(CCPoint(8, 0));
  // Outside a batch node each sprite makes a draw call of its own, hence 2. The child lands at x =
  // 4 + 8 = 12.
  EXPECT_EQ(draw(parent), 2u);
  EXPECT_TRUE(cellsAt(4, 4, 2, 2));
  EXPECT_TRUE(cellsAt(12, 4, 2, 2));
}

// Tries four removals that don't apply: null, another batch node's child, that same sprite through
// the atlas call, and index 7 where there is one child. Neither batch node may change.
TEST_F(SpriteBatchNodeTest, RemovingWhatItDoesNotHoldChangesNothing) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSpriteBatchNode* other = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* mine = sprite();
  CCSprite* theirs = sprite();
  batch->addChild(mine);
  other->addChild(theirs);
  CapturedStdout log;
  batch->removeChild(nullptr, true);
  batch->removeChild(theirs, true);
  batch->removeSpriteFromAtlas(theirs);
  batch->removeChildAtIndex(7, true);
  EXPECT_FALSE(log.text().empty());
  EXPECT_TRUE(atlasConsistent(batch));
  EXPECT_TRUE(atlasConsistent(other));
  EXPECT_EQ(theirs->getBatchNode(), other);
}

TEST_F(SpriteBatchNodeTest, RemoveAllChildrenEmptiesTheAtlas) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* parent = sprite();
  CCSprite* child = sprite();
  parent->addChild(child);
  batch->addChild(parent);
  batch->addChild(sprite());
  // Takes out three quads: two direct children and one nested child.
  batch->removeAllChildrenWithCleanup(true);
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
  EXPECT_EQ(batch->getDescendants()->count(), 0u);
  EXPECT_EQ(child->getBatchNode(), nullptr);
  EXPECT_EQ(draw(batch), 0u);

  // A batched sprite emptying its own children takes them out of the atlas.
  CCSprite* again = sprite();
  again->addChild(sprite());
  again->addChild(sprite());
  // Reuses the emptied batch node. It now holds three quads, and removing the two children through
  // their parent must leave the parent's quad alone.
  batch->addChild(again);
  again->removeAllChildrenWithCleanup(true);
  EXPECT_TRUE(atlasConsistent(batch));
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 1u);
}

TEST_F(SpriteBatchNodeTest, DrawWithoutQuadsMakesNoGLCall) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  // Unbinds the program through the state cache, so a draw that bound its shader would show up as
  // a program other than 0.
  ccGLCacheUseProgram(0);
  EXPECT_EQ(draw(batch), 0u);
  // Starts at -1 so that a query that writes nothing isn't mistaken for program 0. The value is
  // read from GL itself, not from the cache.
  GLint program = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &program);
  EXPECT_EQ(program, 0);
}

// The arguments are the sprite, its atlas index and its tag. The sprites arrive with indices 5, 2
// and 9 and must be listed as 2, 5, 9, while the atlas still has no quads.
TEST_F(SpriteBatchNodeTest, AddSpriteWithoutQuadKeepsDescendantsInIndexOrder) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* five = sprite();
  CCSprite* two = sprite();
  CCSprite* nine = sprite();
  EXPECT_EQ(batch->addSpriteWithoutQuad(five, 5, 1), batch);
  batch->addSpriteWithoutQuad(two, 2, 2);
  batch->addSpriteWithoutQuad(nine, 9, 3);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{two, five, nine}));
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 0u);
  EXPECT_EQ(batch->getChildByTag(3), nine);

  // The tile-map way of filling the quads: each written at its own index,
  // which reaches past the quads inserted so far.
  for (CCSprite* s : {two, five, nine}) batch->insertQuadFromSprite(s, s->getAtlasIndex());
  // The total is the highest index plus one, 9 + 1 = 10, not the three quads written, so
  // atlasConsistent doesn't apply here.
  EXPECT_EQ(batch->getTextureAtlas()->getTotalQuads(), 10u);
  EXPECT_EQ(std::memcmp(&batch->getTextureAtlas()->getQuads()[9], &nine->getQuad(), sizeof(ccV3F_C4B_T2F_Quad)), 0);
}

// A hidden sprite keeps its place in the atlas, so indices don't shift. Its corners collapse to
// the origin instead, and a quad without area covers no pixel when the batch is drawn in one go.
TEST_F(SpriteBatchNodeTest, HiddenSpritesAndTheirChildrenWriteEmptyQuads) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* parent = sprite();
  CCSprite* child = sprite();
  parent->setPosition(CCPoint(10, 10));
  child->setPosition(CCPoint(3, 3));
  parent->addChild(child);
  batch->addChild(parent);
  draw(batch);
  // Shows that the child's quad had a real position before hiding, so the zeros below are a
  // change.
  EXPECT_NE(child->getQuad().tr.vertices.x, 0);

  // Only the parent is hidden; the child's own visible flag stays set, and it must still follow
  // its parent.
  parent->setVisible(false);
  draw(batch);
  for (CCSprite* s : {parent, child}) {
    const ccV3F_C4B_T2F_Quad& quad = s->getQuad();
    for (const ccV3F_C4B_T2F* v : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
      EXPECT_EQ(v->vertices.x, 0);
      EXPECT_EQ(v->vertices.y, 0);
      EXPECT_EQ(v->vertices.z, 0);
    }
  }
  EXPECT_TRUE(atlasConsistent(batch));
  EXPECT_TRUE(regionIs(0, 0, size_, size_, kClear));

  parent->setVisible(true);
  draw(batch);
  EXPECT_FALSE(regionIs(0, 0, size_, size_, kClear));
}

// A batched child's quad holds positions in the batch node's space, so moving or scaling the
// parent means working out the child's quad again.
TEST_F(SpriteBatchNodeTest, MovingAParentMovesItsBatchedChildren) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* parent = sprite();
  CCSprite* child = sprite();
  parent->setAnchorPoint(CCPointZero);
  child->setAnchorPoint(CCPointZero);
  child->setPosition(CCPoint(8, 0));
  parent->addChild(child);
  batch->addChild(parent);
  parent->setPosition(CCPoint(2, 2));
  draw(batch);
  EXPECT_TRUE(cellsAt(2, 2, 2, 2));
  EXPECT_TRUE(cellsAt(10, 2, 2, 2));

  parent->setPosition(CCPoint(4, 12));
  // Scaling applies to the child's offset too: its left edge goes to 4 + 8 * 2 = 20, and each cell
  // grows from 2 to 4 pixels.
  parent->setScale(2);
  EXPECT_EQ(draw(batch), 1u);
  EXPECT_TRUE(cellsAt(4, 12, 4, 4));
  EXPECT_TRUE(cellsAt(20, 12, 4, 4));
  // The rows below 12 held the first drawing; their being clear shows that no quad was left at the
  // old place.
  EXPECT_TRUE(regionIs(0, 0, size_, 12, kClear));

  // Colour changes reach the atlas without a transform change.
  child->setColor({0, 0, 0});
  draw(batch);
  EXPECT_TRUE(regionIs(20, 12, 8, 8, {0, 0, 0, 255}));
}

TEST_F(SpriteBatchNodeTest, InsertChildPlacesASubtreeAtAnIndex) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CCSprite* a = sprite();
  CCSprite* b = sprite();
  batch->addChild(a);
  batch->addChild(b);
  CCSprite* inserted = sprite();
  inserted->setPosition(CCPoint(3, 0));
  // Index 1 lies between a and b, so b and its quad have to move up from 1 to 2. The inserted
  // sprite's position sets its quad apart from the two equal ones around it.
  batch->insertChild(inserted, 1);
  EXPECT_EQ(descendants(batch), (std::vector<CCSprite*>{a, inserted, b}));
  EXPECT_EQ(b->getAtlasIndex(), 2u);
  EXPECT_TRUE(atlasConsistent(batch));

  CapturedStdout log;
  // With three descendants, 99 is far past the end: the insertion is refused and the atlas stays
  // as it was.
  batch->insertChild(sprite(), 99);
  EXPECT_NE(log.text().find("insertChild"), std::string::npos);
  EXPECT_TRUE(atlasConsistent(batch));
}

// Scripts reach the index helpers directly: a nil sprite or a sprite under a
// plain node is refused with a log line and a neutral index.
TEST_F(SpriteBatchNodeTest, IndexHelpersRefuseNullSpritesAndPlainNodeParents) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  batch->addChild(sprite());
  CCNode* plain = CCNode::create();
  CCSprite* underPlain = sprite();
  // Gives underPlain an earlier sibling, so it isn't the first child of the plain node.
  plain->addChild(sprite());
  plain->addChild(underPlain);

  CapturedStdout log;
  EXPECT_EQ(batch->highestAtlasIndexInChild(nullptr), 0u);
  EXPECT_EQ(batch->lowestAtlasIndexInChild(nullptr), 0u);
  // The running index comes back unchanged, so a refused sprite uses up no number.
  EXPECT_EQ(batch->rebuildIndexInOrder(nullptr, 5), 5u);
  // The answer 1 is the index just past the single sprite in the batch node.
  EXPECT_EQ(batch->atlasIndexForChild(nullptr, 0), 1u);
  EXPECT_EQ(batch->atlasIndexForChild(underPlain, 0), 1u);
  const std::string text = log.text();
  for (const char* name : {"highestAtlasIndexInChild", "lowestAtlasIndexInChild", "rebuildIndexInOrder"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
  EXPECT_NE(text.find("neither this batch node nor a sprite"), std::string::npos) << text;
  EXPECT_TRUE(atlasConsistent(batch));
}

// Past 16,384 quads the 16-bit indices of one draw call no longer reach: the
// sprites beyond still show where they belong.
TEST_F(SpriteBatchNodeTest, SpritesPastSixteenThousandQuadsShowWhereTheyBelong) {
  // Each quad has four vertices, so 16384 quads use 65536 of them, numbered 0 to 65535, the full
  // range of a 16-bit index. The 40 extra sprites need a further draw call or another base for
  // their indices.
  constexpr int kSprites = 16384 + 40;
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, kSprites);
  for (int i = 0; i < kSprites; ++i) {
    const bool late = i >= 16384;
    // Red cells pile up at the origin; each late sprite is a green pixel of its own.
    CCSprite* cell = CCSprite::createWithTexture(sheet_, late ? CCRect(2, 0, 1, 1) : CCRect(0, 0, 1, 1));
    cell->setAnchorPoint(CCPointZero);
    // Late sprites fill two rows of 20 pixels: i = 16384 goes to (4, 8), i = 16404 to (4, 9) and
    // the last, i = 16423, to (23, 9). Together they make up the green box checked below.
    cell->setPosition(late ? CCPoint(float(4 + (i - 16384) % 20), float(8 + (i - 16384) / 20)) : CCPointZero);
    batch->addChild(cell);
  }
  // Asks for at least one call, leaving open how the quads are split up.
  EXPECT_GE(draw(batch), 1u);
  EXPECT_TRUE(regionIs(0, 0, 1, 1, kRed));
  EXPECT_TRUE(regionIs(4, 8, 20, 2, kGreen));
  // Clear areas below and above the green rows show that no sprite was drawn in a wrong place
  // there.
  EXPECT_TRUE(regionIs(1, 0, size_ - 1, 8, kClear));
  EXPECT_TRUE(regionIs(0, 10, size_, size_ - 10, kClear));
}

// The batch node keeps drawing such a sprite from its own texture, at the
// sprite's rectangle, and the log says so once for the pair of textures.
TEST_F(SpriteBatchNodeTest, ASpriteOfAnotherTextureShowsTheBatchTextureAndIsSaidOnce) {
  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet_, 0);
  CapturedStdout log;
  // Two sprites of the same foreign texture: both must be drawn, but the pair of textures is
  // logged once.
  for (int i = 0; i < 2; ++i) {
    CCSprite* white = CCSprite::createWithTexture(texture("white.png"), CCRect(0, 0, 4, 4));
    white->setAnchorPoint(CCPoint(0, 0));
    white->setPosition(CCPoint(float(8 * i), 0));
    batch->addChild(white);
  }
  // This sprite and its child use the batch node's own texture, so they must add no log line.
  CCSprite* own = sprite();
  own->setPosition(CCPoint(24, 24));
  own->addChild(CCSprite::createWithTexture(sheet_, CCRect(0, 0, 4, 4)));
  batch->addChild(own);
  // Made empty, to be given a frame of the sheet: it has no rectangle yet.
  batch->addChild(CCSprite::create());
  const std::string text = log.text();
  const std::string line =
      "white.png\" added to it is drawn with the batch node's texture, not its own: its "
      "rectangle (0, 0, 4 x 4) of its own texture shows the same part of the batch node's, (0, 0, "
      "16 x 8); a sprite of another texture needs a parent outside the batch node (said once per "
      "pair of textures)";
  EXPECT_EQ(occurrences(text, "CCSpriteBatchNode of \""), 1) << text;
  EXPECT_NE(text.find(line), std::string::npos) << text;
  EXPECT_NE(text.find("sheet.png\": a sprite of \""), std::string::npos) << text;

  // The whole 16 x 8 sheet in 4 x 4 points: its top-left pixel is the
  // sheet's green at (2, 1), its bottom-right the sheet's clear right part.
  draw(batch);
  // Each sprite keeps its texture coordinates, 0 to 1 across white.png, and these now span the
  // whole sheet. The centre of its top-left pixel is 0.5 / 4 = 0.125 along each axis, which falls
  // at 0.125 * 16 = 2 and 0.125 * 8 = 1.
  for (int x : {0, 8}) {
    EXPECT_TRUE(regionIs(x, 3, 1, 1, kGreen)) << x;
    EXPECT_TRUE(regionIs(x + 3, 0, 1, 1, kClear)) << x;
  }
}

// Uses a 64-pixel view for a scene of many sprites. SetUp calls setUpView directly instead of the
// base SetUp, so the context is created and the pool pushed once, matching the single pop in
// TearDown.
class SpriteBatchPixelsTest : public SpriteTest {
 protected:
  void SetUp() override { setUpView(64); }
};

// The same scene drawn sprite by sprite and through a batch node.
TEST_F(SpriteBatchPixelsTest, HundredSpritesGiveTheSamePixelsInOneDrawCall) {
  CCSpriteFrameCache* cache = CCSpriteFrameCache::sharedSpriteFrameCache();
  cache->addSpriteFramesWithFile(spriteFixture("sheet2.plist").c_str());
  CCTexture2D* sheet = cache->spriteFrameByName("plain.png")->getTexture();
  // The frame cache loaded this texture without the fixture's texture() helper, so nearest
  // sampling has to be set here.
  sheet->setAliasTexParameters();
  const char* frames[] = {"plain.png", "rotated.png", "trimmed.png", "rotatedtrimmed.png"};
  const ccColor3B colours[] = {{255, 255, 255}, {255, 128, 0}, {0, 200, 255}};

  // One sprite's random choices, drawn once and stored so that both builds use identical values.
  struct Spec {
    const char* frame;
    int x, y, z;
    float scale;
    bool flipX, flipY;
    ccColor3B colour;
    GLubyte opacity;
    bool withChild;
  };
  // A fixed seed and the plain remainder in pick() give the same scene on each run and with each
  // standard library; the results of std::uniform_int_distribution may differ between libraries.
  std::mt19937 random(20261213);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  std::vector<Spec> specs;
  for (int i = 0; i < 100; ++i) {
    // Positions run from 4 to 59 and z from -2 to 2; about a quarter of the sprites are doubled, a
    // third half transparent and a tenth get a child. Braces evaluate their items from left to
    // right, so the order of the pick() calls, and with it the scene, is fixed.
    specs.push_back({frames[pick(4)], 4 + pick(56), 4 + pick(56), pick(5) - 2, pick(4) == 0 ? 2.0f : 1.0f, pick(2) == 1,
                     pick(2) == 1, colours[pick(3)], GLubyte(pick(3) == 0 ? 128 : 255), pick(10) == 0});
  }
  // Builds the scene under the given parent and returns the number of sprites, children included,
  // which is also the number of draw calls expected without batching.
  auto build = [&](CCNode* parent) {
    unsigned int sprites = 0;
    for (const Spec& s : specs) {
      CCSprite* sprite = CCSprite::createWithSpriteFrameName(s.frame);
      sprite->setPosition(CCPoint(float(s.x), float(s.y)));
      sprite->setScale(s.scale);
      sprite->setFlipX(s.flipX);
      sprite->setFlipY(s.flipY);
      sprite->setColor(s.colour);
      sprite->setOpacity(s.opacity);
      if (s.withChild) {
        CCSprite* child = CCSprite::createWithSpriteFrameName("plain.png");
        child->setPosition(CCPoint(2, -2));
        sprite->addChild(child, -1);
        ++sprites;
      }
      // A hundred sprites share five z values, so ties are common. Where such sprites overlap, the
      // pixels match only if both kinds of parent order equal z alike.
      parent->addChild(sprite, s.z);
      ++sprites;
    }
    return sprites;
  };

  CCNode* loose = CCNode::create();
  const unsigned int count = build(loose);
  EXPECT_EQ(draw(loose), count);
  // Has to be read before the next draw(), which clears the view.
  const std::vector<std::uint8_t> expected = gl_->readPixels(0, 0, size_, size_);

  CCSpriteBatchNode* batch = CCSpriteBatchNode::createWithTexture(sheet, 0);
  build(batch);
  EXPECT_EQ(batch->getDescendants()->count(), count);
  EXPECT_EQ(draw(batch), 1u);
  const std::vector<std::uint8_t> batched = gl_->readPixels(0, 0, size_, size_);

  int differing = 0;
  // Counts differing bytes, not pixels, and allows no tolerance: batching must give exactly the
  // same picture.
  for (size_t i = 0; i < expected.size(); ++i) differing += expected[i] != batched[i];
  EXPECT_EQ(differing, 0);
  // The scene is not empty: enough of the view is covered to mean something.
  int covered = 0;
  // Steps through the alpha bytes, which start at offset 3 and are 0 where nothing was drawn. More
  // than 64 * 64 / 4 = 1024 pixels must be covered.
  for (size_t i = 3; i < expected.size(); i += 4) covered += expected[i] != 0;
  EXPECT_GT(covered, size_ * size_ / 4);
}

}  // namespace
}  // namespace cocos2d::testing
