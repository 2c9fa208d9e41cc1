/*
 * Writes small .fnt files into a scratch folder, has them parsed, and checks the metrics, glyphs,
 * kerning, page image path and printed messages that result. CCBMFontConfiguration::create reads
 * the file afresh on each call, which lets the table-driven loops rewrite one file name per case.
 * loadFntConfiguration puts a cache keyed by the given name in front of it, and the last test
 * covers that cache and its purge. TearDown empties the cache and then pops the pool, so no
 * configuration passes from one test to the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/files/CCFileUtils.h"
#include "cocos2dx/label/CCBMFontConfiguration.h"
#include "cocos2dx/label/CCLabelBMFont.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"
#include "support/ScratchFolder.h"

namespace cocos2d::testing {
namespace {

class BMFontConfigurationTest : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override {
    // The cache outlives the fixture, so its entries are given up here, before the pool lets go of
    // its own references.
    purgeFntConfigurations();
    CCAutoreleasePoolStack::sharedPoolManager()->pop();
  }

  // Returns the path of the written file. Writing a name again replaces the earlier text, which
  // the loops below rely on.
  std::string font(const std::string& name, const std::string& text) { return scratch_.write(name, bytesOf(text)); }

  ScratchFolder scratch_;
};

// A sound font with awkward details: lines end in "\r\n", the count says 95 though two char lines
// follow, one x has a fraction, and offsets, kerning amounts and one kerning id are negative. All
// of it must still be read.
const char* const kFont =
    "info face=\"Test\" size=10 bold=0 italic=0 padding=1,2,3,4 spacing=1,1\r\n"
    "common lineHeight=12 base=10 scaleW=64 scaleH=16 pages=1 packed=0\r\n"
    "page id=0 file=\"glyphs.png\"\r\n"
    "chars count=95\r\n"
    "char id=65   x=0     y=2     width=8     height=10    xoffset=-1    yoffset=2    xadvance=7    page=0  chnl=0\r\n"
    "char id=66   x=8.5   y=0     width=6     height=12    xoffset=0     yoffset=0    xadvance=6    page=0  chnl=0\r\n"
    "kernings count=2\r\n"
    "kerning first=65 second=86 amount=-2\r\n"
    "kerning first=66 second=-1 amount=3\r\n";

TEST_F(BMFontConfigurationTest, TextFormatWithCarriageReturns) {
  const std::string file = font("a.fnt", kFont);
  CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(file.c_str());
  ASSERT_NE(configuration, nullptr);
  EXPECT_EQ(configuration->m_nCommonHeight, 12);
  // padding=1,2,3,4 is read in the order top, right, bottom, left.
  EXPECT_EQ(configuration->m_tPadding.top, 1);
  EXPECT_EQ(configuration->m_tPadding.right, 2);
  EXPECT_EQ(configuration->m_tPadding.bottom, 3);
  EXPECT_EQ(configuration->m_tPadding.left, 4);
  // The page name is joined to the folder of the .fnt file, so the atlas is looked for beside the
  // font.
  EXPECT_EQ(std::string(configuration->getAtlasName()), scratch_.path("glyphs.png")) << "no carriage return kept";

  ASSERT_NE(configuration->getCharacterSet(), nullptr);
  // "chars count=95" starts with the same letters as a "char id=" line and must not be taken for
  // one.
  EXPECT_EQ(*configuration->getCharacterSet(), (std::set<unsigned int>{65, 66})) << "the count line adds nothing";
  const ccBMFontCharDef* a = configuration->charDefinition(65);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->rect.origin.y, 2.0f);
  EXPECT_EQ(a->rect.size.width, 8.0f);
  EXPECT_EQ(a->rect.size.height, 10.0f);
  EXPECT_EQ(a->xOffset, -1);
  EXPECT_EQ(a->yOffset, 2);
  EXPECT_EQ(a->xAdvance, 7);
  const ccBMFontCharDef* b = configuration->charDefinition(66);
  ASSERT_NE(b, nullptr);
  // The fraction survives; reading x as a whole number would give 8.
  EXPECT_EQ(b->rect.origin.x, 8.5f);
  EXPECT_EQ(configuration->charDefinition(67), nullptr);

  // The order of a pair matters: 65 then 86 has an amount, while 86 then 65 is not listed and
  // gives 0. For the second id -1 the low 16 bits are 0xFFFF, so the pair is found under 66 and
  // 0xFFFF.
  EXPECT_EQ(configuration->kerningAmount(65, 86), -2);
  EXPECT_EQ(configuration->kerningAmount(86, 65), 0);
  EXPECT_EQ(configuration->kerningAmount(66, 0xFFFF), 3) << "a negative second id fills the low 16 bits";
}

TEST_F(BMFontConfigurationTest, PageNames) {
  struct Case {
    const char* line;
    const char* name;
  };
  // A quoted name is taken from between its quotes. Without quotes the whole line becomes the
  // name. With two page lines the later one wins, so the atlas is b.png.
  for (auto [line, name] : {Case{"page id=0 file=\"x.png\"", "x.png"},
                            {"page id=0 file=y.png", "page id=0 file=y.png"},
                            {"page id=0 file=\"a.png\"\npage id=1 file=\"b.png\"", "b.png"}}) {
    const std::string file = font("p.fnt", std::string("common lineHeight=4\n") + line + "\n");
    CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(file.c_str());
    ASSERT_NE(configuration, nullptr) << line;
    EXPECT_EQ(std::string(configuration->getAtlasName()), scratch_.path(name)) << line;
  }
  // With no page and no char lines the getters still return something usable: a set that is empty
  // rather than null, and an empty string rather than a null pointer.
  const std::string bare = font("bare.fnt", "common lineHeight=4\n");
  CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(bare.c_str());
  ASSERT_NE(configuration, nullptr) << "no char line: an empty but usable font";
  EXPECT_TRUE(configuration->getCharacterSet()->empty());
  EXPECT_STREQ(configuration->getAtlasName(), "");
}

// A page name may climb with ".." as long as it stays inside the resource
// folders, judged from the font's name as given and from where it was found.
TEST_F(BMFontConfigurationTest, PageImagesStayInsideTheResourceFolders) {
  // Saves the search paths when it is constructed and puts them back when the test returns, also
  // when an ASSERT leaves early. The file utilities are shared, so changed paths would otherwise
  // reach later tests. It must be declared before setSearchPaths is called.
  struct SearchPaths {
    std::vector<std::string> saved = CCFileUtils::sharedFileUtils()->getSearchPaths();
    ~SearchPaths() { CCFileUtils::sharedFileUtils()->setSearchPaths(saved); }
  } restored;
  // With these two roots one font file can be named in three ways: by full path, as "fonts/a.fnt"
  // through the first root and as "a.fnt" through the second.
  CCFileUtils::sharedFileUtils()->setSearchPaths({scratch_.path("res/"), scratch_.path("res/fonts/")});
  std::filesystem::create_directories(scratch_.path("res/fonts"));
  // This image really exists just outside res/, so "../../x.png" is refused for where it leads and
  // not because nothing is there. The images that are accepted are not written at all.
  scratch_.write("x.png", bytesOf("outside"));
  const std::string inside = scratch_.path("res/fonts/a.fnt");
  struct Case {
    std::string fnt;
    const char* page;
    std::string atlas;  // "": refused
  };
  // From res/fonts/, "../img/x.png" leads to res/img/x.png, still inside a root, while
  // "../../x.png" leaves res/. "sub/../x.png" is folded to a plain path. For "fonts/a.fnt" the
  // result stays relative, as the name was given. "a.fnt" has no folder to climb out of, so the
  // place where it was found decides and the result is a full path.
  const Case cases[] = {
      {inside, "../img/x.png", scratch_.path("res/img/x.png")},
      {inside, "sub/../x.png", scratch_.path("res/fonts/x.png")},
      {inside, "../../x.png", ""},
      {inside, "../../../../../../../../etc/passwd", ""},
      {"fonts/a.fnt", "../img/x.png", "img/x.png"},
      {"fonts/a.fnt", "../../x.png", ""},
      {"a.fnt", "../img/x.png", scratch_.path("res/img/x.png")},
      {"a.fnt", "../../x.png", ""},
  };
  for (const Case& c : cases) {
    font("res/fonts/a.fnt", std::string("common lineHeight=4\npage id=0 file=\"") + c.page + "\"\n");
    CapturedStdout out;
    CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(c.fnt.c_str());
    ASSERT_NE(configuration, nullptr) << c.fnt << " " << c.page;
    EXPECT_EQ(std::string(configuration->getAtlasName()), c.atlas) << c.fnt << " " << c.page;
    // A refused page does not fail the font: it loads with an empty atlas name, and the message is
    // printed in just those cases.
    EXPECT_EQ(out.text().find("outside the resource folders") != std::string::npos, c.atlas.empty())
        << c.fnt << " " << c.page << ": " << out.text();
  }
}

TEST_F(BMFontConfigurationTest, MalformedFilesGiveNull) {
  // A complete char line without a line end, so that cases can append further lines or keys to it.
  const std::string good = "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8 page=0";
  struct Case {
    const char* why;
    std::string text;
  };
  // Each text has one fault, and one fault is enough to reject the whole file. The missing common
  // line is not it, since ok.fnt below loads without one. Limits to note: 1114112 is 0x110000, one
  // past the last Unicode code point 0x10FFFF, and 40000 is above 32767, the largest signed 16-bit
  // value.
  const Case cases[] = {
      {"a char without xadvance", "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 page=0\n"},
      {"a char without id", "char x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"a negative id", "char id=-1 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"a huge id", "char id=99999999999 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"an id past Unicode", "char id=1114112 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"an offset beyond 16 bits", "char id=65 x=0 y=0 width=8 height=10 xoffset=40000 yoffset=0 xadvance=8\n"},
      {"a width that is not a number", "char id=65 x=0 y=0 width=wide height=10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"a negative height", "char id=65 x=0 y=0 width=8 height=-10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"an infinite x", "char id=65 x=inf y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8\n"},
      {"a kerning pair without amount", good + "\nkerning first=65 second=66\n"},
      {"a common line without a height", "common lineHeight base=3\n"},
      {"an info line without padding", "info face=\"x\" size=3\n" + good + "\n"},
      {"padding of three numbers", "info face=\"x\" padding=1,2,3\n"},
  };
  for (const Case& c : cases) {
    const std::string file = font("bad.fnt", c.text);
    EXPECT_EQ(CCBMFontConfiguration::create(file.c_str()), nullptr) << c.why;
  }
  // A file that is not there gives null from both ways in, the direct one and the cached one.
  EXPECT_EQ(CCBMFontConfiguration::create(scratch_.path("absent.fnt").c_str()), nullptr);
  EXPECT_EQ(loadFntConfiguration(scratch_.path("absent.fnt").c_str()), nullptr);

  // Keys are found only at the start of a token; unknown lines are skipped.
  const std::string file = font(
      "ok.fnt", "  char id=1 leading blanks: ignored\nkernings count=0\n" + good + " scaleX=99\nsomething else=1\n");
  CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(file.c_str());
  ASSERT_NE(configuration, nullptr);
  // The indented line adds no character 1, and it does not fail the file either, although it lacks
  // the keys that a char line needs.
  EXPECT_EQ(*configuration->getCharacterSet(), (std::set<unsigned int>{65}));
  EXPECT_EQ(configuration->charDefinition(65)->rect.origin.x, 0.0f);
}

// A font read without a line height, or with characters on a page other than
// its one page, is read as before, with a line saying so; a sound font logs
// nothing.
TEST_F(BMFontConfigurationTest, NoLineHeightAndCharactersOffTheirPageAreLogged) {
  const std::string common = "common lineHeight=12\n";
  // Neither char line names a page, so each case can append its own " page=" value or leave it
  // out.
  const std::string a = "char id=65 x=0 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8";
  const std::string b = "char id=66 x=8 y=0 width=8 height=10 xoffset=0 yoffset=0 xadvance=8";
  struct Case {
    const char* why;
    std::string text;
    std::string logged;  // "": nothing
  };
  // The expected text is matched right after the quoted file name and may be just the start of the
  // message. A character counts as misplaced when its page differs from that of the last page
  // line: with pages 0 and 1, character 65 on page 0 is reported and 66 on page 1 is not. With no
  // page line both characters count, hence "2 characters are". A page value that is not a number
  // is not compared.
  const Case cases[] = {
      {"a sound font", kFont, ""},
      {"characters without pages", common + "page id=0 file=\"g.png\"\n" + a + "\n", ""},
      {"a page id that is not a number", common + "page id=x file=\"g.png\"\n" + a + " page=3\n",
       ": the \"page id=\" line's id \"x\" is not a whole number, so no character's \"page=\" is checked against the "
       "font's one page"},
      {"a character page that is not a number", common + "page id=0 file=\"g.png\"\n" + a + " page=one\n", ""},
      {"no common line", "page id=0 file=\"g.png\"\n" + a + " page=0\n",
       " has no \"common lineHeight=\" line: its line height is 0"},
      {"a common line that begins with another key", "common base=3 lineHeight=12\n",
       " has no \"common lineHeight=\" line"},
      {"a character on page 1", common + "page id=0 file=\"g.png\"\n" + a + " page=0\n" + b + " page=1\n",
       ": 1 character is on a page the font does not have (the first: character 66 on page 1); a font has one "
       "page, its last \"page id=\" line's, here page 0 (" +
           ccQuoted(scratch_.path("g.png")) + "), and every character is cut from its image"},
      {"two pages", common + "page id=0 file=\"g.png\"\npage id=1 file=\"h.png\"\n" + a + " page=0\n" + b + " page=1\n",
       ": 1 character is on a page the font does not have (the first: character 65 on page 0); a font has one "
       "page, its last \"page id=\" line's, here page 1"},
      {"no page line", common + a + " page=0\n" + b + " page=0\n",
       ": 2 characters are on a page the font does not have (the first: character 65 on page 0); the font has no "
       "\"page id=\" line, so it has no image"},
  };
  int index = 0;
  for (const Case& c : cases) {
    // A file's line is said once: each case is a file of its own.
    const std::string file = font("logged-" + std::to_string(++index) + ".fnt", c.text);
    // Capturing starts just before the parse, so the text compared below comes from reading this
    // one font.
    CapturedStdout out;
    CCBMFontConfiguration* configuration = CCBMFontConfiguration::create(file.c_str());
    ASSERT_NE(configuration, nullptr) << c.why;
    const std::string log = out.text();
    if (c.logged.empty()) {
      EXPECT_EQ(log, "") << c.why;
    } else {
      EXPECT_NE(log.find("CCBMFontConfiguration: " + ccQuoted(file) + c.logged), std::string::npos)
          << c.why << ": " << log;
      // One line break means one message on one line, so a second warning for the same font would
      // fail here.
      EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.why << ": one line\n" << log;
    }
  }
}

TEST_F(BMFontConfigurationTest, CacheByExactNameAndPurge) {
  const std::string file = font("a.fnt", kFont);
  // Leads to the same file through an extra "." step, so only the spelling differs.
  const std::string other = scratch_.path(".") + "/a.fnt";
  CCBMFontConfiguration* first = loadFntConfiguration(file.c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(loadFntConfiguration(file.c_str()), first);
  CCBMFontConfiguration* second = loadFntConfiguration(other.c_str());
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first) << "another spelling of the path is another entry";

  // This reference also keeps the object's address in use after the purge. Were it freed, a new
  // configuration could land at the same address and the comparison with "again" would mean
  // nothing.
  first->retain();  // as a label would
  CCLabelBMFont::purgeCachedData();
  EXPECT_EQ(first->retainCount(), 2u) << "the holder and the pool keep it";
  CCBMFontConfiguration* again = loadFntConfiguration(file.c_str());
  EXPECT_NE(again, nullptr);
  EXPECT_NE(again, first);
  first->release();
}

}  // namespace
}  // namespace cocos2d::testing
