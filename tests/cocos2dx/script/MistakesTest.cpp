// The one way lines about a script's or a file's mistake are said: once per
// cause and object (or file) in a run, naming the object and the script's place.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "cocos2dx/base/CCArray.h"
#include "cocos2dx/base/CCAutoreleasePool.h"
#include "cocos2dx/base/ccSharedPurge.h"
#include "cocos2dx/node/CCNode.h"
#include "cocos2dx/script/ccMistakes.h"
#include "support/CapturedStdout.h"
#include "support/LogText.h"
#include "support/RecordingScriptEngine.h"

using namespace cocos2d;
using cocos2d::testing::occurrences;

namespace {

// A node class of a game's own: lines name it as its source does.
class Hero : public CCNode {};

class Mistakes : public ::testing::Test {
 protected:
  void SetUp() override { CCAutoreleasePoolStack::sharedPoolManager()->push(); }
  void TearDown() override { CCAutoreleasePoolStack::purgePoolManager(); }

  // Says the mistake of the object three times; answers the log.
  static std::string sayThrice(const CCObject* object, const std::string& cause) {
    CapturedStdout out;
    for (int i = 0; i < 3; ++i) ccSayOnce(object, cause, [&] { return "mistake of " + ccNameOf(object); });
    return out.text();
  }

  ScopedRecordingScriptEngine engine;
};

TEST_F(Mistakes, ALineNamesTheObjectsClassAndItsTag) {
  CCNode* plain = CCNode::create();
  CCNode* tagged = CCNode::create();
  tagged->setTag(7);
  Hero* hero = new Hero();
  hero->autorelease();
  hero->setTag(0);
  struct Case {
    const CCObject* object;
    const char* name;
  };
  for (const Case& c : {Case{plain, "CCNode"}, Case{tagged, "CCNode (tag 7)"}, Case{hero, "Hero (tag 0)"},
                        Case{CCArray::create(), "CCArray"}, Case{nullptr, "nil"}})
    EXPECT_EQ(ccNameOf(c.object), c.name);
  EXPECT_EQ(ccNameOf("ListView", "inventory", -1), "ListView \"inventory\"");
  EXPECT_EQ(ccNameOf("Button", std::string(100, 'b'), 3),
            "Button \"" + std::string(64, 'b') + "\"... (the first 64 of its 100 characters) (tag 3)")
      << "a name from a file is cut, as every name a line quotes";
  // Characters, not bytes: a name of 70 two-byte letters is cut after 64 of them.
  std::string letters;
  for (int i = 0; i < 70; ++i) letters += "\xC3\xA9";
  EXPECT_EQ(ccQuoted(letters), "\"" + letters.substr(0, 128) + "\"... (the first 64 of its 70 characters)");
  EXPECT_EQ(ccQuoted(std::string(64, 'f')), "\"" + std::string(64, 'f') + "\"");
  // A path keeps its end, where the file's own name is, however deep its
  // folder, from a whole folder's name on.
  const std::string folder = "/home/" + std::string(100, 'd') + "/";
  EXPECT_EQ(ccQuoted(folder + "sets/bare.tsx"), "...\"sets/bare.tsx\" (the last 13 of its 120 characters)");
  EXPECT_EQ(ccQuoted("/home/" + std::string(30, 'e') + "/" + std::string(30, 'f') + "/tiles/ground.png"),
            "...\"" + std::string(30, 'f') + "/tiles/ground.png\" (the last 47 of its 84 characters)")
      << "the cut falls inside a folder's name: that name goes whole";
  EXPECT_EQ(ccQuoted("/home/" + std::string(57, 'g') + "/a.png"),
            "...\"" + std::string(57, 'g') + "/a.png\" (the last 63 of its 69 characters)")
      << "the cut falls on a slash: the folder after it is kept";
  EXPECT_EQ(ccShownName("/" + letters), "..." + letters.substr(12) + " (the last 64 of its 71 characters)")
      << "a path is cut between whole characters";
  EXPECT_EQ(ccQuoted("/" + std::string(63, 'p')), "\"/" + std::string(63, 'p') + "\"");
}

// Each object that makes a mistake is named once, whatever its tag: two
// untagged nodes are two objects.
TEST_F(Mistakes, EachCauseAndObjectIsSaidOnceWithTheScriptsPlace) {
  CCNode* first = CCNode::create();
  CCNode* second = CCNode::create();
  engine->place = "level.lua:9";
  const std::string log = sayThrice(first, "addChild twice") + sayThrice(second, "addChild twice") +
                          sayThrice(first, "reorder") + sayThrice(first, "addChild twice");
  EXPECT_EQ(occurrences(log, "mistake of CCNode (called from level.lua:9)\n"), 3) << log;

  engine->place.clear();
  EXPECT_EQ(sayThrice(CCNode::create(), "addChild twice"), "Cocos2d: mistake of CCNode\n")
      << "no place where no script made the call";

  // A run's end forgets what it said: the next run hears it again.
  ccRunSharedPurges();
  EXPECT_EQ(occurrences(sayThrice(first, "reorder"), "mistake of CCNode"), 1);
}

TEST_F(Mistakes, AFilesLineIsSaidOnceHoweverOftenItIsRead) {
  CapturedStdout out;
  for (int load = 0; load < 3; ++load) {
    ccSayOnceOfFile("maps/a.tmx", "CCTMXMapInfo: map \"maps/a.tmx\": orientation \"odd\" is not supported");
    ccSayOnceOfFile("maps/b.tmx", "CCTMXMapInfo: map \"maps/b.tmx\": orientation \"odd\" is not supported");
    ccSayOnceOfFile("maps/a.tmx", "layer words", [] { return std::string("a layer line"); });
  }
  const std::string log = out.text();
  EXPECT_EQ(occurrences(log, "\"maps/a.tmx\": orientation"), 1) << log;
  EXPECT_EQ(occurrences(log, "\"maps/b.tmx\": orientation"), 1) << log;
  EXPECT_EQ(occurrences(log, "a layer line"), 1) << log;
}

// Scripts run on the engine's thread alone: a reader on another thread names
// no place, and asks the engine nothing.
TEST_F(Mistakes, OnlyTheEnginesThreadAsksForTheScriptsPlace) {
  engine->place = "level.lua:3";
  EXPECT_EQ(ccScriptPlace(), "level.lua:3");
  std::string elsewhere = "unset";
  std::thread([&] { elsewhere = ccScriptPlace(); }).join();
  EXPECT_EQ(elsewhere, "");
}

}  // namespace
