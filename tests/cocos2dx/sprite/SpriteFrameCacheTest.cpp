/*
 * Exercises the shared sprite frame cache with plist fixtures, plists written on the spot and
 * dictionaries built in memory, then checks the frames it hands back by name. A plist path goes in
 * through load() or a direct call that also names a texture; the frame comes out through frame()
 * and is compared in pixels and in points. The cache keeps two kinds of state that the tests play
 * against each other: the frames by name, and the record of which sheets were already read. Since
 * a sheet on record is skipped and the first frame of a name is kept, tests that reuse a sheet or
 * a name clear the cache between steps.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SpriteFixture.h"
#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCDictionary.h"
#include "cocos2dx/base/CCString.h"
#include "cocos2dx/script/ccMistakes.h"
#include "cocos2dx/sprite/CCSprite.h"
#include "cocos2dx/sprite/CCSpriteFrame.h"
#include "cocos2dx/sprite/CCSpriteFrameCache.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

// Gives the tests short ways to the shared cache, on top of the fixture paths, textures and
// drawing that come from the base class.
class SpriteFrameCacheTest : public SpriteTest {
 protected:
  // Asks for the shared instance on each call instead of keeping a pointer, so a test that purges
  // the cache goes on with the new instance and not with the old one.
  CCSpriteFrameCache* cache() { return CCSpriteFrameCache::sharedSpriteFrameCache(); }
  CCSpriteFrame* frame(const char* name) { return cache()->spriteFrameByName(name); }

  // Passes no texture, so the cache has to find the sheet's image by itself. Tests about a given
  // texture call the cache directly.
  void load(const char* plist) { cache()->addSpriteFramesWithFile(spriteFixture(plist).c_str()); }

  ScratchFolder scratch_;

  // The sheet's parsed dictionary, released at the end of the test's pool.
  static CCDictionary* sheet(const char* plist) {
    // Reads the plist without the cache, so the cache's record of loaded sheets is not touched.
    return CCDictionary::createWithContentsOfFile(spriteFixture(plist).c_str());
  }
};

// The values one frame should read as, in pixels. The same rectangle is also compared with the one
// in points, which holds while the content scale factor is 1.
struct FrameCase {
  const char* sheet;
  const char* name;
  CCRect rect;
  bool rotated;
  CCPoint offset;
  CCSize originalSize;
};

// Each case loads its sheet into an empty cache with the same texture, then compares the parsed
// values. The two trimmed and turned cases expect equal results from formats 2 and 3, although the
// keys behind them differ.
TEST_F(SpriteFrameCacheTest, EachFormatReadsItsOwnKeys) {
  CCTexture2D* texture = this->texture("sheet.png");
  for (const FrameCase& c : {
           // Format 0: plain numbers; the original size is taken without its sign.
           FrameCase{"sheet0.plist", "zero.png", CCRect(1.5f, 2, 3, 4), false, CCPoint(-1, 0.5f), CCSize(64, 32)},
           // Format 1 has no rotation even when the key is there.
           FrameCase{"sub/sheet.v1.plist", "one.png", CCRect(0, 0, 4, 4), false, CCPoint(0, 0), CCSize(4, 4)},
           FrameCase{"sub/sheet.v1.plist", "two.png", CCRect(0, 0, 2, 2), false, CCPoint(1, 1), CCSize(4, 4)},
           FrameCase{"sheet2.plist", "rotatedtrimmed.png", CCRect(8, 0, 4, 2), true, CCPoint(-1, 1), CCSize(8, 6)},
           // Format 3: the rect's origin from textureRect, its size from spriteSize.
           FrameCase{"sheet3.plist", "rotatedtrimmed.png", CCRect(8, 0, 4, 2), true, CCPoint(-1, 1), CCSize(8, 6)},
           FrameCase{"sheet3.plist", "trimmed.png", CCRect(6, 0, 2, 2), false, CCPoint(1, -2), CCSize(8, 8)},
       }) {
    SCOPED_TRACE(std::string(c.sheet) + " " + c.name);
    // Needed between cases for two reasons. "rotatedtrimmed.png" is in two sheets, and the first
    // frame of a name stays, so format 3 would otherwise be judged by format 2's frame. And
    // sub/sheet.v1.plist comes twice: were it still on record as read, the second case would find
    // no "two.png".
    cache()->removeSpriteFrames();
    cache()->addSpriteFramesWithFile(spriteFixture(c.sheet).c_str(), texture);
    CCSpriteFrame* f = frame(c.name);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->getRectInPixels().equals(c.rect));
    EXPECT_TRUE(f->getRect().equals(c.rect));
    EXPECT_EQ(f->isRotated(), c.rotated);
    EXPECT_TRUE(f->getOffsetInPixels().equals(c.offset));
    EXPECT_TRUE(f->getOriginalSizeInPixels().equals(c.originalSize));
    // The texture given by the caller is the one the frame carries, whatever image the sheet
    // itself would lead to.
    EXPECT_EQ(f->getTexture(), texture);
  }
}

// Sheets are written in pixels, and the point values are those divided by the factor: with 2, the
// rectangle (8, 0, 4, 2) becomes (4, 0, 2, 1) and the offset (-1, 1) becomes (-0.5, 0.5).
TEST_F(SpriteFrameCacheTest, ContentScaleFactorDividesPixelsIntoPoints) {
  // Set before the sheet is loaded, so that the frame works out its points with the factor of 2.
  CCDirector::sharedDirector()->setContentScaleFactor(2.0f);
  load("sheet2.plist");
  CCSpriteFrame* f = frame("rotatedtrimmed.png");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(f->getRectInPixels().equals(CCRect(8, 0, 4, 2)));
  EXPECT_TRUE(f->getRect().equals(CCRect(4, 0, 2, 1)));
  EXPECT_TRUE(f->getOffset().equals(CCPoint(-0.5f, 0.5f)));
  EXPECT_TRUE(f->getOriginalSize().equals(CCSize(4, 3)));

  // Setters keep points and pixels in step; the original-size setters set one field.
  f->setRect(CCRect(5, 5, 10, 10));
  EXPECT_TRUE(f->getRectInPixels().equals(CCRect(10, 10, 20, 20)));
  f->setOffsetInPixels(CCPoint(4, -2));
  EXPECT_TRUE(f->getOffset().equals(CCPoint(2, -1)));
  // Sets the size in points to 1 x 1 while the pixel size stays at the sheet's 8 x 6. Code that
  // changes an original size has to set both.
  f->setOriginalSize(CCSize(1, 1));
  EXPECT_TRUE(f->getOriginalSizeInPixels().equals(CCSize(8, 6)));

  // This short form takes its rectangle in points, so (1, 2, 3, 4) is (2, 4, 6, 8) in pixels. With
  // no original size given, the rectangle's own size stands in: 6 x 8 pixels, 3 x 4 points.
  CCSpriteFrame* made = CCSpriteFrame::createWithTexture(f->getTexture(), CCRect(1, 2, 3, 4));
  EXPECT_TRUE(made->getRectInPixels().equals(CCRect(2, 4, 6, 8)));
  EXPECT_TRUE(made->getOriginalSizeInPixels().equals(CCSize(6, 8)));
  EXPECT_TRUE(made->getOriginalSize().equals(CCSize(3, 4)));
}

// Tells the two removals apart: by dictionary takes out the frames alone, by file also forgets
// that the sheet was read.
TEST_F(SpriteFrameCacheTest, ASheetIsReadOnceUntilRemovedFromFile) {
  load("sheet2.plist");
  ASSERT_NE(frame("plain.png"), nullptr);
  // Taking its frames out by dictionary leaves the sheet marked loaded.
  cache()->removeSpriteFramesInDictionary(sheet("sheet2.plist"));
  EXPECT_EQ(frame("plain.png"), nullptr);
  // Does nothing, because the sheet is still on record as read; the frame stays missing.
  load("sheet2.plist");
  EXPECT_EQ(frame("plain.png"), nullptr);

  // The frames are already gone, so what matters here is that the path leaves the record and the
  // next load reads the file again.
  cache()->removeSpriteFramesFromFile(spriteFixture("sheet2.plist").c_str());
  load("sheet2.plist");
  EXPECT_NE(frame("plain.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, FirstFrameOfANameWinsUntilReplacedByHand) {
  load("sheet2.plist");
  CCSpriteFrame* first = frame("trimmed.png");
  // sheet3.plist has a "trimmed.png" too. The lookup must still give the very same object, so
  // sprites and callers that hold the first frame agree with the cache.
  cache()->addSpriteFramesWithFile(spriteFixture("sheet3.plist").c_str(), first->getTexture());
  EXPECT_EQ(frame("trimmed.png"), first);

  CCSpriteFrame* replacement = CCSpriteFrame::createWithTexture(first->getTexture(), CCRect(0, 0, 1, 1));
  // Unlike loading a sheet, adding a frame by hand overwrites the entry under that name.
  cache()->addSpriteFrame(replacement, "trimmed.png");
  EXPECT_EQ(frame("trimmed.png"), replacement);
}

// With no texture named in the plist, the image path is the plist's own with its last extension
// replaced. The extra dot in the name checks that: "sheet.v1.plist" has to give "sheet.v1.png",
// not "sheet.png".
TEST_F(SpriteFrameCacheTest, WithoutTextureFileNameTheSheetNamesItsTexture) {
  load("sub/sheet.v1.plist");
  CCSpriteFrame* f = frame("one.png");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->getTexture(),
            CCTextureCache::sharedTextureCache()->textureForKey(spriteFixture("sub/sheet.v1.png").c_str()));
}

// An alias is a second name for a frame. It works for lookups and for making sprites, and both
// aliases must return the same object as the real name.
TEST_F(SpriteFrameCacheTest, AliasesFindTheirFrameAndGoWithIt) {
  load("sheet3.plist");
  CCSpriteFrame* plain = frame("plain.png");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(frame("first"), plain);
  EXPECT_EQ(frame("plainalias"), plain);
  CCSprite* sprite = CCSprite::createWithSpriteFrameName("first");
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->isFrameDisplayed(plain));

  // Removing through an alias takes out the frame it stands for, so the real name stops working as
  // well.
  cache()->removeSpriteFrameByName("first");
  EXPECT_EQ(frame("first"), nullptr);
  EXPECT_EQ(frame("plain.png"), nullptr);
  // The other alias has nothing left to name.
  EXPECT_EQ(frame("plainalias"), nullptr);
  // Removing by name forgets every loaded sheet: the sheet reads again.
  load("sheet3.plist");
  EXPECT_EQ(frame("first"), frame("plain.png"));
  // Guards the comparison before it, which two null results would also pass.
  EXPECT_NE(frame("plain.png"), nullptr);
}

// A frame made from a file name holds the name and asks the texture cache when its texture is
// wanted. A frame made from a texture holds that texture, and copy() has to keep the two kinds
// apart.
TEST_F(SpriteFrameCacheTest, FileFramesLoadTheirTextureOnEveryAsk) {
  const std::string file = spriteFixture("quad.png");
  CCSpriteFrame* f = CCSpriteFrame::create(file.c_str(), CCRect(0, 0, 2, 2));
  CCTextureCache* textures = CCTextureCache::sharedTextureCache();
  // Making the frame must not load the image; the first getTexture() call does.
  EXPECT_EQ(textures->textureForKey(file.c_str()), nullptr);
  CCTexture2D* loaded = f->getTexture();
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(textures->textureForKey(file.c_str()), loaded);
  EXPECT_EQ(f->getTexture(), loaded);

  CCSpriteFrame* withTexture =
      CCSpriteFrame::createWithTexture(loaded, CCRect(1, 1, 2, 2), true, CCPoint(1, 0), CCSize(4, 4));
  // copy() hands over a reference that belongs to the caller, hence the release() below. The flag,
  // offset and original size are set to unusual values so that a field left out of the copy would
  // show.
  auto* textured = static_cast<CCSpriteFrame*>(withTexture->copy());
  EXPECT_EQ(textured->getTexture(), loaded);
  EXPECT_TRUE(textured->isRotated());
  EXPECT_TRUE(textured->getOffsetInPixels().equals(CCPoint(1, 0)));
  EXPECT_TRUE(textured->getOriginalSizeInPixels().equals(CCSize(4, 4)));
  textured->release();

  // A copy is the caller's, with the same values and texture source.
  auto* copy = static_cast<CCSpriteFrame*>(f->copy());
  EXPECT_EQ(copy->retainCount(), 1u);
  EXPECT_EQ(copy->getTextureFilename(), file);
  EXPECT_TRUE(copy->getRectInPixels().equals(f->getRectInPixels()));
  copy->release();

  // The file frame keeps no texture: once the cache lets go, it loads again.
  textures->removeAllTextures();
  EXPECT_EQ(textures->textureForKey(file.c_str()), nullptr);
  EXPECT_NE(f->getTexture(), nullptr);
  EXPECT_NE(textures->textureForKey(file.c_str()), nullptr);
}

TEST_F(SpriteFrameCacheTest, RemovalByTextureAndUnusedFrames) {
  load("sheet2.plist");
  CCTexture2D* other = texture("quad.png");
  // A frame with a different texture, added by hand as the one that must outlive the removal by
  // texture.
  cache()->addSpriteFrame(CCSpriteFrame::createWithTexture(other, CCRect(0, 0, 4, 4)), "other.png");
  // The texture is taken from one frame of the sheet, and the sheet's other frames, such as
  // "rotated.png", go with it.
  cache()->removeSpriteFramesFromTexture(frame("plain.png")->getTexture());
  EXPECT_EQ(frame("plain.png"), nullptr);
  EXPECT_EQ(frame("rotated.png"), nullptr);
  ASSERT_NE(frame("other.png"), nullptr);

  // A frame someone else holds survives; the sheet may then be read again.
  cache()->removeSpriteFramesFromFile(spriteFixture("sheet2.plist").c_str());
  load("sheet2.plist");
  CCSpriteFrame* held = frame("plain.png");
  ASSERT_NE(held, nullptr);
  // The test's own reference. It makes this frame count as used when the unused ones are dropped,
  // and it is balanced by the release() below.
  held->retain();
  // Drops the pool's reference to "other.png": only the cache holds it now.
  CCAutoreleasePoolStack::sharedPoolManager()->pop();
  // Puts a new pool in place of the popped one, so later autoreleased objects have a pool to go
  // to.
  CCAutoreleasePoolStack::sharedPoolManager()->push();
  // Drops the frames that nobody but the cache holds. "plain.png" stays thanks to the extra
  // reference; "rotated.png" and "other.png" go.
  cache()->removeUnusedSpriteFrames();
  EXPECT_EQ(frame("plain.png"), held);
  EXPECT_EQ(frame("rotated.png"), nullptr);
  EXPECT_EQ(frame("other.png"), nullptr);
  held->release();
  // Dropping unused frames also clears the record of read sheets, or this load would be skipped
  // and "rotated.png" would stay missing.
  load("sheet2.plist");
  EXPECT_NE(frame("rotated.png"), nullptr);
}

TEST_F(SpriteFrameCacheTest, SheetsThatCannotBeUsedAddNothingAndSayWhy) {
  CCTexture2D* texture = this->texture("sheet.png");
  {
    // The capture ends with this block, so the missing image's message further down is not part of
    // the text checked here.
    CapturedStdout log;
    load("notaplist.plist");
    load("nothere.plist");
    // Giving a texture does not help when the plist itself cannot be found.
    cache()->addSpriteFramesWithFile(spriteFixture("nothere.plist").c_str(), texture);
    load("unknownformat.plist");
    EXPECT_EQ(frame("plain.png"), nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("notaplist.plist"), std::string::npos);
    EXPECT_NE(text.find("format 7"), std::string::npos);
  }

  // A missing texture leaves the sheet unloaded (its image's line is said
  // once, wherever the image is first looked for): with a texture given it reads.
  load("missingtexture.plist");
  EXPECT_EQ(frame("plain.png"), nullptr);
  // Works on the same path because the failed load did not put the sheet on record as read.
  cache()->addSpriteFramesWithFile(spriteFixture("missingtexture.plist").c_str(), texture);
  EXPECT_NE(frame("plain.png"), nullptr);

  cache()->removeSpriteFrames();
  cache()->addSpriteFramesWithFile(spriteFixture("sheet2.plist").c_str(), "nothere.png");
  // The cast picks the overload that takes a texture; a bare nullptr would fit the one that takes
  // a file name just as well.
  cache()->addSpriteFramesWithFile(spriteFixture("sheet2.plist").c_str(), static_cast<CCTexture2D*>(nullptr));
  EXPECT_EQ(frame("plain.png"), nullptr);
}

// Such a sheet counts as read; its line is said once per file, its frames
// removed and read again or not.
TEST_F(SpriteFrameCacheTest, ASheetThatAddsNoFramesSaysWhyOnce) {
  // One sheet that adds nothing, with the end of the message that explains it.
  struct Case {
    const char* plist;
    const char* why;
  };
  CCTexture2D* texture = this->texture("sheet.png");
  for (const auto& [plist, why] :
       {Case{"noframes.plist", "has no \"frames\" dictionary; no frames added"},
        Case{"unknownformat.plist", "is of format 7, which is not supported (0 to 3); no frames added"}}) {
    const std::string path = spriteFixture(plist);
    const std::string line =
        "Cocos2d: CCSpriteFrameCache: the sprite sheet " + cocos2d::ccQuoted(path) + " " + why + "\n";
    // The order matters. The round without a texture comes first and must print the line once for
    // its two loads; the round with a texture must print nothing, although the sheet was taken off
    // the record in between.
    for (bool withTexture : {false, true}) {
      CapturedStdout log;
      for (int i = 0; i < 2; ++i) {
        if (withTexture)
          cache()->addSpriteFramesWithFile(path.c_str(), texture);
        else
          load(plist);
      }
      EXPECT_EQ(log.text(), withTexture ? std::string() : line) << plist << (withTexture ? " with a texture" : "");
      EXPECT_EQ(frame("plain.png"), nullptr) << plist;
      // Takes the sheet off the record of read sheets, so the next round really reads it again.
      // The silence of that round then shows that the note of what was said is kept apart from the
      // record.
      cache()->removeSpriteFramesFromFile(path.c_str());
    }
  }
  CapturedStdout log;
  // A dictionary comes without a path, so the message can say no more than "a sprite sheet".
  cache()->addSpriteFramesFromDictionary(sheet("noframes.plist"), texture);
  load("sheet2.plist");
  EXPECT_EQ(log.text(), "Cocos2d: CCSpriteFrameCache: a sprite sheet has no \"frames\" dictionary; no frames added\n");
  EXPECT_NE(frame("plain.png"), nullptr);
}

// A sheet names, in one line for each cause, a format that is not a number,
// frames whose rectangle is not one, and frames reaching outside its image;
// the frames are added as they read all the same.
TEST_F(SpriteFrameCacheTest, FramesThatDoNotReadOrLieOutsideTheImageAreNamedOncePerSheet) {
  CCTexture2D* texture = this->texture("sheet.png");  // 16 x 8
  // Builds one frame of the plist's "frames" dictionary as XML text from its name and its already
  // written keys.
  const auto entry = [](const char* name, const std::string& keys) {
    return "<key>" + std::string(name) + "</key><dict>" + keys + "</dict>";
  };
  const auto rect = [](const char* key, const char* text) {
    return "<key>" + std::string(key) + "</key><string>" + text + "</string>";
  };
  // One plist to write, the messages it should cause, and one frame whose rectangle shows how the
  // sheet was read in spite of them.
  struct Case {
    const char* name;
    // The format is a whole XML element rather than a number, so that a case can give it as a
    // string.
    std::string format, frames;
    std::vector<std::string> lines;  // after "CCSpriteFrameCache: the sprite sheet "…""
    const char* frame;
    CCRect read;
  };
  // The keys format 0 reads. The first case has these and a "frame" key with another rectangle:
  // reading (4, 0, 4, 4) proves format 0 was used, as format 2 would give (0, 0, 8, 8).
  const std::string numbers =
      "<key>x</key><integer>4</integer><key>y</key><integer>0</integer>"
      "<key>width</key><integer>4</integer><key>height</key><integer>4</integer>";
  // In notrects.plist, "b.png" has its key misspelt, so the missing "frame" counts as the second
  // bad one. In outside.plist, "wide.png" runs from 12 to 20 and the turned frame at 15 from 15 to
  // 17, both past the width of 16. The frame of fine.plist ends exactly at 16 and 8, which is
  // still inside, and the spaces in its text do no harm.
  const Case cases[] = {
      {"textformat.plist",
       "<string>two</string>",
       entry("a.png", numbers + rect("frame", "{{0,0},{8,8}}")),
       {" has a \"format\" of \"two\", which is not a number, and is read as of format 0"},
       "a.png",
       CCRect(4, 0, 4, 4)},
      {"notrects.plist",
       "<integer>2</integer>",
       entry("a.png", rect("frame", "{0,0,4,4}")) + entry("b.png", rect("fram", "{{0,0},{4,4}}")) +
           entry("c.png", rect("frame", "{{0,0},{4,4}}")),
       {": 2 frames have a \"frame\" that is not a rectangle {{x,y},{width,height}}, and are cut as it reads (the "
        "first: \"a.png\": \"{0,0,4,4}\", read as 0 x 0 at (0, 0))"},
       "c.png",
       CCRect(0, 0, 4, 4)},
      {"format3.plist",
       "<integer>3</integer>",
       entry("a.png", rect("textureRect", "{{4,4}}") + rect("spriteSize", "{4,4}")),
       {": 1 frame has a \"textureRect\" that is not a rectangle {{x,y},{width,height}}, and is cut as it reads "
        "(the first: \"a.png\": \"{{4,4}}\", read as 4 x 4 at (0, 0))"},
       "a.png",
       CCRect(0, 0, 4, 4)},
      // Turned, a frame covers its height across: {{14,0},{4,2}} covers 14 to 16.
      {"outside.plist",
       "<integer>2</integer>",
       entry("inside.png", rect("frame", "{{14,0},{4,2}}") + "<key>rotated</key><true/>") +
           entry("wide.png", rect("frame", "{{12,0},{8,8}}")) +
           entry("turned.png", rect("frame", "{{15,0},{4,2}}") + "<key>rotated</key><true/>"),
       {": 2 frames reach outside the sheet's image of 16 x 8 pixels, and the part outside draws the image's edge "
        "(the first: \"wide.png\", 8 x 8 at (12, 0))"},
       "wide.png",
       CCRect(12, 0, 8, 8)},
      {"fine.plist",
       "<integer>2</integer>",
       entry("a.png", rect("frame", "{ {12, 4}, {4, 4} }")),
       {},
       "a.png",
       CCRect(12, 4, 4, 4)},
  };
  for (const Case& c : cases) {
    const std::string path = scratch_.write(
        c.name,
        bytesOf("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
                c.frames + "</dict><key>metadata</key><dict><key>format</key>" + c.format +
                "</dict></dict></plist>\n"));
    CapturedStdout log;
    cache()->addSpriteFramesWithFile(path.c_str(), texture);
    // The second load must add no line to the log.
    cache()->addSpriteFramesWithFile(path.c_str(), texture);
    // Stays empty for a case without lines, which then demands complete silence.
    std::string expected;
    for (const std::string& line : c.lines)
      expected += "Cocos2d: CCSpriteFrameCache: the sprite sheet " + cocos2d::ccQuoted(path) + line + "\n";
    EXPECT_EQ(log.text(), expected) << c.name;
    ASSERT_NE(frame(c.frame), nullptr) << c.name;
    EXPECT_TRUE(frame(c.frame)->getRectInPixels().equals(c.read)) << c.name;
    // "a.png" is in several cases; left in the cache, it would win over the next sheet's frame of
    // that name.
    cache()->removeSpriteFrames();
  }
}

TEST_F(SpriteFrameCacheTest, OddEntriesAreSkippedAndTheRestLoads) {
  CapturedStdout log;
  load("oddentries.plist");
  EXPECT_NE(frame("good.png"), nullptr);
  EXPECT_EQ(frame("notadict.png"), nullptr);
  // A bad aliases entry costs neither the frame nor its usable alias. The next check is needed
  // because two null results would be equal too.
  EXPECT_EQ(frame("fine"), frame("badalias.png"));
  EXPECT_NE(frame("fine"), nullptr);
  EXPECT_NE(log.text().find("notadict.png"), std::string::npos);

  // Null arguments are ignored: these calls must return quietly and leave the loaded frames as
  // they were.
  cache()->addSpriteFramesFromDictionary(nullptr, nullptr);
  cache()->addSpriteFrame(nullptr, "x");
  cache()->removeSpriteFrameByName(nullptr);
  cache()->removeSpriteFramesFromTexture(nullptr);
  EXPECT_EQ(frame(nullptr), nullptr);
  EXPECT_NE(frame("good.png"), nullptr);
}

// Seeded random sheets built from the keys the reader knows, with hostile
// values of every kind: the reader and the sprites shown from its frames
// neither crash nor trip the sanitizers.
TEST_F(SpriteFrameCacheTest, RandomSheetsNeverBreakTheReaderOrTheSprites) {
  const char* keys[] = {"x",
                        "y",
                        "width",
                        "height",
                        "offsetX",
                        "offsetY",
                        "originalWidth",
                        "originalHeight",
                        "frame",
                        "rotated",
                        "offset",
                        "sourceSize",
                        "spriteSize",
                        "textureRect",
                        "textureRotated",
                        "spriteOffset",
                        "spriteSourceSize",
                        "aliases"};
  const char* texts[] = {"",
                         "0",
                         "-1",
                         "true",
                         "2147483648",
                         "-2147483649",
                         "99999999999999999999",
                         "1e30",
                         "-1e30",
                         "nan",
                         "inf",
                         "{",
                         "}",
                         "{{",
                         "{1,2}",
                         "{{1,2},{3,4}}",
                         "{{-5,-5},{1e9,1e9}}",
                         "{{1,2},{3}}",
                         "{,}",
                         "{{,},{,}}",
                         "}}}{{{",
                         "{{nan,inf},{-inf,nan}}",
                         "{1,2,3,4,5}"};
  // A fixed seed repeats the same sheets on each run, so a failure can be reproduced. The engine's
  // numbers are set by the standard, while those of the library's distributions may differ, so
  // pick() uses a plain remainder.
  std::mt19937 random(61311);
  // Gives 0 to n - 1; n must not be zero.
  auto pick = [&](size_t n) { return size_t(random() % n); };
  auto text = [&]() { return CCString::create(texts[pick(std::size(texts))]); };
  CCTexture2D* texture = this->texture("sheet.png");
  CCNode* root = CCNode::create();

  for (int sheetIndex = 0; sheetIndex < 300; ++sheetIndex) {
    CCDictionary* sheet = CCDictionary::create();
    // One sheet in four has no metadata, so the reader also has to do without a format.
    if (pick(4) != 0) {
      CCDictionary* metadata = CCDictionary::create();
      metadata->setObject(
          pick(3) == 0 ? static_cast<CCObject*>(text()) : CCString::createWithFormat("%d", int(pick(6)) - 1),
          std::string("format"));
      sheet->setObject(metadata, std::string("metadata"));
    }
    CCDictionary* frames = CCDictionary::create();
    for (size_t f = pick(5); f > 0; --f) {
      // Forty names shared by 300 sheets make later sheets meet frames that are already in the
      // cache.
      const std::string name = "f" + std::to_string(pick(40));
      // One entry in eight is a string where a dictionary is expected.
      if (pick(8) == 0) {
        frames->setObject(text(), name);
        continue;
      }
      CCDictionary* entry = CCDictionary::create();
      for (size_t k = pick(12); k > 0; --k) {
        const char* key = keys[pick(std::size(keys))];
        // One value in five is an array of up to three items, some of them dictionaries. That
        // suits "aliases" and is the wrong type for a key that expects text.
        if (pick(5) == 0) {
          CCArray* array = CCArray::create();
          for (size_t a = pick(4); a > 0; --a)
            array->addObject(pick(3) == 0 ? static_cast<CCObject*>(CCDictionary::create()) : text());
          entry->setObject(array, std::string(key));
        } else {
          entry->setObject(text(), std::string(key));
        }
      }
      frames->setObject(entry, name);
    }
    // In one sheet out of ten, "frames" itself is a string.
    sheet->setObject(pick(10) == 0 ? static_cast<CCObject*>(text()) : frames, std::string("frames"));
    cache()->addSpriteFramesFromDictionary(sheet, texture);
    // Removals are mixed in, so the code that walks a sheet to take its frames out meets the same
    // odd values as the reader.
    if (pick(5) == 0) cache()->removeSpriteFramesInDictionary(sheet);
    if (pick(7) == 0) cache()->removeSpriteFrameByName(("f" + std::to_string(pick(40))).c_str());
  }

  int shown = 0;
  for (int i = 0; i < 40; ++i) {
    CCSpriteFrame* f = frame(("f" + std::to_string(i)).c_str());
    if (f == nullptr) continue;
    ++shown;
    CCSprite* sprite = CCSprite::createWithSpriteFrame(f);
    ASSERT_NE(sprite, nullptr);
    // The divisors 2 and 3 give the four flip combinations: 0 flips both ways, 1 neither, 2 on X
    // and 3 on Y.
    sprite->setFlipX(i % 2 == 0);
    sprite->setFlipY(i % 3 == 0);
    root->addChild(sprite);
  }
  // Without this the test could pass with nothing to draw, for instance if the reader turned down
  // the generated sheets.
  EXPECT_GT(shown, 10);
  draw(root);
}

TEST_F(SpriteFrameCacheTest, PurgeMakesAFreshCache) {
  load("sheet2.plist");
  // The load after this must add frames again, so the purge has to drop the record of read sheets
  // along with the frames.
  CCSpriteFrameCache::purgeSharedSpriteFrameCache();
  EXPECT_EQ(frame("plain.png"), nullptr);
  load("sheet2.plist");
  EXPECT_NE(frame("plain.png"), nullptr);
}

}  // namespace
}  // namespace cocos2d::testing
